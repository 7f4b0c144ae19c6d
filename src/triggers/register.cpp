#include "game.h"
#include "triggers/relays.h"
#include "triggers/trigger.h"

namespace trap {

void registerTriggerBehaviours(Registry& registry) {
    registry.add<Trigger>("Trigger");
    registry.add<AttactTrigger>("AttactTrigger");
    registry.add<isTriggerWithAnotherTrigger>("isTriggerWithAnotherTrigger");
    registry.add<TriggerOnTrigger>("TriggerOnTrigger");
    registry.add<TriggerColl>("TriggerColl");
    registry.add<NumberTrigger>("NumberTrigger");
    registry.add<ObjActiveTrigger>("ObjActiveTrigger");
    registry.add<ObjectFalseTrigger>("ObjectFalseTrigger");
    registry.add<TriggerFalseByTrigger>("TriggerFalseByTrigger");
}

}  // namespace trap
