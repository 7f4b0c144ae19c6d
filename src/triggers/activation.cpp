/*
 * Turns a linked area's flag or a physics contact into a change of the scene: an object shown or
 * hidden, a body frozen or freed, the player locked, a collider switched off. The reactions with
 * an onFrame poll the flag, so they follow it on a later check rather than at the instant it is
 * set, while the contact callbacks act at once. A reaction that must happen once keeps a latch;
 * the others repeat the same write, which changes nothing the second time. Links go through need
 * just before use, so a missing one ends that hook at that point, and what was written before it
 * stays written.
 */
#include "triggers/activation.h"

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "player/player.h"
#include "triggers/trigger.h"

namespace trap {

// The needed and means calls carry no field name: they belong to the link, field or method entry
// above them, so a new entry must bring its own calls along and not be slipped in between.
void TriggerSetActive::describe(TypeBuilder<TriggerSetActive>& t) {
    t.about("Shows (or with setFalse hides) BeSetActiveTrue Timer seconds after its Trigger fires.");
    t.link("Trigger", &TriggerSetActive::Trigger, "Trigger");
    t.needed();
    t.means(
        "The area whose flag starts the countdown (and whose player presence re-applies the switch with "
        "NewTrigger).");
    t.field("BeSetActiveTrue", &TriggerSetActive::BeSetActiveTrue);
    t.needed();
    t.means("The object shown, or hidden with setFalse, when the countdown ends.");
    t.field("setFalse", &TriggerSetActive::setFalse);
    t.means("Off: BeSetActiveTrue is shown; on: it is hidden.");
    t.field("Timer", &TriggerSetActive::Timer);
    t.means(
        "Seconds to wait after the flag is seen; the switch happens in the first frame the time left is 0 or "
        "less (0: at once); counts down in game time.");
    t.field("AlreadySet", &TriggerSetActive::AlreadySet, Access::Private);
    t.means("Set when the switch has happened, so it happens once (unless NewTrigger).");
    t.field("NewTrigger", &TriggerSetActive::NewTrigger);
    t.means(
        "When on, the switch is applied again every frame while the player stands in Trigger's area, undoing "
        "changes others made.");
    t.method("SetActive", &TriggerSetActive::SetActive);
    t.means(
        "Switches BeSetActiveTrue when Timer is 0 or less, else takes this frame's time off Timer; the "
        "behaviour calls it itself every frame it is due.");
}

// Two paths lead to SetActive. The first runs until the switch has happened and counts down just
// in frames where the flag reads as set; if the flag is cleared midway, Timer keeps what is left.
// The return keeps the second path from taking the same frame's time off twice.
void TriggerSetActive::onFrame() {
    if (!AlreadySet && isTriggered(Trigger, "Trigger")) {
        SetActive();
        return;
    }
    // After the switch Timer is already 0 or less, so this call applies the state again without a
    // new delay. The player's presence also drives the countdown here while the flag is not set.
    // The trap:: prefix is needed because the member called Trigger hides the class of that name.
    if (NewTrigger && need<trap::Trigger>(Trigger, "Trigger").nowTrigger) SetActive();
}

void TriggerSetActive::SetActive() {
    if (Timer <= 0.0f) {
        need(BeSetActiveTrue, "BeSetActiveTrue").setActive(!setFalse);
        // Set after the switch, so a missing BeSetActiveTrue leaves the latch open and the next
        // due frame tries again.
        AlreadySet = true;
    } else {
        Timer -= engine().deltaTime();
    }
}

void TriggerEnterExitSetActive::describe(TypeBuilder<TriggerEnterExitSetActive>& t) {
    t.about(
        "Shows BeSetActiveFalse while the object called Name is inside its area; with noExit leaving no "
        "longer hides it.");
    t.field("Name", &TriggerEnterExitSetActive::Name);
    t.means("The exact name (case counts) of the object whose entry and exit of this area count.");
    t.field("BeSetActiveFalse", &TriggerEnterExitSetActive::BeSetActiveFalse);
    t.needed();
    t.means("The object shown when the named object enters and hidden when it leaves.");
    t.field("noExit", &TriggerEnterExitSetActive::noExit);
    t.means("When on, leaving no longer hides BeSetActiveFalse; TriggerEnterNoExit turns it on.");
}

// Entries are not counted: with two objects of the same name inside, the first to leave hides
// BeSetActiveFalse.
void TriggerEnterExitSetActive::onTriggerEnter(Collider& other) {
    if (other.object().name() == Name) need(BeSetActiveFalse, "BeSetActiveFalse").activate();
}

// noExit is read at the moment of leaving, so it has to be set while the object is still inside;
// setting it later does not bring back what was already hidden.
void TriggerEnterExitSetActive::onTriggerExit(Collider& other) {
    if (other.object().name() == Name && !noExit) need(BeSetActiveFalse, "BeSetActiveFalse").deactivate();
}

void TriggerEnterNoExit::describe(TypeBuilder<TriggerEnterNoExit>& t) {
    t.about("After its Trigger fires, keeps noExit set on the linked TriggerEnterExitSetActive.");
    t.link("Trigger", &TriggerEnterNoExit::Trigger, "Trigger");
    t.needed();
    t.means("Once its flag is set, noExit is set on the linked TriggerEnterExitSetActive every frame.");
    t.link("TriggerEnterExitSetActive", &TriggerEnterNoExit::TriggerEnterExitSetActive,
           "TriggerEnterExitSetActive");
    t.means("The object carrying the TriggerEnterExitSetActive that should stop hiding its object.");
}

// Needs no latch, since writing true again has no further effect. Nothing here writes false, so
// noExit stays on even if the flag is cleared later. The other link is looked up once the flag is
// set, not before.
void TriggerEnterNoExit::onFrame() {
    if (isTriggered(Trigger, "Trigger"))
        need<trap::TriggerEnterExitSetActive>(TriggerEnterExitSetActive, "TriggerEnterExitSetActive").noExit =
            true;
}

void TriggerTLSetActive::describe(TypeBuilder<TriggerTLSetActive>& t) {
    t.about(
        "After its Trigger fires, shows BeSetActive1 if the player faces right or BeSetActive2 if it faces "
        "left, once.");
    t.needsTag("Player");
    t.link("Trigger", &TriggerTLSetActive::Trigger, "Trigger");
    t.needed();
    t.means("The area whose flag makes the choice, once.");
    t.field("Player", &TriggerTLSetActive::Player, Access::Private);
    t.means("The player whose facing is read; found by the tag \"Player\" when created.");
    t.field("BeSetActive1", &TriggerTLSetActive::BeSetActive1);
    t.needed();
    t.means("Shown if the player faces right (x scale above 0) when the flag is first seen.");
    t.field("BeSetActive2", &TriggerTLSetActive::BeSetActive2);
    t.needed();
    t.means(
        "Shown if the player faces left (x scale below 0); at exactly 0 neither is shown and it never tries "
        "again.");
    t.field("isSet", &TriggerTLSetActive::isSet, Access::Private);
    t.means("Set when the flag has been seen, so the choice is made once.");
}

// Looked up a single time; a player that appears in the scene later is not picked up.
void TriggerTLSetActive::onCreate() { Player = object().scene().findByTag("Player"); }

void TriggerTLSetActive::onFrame() {
    if (!isTriggered(Trigger, "Trigger") || isSet) return;
    // Latched before the lookups below, so a missing player or target uses up the one chance.
    isSet = true;
    // The sign of the x scale is the facing, whatever its size: -1.5 counts as left just as -1
    // does.
    const float facing = need(Player, "Player").transform().localScale().x;
    if (facing > 0.0f) {
        need(BeSetActive1, "BeSetActive1").activate();
    } else if (facing < 0.0f) {
        need(BeSetActive2, "BeSetActive2").activate();
    }
}

void TouchSetActiveTrue::describe(TypeBuilder<TouchSetActiveTrue>& t) {
    t.about("An invisible solid block that appears when the player bumps it after its Trigger fired.");
    t.link("Trigger", &TouchSetActiveTrue::Trigger, "Trigger");
    t.needed();
    t.means(
        "Once its flag is set, the player bumping this solid object makes it visible; bumps before that do "
        "nothing and are not remembered.");
}

// Reacts to the start of a contact, so a player already leaning on the block when the flag is set
// must part from it and bump it again. Just the renderer changes; the block was solid before.
void TouchSetActiveTrue::onCollisionEnter(Collider& other) {
    if (!other.compareTag("Player") || !isTriggered(Trigger, "Trigger")) return;
    need<Renderer>(&object(), "Renderer").show();
}

void ShowWoodPorad::describe(TypeBuilder<ShowWoodPorad>& t) {
    t.about(
        "Shows the plank WoodBorad while the player is in its area and lets the plank drop once it leaves.");
    t.link("WoodBorad", &ShowWoodPorad::WoodBorad, "Body");
    t.needed();
    t.means(
        "The plank (with a physics body) shown when the player enters this area; when the player leaves, "
        "only its rotation stays frozen, so a dynamic plank falls.");
}

void ShowWoodPorad::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) need(WoodBorad, "WoodBorad").activate();
}

