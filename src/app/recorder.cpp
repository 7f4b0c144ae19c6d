#include "app/recorder.h"

#include <cmath>

#include "app/input_script.h"
#include "app/launch.h"

namespace trap {

using nlohmann::json;

namespace {

// The key a pad button stands for in a script (Count: none), as Input maps it; Start never
// reaches the game (the window pauses on it).
Key scriptKeyOfPad(PadButton b) { return b == PadButton::Start ? Key::Count : keyOfPad(b); }

}  // namespace

SessionRecorder::SessionRecorder(Input& input, bool recording, Vec2 replayScreen)
    : input_(input), recording_(recording), replayScreen_(replayScreen), screen_(replayScreen) {}

void SessionRecorder::setKey(Key k, bool down) {
    input_.setKey(k, down);
    hold(k, kKeyboard, down);
}

void SessionRecorder::setPointer(PointerId p, Vec2 screenPixels) {
    input_.setPointer(p, screenPixels);
    if (p >= 0 && p < kPointers) pendingAt_[static_cast<std::size_t>(p)] = screenPixels;
}

void SessionRecorder::setPointerButton(PointerId p, bool down) {
    input_.setPointerButton(p, down);
    if (p < 0 || p >= kPointers || pointerHeld_[static_cast<std::size_t>(p)] == down) return;
    pointerHeld_[static_cast<std::size_t>(p)] = down;
    add(pointerEvent(p, down ? "down" : "up"));
}

void SessionRecorder::setPadButton(PadButton b, bool down) {
    input_.setPadButton(b, down);
    if (b == PadButton::Count) return;
    padHeld_[static_cast<std::size_t>(b)] = down;
    hold(scriptKeyOfPad(b), kPad, down);
    // Menus take the south button as Enter.
    if (b == PadButton::South) hold(Key::Enter, kPad, down);
}

void SessionRecorder::setPadStick(Vec2 value) {
    input_.setPadStick(value);
    stick_ = {std::isfinite(value.x) ? value.x : 0.0f, std::isfinite(value.y) ? value.y : 0.0f};
}

void SessionRecorder::clearPad() {
    for (std::size_t i = 0; i < padHeld_.size(); ++i)
        if (padHeld_[i]) setPadButton(static_cast<PadButton>(i), false);
    setPadStick({});
    input_.clearPad();
}

void SessionRecorder::releaseAll() {
    for (std::size_t i = 0; i < kKeys; ++i)
        if (held_[i] & kKeyboard) setKey(static_cast<Key>(i), false);
    for (PointerId p = 0; p < kPointers; ++p)
        if (pointerHeld_[static_cast<std::size_t>(p)]) setPointerButton(p, false);
    clearPad();
    input_.releaseAll();
}

void SessionRecorder::advertRewarded() { add({{"advert", "reward"}}); }

void SessionRecorder::advertDismissed() { add({{"advert", "dismiss"}}); }

void SessionRecorder::frameRan(float dt) {
    holdStick();
    for (PointerId p = 0; p < kPointers; ++p) flushPointer(p);
    if (recording_) frameTimes_.push_back(dt);
}

void SessionRecorder::note(const std::string& what) {
    if (recording_) notes_.push_back(what + " at frame " + std::to_string(framesRun()));
}

// The key goes down when the first of keyboard and pad holds it and up when both let go.
void SessionRecorder::hold(Key k, std::uint8_t source, bool down) {
    if (k == Key::Count) return;
    std::uint8_t& held = held_[static_cast<std::size_t>(k)];
    const bool was = held != 0;
    held = down ? static_cast<std::uint8_t>(held | source) : static_cast<std::uint8_t>(held & ~source);
    if (was != (held != 0)) add({{held != 0 ? "down" : "up", keyName(k)}});
}

// The stick as the frame that just ran read it: past the dead zone it holds A or D.
void SessionRecorder::holdStick() {
    const bool left = stick_.x < -Input::kPadDeadZone;
    const bool right = stick_.x > Input::kPadDeadZone;
    if (((held_[static_cast<std::size_t>(Key::A)] & kPad) != 0) != left) hold(Key::A, kPad, left);
    if (((held_[static_cast<std::size_t>(Key::D)] & kPad) != 0) != right) hold(Key::D, kPad, right);
}

// A move not yet written: the mouse's any time, a finger's only while it is down (a finger that
// is up has no place; its next down carries it).
void SessionRecorder::flushPointer(PointerId p) {
    const auto i = static_cast<std::size_t>(p);
    if (!pendingAt_[i] || (p != kMousePointer && !pointerHeld_[i])) return;
    add(pointerEvent(p, "move"));
}

// The pointer's event, carrying the move not yet written (which it then has written).
json SessionRecorder::pointerEvent(PointerId p, const char* what) {
    json e{{"pointer", what}};
    if (p != kMousePointer) e["finger"] = fingerOf(p);
    std::optional<Vec2>& pending = pendingAt_[static_cast<std::size_t>(p)];
    if (pending) e["at"] = at(*pending);
    pending.reset();
    return e;
}

json SessionRecorder::at(Vec2 screenPixels) const {
    const float sx = screen_.x > 0.0f ? replayScreen_.x / screen_.x : 1.0f;
    const float sy = screen_.y > 0.0f ? replayScreen_.y / screen_.y : 1.0f;
    return json::array({screenPixels.x * sx, screenPixels.y * sy});
}

void SessionRecorder::add(json event) {
    if (!recording_) return;
    json framed{{"frame", framesRun()}};
    framed.update(event);
    events_.push_back(std::move(framed));
}

json SessionRecorder::script() const {
    std::string comment = "a session recorded in the window: " + std::to_string(framesRun()) +
                          " frames at their real frame times";
    for (const std::string& n : notes_) comment += "; not replayed: " + n;
    json out{{"comment", comment}};
    if (!frameTimes_.empty()) out["dt"] = frameTimes_;
    json set = json::object();
    for (const FieldOverride& o : overrides_) set[o.type + "." + o.field] = o.value ? *o.value : json();
    if (!set.empty()) out["set"] = set;
    out["events"] = events_;
    return out;
}

namespace {

// One event a line, so a long session stays readable and a diff shows what changed.
std::string scriptText(const json& script) {
    const auto line = [](const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); };
    std::string text = "{\n";
    for (const char* key : {"comment", "dt", "set"})
        if (script.contains(key)) text += "  \"" + std::string(key) + "\": " + line(script[key]) + ",\n";
    text += "  \"events\": [";
    const json& events = script["events"];
    for (std::size_t i = 0; i < events.size(); ++i) text += (i == 0 ? "\n    " : ",\n    ") + line(events[i]);
    return text + (events.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

std::string SessionRecorder::save(const std::string& path) const {
    const std::optional<std::string> problem = writeFileAtomically(path, scriptText(script()));
    return problem ? *problem : std::string();
}

}  // namespace trap
