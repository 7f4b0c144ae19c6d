/*
 * Adds the achievements, coin, key, door and note behaviours to the given registry, each under its
 * unqualified class name.
 */
#include "game.h"
#include "progress/achievements.h"
#include "progress/collectibles.h"

namespace trap {

void registerProgressBehaviours(Registry& registry) {
    registry.add<Achievements>("Achievements");
    registry.add<progress::Coin>("Coin");
    registry.add<progress::Key>("Key");
    registry.add<progress::Door>("Door");
    registry.add<progress::Note>("Note");
}

}  // namespace trap
