#include "player/follow_main.h"

#include "triggers/trigger.h"

namespace trap {

void FollowMain::describe(TypeBuilder<FollowMain>& t) {
    t.field("obj", &FollowMain::obj);
    t.needed();
    t.field("obj2", &FollowMain::obj2);
    t.needed();
    t.link("Trigger", &FollowMain::Trigger, "Trigger");
}

void FollowMain::onAfterFrame() {
    if (isTriggered(Trigger, "Trigger")) return;
    const Vec3 target = need(obj, "obj").transform().position();
    need(obj2, "obj2").transform().setPosition({target.x, target.y, 0.0f});
}

}  // namespace trap
