// Input scripts: a JSON list of events, each at a frame, that a headless run or a test feeds to
// the engine as a player's keys, axis, pointers, clicks and advert answers. Parsing checks every
// event on its own (one action per event, only the keys that go with it) and reports each problem
// at its pointer; only a script without problems is returned, its events stably sorted by frame
// and fingers checked to go down, move and come up in order. ScriptPlayer::feed then applies the
// events of each frame before the frame runs; a tap holds its key for exactly that frame. A
// script that declares the frame time it was written at ("dt") is moved to another by retimed.
#include "app/input_script.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/level_json.h"
#include "platform/overlay.h"

namespace trap {

using nlohmann::json;

namespace {

// keyFromName, keyName and the error text of readKey all use this table, so a key missing here can
// be neither scripted nor named.
constexpr std::pair<const char*, Key> kKeyNames[] = {
    {"Space", Key::Space}, {"J", Key::J},        {"R", Key::R},           {"O", Key::O},
    {"A", Key::A},         {"D", Key::D},        {"Left", Key::Left},     {"Right", Key::Right},
    {"Up", Key::Up},       {"Down", Key::Down},  {"Escape", Key::Escape}, {"F1", Key::F1},
    {"F5", Key::F5},       {"Enter", Key::Enter}};

std::string keyList() {
    std::string out;
    for (const auto& [name, key] : kKeyNames) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

bool readKey(const json& v, const JsonPlace& at, Problems& p, Key& out) {
    // A value that is no string and a string that names no key end in the same message. `out` is
    // written only on success.
    if (v.is_string())
        if (auto k = keyFromName(v.get<std::string>())) {
            out = *k;
            return true;
        }
    addProblem(p, at, "expected a key name (" + keyList() + "), got " + describeJson(v));
    return false;
}

// The extras of each action ("value", "at", ...); true when `e` has no other.
bool allowOnly(const json& e, const JsonPlace& at, Problems& p, const std::string& action) {
    static const std::pair<const char*, std::vector<const char*>> kExtrasOf[] = {
        {"axis", {"value"}}, {"pointer", {"at", "finger"}}, {"advert", {"thread"}}};
    // Stays empty for down, up, tap and click, which take no extras. "frame" and "comment" go with
    // each action and are not tested here; unknown keys are parseEvent's concern.
    std::vector<const char*> extras;
    for (const auto& [name, allowed] : kExtrasOf)
        if (action == name) extras = allowed;
    bool ok = true;
    // The loop goes on after a mismatch, so one event can report several. A tap with both "value"
    // and "finger" gets two problems, each at its own key.
    for (const char* k : {"value", "at", "finger", "thread"}) {
        bool allowed =
            std::any_of(extras.begin(), extras.end(), [&](const char* a) { return std::string(a) == k; });
        if (!allowed && e.contains(k)) {
            addProblem(p, at / k, std::string("\"") + k + "\" does not go with \"" + action + "\"");
            ok = false;
        }
    }
    return ok;
}

bool readKeyEvent(const std::string& action, const json& v, const JsonPlace& aAt, Problems& p,
                  ScriptEvent& out) {
    // The caller passes just these three actions, so whatever is neither down nor up is a tap.
    out.kind = action == "down" ? ScriptEvent::Kind::KeyDown
               : action == "up" ? ScriptEvent::Kind::KeyUp
                                : ScriptEvent::Kind::KeyTap;
    return readKey(v, aAt, p, out.key);
}

bool readAxisEvent(const json& e, const json& v, const JsonPlace& at, Problems& p, ScriptEvent& out) {
    out.kind = ScriptEvent::Kind::Axis;
    // The type is tested first because get<std::string>() throws on a value that is not a string.
    // The other readers keep the same order.
    if (!v.is_string() || v.get<std::string>() != "Horizontal") {
        addProblem(p, at / "axis", "expected the axis \"Horizontal\", got " + describeJson(v));
        return false;
    }
    if (!e.contains("value")) {
        addProblem(p, at, "expected a \"value\" of -1, 0 or 1 for the axis");
        return false;
    }
    const json& value = e["value"];
    // The number must be written as an integer: 1 passes, while 1.0 is a floating-point value in
    // JSON terms and is refused.
    if (!value.is_number_integer() || value.get<long long>() < -1 || value.get<long long>() > 1) {
        addProblem(p, at / "value", "expected -1, 0 or 1, got " + describeJson(value));
        return false;
    }
    out.axis = value.get<int>();
    return true;
}

bool readPointerEvent(const json& e, const json& v, const JsonPlace& at, Problems& p, ScriptEvent& out) {
    const std::string what = v.is_string() ? v.get<std::string>() : "";
    if (what == "move") out.kind = ScriptEvent::Kind::PointerMove;
    else if (what == "down") out.kind = ScriptEvent::Kind::PointerDown;
    else if (what == "up") out.kind = ScriptEvent::Kind::PointerUp;
    else {
        addProblem(p, at / "pointer", "expected \"move\", \"down\" or \"up\", got " + describeJson(v));
        return false;
    }
    // Without this key the event keeps the finger number it started with; pointerOf later takes a
    // negative one as the mouse.
    if (e.contains("finger")) {
        const json& f = e["finger"];
        if (!f.is_number_integer() || f.get<long long>() < 0 || f.get<long long>() >= kFingers) {
            addProblem(p, at / "finger",
                       "expected a finger number from 0 to " + std::to_string(kFingers - 1) + ", got " +
                           describeJson(f));
            return false;
        }
        out.finger = f.get<int>();
    }
    // When a position is given, its reading decides the result, and the checks below for a missing
    // position are not reached.
    if (e.contains("at")) {
        out.hasAt = readValue(e["at"], at / "at", p, out.at);
        return out.hasAt;
    }
    if (out.kind == ScriptEvent::Kind::PointerMove) {
        addProblem(p, at, "expected \"at\": [x, y] in screen pixels for a pointer move");
        return false;
    }
    // A touch has no earlier position to fall back on, so a finger going down must say where. A
    // mouse press, or any release, may leave "at" out; apply then leaves the pointer where it is.
    if (out.finger >= 0 && out.kind == ScriptEvent::Kind::PointerDown) {
        addProblem(p, at,
                   "expected \"at\": [x, y] in screen pixels where finger " + std::to_string(out.finger) +
                       " touches the screen");
        return false;
    }
    return true;
}

bool readClickEvent(const json& v, const JsonPlace& aAt, Problems& p, ScriptEvent& out) {
    out.kind = ScriptEvent::Kind::Click;
    // Only the form is checked here. Whether the object exists and has a button depends on the
    // scene at that frame, so click finds that out during the run.
    if (!v.is_string() || v.get<std::string>().empty()) {
        addProblem(p, aAt, "expected the id of an object with a button, got " + describeJson(v));
        return false;
    }
    out.id = v.get<std::string>();
    return true;
}

bool readAdvertEvent(const json& e, const json& v, const JsonPlace& at, Problems& p, ScriptEvent& out) {
    const std::string what = v.is_string() ? v.get<std::string>() : "";
    if (what == "reward") out.kind = ScriptEvent::Kind::AdvertReward;
    else if (what == "dismiss") out.kind = ScriptEvent::Kind::AdvertDismiss;
    else {
        addProblem(p, at / "advert", "expected \"reward\" or \"dismiss\", got " + describeJson(v));
        return false;
    }
    if (e.contains("thread")) {
        const json& t = e["thread"];
        // A dismissal refuses "thread" altogether, even with a valid name, because only the reward
        // has a path through another thread.
        if (out.kind != ScriptEvent::Kind::AdvertReward || !t.is_string() ||
            (t.get<std::string>() != "main" && t.get<std::string>() != "other")) {
            addProblem(p, at / "thread",
                       "expected \"main\" or \"other\" (for a reward), got " + describeJson(t));
            return false;
        }
        out.otherThread = t.get<std::string>() == "other";
    }
    return true;
}

bool parseEvent(const json& e, const JsonPlace& at, Problems& p, ScriptEvent& out) {
    if (!e.is_object()) {
        addProblem(p, at, "expected an event {\"frame\": N, ...}, got " + describeJson(e));
        return false;
    }
    static const char* const kActions[] = {"down", "up", "tap", "axis", "pointer", "click", "advert"};
    static const char* const kExtras[] = {"frame", "value", "at", "finger", "thread", "comment"};
    int actions = 0;
    std::string action;
    bool ok = true;
    // Counts the actions and remembers the last one seen. The count is judged after the loop, so
    // misspelt keys are reported even when the action is missing.
    for (auto it = e.begin(); it != e.end(); ++it) {
        bool isAction = std::any_of(std::begin(kActions), std::end(kActions),
                                    [&](const char* a) { return it.key() == a; });
        bool isExtra =
            std::any_of(std::begin(kExtras), std::end(kExtras), [&](const char* a) { return it.key() == a; });
        if (isAction) {
            ++actions;
            action = it.key();
        } else if (!isExtra) {
            // checkKey stands before `&& ok` so that it still runs and reports when an earlier key
            // has already failed.
            ok = checkKey(it.key(), at / it.key(), p, "an event", {},
                          {.expected = "\"frame\" and one of down, up, tap, axis, pointer, click, advert"}) &&
                 ok;
        }
    }
    if (!e.contains("frame")) {
        addProblem(p, at, "expected a \"frame\" number");
        return false;
    }
    const json& f = e["frame"];
    // The type test guards the conversion, which would throw for a string. Frame 0 is allowed and
    // is fed before the first frame runs.
    if (!(f.is_number_integer() || f.is_number_unsigned()) ||
        (f.is_number_integer() && f.get<long long>() < 0)) {
        addProblem(p, at / "frame", "expected a frame number of 0 or more, got " + describeJson(f));
        return false;
    }
    out.frame = f.get<long long>();
    // From here on `action` names the one action present, which the lookup below relies on: `e` is
    // const, and operator[] on a const object needs the key to exist.
    if (actions != 1) {
        addProblem(p, at,
                   actions == 0 ? "expected one action: down, up, tap, axis, pointer, click or advert"
                                : "expected exactly one action per event, got " + std::to_string(actions));
        return false;
    }
    const json& v = e[action];
    const JsonPlace aAt = at / action;
    // Each action takes its own extras; any other is a mistake.
    ok = allowOnly(e, at, p, action) && ok;
    if (action == "down" || action == "up" || action == "tap")
        return readKeyEvent(action, v, aAt, p, out) && ok;
    if (action == "axis") return readAxisEvent(e, v, at, p, out) && ok;
    if (action == "pointer") return readPointerEvent(e, v, at, p, out) && ok;
    if (action == "click") return readClickEvent(v, aAt, p, out) && ok;
    // The other six actions have returned, so this one is the advert.
    return readAdvertEvent(e, v, at, p, out) && ok;
}

// "set": {"Player.Computer": false, ...}: field overrides for the whole run, checked against
// the registry by the runner.
void readFieldOverrides(const json& v, const JsonPlace& at, Problems& p, std::vector<FieldOverride>& out) {
    if (!v.is_object()) {
        addProblem(p, at, "expected an object {\"TYPE.FIELD\": value, ...}, got " + describeJson(v));
        return;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const JsonPlace where = at / it.key();
        const std::string& key = it.key();
        const std::size_t dot = key.find('.');
        // Refuses a key without a dot, one like ".Computer" and one like "Player.". The first dot
        // splits, so "A.b.c" would give type "A" and field "b.c". A bad key is skipped and the
        // rest are still read.
        if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
            addProblem(p, where, "expected a key TYPE.FIELD, for example \"Player.Computer\"");
            continue;
        }
        FieldOverride o;
        o.type = key.substr(0, dot);
        o.field = key.substr(dot + 1);
        // The value is copied into shared storage because the parsed document is gone once
        // parseInputScript returns.
        o.value = std::make_shared<const json>(it.value());
        // The place is kept with the override so that a later check against the registry can point
        // back to it.
        o.file = where.file();
        o.pointer = std::string(where.pointer());
        out.push_back(std::move(o));
    }
}

bool readFrameTime(const json& v, const JsonPlace& at, Problems& p, float& out) {
    // Zero is refused because retimed divides by the frame time; 10 itself is accepted.
    if (v.is_number() && v.get<double>() > 0.0 && v.get<double>() <= 10.0) {
        out = v.get<float>();
        return true;
    }
    addProblem(p, at, "expected a frame time in seconds, above 0 and at most 10, got " + describeJson(v));
    return false;
}

// "dt": one frame time for every frame, or a list of them, one per frame (a recorded session).
void readFrameTimes(const json& v, const JsonPlace& at, Problems& p, InputScript& out) {
    // A single time sets `dt` and a list fills `frameTimes`, never both. The rest of the code
    // tells a recorded session by a list that is not empty.
    if (!v.is_array()) {
        float dt = 0.0f;
        if (readFrameTime(v, at, p, dt)) out.dt = dt;
        return;
    }
    if (v.empty()) addProblem(p, at, "expected a frame time or a list of frame times, got an empty list");
    // Slot i is the time of frame i. A bad entry is reported at its own index and leaves its slot
    // at 0, which does no harm because a script with problems is not returned.
    out.frameTimes.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) readFrameTime(v[i], at / i, p, out.frameTimes[i]);
}

// Each finger goes down, moves and comes up in that order: a finger is on the screen only from
// its down to its up. Checked in the order the events are fed.
void checkFingers(const std::vector<ScriptEvent>& events, const std::string& file, Problems& p) {
    // For each finger, the event that put it down, or null while it is up. The pointers lead into
    // `events`, which must not change during the check.
    std::array<const ScriptEvent*, kFingers> downAt{};
    for (const ScriptEvent& e : events) {
        if (e.finger < 0) continue;
        // A reference to the finger's slot, so the assignments below change the table itself.
        const ScriptEvent*& down = downAt[static_cast<std::size_t>(e.finger)];
        const std::string finger = "finger " + std::to_string(e.finger);
        const JsonPlace at{file, e.pointer};
        if (e.kind == ScriptEvent::Kind::PointerDown) {
            if (down != nullptr)
                addProblem(p, at,
                           finger + " goes down at frame " + std::to_string(e.frame) +
                               " while it is already down (since " + down->pointer + ", frame " +
                               std::to_string(down->frame) + ")");
            // After a double down the later one counts, so one following "up" ends the touch
            // without a second complaint. A finger still down at the end of the script is no
            // problem.
            down = &e;
        } else if (down == nullptr) {
            addProblem(p, at,
                       finger + (e.kind == ScriptEvent::Kind::PointerUp ? " comes up" : " moves") +
                           " at frame " + std::to_string(e.frame) + " without being down");
        } else if (e.kind == ScriptEvent::Kind::PointerUp) {
            down = nullptr;
        }
    }
}

}  // namespace

