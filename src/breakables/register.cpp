#include "breakables/removers.h"
#include "breakables/teleports.h"
#include "game.h"

namespace trap {

void registerBreakableBehaviours(Registry& registry) {
    // Removers and teleports.
    registry.add<Destroy>("Destroy");
    registry.add<DistoryWithTrigger>("DistoryWithTrigger");
    registry.add<Disapper>("Disapper");
    registry.add<DestroyWithLayer>("DestroyWithLayer");
    registry.add<DestroyWithTrigger>("DestroyWithTrigger");
    registry.add<TpWithLayer>("TpWithLayer");
    registry.add<TpWithTrigger>("TpWithTrigger");
}

}  // namespace trap