// Replaces the plank's constraints. Entering again activates the plank but does not restore the
// old ones, so a plank once let go is not held in place again.
void ShowWoodPorad::onTriggerExit(Collider& other) {
    if (other.compareTag("Player"))
        need<Body>(WoodBorad, "WoodBorad").setConstraints(Constraints::FreezeRotation);
}

void TouchFreeze::describe(TypeBuilder<TouchFreeze>& t) {
    t.about("Freezes BeFreeze's body for good when a collider tagged Str enters its area.");
    t.link("BeFreeze", &TouchFreeze::BeFreeze, "Body");
    t.needed();
    t.means("The object whose body is frozen in place and rotation for good.");
    t.field("Str", &TouchFreeze::Str);
    t.means("The tag of the colliders whose entry freezes BeFreeze; a tag nothing carries never freezes.");
}

// Later entries apply the same constraints again, and nothing in this class lifts them.
void TouchFreeze::onTriggerEnter(Collider& other) {
    if (other.compareTag(Str)) need<Body>(BeFreeze, "BeFreeze").setConstraints(Constraints::FreezeAll);
}

void TriggerCantMove::describe(TypeBuilder<TriggerCantMove>& t) {
    t.about(
        "After its Trigger fires, takes away the player's walking (and by its flags jumping and attacking).");
    t.needsTag("Player");
    t.link("player", &TriggerCantMove::player, "Player");
    t.means("The player locked; set when created to the object tagged \"Player\", whatever the level holds.");
    t.link("Trigger", &TriggerCantMove::Trigger, "Trigger");
    t.needed();
    t.means(
        "The area whose flag locks the player, once; walking is always taken away and the player is set to "
        "scale (1, 1), facing right.");
    t.field("CantJump", &TriggerCantMove::CantJump);
    t.means("When on, jumping is taken away too.");
    t.field("CantAttact", &TriggerCantMove::CantAttact);
    t.means("When on, attacking is taken away too.");
    t.field("AlreadySet", &TriggerCantMove::AlreadySet, Access::Private);
    t.means(
        "Set when the flag has been seen (even if the player is then missing), so the lock happens once.");
}

