#include "platform/input.h"

namespace trap {

float Input::axisRaw(std::string_view name) const {
    auto held = [this](Key k) { return now_.held[index(k)]; };
    int value = 0;
    if (name == "Horizontal") {
        if (held(Key::A) || held(Key::Left)) --value;
        if (held(Key::D) || held(Key::Right)) ++value;
    } else if (name == "Vertical") {
        if (held(Key::Down)) --value;
        if (held(Key::Up)) ++value;
    }
    return static_cast<float>(value);
}

void Input::setKey(Key k, bool down) {
    if (k == Key::Count) return;
    const std::size_t i = index(k);
    if (down && !raw_.held[i]) raw_.down[i] = true;
    raw_.held[i] = down;
}

void Input::setPointerButton(bool down) {
    if (down && !raw_.pointerHeld) raw_.pointerWentDown = true;
    if (!down && raw_.pointerHeld) raw_.pointerWentUp = true;
    raw_.pointerHeld = down;
}

void Input::latch() {
    now_ = raw_;
    raw_.down.fill(false);
    raw_.pointerWentDown = false;
    raw_.pointerWentUp = false;
}

void Input::clear() {
    raw_ = State{};
    now_ = State{};
}

}  // namespace trap
