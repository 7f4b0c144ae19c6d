#include "gadgets/flip_mirror.h"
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
    registry.add<TrunBack>("TrunBack");
    registry.add<TriggerTrunAround>("TriggerTrunAround");
    registry.add<TriggerTrunBig>("TriggerTrunBig");
    registry.add<MirrorMove>("MirrorMove");
    registry.add<SpeedFollow>("SpeedFollow");
}

}  // namespace trap
