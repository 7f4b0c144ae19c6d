/*
 * Adds the hazard behaviour types to the registry, each under a string equal to its class name.
 * Animation events look up a behaviour's type in the engine's registry and pass over one without a
 * type, so a hazard must be added here to receive them.
 */
#include "game.h"
#include "hazards/chasers.h"
#include "hazards/huge_man.h"
#include "hazards/kill_zones.h"
#include "hazards/laser.h"
#include "hazards/missile.h"
#include "hazards/slime.h"
#include "hazards/tree.h"

namespace trap {

void registerHazardBehaviours(Registry& registry) {
    registry.add<SHIlaimu>("SHIlaimu");
    registry.add<KillPlayer>("KillPlayer");
    registry.add<KillPlayerWithTrigger>("KillPlayerWithTrigger");
    registry.add<KillPlayerTriggerWithSpeed>("KillPlayerTriggerWithSpeed");
    registry.add<DieFall>("DieFall");
    registry.add<GroundThun>("GroundThun");
    registry.add<KillLine>("KillLine");
    registry.add<FollowPlayerX>("FollowPlayerX");
    registry.add<JumpWithPlayer>("JumpWithPlayer");
    registry.add<FallFollow>("FallFollow");
    registry.add<Missile>("Missile");
    registry.add<Tree>("Tree");
    registry.add<HugeMan>("HugeMan");
}

}  // namespace trap
