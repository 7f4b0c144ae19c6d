/*
 * Copies one object's x and y onto another after each frame's other updates, so the copy matches
 * where the target ended up.
 */
#include "player/follow_main.h"

#include "triggers/trigger.h"

namespace trap {

void FollowMain::describe(TypeBuilder<FollowMain>& t) {
    t.about(
        "Makes its object (usually the camera) follow the target's x and y after every frame, until the "
        "linked flag is set.");
    t.field("obj", &FollowMain::obj);
    t.needed();
    t.means("The object followed (usually the player).");
    t.field("obj2", &FollowMain::obj2);
    t.needed();
    t.means(
        "The object moved to the followed x and y after all other frame updates (usually the camera); its z "
        "is set to 0.");
    t.link("Trigger", &FollowMain::Trigger, "Trigger");
    t.needed();
    t.means(
        "The area whose flag stops the following (it resumes if the flag is cleared); it must be filled, for "
        "with it empty nothing follows.");
}

void FollowMain::onAfterFrame() {
    // Tested again each frame with no state kept here, so once the flag is cleared the follower
    // goes straight to the target's current position in one step.
    if (isTriggered(Trigger, "Trigger")) return;
    const Vec3 target = need(obj, "obj").transform().position();
    // A target at (3, 2, 5) puts the follower at (3, 2, 0).
    need(obj2, "obj2").transform().setPosition({target.x, target.y, 0.0f});
}

}  // namespace trap