// Replaces any link set in the level, so a hand-made link has no effect.
void TriggerCantMove::onCreate() { player = object().scene().findByTag("Player"); }

void TriggerCantMove::onFrame() {
    if (!isTriggered(Trigger, "Trigger") || AlreadySet) return;
    AlreadySet = true;
    auto& controller = need<Player>(player, "player");
    // These flags are raised but not lowered: with CantAttact or CantJump off, a lock the player
    // already has from elsewhere stays as it is.
    if (CantAttact) controller.CantAttact = true;
    if (CantJump) controller.CantJump = true;
    controller.CantMoveX = true;
    // The need call above has already ruled out a null player. An x scale of 1 is also what
    // TriggerTLSetActive reads as facing right.
    player->transform().setLocalScale({1.0f, 1.0f, 0.0f});
}

void CollDisappear::describe(TypeBuilder<CollDisappear>& t) {
    t.about("Turns off its object's first collider on every frame its Trigger is set.");
    t.link("Trigger", &CollDisappear::Trigger, "Trigger");
    t.needed();
    t.means("While its flag is set, this object's collider (whatever its shape) is turned off every frame.");
}

// Repeating this each frame undoes anyone who turns the collider back on while the flag is set.
// Once the flag is cleared the collider stays off, as nothing here enables it.
void CollDisappear::onFrame() {
    if (isTriggered(Trigger, "Trigger")) need<Collider>(&object(), "Collider").setEnabled(false);
}

}  // namespace trap
