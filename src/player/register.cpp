/*
 * Adds the player, its touch buttons, the sound hub and the follower to the registry, each under a
 * string equal to its class name.
 */
#include "game.h"
#include "player/follow_main.h"
#include "player/player.h"
#include "player/source.h"
#include "player/touch_buttons.h"

namespace trap {

void registerPlayerBehaviours(Registry& registry) {
    registry.add<Player>("Player");
    registry.add<ButtonPlayerAttact>("ButtonPlayerAttact");
    registry.add<ButtonPlayerJump>("ButtonPlayerJump");
    registry.add<Source>("Source");
    registry.add<FollowMain>("FollowMain");
}

}  // namespace trap
