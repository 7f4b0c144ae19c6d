/*
 * Deactivates objects after a touch, a delay, a linked flag or a contact with a layer or tag. In
 * Destroy and DistoryWithTrigger a collision only sets a flag, and the frame hook then runs the
 * countdown through a shared helper. These two also meet in the store under one key: with NeedLoad
 * either can write 1 there, creating a DistoryWithTrigger writes 0, and Destroy acts on what it
 * reads. Disapper counts by its own rule, and the last two classes remove without any delay.
 */
#include "breakables/removers.h"

#include "platform/engine.h"
#include "platform/store.h"
#include "progress/keys.h"
#include "triggers/trigger.h"

namespace trap {

namespace {

// Counts the delay down, or removes the object once it has run out. `Destroy` and
// `DistoryWithTrigger` remove at 0 or below.
void countDownOrRemove(Behaviour& self, float& timer) {
    // The test precedes the subtraction, so removal comes on the frame after the timer runs out.
    // With 0.05 left and frames of 0.02, three frames bring it to about -0.01 and the fourth
    // removes the object; a timer of 0 removes it on the first.
    if (timer <= 0.0f) {
        self.object().deactivate();
        return;
    }
    // The timer is the behaviour's own field, passed by reference, so the remaining time carries
    // over from frame to frame.
    timer -= self.engine().deltaTime();
}

}  // namespace

void Destroy::describe(TypeBuilder<Destroy>& t) {
    t.about(
        "Removed Timer seconds after the player first touches it; with NeedLoad it stays removed in later "
        "runs.");
    t.field("Timer", &Destroy::Timer);
    t.means(
        "Seconds from the player's first touch to the removal; removed on the first frame it is 0 or less.");
    t.field("isDistory", &Destroy::isDistory);
    t.means(
        "On once the player has collided with it; the countdown runs from then on, even after the player "
        "leaves.");
    t.field("NeedLoad", &Destroy::NeedLoad);
    t.means(
        "When on, the touch stores 1 under \"isDestory\", and while that key reads 1 every Destroy with "
        "NeedLoad removes itself at once, in this and later scenes and runs, until a DistoryWithTrigger is "
        "created.");
}

void Destroy::onCollisionEnter(Collider& other) {
    // Set and never cleared in this class, so one touch is enough and further touches do not
    // restart the countdown.
    if (other.compareTag("Player")) isDistory = true;
}

void Destroy::onFrame() {
    // The stored key is checked before the touch flag, so an object the player has not touched in
    // this scene goes as well.
    Store& store = engine().store();
    // The rest of the frame still runs after this: the object only stops getting hooks.
    if (NeedLoad && store.get(keys::kIsDestory) == 1) object().deactivate();
    if (!isDistory) return;
    // Written on each frame the touch flag is on, before the countdown, so the key is already
    // stored by the time the object is removed.
    if (NeedLoad) store.set(keys::kIsDestory, 1);
    countDownOrRemove(*this, Timer);
}

void DistoryWithTrigger::describe(TypeBuilder<DistoryWithTrigger>& t) {
    t.about(
        "Like Destroy, but touches count only after the linked flag is set; it also gives NeedLoad blocks "
        "back.");
    t.field("Timer", &DistoryWithTrigger::Timer);
    t.means("Seconds from the counted touch to the removal; removed on the first frame it is 0 or less.");
    t.field("isDistory", &DistoryWithTrigger::isDistory);
    t.means(
        "On once the player has collided with it while the flag was set; a touch before the flag is not "
        "remembered.");
    t.link("Trigger", &DistoryWithTrigger::Trigger, "Trigger");
    t.means("The object whose Trigger flag must be set for a touch to count.");
    t.field("NeedLoad", &DistoryWithTrigger::NeedLoad);
    t.means(
        "When on, a counted touch stores 1 under \"isDestory\" like a Destroy with NeedLoad (whatever it is, "
        "creating this clears the key to 0).");
}

void DistoryWithTrigger::onCreate() { engine().store().set(keys::kIsDestory, 0); }

void DistoryWithTrigger::onCollisionEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // The flag is read only at the moment of contact. A player already standing on the object when
    // the flag comes on has to collide with it again.
    if (isTriggered(Trigger, "Trigger")) isDistory = true;
}

// Unlike Destroy, this class writes the key but does not read it, so a stored 1 does not remove
// the object.
void DistoryWithTrigger::onFrame() {
    if (!isDistory) return;
    if (NeedLoad) engine().store().set(keys::kIsDestory, 1);
    countDownOrRemove(*this, Timer);
}

void Disapper::describe(TypeBuilder<Disapper>& t) {
    t.about("Removed once its Timer has run out after the linked flag is set.");
    t.link("Trigger", &Disapper::Trigger, "Trigger");
    t.means("The object whose Trigger flag starts the countdown; it counts only on frames the flag is set.");
    t.field("Timer", &Disapper::Timer);
    t.means(
        "Seconds after the flag until the object is removed; it goes once the timer is below 0, so 0 still "
        "waits one frame.");
}

void Disapper::onFrame() {
    // If the flag goes off, the countdown pauses and later resumes from the time left; it does not
    // start over.
    if (!isTriggered(Trigger, "Trigger")) return;
    // Strictly below 0, unlike the other removers: a Timer of exactly 0 waits one more frame.
    if (Timer < 0.0f) {
        object().deactivate();
        return;
    }
    // With a Timer of 0.03 and frames of 0.02, two counted frames bring it to about -0.01 and the
    // third removes the object.
    Timer -= engine().deltaTime();
}

void DestroyWithLayer::describe(TypeBuilder<DestroyWithLayer>& t) {
    t.about("Removed as soon as its box collider touches a collider on one of the layers in Point.");
    t.field("Point", &DestroyWithLayer::Point);
    t.means("The layers whose colliders remove this object as soon as its box collider touches one.");
    t.field("coll", &DestroyWithLayer::coll);
    t.means(
        "The collider tested; the object's first box collider replaces whatever the level sets at creation.");
}

void DestroyWithLayer::onCreate() {
    // Colliders of other shapes on the same object are passed over, so they play no part in the
    // layer test.
    coll = object().firstWhere<Collider>([](const Collider& c) { return c.desc().shape == ShapeKind::Box; });
}

void DestroyWithLayer::onFrame() {
    // Asked on each frame and not on entry, so a contact that already exists when the object
    // starts also counts.
    if (need(coll, "coll").isTouchingLayers(Point)) object().deactivate();
}

void DestroyWithTrigger::describe(TypeBuilder<DestroyWithTrigger>& t) {
    t.about("A collider tagged Tag entering this area removes both objects.");
    t.field("Tag", &DestroyWithTrigger::Tag);
    t.means(
        "The tag of the collider that, entering this area, removes both it and this object (an object with "
        "no tag has \"Untagged\").");
}

void DestroyWithTrigger::onTriggerEnter(Collider& other) {
    if (!other.compareTag(Tag)) return;
    // Deactivating this object does not end the function, so the visitor is still removed on the
    // next line.
    object().deactivate();
    other.object().deactivate();
}

}  // namespace trap
