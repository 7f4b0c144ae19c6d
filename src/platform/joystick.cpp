#include "platform/joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/overlay.h"
#include "platform/scene.h"

namespace trap {

void Joystick::setInput(Vec2 v) {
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
    const float angleToUp = std::acos(std::clamp(input_.y / input_.length(), -1.0f, 1.0f)) / kDegToRad;
    if (angleToUp < 22.5f || angleToUp > 157.5f) return 0.0f;
    return sign;
}

void Joystick::onActivityChanged() {
    if (enabled() && object().activeInHierarchy()) return;
    held_ = false;
    input_ = {};
}

void feedJoysticks(Engine& engine) {
    if (!engine.hasScene()) return;
    const Input& in = engine.input();
    const Vec2 screen = engine.screenSize();
    const Vec2 reference = engine.settings().referenceResolution;
    const Vec2 pointer = in.pointerPosition();

    Joystick* taken = nullptr;
    if (in.pointerDown()) {
        const OverlayRect* top = nullptr;
        for (auto* o : engine.scene().objects()) {
            auto* stick = o->get<Joystick>();
            auto* rect = o->get<OverlayRect>();
            if (stick == nullptr || rect == nullptr || !stick->enabled() || !o->activeInHierarchy()) continue;
            if (!rect->box(screen, reference).contains(pointer)) continue;
            if (top == nullptr || rect->desc.order >= top->desc.order) {
                top = rect;
                taken = stick;
            }
        }
    }

    for (auto* o : engine.scene().objects()) {
        auto* stick = o->get<Joystick>();
        if (stick == nullptr) continue;
        if (stick == taken) stick->setHeld(true);
        auto* rect = o->get<OverlayRect>();
        const bool live = stick->enabled() && o->activeInHierarchy() && rect != nullptr;
        if (!stick->held()) continue;
        if (!live || !in.pointerHeld() || in.pointerUp()) {
            stick->setHeld(false);
            stick->setInput({});
            continue;
        }
        const OverlayRect::Box box = rect->box(screen, reference);
        const Vec2 centre = (box.min + box.max) * 0.5f;
        const float radius = std::min(box.max.x - box.min.x, box.max.y - box.min.y) * 0.5f;
        if (radius <= 0.0f) continue;
        const Vec2 d = pointer - centre;
        stick->setInput({d.x / radius, -d.y / radius});
    }
}

}  // namespace trap