std::optional<Key> keyFromName(const std::string& name) {
    // The match is exact, including case: "space" finds nothing.
    for (const auto& [n, key] : kKeyNames)
        if (name == n) return key;
    return std::nullopt;
}

const char* keyName(Key key) {
    for (const auto& [n, k] : kKeyNames)
        if (k == key) return n;
    return "?";
}

std::optional<InputScript> parseInputScript(const std::string& text, const std::string& file,
                                            Problems& problems) {
    // The list may already hold problems from earlier reading, so success means that none were
    // added, not that the list is empty.
    const std::size_t before = problems.size();
    std::optional<json> j = parseJsonText(text, file, problems);
    if (!j) return std::nullopt;
    const JsonPlace root{file, ""};
    if (!j->is_object() || !j->contains("events")) {
        addProblem(problems, root, "expected an object {\"events\": [...]}, got " + describeJson(*j));
        return std::nullopt;
    }
    // Unknown keys at the top are reported without stopping, so the events are still read and
    // their problems appear in the same run.
    checkKeys(*j, root, problems, "an input script", {"events", "set", "dt"});
    const json& events = (*j)["events"];
    if (!events.is_array()) {
        addProblem(problems, root / "events", "expected a list of events, got " + describeJson(events));
        return std::nullopt;
    }
    InputScript script;
    if (j->contains("set")) readFieldOverrides((*j)["set"], root / "set", problems, script.fieldOverrides);
    if (j->contains("dt")) readFrameTimes((*j)["dt"], root / "dt", problems, script);
    for (std::size_t i = 0; i < events.size(); ++i) {
        ScriptEvent e;
        const JsonPlace at = root / "events" / i;
        // The place with the file name goes into messages during the run; the bare pointer serves
        // checkFingers, which adds the file itself.
        e.place = file + ":" + std::string(at.pointer());
        e.pointer = std::string(at.pointer());
        // A bad event is left out and the loop goes on, so the user sees the mistakes of the whole
        // list at once.
        if (parseEvent(events[i], at, problems, e)) script.events.push_back(std::move(e));
    }
    // Leaving before the finger check matters: with a faulty "down" left out, its "up" would be
    // reported as a second, misleading problem.
    if (problems.size() != before) return std::nullopt;
    // Both feed and retimed walk the list once and rely on this order. Stable sorting keeps events
    // of one frame as written, so a move followed by a press at frame 10 stays in that sequence.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    checkFingers(script.events, file, problems);
    if (problems.size() != before) return std::nullopt;
    return script;
}

