#include "gadgets/movers.h"
#include "game.h"

namespace trap {

void registerGadgetBehaviours(Registry& registry) {
    registry.add<Move>("Move");
    registry.add<MoveLeftRight>("MoveLeftRight");
    registry.add<MoveWithTimeX>("MoveWithTimeX");
    registry.add<MoveWithTimeY>("MoveWithTimeY");
    registry.add<TriggerMoveSpeed>("TriggerMoveSpeed");
    registry.add<Rotate>("Rotate");
}

}  // namespace trap
