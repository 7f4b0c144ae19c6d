// The on-screen joystick: a stick fed by the pointer that took it, drawn by the window front end.
//
// It is placed by its object's OverlayRect (the base area). A pointer (the mouse or any finger)
// that goes down inside the area takes the stick, which then follows that pointer alone and
// ignores every other: moving it gives an input in the unit disc relative to the area's centre
// (radius = half the area's smaller side, screen y down becomes input y up); its up gives (0, 0).
// The stick is fed once per frame by feedJoysticks, right after the input latch.
#pragma once

#include "platform/component.h"
#include "platform/input.h"
#include "platform/math.h"

namespace trap {

class Engine;

class Joystick : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Joystick;
    enum class Axes { Horizontal, Both };
    struct Desc {
        Axes axes = Axes::Both;
        bool snapX = false;     // snap the horizontal value (see horizontal())
        bool snapY = false;     // kept for level data; the game reads only the horizontal value
        float deadZone = 0.0f;  // inputs shorter than this (0..1) read as (0, 0)
    };
    Joystick() : Component(kKind) {}
    explicit Joystick(Desc d) : Component(kKind), desc(d) {}

    // Current input in the unit disc, (0,0) while untouched. With Axes::Horizontal y is 0.
    [[nodiscard]] Vec2 input() const { return input_; }
    // Zeroes y for Axes::Horizontal, then clamps to the unit disc and applies the dead zone.
    void setInput(Vec2 v);
    // The horizontal value the game reads: input x, snapped when snapX is on and x is not 0 —
    // horizontal-only: -1 or +1 by sign; both axes: 0 when the input's angle to straight up is
    // below 22.5 degrees or above 157.5 degrees, else -1 or +1.
    [[nodiscard]] float horizontal() const;

    [[nodiscard]] bool held() const { return pointer_ != kNoPointer; }
    // The pointer holding the stick, kNoPointer while untouched.
    [[nodiscard]] PointerId pointer() const { return pointer_; }
    Desc desc;

private:
    friend void feedJoysticks(Engine& engine);
    // A disabled joystick, or one whose object goes inactive, lets go and reads (0, 0).
    void onActivityChanged() override;
    void take(PointerId p) { pointer_ = p; }
    void letGo() {
        pointer_ = kNoPointer;
        input_ = {};
    }

    Vec2 input_{};
    PointerId pointer_ = kNoPointer;
};

}  // namespace trap
