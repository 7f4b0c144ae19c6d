/*
 * Turns pointer state into stick input in three passes per frame: release sticks whose pointer
 * came up, let new presses take a stick, then feed each held stick from its pointer's position.
 * The passes share only the pointer and input kept in each stick, so their order matters. setInput
 * shapes the stored vector, while horizontal snaps on reading and leaves it unchanged.
 */
#include "platform/joystick.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/object.h"
#include "platform/overlay.h"
#include "platform/scene.h"

namespace trap {

void Joystick::setInput(Vec2 v) {
    // Must come before the length is measured, or vertical travel would count: (0.1, 0.9) has to
    // be tested against the dead zone as 0.1.
    if (desc.axes == Axes::Horizontal) v.y = 0.0f;
    const float length = v.length();
    if (length > 1.0f) v = v * (1.0f / length);
    if (length < desc.deadZone) v = {};
    input_ = v;
}

float Joystick::horizontal() const {
    const float x = input_.x;
    if (!desc.snapX || x == 0.0f) return x;
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    if (desc.axes == Axes::Horizontal) return sign;
    // x is not 0 here, so the length is not either; the clamp keeps rounding from pushing the
    // ratio outside acos's domain. Input (0.3, 0.9) is about 18 degrees from up and gives 0, while
    // (0.5, 0.5) is 45 degrees and gives 1.
    const float angleToUp = std::acos(std::clamp(input_.y / input_.length(), -1.0f, 1.0f)) / kDegToRad;
    if (angleToUp < 22.5f || angleToUp > 157.5f) return 0.0f;
    return sign;
}

void Joystick::onActivityChanged() {
    if (enabled() && object().activeInHierarchy()) return;
    letGo();
}

namespace {

// Calls f for every joystick of the scene, in load order.
template <class F>
void forEachJoystick(const Scene& scene, F&& f) {
    for (Joystick* stick : scene.joysticks()) f(*stick);
}

}  // namespace

void feedJoysticks(Engine& engine) {
    if (!engine.hasScene()) return;
    const Scene& scene = engine.scene();
    const Input& in = engine.input();
    const Vec2 screen = engine.screenSize();
    const Vec2 reference = engine.settings().referenceResolution;
    auto liveRect = [](const Joystick& stick) -> const OverlayRect* {
        if (!stick.enabled() || !stick.object().activeInHierarchy()) return nullptr;
        const auto* rect = stick.object().get<OverlayRect>();
        return rect != nullptr && rect->enabled() ? rect : nullptr;
    };

    // A pointer that came up this frame lets go first: if it also went down again (a quick second
    // tap), that is a new touch, which may take a stick anew.
    forEachJoystick(scene, [&](Joystick& stick) {
        if (stick.held() && in.pointer(stick.pointer()).wentUp) stick.letGo();
    });
    for (PointerId p = 0; p < kPointers; ++p) {
        const PointerState& pointer = in.pointer(p);
        if (!pointer.wentDown) continue;
        Joystick* taken = nullptr;
        int takenOrder = 0;
        forEachJoystick(scene, [&](Joystick& stick) {
            const OverlayRect* rect = liveRect(stick);
            if (rect == nullptr || !rect->box(screen, reference).contains(pointer.position)) return;
            // Later in load order wins among equal orders, as in the overlay's routing.
            if (taken == nullptr || rect->desc.order >= takenOrder) {
                taken = &stick;
                takenOrder = rect->desc.order;
            }
        });
        // If another pointer holds the winning stick, the press is dropped and not passed to a
        // stick beneath it.
        if (taken != nullptr && (!taken->held() || taken->pointer() == p)) taken->take(p);
    }

    forEachJoystick(scene, [&](Joystick& stick) {
        if (!stick.held()) return;
        const PointerState& pointer = in.pointer(stick.pointer());
        const OverlayRect* rect = liveRect(stick);
        // Also ends a tap that went down and up within one frame, which the pass above has just
        // taken.
        if (rect == nullptr || !pointer.held) {
            stick.letGo();
            return;
        }
        const OverlayRect::Box box = rect->box(screen, reference);
        const Vec2 centre = (box.min + box.max) * 0.5f;
        const float radius = std::min(box.max.x - box.min.x, box.max.y - box.min.y) * 0.5f;
        // An empty area would divide by zero, so the stick stays held with its previous input.
        if (radius <= 0.0f) return;
        const Vec2 d = pointer.position - centre;
        // With a 200 by 100 box the radius is 50, so a pointer 30 right of and 40 above the centre
        // gives (0.6, 0.8).
        stick.setInput({d.x / radius, -d.y / radius});
    });
}

}  // namespace trap
