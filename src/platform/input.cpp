/*
 * Collects device events in raw_ and publishes them to readers as now_. The setters change only
 * raw_, turning each change of a held state into a went-down or went-up mark that stays until
 * latch() copies the state and clears the marks. Pad buttons also pass through holdKey, so
 * keyboard and pad share one held state per key. Finger and mouse changes are merged into the
 * primary pointer by updatePrimary.
 */
#include "platform/input.h"

#include <cmath>

namespace trap {

namespace {

bool validPointer(PointerId p) { return p >= 0 && p < kPointers; }

}  // namespace

// A button without a case, such as East, gives Key::Count, which holdKey must drop because it
// would index past the key arrays.
Key keyOfPad(PadButton b) {
    switch (b) {
        case PadButton::South:
            return Key::Space;
        case PadButton::West:
            return Key::J;
        case PadButton::North:
            return Key::R;
        case PadButton::DpadLeft:
            return Key::Left;
        case PadButton::DpadRight:
            return Key::Right;
        case PadButton::DpadUp:
            return Key::Up;
        case PadButton::DpadDown:
            return Key::Down;
        case PadButton::Start:
            return Key::Escape;
        default:
            return Key::Count;
    }
}

// Each side counts once however many sources hold it, so the result stays within -1 to 1; A and D
// together give -1 + 1 = 0. An unknown name gives 0.
float Input::axisRaw(std::string_view name) const {
    auto held = [this](Key k) { return now_.held[index(k)] != 0; };
    const Vec2 stick = now_.padStick;
    int value = 0;
    if (name == "Horizontal") {
        if (held(Key::A) || held(Key::Left) || stick.x < -kPadDeadZone) --value;
        if (held(Key::D) || held(Key::Right) || stick.x > kPadDeadZone) ++value;
    } else if (name == "Vertical") {
        if (held(Key::Down) || stick.y > kPadDeadZone) --value;
        if (held(Key::Up) || stick.y < -kPadDeadZone) ++value;
    }
    return static_cast<float>(value);
}

const PointerState& Input::pointer(PointerId p) const {
    static const PointerState kUp{};
    return validPointer(p) ? now_.pointers[static_cast<std::size_t>(p)] : kUp;
}

// Each source owns one bit. Space held on the keyboard (1) and then on the pad (2) gives 3;
// letting go of the keyboard leaves 2, so the key stays held and no second down is marked.
void Input::holdKey(Key k, std::uint8_t source, bool down) {
    if (k == Key::Count) return;
    const std::size_t i = index(k);
    const bool wasHeld = raw_.held[i] != 0;
    raw_.held[i] = down ? static_cast<std::uint8_t>(raw_.held[i] | source)
                        : static_cast<std::uint8_t>(raw_.held[i] & ~source);
    if (!wasHeld && raw_.held[i] != 0) raw_.down[i] = true;
}

void Input::setKey(Key k, bool down) { holdKey(k, kFromKeyboard, down); }

void Input::setPointer(PointerId p, Vec2 screenPixels) {
    if (!validPointer(p)) return;
    raw_.pointers[static_cast<std::size_t>(p)].position = screenPixels;
    if (p == kMousePointer || (raw_.primaryFinger >= 0 && p == fingerPointer(raw_.primaryFinger)))
        raw_.primary.position = screenPixels;
}

void Input::setPointerButton(PointerId p, bool down) {
    if (!validPointer(p)) return;
    PointerState& s = raw_.pointers[static_cast<std::size_t>(p)];
    const bool wasHeld = s.held;
    if (down && !wasHeld) s.wentDown = true;
    // The lift position is kept separately because a new touch before the next latch would
    // overwrite the current position.
    if (!down && wasHeld) {
        s.wentUp = true;
        s.upPosition = s.position;
    }
    s.held = down;
    if (p != kMousePointer) {
        const int finger = fingerOf(p);
        // A finger becomes primary only when it lands with no other finger held. If finger 0 lifts
        // while finger 1 stays down, finger 1 does not take over, and neither does a finger 2
        // landing then.
        if (down && !wasHeld && raw_.primaryFinger < 0) {
            bool othersDown = false;
            for (int f = 0; f < kFingers; ++f)
                if (f != finger && raw_.pointers[static_cast<std::size_t>(fingerPointer(f))].held)
                    othersDown = true;
            if (!othersDown) {
                raw_.primaryFinger = finger;
                raw_.primary.position = s.position;
            }
        }
        if (finger != raw_.primaryFinger) return;
    }
    updatePrimary();
    if (!down && p != kMousePointer) raw_.primaryFinger = -1;
}

// The primary pointer is held while the mouse or the primary finger is.
void Input::updatePrimary() {
    const bool mouse = raw_.pointers[kMousePointer].held;
    const int f = raw_.primaryFinger;
    const bool finger = f >= 0 && raw_.pointers[static_cast<std::size_t>(fingerPointer(f))].held;
    const bool held = mouse || finger;
    if (held && !raw_.primary.held) raw_.primary.wentDown = true;
    if (!held && raw_.primary.held) raw_.primary.wentUp = true;
    raw_.primary.held = held;
}

void Input::setPadStick(Vec2 value) {
    raw_.padStick = {std::isfinite(value.x) ? value.x : 0.0f, std::isfinite(value.y) ? value.y : 0.0f};
}

void Input::setPadButton(PadButton b, bool down) {
    if (b == PadButton::Count) return;
    const std::size_t i = padIndex(b);
    // The down mark needs the old held value, so it is set before that is overwritten; repeated
    // down reports add nothing.
    if (down && !raw_.padHeld[i]) raw_.padDown[i] = true;
    raw_.padHeld[i] = down;
    holdKey(keyOfPad(b), kFromPad, down);
}

void Input::clearPad() {
    for (std::size_t i = 0; i < kPadButtons; ++i) setPadButton(static_cast<PadButton>(i), false);
    raw_.padStick = {};
}

// setKey clears only the keyboard's bit, so clearPad is also needed to release keys the pad holds.
void Input::releaseAll() {
    for (std::size_t i = 0; i < kKeys; ++i) setKey(static_cast<Key>(i), false);
    for (PointerId p = 0; p < kPointers; ++p) setPointerButton(p, false);
    clearPad();
}

void Input::latch() {
    // The copy must come before the marks are cleared. A key tapped between two latches then reads
    // as down but not held for one frame, while held states and positions carry over.
    now_ = raw_;
    raw_.down.fill(false);
    raw_.padDown.fill(false);
    for (PointerState& s : raw_.pointers) s.wentDown = s.wentUp = false;
    raw_.primary.wentDown = raw_.primary.wentUp = false;
}

// Unlike releaseAll, this leaves no went-up marks for held pointers.
void Input::clear() {
    raw_ = State{};
    now_ = State{};
}

}  // namespace trap
