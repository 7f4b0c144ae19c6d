#include "game.h"

namespace trap {

void registerProgressBehaviours(Registry& registry) {}

}  // namespace trap
