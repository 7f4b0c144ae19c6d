#include "game.h"

namespace trap {

void registerTriggerBehaviours(Registry& registry) {}

}  // namespace trap
