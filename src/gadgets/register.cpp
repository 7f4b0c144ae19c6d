/*
 * Binds each gadget behaviour class to the string name under which the registry knows it.
 * registerGameBehaviours calls the function here right after it has set the group to "gadgets".
 */
#include "gadgets/bounce.h"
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
    registry.add<Spring>("Spring");
    registry.add<JumpHigh>("JumpHigh");
    registry.add<JumpTurnUp>("JumpTurnUp");
    registry.add<TriggerJump>("TriggerJump");
    registry.add<HitSpeed>("HitSpeed");
    registry.add<ConveyorBelt>("ConveyorBelt");
    // The string repeats the class's spelling exactly; links in describe() refer to behaviours by
    // such strings, so the two should change together.
    registry.add<GavrityMove>("GavrityMove");
    registry.add<PushWithJump>("PushWithJump");
    registry.add<TrunBack>("TrunBack");
    registry.add<TriggerTrunAround>("TriggerTrunAround");
    registry.add<TriggerTrunBig>("TriggerTrunBig");
    registry.add<MirrorMove>("MirrorMove");
    registry.add<SpeedFollow>("SpeedFollow");
}

}  // namespace trap
