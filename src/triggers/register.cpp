/*
 * Enters the trigger areas, their relays and reactions, and the plate, lever and chest in the
 * registry, each under a text name equal to its class name.
 */
#include "game.h"
#include "triggers/activation.h"
#include "triggers/relays.h"
#include "triggers/switches.h"
#include "triggers/trigger.h"

namespace trap {

// The names are spelled exactly as the classes are, odd spellings included; level data refers to
// them, so renaming a class must not change its string.
void registerTriggerBehaviours(Registry& registry) {
    registry.add<Trigger>("Trigger");
    registry.add<AttactTrigger>("AttactTrigger");
    registry.add<isTriggerWithAnotherTrigger>("isTriggerWithAnotherTrigger");
    registry.add<TriggerOnTrigger>("TriggerOnTrigger");
    // Has its own entry although it acts like TriggerOnTrigger, because both names are in use.
    registry.add<TriggerColl>("TriggerColl");
    registry.add<NumberTrigger>("NumberTrigger");
    registry.add<ObjActiveTrigger>("ObjActiveTrigger");
    registry.add<ObjectFalseTrigger>("ObjectFalseTrigger");
    registry.add<TriggerFalseByTrigger>("TriggerFalseByTrigger");
    registry.add<TriggerSetActive>("TriggerSetActive");
    registry.add<TriggerEnterExitSetActive>("TriggerEnterExitSetActive");
    registry.add<TriggerEnterNoExit>("TriggerEnterNoExit");
    registry.add<TriggerTLSetActive>("TriggerTLSetActive");
    registry.add<TouchSetActiveTrue>("TouchSetActiveTrue");
    registry.add<ShowWoodPorad>("ShowWoodPorad");
    registry.add<TouchFreeze>("TouchFreeze");
    registry.add<TriggerCantMove>("TriggerCantMove");
    registry.add<CollDisappear>("CollDisappear");
    registry.add<Switch>("Switch");
    registry.add<Level>("Level");
    registry.add<Box>("Box");
}

}  // namespace trap
