#include "game.h"

namespace trap {

void registerFlowBehaviours(Registry& registry) {}

}  // namespace trap
