// Input state for one frame. Front ends (window, headless script, tests) feed raw events at any
// time; Engine::frame latches them at the start of the frame, so "went down this frame" holds for
// exactly one frame and a tap shorter than a frame still counts once.
//
// Pointers: the mouse and each finger of a touch screen (up to kFingers at once) are pointers of
// their own, each from its down to its up. The primary pointer, which behaviours read through
// pointerDown() / pointerPosition(), is the mouse, or the finger that went down while no other
// finger was down (as a phone's mouse emulation does), until that finger lifts; a finger that goes
// down while another is down is never primary. The overlay buttons, the joysticks and world
// presses follow each pointer separately (Engine::frame routes them).
//
// Gamepad: one pad at a time is mapped onto the same keys and axis: the left stick (past
// kPadDeadZone) and the d-pad make the raw horizontal axis, the d-pad is also the arrow keys, the
// south button is Space (jump), the west button J (attack), the north button R (restart). A key
// held on the keyboard and on the pad goes down once and comes up when both let go.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/math.h"

namespace trap {

enum class Key { Space, J, R, O, A, D, Left, Right, Up, Down, Escape, F1, F5, Enter, Count };

// A pointer: kMousePointer, or fingerPointer(0 .. kFingers - 1).
using PointerId = int;
inline constexpr int kFingers = 10;
inline constexpr PointerId kMousePointer = 0;
inline constexpr int kPointers = 1 + kFingers;
inline constexpr PointerId kNoPointer = -1;
[[nodiscard]] constexpr PointerId fingerPointer(int finger) { return 1 + finger; }
// The finger of a pointer, -1 for the mouse.
[[nodiscard]] constexpr int fingerOf(PointerId p) { return p - 1; }

struct PointerState {
    bool held = false;
    bool wentDown = false;  // this frame
    bool wentUp = false;    // this frame
    Vec2 position{};        // screen pixels, y down
    Vec2 upPosition{};      // where it last came up (a finger may touch again in the same frame)
};

enum class PadButton { South, East, West, North, DpadLeft, DpadRight, DpadUp, DpadDown, Start, Count };

// The key a pad button stands for in play (Key::Count: none).
Key keyOfPad(PadButton b);

class Input {
public:
    // Stick values at or below this (0..1) read as centred.
    static constexpr float kPadDeadZone = 0.4f;

    // ---- what the game reads ----
    [[nodiscard]] bool keyDown(Key k) const { return now_.down[index(k)]; }   // went down this frame
    [[nodiscard]] bool key(Key k) const { return now_.held[index(k)] != 0; }  // held
    // The raw axis: "Horizontal" is -1, 0 or +1 from A/D, the arrows, the pad's d-pad and left
    // stick (both sides held: 0); "Vertical" likewise from Up/Down and the pad.
    [[nodiscard]] float axisRaw(std::string_view name) const;
    // The primary pointer (see the file comment).
    [[nodiscard]] bool pointerDown() const { return now_.primary.wentDown; }  // went down this frame
    [[nodiscard]] bool pointerUp() const { return now_.primary.wentUp; }      // went up this frame
    [[nodiscard]] bool pointerHeld() const { return now_.primary.held; }
    [[nodiscard]] Vec2 pointerPosition() const { return now_.primary.position; }  // screen pixels, y down
    // Any one pointer; an id out of range reads as a pointer that is up.
    [[nodiscard]] const PointerState& pointer(PointerId p) const;
    // The finger that is the primary pointer now, or -1.
    [[nodiscard]] int primaryFinger() const { return now_.primaryFinger; }
    // The pad's buttons, as the pad reports them (the mapped keys also show them).
    [[nodiscard]] bool padButtonDown(PadButton b) const { return now_.padDown[padIndex(b)]; }
    [[nodiscard]] bool padButton(PadButton b) const { return now_.padHeld[padIndex(b)]; }

    // ---- what front ends feed ----
    void setKey(Key k, bool down);
    // The mouse.
    void setPointer(Vec2 screenPixels) { setPointer(kMousePointer, screenPixels); }
    void setPointerButton(bool down) { setPointerButton(kMousePointer, down); }
    // Any pointer (ids out of range are ignored). A finger should be placed before it goes down.
    void setPointer(PointerId p, Vec2 screenPixels);
    void setPointerButton(PointerId p, bool down);
    // The gamepad: one stick axis in -1..1 (x right, y down as pads report it) and its buttons.
    void setPadStick(Vec2 value);
    void setPadButton(PadButton b, bool down);
    // The pad went away: its buttons and stick let go.
    void clearPad();
    // Every key, pointer and pad button lets go (the window lost the focus).
    void releaseAll();
    // Makes the fed events this frame's state (called by Engine::frame).
    void latch();
    // Forget everything (scene changes keep input; tests may reset).
    void clear();

private:
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    static constexpr std::size_t kPadButtons = static_cast<std::size_t>(PadButton::Count);
    static constexpr std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    static constexpr std::size_t padIndex(PadButton b) { return static_cast<std::size_t>(b); }
    // Who holds a key: the keyboard, the pad, or both.
    static constexpr std::uint8_t kFromKeyboard = 1;
    static constexpr std::uint8_t kFromPad = 2;
    struct State {
        std::array<std::uint8_t, kKeys> held{};  // kFromKeyboard | kFromPad
        std::array<bool, kKeys> down{};
        std::array<PointerState, kPointers> pointers{};
        PointerState primary{};
        int primaryFinger = -1;
        std::array<bool, kPadButtons> padHeld{};
        std::array<bool, kPadButtons> padDown{};
        Vec2 padStick{};
    };
    void holdKey(Key k, std::uint8_t source, bool down);
    void updatePrimary();
    State raw_;  // held = current device state; down = went down since the last latch
    State now_;
};

}  // namespace trap
