#include "game.h"
#include "progress/achievements.h"

namespace trap {

void registerProgressBehaviours(Registry& registry) {
    registry.add<Achievements>("Achievements");
}

}  // namespace trap
