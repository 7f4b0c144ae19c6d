#include "game.h"

namespace trap {

void registerStoryBehaviours(Registry& registry) {}

}  // namespace trap
