/*
 * Passes signals between areas: each relay watches a flag, a contact, a count or an object's
 * active state, and then writes a flag on a linked Trigger, clears one, or enables its own
 * collider. Relays can be chained, since the isTrigger flag one of them writes is what another
 * polls through isTriggered. Those that poll write again each frame while their condition holds,
 * so a flag cleared elsewhere comes back; those driven by a contact write once per entry. Apart
 * from TriggerFalseByTrigger none of them lowers a flag, so a condition that ends leaves the flag
 * set.
 */
#include "triggers/relays.h"

#include "platform/physics.h"
#include "triggers/trigger.h"

namespace trap {

namespace {

// Used where a relay writes a flag or reads one other than through isTriggered. The field text is
// the link's name, passed on to need along with the object.
trap::Trigger& triggerOn(SceneObject* object, const char* field) {
    return need<trap::Trigger>(object, field);
}

// The relays enable "the box collider" of their object: the first box-shaped one.
Collider& boxColliderOf(SceneObject& object) {
    // The shape test passes over circles and other shapes that come first on the object, which a
    // plain lookup of the first Collider would return.
    if (Collider* c =
            object.firstWhere<Collider>([](const Collider& c) { return c.desc().shape == ShapeKind::Box; }))
        return *c;
    // The function returns a reference and has nothing to refer to here, so it ends the caller's
    // hook instead.
    throw HookAborted{"box collider"};
}

}  // namespace

void AttactTrigger::describe(TypeBuilder<AttactTrigger>& t) {
    t.about(
        "Sets the linked flag when the player's attack hits the watched area, as if the player had entered "
        "it.");
    t.link("Trigger", &AttactTrigger::Trigger, "Trigger");
    t.means(
        "The watched area: once the player's attack has touched it, DoTrigger's flag is set every frame.");
    t.link("DoTrigger", &AttactTrigger::DoTrigger, "Trigger");
    t.means("The area whose flag (isTrigger) is set, as if the player had entered it.");
}

void AttactTrigger::onFrame() {
    // The AttactTrigger after the dot is a flag of the watched Trigger, not this class. DoTrigger
    // is looked up once that flag is set, so a missing link there does not show before the first
    // attack.
    if (triggerOn(Trigger, "Trigger").AttactTrigger) triggerOn(DoTrigger, "DoTrigger").isTrigger = true;
}

void isTriggerWithAnotherTrigger::describe(TypeBuilder<isTriggerWithAnotherTrigger>& t) {
    t.about("Sets the linked flag when an object named exactly `str` enters this area.");
    t.field("str", &isTriggerWithAnotherTrigger::str);
    t.means("The exact name (case counts) of the object whose entry fires; its tag plays no part.");
    t.link("Trigger", &isTriggerWithAnotherTrigger::Trigger, "Trigger");
    t.means("The area whose flag is set when that object enters this one.");
}

// Writes once per entry and does not poll: if the linked flag is cleared while the object is still
// inside, it stays cleared until the object enters again.
void isTriggerWithAnotherTrigger::onTriggerEnter(Collider& other) {
    if (other.object().name() == str) triggerOn(Trigger, "Trigger").isTrigger = true;
}

void TriggerOnTrigger::describe(TypeBuilder<TriggerOnTrigger>& t) {
    t.about("Turns on this object's box collider once the linked flag is set.");
    t.link("Trigger", &TriggerOnTrigger::Trigger, "Trigger");
    t.means(
        "Once its flag is set, this object's box collider is turned on (again every frame); until then a "
        "collider off in the level stays off.");
}

// Works in one direction: when the flag is cleared again the collider stays on. The box collider
// is searched for after the flag test, so an object without one aborts the hook just in frames
// where the flag is set.
void TriggerOnTrigger::onFrame() {
    if (isTriggered(Trigger, "Trigger")) boxColliderOf(object()).setEnabled(true);
}

void TriggerColl::describe(TypeBuilder<TriggerColl>& t) {
    t.about(
        "The same as TriggerOnTrigger under a second name: turns on the box collider once the flag is set.");
    t.link("Trigger", &TriggerColl::Trigger, "Trigger");
    t.means(
        "Once its flag is set, this object's box collider is turned on (again every frame); until then a "
        "collider off in the level stays off.");
}

// Must stay in step with TriggerOnTrigger::onFrame, as both names promise the same rule.
void TriggerColl::onFrame() {
    if (isTriggered(Trigger, "Trigger")) boxColliderOf(object()).setEnabled(true);
}

void NumberTrigger::describe(TypeBuilder<NumberTrigger>& t) {
    t.about(
        "Counts coins dropped into its area and sets the linked flag at MostNumber; can show the count on a "
        "text.");
    t.field("Number", &NumberTrigger::Number);
    t.means(
        "Coins counted so far, starting at the level's value; every entry of an object tagged \"Coin\" adds "
        "1, so a coin that leaves and comes back counts again.");
    t.field("MostNumber", &NumberTrigger::MostNumber);
    t.means(
        "The count at which the flag is set: every frame while Number is this or more (0 or less fires in "
        "the first frame, before any coin).");
    t.link("Trigger", &NumberTrigger::Trigger, "Trigger");
    t.means("The area whose flag is set once the count is reached.");
    t.field("ShowNumber", &NumberTrigger::ShowNumber);
    t.means("When on, Text shows \"金币数:\" followed by Number every frame.");
    t.field("Text", &NumberTrigger::Text);
    t.needed([](const NumberTrigger& n) { return n.ShowNumber; });
    t.means("The on-screen text that shows the count; needed only with ShowNumber.");
}

// The level's starting value counts towards the goal: with Number 2 and MostNumber 5, three more
// entries are enough. Past 2147483647 the count goes on at -2147483648, which is below a positive
// MostNumber, so the flag is no longer rewritten, though it is not cleared either.
void NumberTrigger::onTriggerEnter(Collider& other) {
    // Counted modulo 2^32 like any 32-bit counter, so endless re-entries cannot overflow.
    if (other.compareTag("Coin")) Number = static_cast<int>(static_cast<unsigned>(Number) + 1u);
}

void NumberTrigger::onFrame() {
    // Compares with >= because several coins can arrive between two frames and carry the count
    // past MostNumber. The flag comes before the text, so a missing Text does not hold it back.
    if (Number >= MostNumber) triggerOn(Trigger, "Trigger").isTrigger = true;
    if (ShowNumber) need(Text, "Text").setText("金币数:" + std::to_string(Number));
}

void ObjActiveTrigger::describe(TypeBuilder<ObjActiveTrigger>& t) {
    t.about("Sets the flag of Obj's own Trigger once Obj, seen active, has gone inactive.");
    t.link("Obj", &ObjActiveTrigger::Obj, "Trigger");
    t.needed();
    t.means(
        "The watched object, which carries its own Trigger: once seen active and then inactive (itself or a "
        "parent), that Trigger's flag is set every frame; inactive from the start, it never fires.");
    t.field("isTrue", &ObjActiveTrigger::isTrue, Access::Private);
    t.means("Set once Obj has been seen active.");
}

// Needs two sightings in order: active first, which sets isTrue, then inactive, which fires. If
// Obj is shown again the early return stops the writes, but the flag already set remains, and
// isTrue stays set for the next time it is hidden.
void ObjActiveTrigger::onFrame() {
    SceneObject& obj = need(Obj, "Obj");
    if (obj.activeInHierarchy()) {
        isTrue = true;
        return;
    }
    // Obj is inactive at this point; its Trigger is still reached, because the flag is written
    // directly on the component.
    if (isTrue) triggerOn(Obj, "Obj").isTrigger = true;
}

void ObjectFalseTrigger::describe(TypeBuilder<ObjectFalseTrigger>& t) {
    t.about("Holds the linked flag set while none of its three objects is active.");
    t.field("obj1", &ObjectFalseTrigger::obj1);
    t.needed();
    t.means(
        "First of the three watched objects; the flag is set every frame while none of them is itself active "
        "(parents do not count).");
    t.field("obj2", &ObjectFalseTrigger::obj2);
    t.needed();
    t.means("Second of the three watched objects.");
    t.field("obj4", &ObjectFalseTrigger::obj4);
    t.needed();
    t.means("Third of the three watched objects (there is no obj3).");
    t.link("Trigger", &ObjectFalseTrigger::Trigger, "Trigger");
    t.means("The area whose flag is set while all three are inactive (in the first frame if they start so).");
}

// Each object that is itself active ends the check, so the later links are looked up just when the
// earlier objects are inactive. An object that is on under a hidden parent still counts as active
// and holds the flag back. Showing one again later stops the writes but does not clear the flag.
void ObjectFalseTrigger::onFrame() {
    if (need(obj1, "obj1").activeSelf()) return;
    if (need(obj2, "obj2").activeSelf()) return;
    if (need(obj4, "obj4").activeSelf()) return;
    triggerOn(Trigger, "Trigger").isTrigger = true;
}

void TriggerFalseByTrigger::describe(TypeBuilder<TriggerFalseByTrigger>& t) {
    t.about(
        "Clears and hides FalseTrigger when a watched area fires, or when the attack touches this area "
        "(ByAttact).");
    t.link("Trigger", &TriggerFalseByTrigger::Trigger, "Trigger");
    t.means(
        "The watched area: while its flag is set (and ByAttact is off), FalseTrigger is cleared and hidden "
        "every frame.");
    t.link("FalseTrigger", &TriggerFalseByTrigger::FalseTrigger, "Trigger");
    t.means(
        "The area whose flag is cleared and which is then deactivated; its other flags stay as they are.");
    t.field("ByAttact", &TriggerFalseByTrigger::ByAttact);
    t.means(
        "When on, the watched area is ignored and only the player's attack touching this object's own area "
        "clears FalseTrigger (an attack works either way).");
}

// Repeats while the watched flag is set, so FalseTrigger shown again by something else is hidden
// in the next frame.
void TriggerFalseByTrigger::onFrame() {
    if (!ByAttact && isTriggered(Trigger, "Trigger")) clearFalseTrigger();
}

// ByAttact is not tested here, which is why an attack works with it on or off.
void TriggerFalseByTrigger::onTriggerEnter(Collider& other) {
    if (other.compareTag("PlayerAttact")) clearFalseTrigger();
}

// Clears the flag before hiding the object, so the area does not come back already fired when it
// is shown again. The lookup in the first line also ensures FalseTrigger is not null when it is
// used directly in the second.
void TriggerFalseByTrigger::clearFalseTrigger() {
    triggerOn(FalseTrigger, "FalseTrigger").isTrigger = false;
    FalseTrigger->deactivate();
}

}  // namespace trap
