/*
 * Turns enter and exit callbacks into plain flags that other behaviours can read in a later frame.
 * An enter sets a latched flag and, for the player and enemies, a presence flag beside it; an exit
 * clears presence alone, so a crossing that starts and ends between two polls still shows in the
 * latch. The usefal switch is tested on both paths, and the registration below puts the same flags
 * and their meanings on record by name.
 */
#include "triggers/trigger.h"

#include "platform/physics.h"

namespace trap {

void Trigger::describe(TypeBuilder<Trigger>& t) {
    t.about(
        "A sensor area that latches who entered it (the player, an enemy, the player's attack); other "
        "behaviours poll its flags through links.");
    t.field("isTrigger", &Trigger::isTrigger);
    t.means(
        "Set when the player enters the area (unless usefal) or when another behaviour sets it; the area "
        "never clears it, only a TriggerFalseByTrigger does.");
    t.field("nowTrigger", &Trigger::nowTrigger);
    t.means(
        "Whether the player is inside the area now (unless usefal); one flag, not a count: the first exit of "
        "any \"Player\" collider clears it.");
    t.field("EnemyIsTrigger", &Trigger::EnemyIsTrigger);
    t.means(
        "Set when an object tagged \"Enemy\" enters (unless usefal); never cleared, and no behaviour reads "
        "it.");
    t.field("EnemyNowTrigger", &Trigger::EnemyNowTrigger);
    t.means(
        "Whether an enemy is inside the area now (unless usefal; the first enemy exit clears it); no "
        "behaviour reads it.");
    t.field("AttactTrigger", &Trigger::AttactTrigger);
    t.means(
        "Set when the player's attack area (tagged \"PlayerAttact\") enters this area, even with usefal; "
        "never cleared.");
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
        // Being last in the chain, this also sees "Player" and "Enemy" colliders that usefal
        // turned away, so it needs its own tag test.
        AttactTrigger = true;
    }
}

void Trigger::onTriggerExit(Collider& other) {
    // Presence is one flag, not a count: the first "Player" exit clears it.
    if (other.compareTag("Player") && !usefal) {
        // Leaves isTrigger alone: after one enter and one exit, isTrigger is true and nowTrigger
        // is false.
        nowTrigger = false;
    } else if (other.compareTag("Enemy") && !usefal) {
        EnemyNowTrigger = false;
    }
}

}  // namespace trap
