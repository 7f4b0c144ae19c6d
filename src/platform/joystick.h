// The on-screen joystick: a stick fed by the primary pointer, drawn by the window front end.
//
// It is placed by its object's OverlayRect (the base area). A pointer that goes down inside the
// area takes the stick; moving it gives an input in the unit disc (radius = half the area's
// smaller side); releasing gives (0, 0).
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace trap {

class Joystick : public Component {
public:
    enum class Axes { Horizontal, Both };
    struct Desc {
        Axes axes = Axes::Both;
        bool snapX = false;  // snap the horizontal value (see horizontal())
        bool snapY = false;
        float deadZone = 0.0f;
    };
    Joystick() = default;
    explicit Joystick(Desc d) : desc(d) {}

    // Current input in the unit disc, (0,0) while untouched. With Axes::Horizontal y is 0.
    [[nodiscard]] Vec2 input() const { return input_; }
    void setInput(Vec2 v);  // clamps to the unit disc and applies the axes option
    // The horizontal value the game reads: input x, snapped when snapX is on and x is not 0 —
    // horizontal-only: -1 or +1 by sign; both axes: 0 within 22.5 degrees of straight up or
    // down, else -1 or +1.
    [[nodiscard]] float horizontal() const;

    [[nodiscard]] bool held() const { return held_; }
    void setHeld(bool h) { held_ = h; }
    Desc desc;

private:
    Vec2 input_{};
    bool held_ = false;
};

}  // namespace trap