std::optional<InputScript> loadInputScript(const std::string& path, Problems& problems) {
    std::optional<std::string> text = readTextFile(path, problems);
    if (!text) return std::nullopt;
    return parseInputScript(*text, path, problems);
}

namespace {

// How long frame `frame` of a recorded session lasted (frames past its list: the last time).
float frameTimeOf(const InputScript& script, long long frame) {
    // The list must not be empty, or size() - 1 would wrap around; retimed checks that before it
    // calls this.
    return script.frameTimes[std::min(static_cast<std::size_t>(frame), script.frameTimes.size() - 1)];
}

// Events without a finger are the mouse, which is always the primary pointer.
PointerId pointerOf(const ScriptEvent& e) { return e.finger < 0 ? kMousePointer : fingerPointer(e.finger); }

// A click on the button of the object with the event's id; the message when there is none.
std::optional<std::string> click(Engine& engine, const ScriptEvent& e, long long frame,
                                 std::vector<std::string>& notes) {
    // A returned message ends the run: feed passes it on and the headless runner stops with a
    // failure. A button that cannot be pressed gives just a note.
    SceneObject* o = engine.hasScene() ? engine.scene().findById(e.id) : nullptr;
    if (o == nullptr)
        return e.place + ": no object with id \"" + e.id + "\" in scene \"" +
               (engine.hasScene() ? engine.sceneName() : std::string()) + "\" at frame " +
               std::to_string(frame);
    auto* button = o->get<OverlayButton>();
    if (button == nullptr)
        return e.place + ": object \"" + e.id + "\" has no button (at frame " + std::to_string(frame) + ")";
    if (!button->pressable())
        notes.push_back(e.place + ": the button \"" + e.id + "\" is not pressable at frame " +
                        std::to_string(frame) + "; the click does nothing");
    button->click();
    return std::nullopt;
}

void reward(Engine& engine, const ScriptEvent& e, long long frame, std::vector<std::string>& notes) {
    if (e.otherThread) {
        // `delivered` is read after the join, so the two threads never touch it at once, and the
        // reward has been handled before the frame goes on. This path notes either outcome, the
        // direct one below just a drop.
        bool delivered = true;
        std::thread other([&] { delivered = engine.adverts().reward(); });
        other.join();
        notes.push_back(e.place + ": advert reward from another thread at frame " + std::to_string(frame) +
                        (delivered ? " was delivered" : " was dropped"));
    } else if (!engine.adverts().reward()) {
        notes.push_back(e.place + ": advert reward at frame " + std::to_string(frame) +
                        " was dropped: no advert was asked for and showing");
    }
}

}  // namespace

