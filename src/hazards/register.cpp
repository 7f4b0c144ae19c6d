#include "game.h"
#include "hazards/kill_zones.h"
#include "hazards/laser.h"
#include "hazards/slime.h"

namespace trap {

void registerHazardBehaviours(Registry& registry) {
    registry.add<SHIlaimu>("SHIlaimu");
    registry.add<KillPlayer>("KillPlayer");
    registry.add<KillPlayerWithTrigger>("KillPlayerWithTrigger");
    registry.add<KillPlayerTriggerWithSpeed>("KillPlayerTriggerWithSpeed");
    registry.add<DieFall>("DieFall");
    registry.add<GroundThun>("GroundThun");
    registry.add<KillLine>("KillLine");
}

}  // namespace trap
