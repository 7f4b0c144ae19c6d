/*
 * Polls a condition on every frame and, while it holds, copies a destination's position onto an
 * object's transform. No enter or leave event is involved: an object is let go simply because the
 * test fails and nothing is written in that frame. The layer version fetches its collider once at
 * creation, so that hook has to run before the first frame.
 */
#include "breakables/teleports.h"

#include "gadgets/bounce.h"
#include "triggers/trigger.h"

namespace trap {

void TpWithLayer::describe(TypeBuilder<TpWithLayer>& t) {
    t.about("Keeps its object at the destination while its collider touches one of the layers in Point.");
    t.field("coll", &TpWithLayer::coll, Access::Private);
    t.means("The object's own first collider (any shape), taken at creation; tested every frame.");
    t.field("Point", &TpWithLayer::Point);
    t.means(
        "The layers whose colliders, while touching this object's collider, send it to the destination every "
        "frame.");
    t.field("Transform", &TpWithLayer::Transform);
    t.needed();
    t.means("The destination object: this object is put at its position on every frame of the touch.");
    t.field("PushWithJump", &TpWithLayer::PushWithJump);
    t.means("When on, each teleport also sets the touch count of the PushWithJump on this object back to 0.");
}

void TpWithLayer::onCreate() { coll = object().get<Collider>(); }

// The destination is looked up only after the touch test passes, so a missing Transform goes
// unnoticed until the first touch.
void TpWithLayer::onFrame() {
    if (!need(coll, "coll").isTouchingLayers(Point)) return;
    transform().setPosition(need(Transform, "Transform").transform().position());
    // Inside this class the plain name PushWithJump is the bool member, so the component type
    // needs the trap:: prefix.
    if (PushWithJump) need<trap::PushWithJump>(&object(), "PushWithJump").touchNumber = 0;
}

void TpWithTrigger::describe(TypeBuilder<TpWithTrigger>& t) {
    t.about("Keeps obj at the destination while the player is inside the linked area.");
    t.link("Trigger", &TpWithTrigger::Trigger, "Trigger");
    t.needed();
    t.means(
        "The area whose Trigger says the player is inside it now; obj is pinned to the destination on every "
        "such frame.");
    t.field("Transform", &TpWithTrigger::Transform);
    t.needed();
    t.means("The destination: obj is put at its position.");
    t.field("obj", &TpWithTrigger::obj);
    t.needed();
    t.means("The object moved; it is free again where it stands once the player leaves the area.");
}

// Unlike the layer version, this moves another object, obj, and leaves its own where it is. The
// whole position is copied, depth included.
void TpWithTrigger::onFrame() {
    if (!need<trap::Trigger>(Trigger, "Trigger").nowTrigger) return;
    need(obj, "obj").transform().setPosition(need(Transform, "Transform").transform().position());
}

}  // namespace trap
