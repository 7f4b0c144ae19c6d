#include "triggers/trigger.h"

#include "platform/physics.h"

namespace trap {

void Trigger::describe(TypeBuilder<Trigger>& t) {
    t.field("isTrigger", &Trigger::isTrigger);
    t.field("nowTrigger", &Trigger::nowTrigger);
    t.field("EnemyIsTrigger", &Trigger::EnemyIsTrigger);
    t.field("EnemyNowTrigger", &Trigger::EnemyNowTrigger);
    t.field("AttactTrigger", &Trigger::AttactTrigger);
    t.field("usefal", &Trigger::usefal);
}

void Trigger::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player") && !usefal) {
        isTrigger = true;
        nowTrigger = true;
    } else if (other.compareTag("Enemy") && !usefal) {
        EnemyIsTrigger = true;
        EnemyNowTrigger = true;
    } else if (other.compareTag("PlayerAttact")) {
        AttactTrigger = true;
    }
}

void Trigger::onTriggerExit(Collider& other) {
    // Presence is one flag, not a count: the first "Player" exit clears it.
    if (other.compareTag("Player") && !usefal) {
        nowTrigger = false;
    } else if (other.compareTag("Enemy") && !usefal) {
        EnemyNowTrigger = false;
    }
}

}  // namespace trap