InputScript retimed(const InputScript& script, float dt) {
    if (!script.frameTimes.empty()) {
        // The moments of a recorded session, summed frame by frame in the order the run adds them.
        InputScript out = script;
        // An event at frame n happens after frames 0 to n - 1. With times 0.02, 0.03 and 0.05, an
        // event at frame 2 lies at 0.05 s and becomes frame 5 at a `dt` of 0.01. One at frame 4
        // repeats the last time, lies at 0.15 s and becomes frame 15.
        double moment = 0.0;
        long long frame = 0;
        for (ScriptEvent& e : out.events) {
            // `frame` and `moment` carry over from event to event, so each frame is added once.
            // This needs the events sorted by their old frame.
            for (; frame < e.frame; ++frame) moment += frameTimeOf(script, frame);
            e.frame = std::llround(moment / dt);
        }
        // The events now count frames of `dt`; keeping the list would mark the script as a
        // recording and move them again on the next call.
        out.frameTimes.clear();
        out.dt = dt;
        return out;
    }
    // A script that declares no time keeps its frame numbers whatever `dt` is, and an equal time
    // needs no change.
    if (!script.dt || *script.dt == dt) return script;
    InputScript out = script;
    // Going from 1/60 to 1/120 the scale is 2 and frame 30 becomes 60. Going to 1/30 it is 0.5, so
    // frames 31 and 32 both become 16; events may share a frame but keep their order.
    const double scale = static_cast<double>(*script.dt) / dt;
    for (ScriptEvent& e : out.events) e.frame = std::llround(static_cast<double>(e.frame) * scale);
    out.dt = dt;
    return out;
}

