// Input state for one frame. Front ends (window, headless script, tests) feed raw events at any
// time; Engine::frame latches them at the start of the frame, so "went down this frame" holds for
// exactly one frame and a tap shorter than a frame still counts once.
#pragma once

#include <array>
#include <string_view>

#include "platform/math.h"

namespace trap {

enum class Key { Space, J, R, O, A, D, Left, Right, Up, Down, Escape, F1, F5, Count };

class Input {
public:
    // ---- what the game reads ----
    [[nodiscard]] bool keyDown(Key k) const { return now_.down[index(k)]; }  // went down this frame
    [[nodiscard]] bool key(Key k) const { return now_.held[index(k)]; }      // held
    // The raw axis: "Horizontal" is -1, 0 or +1 from A/D and the arrows (both sides held: 0).
    [[nodiscard]] float axisRaw(std::string_view name) const;
    [[nodiscard]] bool pointerDown() const { return now_.pointerWentDown; }  // went down this frame
    [[nodiscard]] bool pointerUp() const { return now_.pointerWentUp; }      // went up this frame
    [[nodiscard]] bool pointerHeld() const { return now_.pointerHeld; }
    [[nodiscard]] Vec2 pointerPosition() const { return now_.pointer; }  // screen pixels, y down

    // ---- what front ends feed ----
    void setKey(Key k, bool down);
    void setPointer(Vec2 screenPixels) { raw_.pointer = screenPixels; }
    void setPointerButton(bool down);
    // Makes the fed events this frame's state (called by Engine::frame).
    void latch();
    // Forget everything (scene changes keep input; tests may reset).
    void clear();

private:
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    static constexpr std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    struct State {
        std::array<bool, kKeys> held{};
        std::array<bool, kKeys> down{};
        bool pointerHeld = false;
        bool pointerWentDown = false;
        bool pointerWentUp = false;
        Vec2 pointer{};
    };
    State raw_;  // held = current device state; down = went down since the last latch
    State now_;
};

}  // namespace trap
