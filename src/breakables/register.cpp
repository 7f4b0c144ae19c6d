#include "game.h"

namespace trap {

void registerBreakableBehaviours(Registry& registry) {}

}  // namespace trap
