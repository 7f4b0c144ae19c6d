#include "game.h"

namespace trap {

void registerHazardBehaviours(Registry& registry) {}

}  // namespace trap