std::optional<std::string> ScriptPlayer::feed(Engine& engine, long long frame) {
    Input& input = engine.input();
    // Due releases come before this frame's events. A key tapped at frames 5 and 6 is let go and
    // then pressed again, and so is down during frame 6; the other order would leave it up.
    for (auto it = releases_.begin(); it != releases_.end();) {
        if (it->first <= frame) {
            input.setKey(it->second, false);
            it = releases_.erase(it);
        } else {
            ++it;
        }
    }
    // `next_` only moves forward, so frames must be fed in rising order. Events of skipped frames
    // are caught up here, and an error returns at once without applying the rest.
    for (; next_ < script_.events.size() && script_.events[next_].frame <= frame; ++next_)
        if (auto error = apply(engine, script_.events[next_], frame)) return error;
    return std::nullopt;
}

std::optional<std::string> ScriptPlayer::apply(Engine& engine, const ScriptEvent& e, long long frame) {
    Input& input = engine.input();
    switch (e.kind) {
        case ScriptEvent::Kind::KeyDown:
            input.setKey(e.key, true);
            break;
        case ScriptEvent::Kind::KeyUp:
            input.setKey(e.key, false);
            break;
        case ScriptEvent::Kind::KeyTap:
            // Held for exactly this frame.
            input.setKey(e.key, true);
            // The release is due whatever else holds the key, so a tap on a key held by an earlier
            // "down" also ends that hold.
            releases_.push_back({frame + 1, e.key});
            break;
        case ScriptEvent::Kind::Axis:
            // The axis is played through the keys D and A, and both are set each time: 1 lets go
            // of A, -1 lets go of D and 0 lets go of both.
            input.setKey(Key::D, e.axis > 0);
            input.setKey(Key::A, e.axis < 0);
            break;
        case ScriptEvent::Kind::PointerMove:
            input.setPointer(pointerOf(e), e.at);
            break;
        case ScriptEvent::Kind::PointerDown:
        case ScriptEvent::Kind::PointerUp:
            // The pointer moves before its button changes, so a press or release happens at the
            // event's own position.
            if (e.hasAt) input.setPointer(pointerOf(e), e.at);
            input.setPointerButton(pointerOf(e), e.kind == ScriptEvent::Kind::PointerDown);
            break;
        case ScriptEvent::Kind::Click:
            // The one action that can end the run; the others return nothing, and a dropped reward
            // leaves just a note.
            return click(engine, e, frame, notes_);
        case ScriptEvent::Kind::AdvertReward:
            reward(engine, e, frame, notes_);
            break;
        case ScriptEvent::Kind::AdvertDismiss:
            engine.adverts().dismiss();
            break;
    }
    return std::nullopt;
}

std::size_t ScriptPlayer::eventsAfter(long long frames) const {
    // After 100 frames the last one run was number 99, so an event at frame 100 already counts as
    // never reached.
    return static_cast<std::size_t>(std::count_if(script_.events.begin(), script_.events.end(),
                                                  [&](const ScriptEvent& e) { return e.frame >= frames; }));
}

}  // namespace trap
