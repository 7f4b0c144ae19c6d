/*
 * Turns the state of the giant's other components into animation and sound. The frame hook polls
 * the mover's StartTime and the slime's isAlive on the same object, so both components must be
 * present. Swings run separately: an entry by the player sets isAttact and fires the animator, and
 * AttactOver releases it again.
 */
#include "hazards/huge_man.h"

#include "gadgets/movers.h"
#include "hazards/slime.h"
#include "platform/scene.h"
#include "player/source.h"

namespace trap {

void HugeMan::describe(TypeBuilder<HugeMan>& t) {
    t.about(
        "The giant's animation and death sound: walks once its walk starts and swings when the player comes "
        "near.");
    t.needsTag("Player");
    t.field("Player", &HugeMan::Player);
    t.means("The object tagged \"Player\", filled in at creation; nothing reads it after.");
    t.field("anim", &HugeMan::anim, Access::Private);
    t.means(
        "The giant's own animator, taken at creation: \"Walk\" is set for good once its MoveWithTimeX's "
        "StartTime is 0 or below (at once if it starts there), \"Hitup\" starts a swing.");
    t.field("Gamemanager", &HugeMan::Gamemanager);
    t.means("Kept for level data; nothing reads it.");
    t.field("isAttact", &HugeMan::isAttact);
    t.means(
        "On while a swing is under way: the player entering again does not start another until AttactOver.");
    t.field("isDie", &HugeMan::isDie);
    t.means("On once the giant's death sound has played (its slime's own death sound plays too).");
    t.method("AttactOver", &HugeMan::AttactOver);
    t.means(
        "Ends the swing, so the player's next entry can start another; bound to an animation event at the "
        "swing's end.");
}

void HugeMan::onCreate() {
    Player = object().scene().findByTag("Player");
    anim = object().get<Animator>();
}

void HugeMan::onFrame() {
    // The walk never ends for the animator, even when the mover stops at death.
    if (need<MoveWithTimeX>(&object(), "MoveWithTimeX").StartTime <= 0.0f)
        need(anim, "anim").setBool("Walk", true);
    // Death is noticed by polling, so isDie is what limits the sound to one frame; without it the
    // sound would start again on every frame after death.
    if (!need<SHIlaimu>(&object(), "SHIlaimu").isAlive && !isDie) {
        isDie = true;
        need<Source>(&object(), "Source").HugemanDieSource();
    }
}

void HugeMan::onTriggerEnter(Collider& other) {
    // An entry during a swing is dropped, not queued: a player who stays inside until the swing
    // ends must leave and enter again to cause another.
    if (!other.compareTag("Player") || isAttact || !need<SHIlaimu>(&object(), "SHIlaimu").isAlive) return;
    isAttact = true;
    need(anim, "anim").setTrigger("Hitup");
}

// Nothing else in this class clears isAttact, so a swing clip that lacks this event would leave
// the giant unable to swing again.
void HugeMan::AttactOver() { isAttact = false; }

}  // namespace trap
