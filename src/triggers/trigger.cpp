#include "triggers/trigger.h"

#include "platform/physics.h"

namespace trap {

void Trigger::describe(TypeBuilder<Trigger>& t) {
    t.about("A sensor area that latches who entered it (the player, an enemy, the player's attack); other behaviours poll its flags through links.");
    t.field("isTrigger", &Trigger::isTrigger);
    t.means("Set when the player first enters the area; never cleared by the area.");
    t.field("nowTrigger", &Trigger::nowTrigger);
    t.means("Whether the player is inside the area now.");
    t.field("EnemyIsTrigger", &Trigger::EnemyIsTrigger);
    t.means("Set when an object tagged \"Enemy\" first enters.");
    t.field("EnemyNowTrigger", &Trigger::EnemyNowTrigger);
    t.means("Whether an enemy is inside the area now.");
    t.field("AttactTrigger", &Trigger::AttactTrigger);
    t.means("Set when the player's attack area touches this area.");
    t.field("usefal", &Trigger::usefal);
    t.means("When on, the player and enemies are ignored; only the attack counts.");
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
