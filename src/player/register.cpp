#include "game.h"

namespace trap {

void registerPlayerBehaviours(Registry& registry) {}

}  // namespace trap
