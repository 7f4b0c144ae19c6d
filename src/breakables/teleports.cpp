#include "breakables/teleports.h"

#include "gadgets/bounce.h"
#include "triggers/trigger.h"

namespace trap {

void TpWithLayer::describe(TypeBuilder<TpWithLayer>& t) {
    t.about("Keeps its object at the destination while its collider touches one of the layers in Point.");
    t.field("coll", &TpWithLayer::coll, Access::Private);
    t.field("Point", &TpWithLayer::Point);
    t.field("Transform", &TpWithLayer::Transform);
    t.needed();
    t.field("PushWithJump", &TpWithLayer::PushWithJump);
}

void TpWithLayer::onCreate() { coll = object().get<Collider>(); }

void TpWithLayer::onFrame() {
    if (!need(coll, "coll").isTouchingLayers(Point)) return;
    transform().setPosition(need(Transform, "Transform").transform().position());
    if (PushWithJump) need<trap::PushWithJump>(&object(), "PushWithJump").touchNumber = 0;
}

void TpWithTrigger::describe(TypeBuilder<TpWithTrigger>& t) {
    t.about("Keeps obj at the destination while the player is inside the linked area.");
    t.link("Trigger", &TpWithTrigger::Trigger, "Trigger");
    t.needed();
    t.field("Transform", &TpWithTrigger::Transform);
    t.needed();
    t.field("obj", &TpWithTrigger::obj);
    t.needed();
}

void TpWithTrigger::onFrame() {
    if (!need<trap::Trigger>(Trigger, "Trigger").nowTrigger) return;
    need(obj, "obj").transform().setPosition(need(Transform, "Transform").transform().position());
}

}  // namespace trap
