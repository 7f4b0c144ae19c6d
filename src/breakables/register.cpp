/*
 * Ties each breakable platform, remover and teleport class to a text name, so that one call makes
 * the whole group known to a registry.
 */
#include "breakables/platforms.h"
#include "breakables/removers.h"
#include "breakables/teleports.h"
#include "game.h"

namespace trap {

void registerBreakableBehaviours(Registry& registry) {
    // Breakable platforms.
    registry.add<Brige>("Brige");
    registry.add<Crack>("Crack");
    registry.add<DestoryDown>("DestoryDown");
    registry.add<DestoryWithJump>("DestoryWithJump");
    // Removers and teleports.
    registry.add<Destroy>("Destroy");
    // Not a duplicate of DestroyWithTrigger below: the two are separate classes with different
    // rules, and their names must stay distinct.
    registry.add<DistoryWithTrigger>("DistoryWithTrigger");
    registry.add<Disapper>("Disapper");
    registry.add<DestroyWithLayer>("DestroyWithLayer");
    registry.add<DestroyWithTrigger>("DestroyWithTrigger");
    registry.add<TpWithLayer>("TpWithLayer");
    registry.add<TpWithTrigger>("TpWithTrigger");
}

}  // namespace trap
