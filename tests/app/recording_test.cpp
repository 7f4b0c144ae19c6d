// Recording a session: input fed through the same SessionRecorder the window feeds, on an engine
// started through the same launch path, at uneven frame times, is written as an input script that
// a headless run plays to exactly the same dump.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/app_support.h"
#include "app/launch.h"
#include "app/recorder.h"
#include "app/touch_mode.h"
#include "platform/dump.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using nlohmann::json;

const std::string kLevels = TRAP_SOURCE_DIR "/levels";

// What the player does before frame k runs, through the recorder as the window's devices would.
// `engine` is there for what the window does to the engine itself (the advert).
using Player = std::function<void(SessionRecorder& input, Engine& engine, int frame)>;

struct Session {
    const char* name;
    std::string campaign;
    std::string scene;
    int frames;
    Player play;
    std::vector<FieldOverride> overrides;
    std::function<void(Engine&)> install;
};

void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

// Uneven, as a real clock gives them: mostly 60 frames a second, with slow frames between.
float frameTime(int k) {
    return k % 7 == 3 ? 0.031f : k % 5 == 0 ? 0.0125f : 1.0f / 60.0f + 0.0004f * (k % 3);
}

struct Recorded {
    json dump;         // the session's end state
    json script;       // what the recorder wrote
    std::string file;  // and where
};

Recorded record(const Session& s) {
    LaunchCheck check = prepareLaunch(
        {.campaignDir = s.campaign, .scene = s.scene, .fieldOverrides = s.overrides, .install = s.install});
    if (!check.launch) {
        ADD_FAILURE() << "the session does not start: " << check.messages.front();
        return {};
    }
    std::unique_ptr<Engine> engine =
        check.launch->makeEngine(std::make_unique<MemoryStore>(), std::make_unique<RecordingSoundBackend>());
    EXPECT_TRUE(check.launch->loadStartScene(*engine).empty());
    SessionRecorder input(engine->input(), true, engine->screenSize());
    input.setFieldOverrides(s.overrides);
    for (int k = 0; k < s.frames; ++k) {
        s.play(input, *engine, k);
        engine->frame(frameTime(k));
        input.frameRan(frameTime(k));
    }
    Recorded r;
    r.dump = dumpState(*engine);
    r.script = input.script();
    r.file = testing::TempDir() + "recorded_" + s.name + ".json";
    EXPECT_EQ(input.save(r.file), "");
    return r;
}

HeadlessResult replay(const Session& s, const std::string& file, std::optional<float> dt = std::nullopt) {
    HeadlessOptions o;
    o.campaignDir = s.campaign;
    o.scene = s.scene;
    o.frames = s.frames;
    o.inputFile = file;
    o.dt = dt;
    o.install = s.install;
    return runHeadless(o);
}

// Keyboard play on level 1: walk, jump, attack, walk back; a tap shorter than a frame too.
void keyboard(SessionRecorder& in, Engine&, int k) {
    if (k == 4) in.setKey(Key::D, true);
    if (k == 30 || k == 95) in.setKey(Key::Space, true);
    if (k == 34 || k == 97) in.setKey(Key::Space, false);
    if (k == 60) {
        in.setKey(Key::J, true);
        in.setKey(Key::J, false);  // down and up before the frame: it still counts once
    }
    if (k == 120) in.setKey(Key::D, false);
    if (k == 125) in.setKey(Key::Left, true);
    if (k == 170) in.setKey(Key::Left, false);
}

// The same level with a pad: the stick runs (inside the dead zone it does not), the south button
// jumps while the keyboard also holds Space, the d-pad walks back.
void gamepad(SessionRecorder& in, Engine&, int k) {
    if (k == 2) in.setPadStick({0.3f, 0.0f});
    if (k == 6) in.setPadStick({0.85f, 0.2f});
    if (k == 7) in.setPadStick({0.9f, -0.1f});
    if (k == 30) in.setPadButton(PadButton::South, true);
    if (k == 31) in.setKey(Key::Space, true);
    if (k == 33) in.setPadButton(PadButton::South, false);
    if (k == 36) in.setKey(Key::Space, false);
    if (k == 70) in.setPadButton(PadButton::West, true);
    if (k == 72) in.setPadButton(PadButton::West, false);
    if (k == 100) in.setPadStick({0.0f, 0.0f});
    if (k == 110) in.setPadButton(PadButton::DpadLeft, true);
    if (k == 150) in.clearPad();  // the pad goes away with the d-pad held
}

// The window loses the focus mid-run: everything held lets go at once.
void focusLost(SessionRecorder& in, Engine&, int k) {
    if (k == 3) in.setKey(Key::D, true);
    if (k == 5) in.setPadButton(PadButton::North, true);
    if (k == 8) in.setPointer(kMousePointer, {400.0f, 300.0f});
    if (k == 9) in.setPointerButton(kMousePointer, true);
    if (k == 40) in.releaseAll();
    if (k == 50) in.setKey(Key::D, true);
}

// The probe scene: the mouse clicks the next-scene button, fingers touch and drag, the advert is
// closed and paid out as the window does it.
void pointers(SessionRecorder& in, Engine& engine, int k) {
    if (k == 1) in.setPointer(kMousePointer, {100.0f, 100.0f});
    if (k == 2) in.setPointer(kMousePointer, {120.5f, 101.25f});
    if (k == 3) in.setPointerButton(kMousePointer, true);
    if (k == 5) in.setPointerButton(kMousePointer, false);
    if (k == 6) {
        in.setPointer(fingerPointer(0), {300.0f, 400.0f});  // a finger is placed, then goes down
        in.setPointerButton(fingerPointer(0), true);
    }
    if (k == 7) in.setPointer(fingerPointer(0), {320.0f, 410.0f});
    if (k == 8) {
        in.setPointer(fingerPointer(1), {900.0f, 500.0f});
        in.setPointerButton(fingerPointer(1), true);
    }
    if (k == 9) in.setPointerButton(fingerPointer(0), false);
    if (k == 10) in.setPointerButton(fingerPointer(1), false);
    if (k == 11) {
        engine.adverts().dismiss();
        in.advertDismissed();
    }
    if (k == 12) {
        engine.adverts().reward();
        in.advertRewarded();
    }
    if (k == 14) {
        // The next-scene button: 60 px in from the right, 30 px up from the bottom.
        in.setPointer(kMousePointer, {1280.0f - 60.0f, 720.0f - 30.0f});
        in.setPointerButton(kMousePointer, true);
    }
    if (k == 15) in.setPointerButton(kMousePointer, false);
}

// Touch mode on level 1: the overrides are written as the script's "set", and a thumb pushes the
// on-screen joystick.
void thumb(SessionRecorder& in, Engine& engine, int k) {
    SceneObject* rocker = engine.hasScene() ? engine.scene().findByTag("rocker") : nullptr;
    const OverlayRect* rect = rocker ? rocker->get<OverlayRect>() : nullptr;
    if (rect == nullptr) return;
    const OverlayRect::Box box = rect->box(engine.screenSize(), engine.settings().referenceResolution);
    const Vec2 centre{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
    if (k == 10) {
        in.setPointer(fingerPointer(0), centre);
        in.setPointerButton(fingerPointer(0), true);
    }
    if (k == 11) in.setPointer(fingerPointer(0), {box.max.x, centre.y});
    if (k == 90) in.setPointerButton(fingerPointer(0), false);
}

const Session kSessions[] = {
    {"keyboard", kLevels, "Level1", 200, keyboard, {}, {}},
    {"gamepad", kLevels, "Level1", 180, gamepad, {}, {}},
    {"focusLost", kLevels, "Level1", 80, focusLost, {}, {}},
    {"pointers", fixture("headless"), "", 20, pointers, {}, installProbe},
    {"touchMode", kLevels, "Level1", 120, thumb, {touchModeOverride()}, {}},
};

class Recording : public ::testing::TestWithParam<Session> {};

TEST_P(Recording, ReplaysHeadlessToTheSameDump) {
    const Session& s = GetParam();
    const Recorded r = record(s);
    ASSERT_FALSE(r.dump.is_null());
    ASSERT_EQ(r.script["dt"].size(), static_cast<std::size_t>(s.frames)) << "one frame time per frame";
    EXPECT_FLOAT_EQ(r.script["dt"][3].get<float>(), frameTime(3));
    const HeadlessResult replayed = replay(s, r.file);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.messages.front();
    EXPECT_EQ(replayed.dt, 0.0f) << "played at the recorded frame times";
    EXPECT_EQ(replayed.dump, r.dump) << "recorded:\n" << r.script.dump(1);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Recording, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// The recording is of something that happened: the sessions above are not all standing still.
TEST(Recording, TheRecordedSessionsMoveThePlayer) {
    for (const char* name : {"keyboard", "gamepad", "touchMode"}) {
        const Session& s = *std::find_if(std::begin(kSessions), std::end(kSessions),
                                         [&](const Session& c) { return std::string(c.name) == name; });
        const Recorded r = record(s);
        const json& start = r.dump;  // the end state, against a session with no input
        Session idle = s;
        idle.play = [](SessionRecorder&, Engine&, int) {};
        EXPECT_NE(record(idle).dump["objects"], start["objects"]) << name << " left no trace";
    }
}

TEST(Recording, GamepadInputIsWrittenAsTheKeysAndAxisItStandsFor) {
    Engine engine;
    SessionRecorder in(engine.input(), true, engine.screenSize());
    in.setPadStick({0.3f, 0.0f});  // inside the dead zone
    in.frameRan(0.02f);
    in.setPadStick({-0.7f, 0.0f});
    in.setPadButton(PadButton::South, true);
    in.setPadButton(PadButton::DpadUp, true);
    in.frameRan(0.02f);
    in.setPadButton(PadButton::Start, true);  // the window's pause: no key of the game
    in.setPadButton(PadButton::South, false);
    in.frameRan(0.02f);
    const json expected = json::parse(R"([
        {"frame": 1, "down": "Space"}, {"frame": 1, "down": "Enter"}, {"frame": 1, "down": "Up"},
        {"frame": 1, "down": "A"},
        {"frame": 2, "up": "Space"}, {"frame": 2, "up": "Enter"}])");
    EXPECT_EQ(in.script()["events"], expected) << in.script().dump(1);
}

TEST(Recording, PointerPositionsAreWrittenForTheReplaysScreen) {
    Engine engine;
    SessionRecorder in(engine.input(), true, {1280.0f, 720.0f});
    in.setScreen({2560.0f, 1440.0f});  // a window twice the size
    in.setPointer(kMousePointer, {1000.0f, 500.0f});
    in.setPointer(kMousePointer, {1280.0f, 720.0f});  // only the last place before the press counts
    in.setPointerButton(kMousePointer, true);
    in.setPointer(fingerPointer(2), {200.0f, 100.0f});  // a finger that is up has no place yet
    in.frameRan(0.02f);
    in.setPointerButton(fingerPointer(2), true);
    in.frameRan(0.02f);
    const json expected = json::parse(R"([
        {"frame": 0, "pointer": "down", "at": [640.0, 360.0]},
        {"frame": 1, "pointer": "down", "finger": 2, "at": [100.0, 50.0]}])");
    EXPECT_EQ(in.script()["events"], expected) << in.script().dump(1);
}

TEST(Recording, WhatAReplayCannotDoIsNotedAndTheOverridesAreTheScriptsSet) {
    Engine engine;
    SessionRecorder in(engine.input(), true, engine.screenSize());
    in.setFieldOverrides({touchModeOverride()});
    in.frameRan(0.02f);
    in.note("F5 reload");
    const json script = in.script();
    EXPECT_NE(script["comment"].get<std::string>().find("not replayed: F5 reload at frame 1"),
              std::string::npos)
        << script["comment"];
    EXPECT_EQ(script["set"], json::parse(R"({"Player.Computer": false})"));
}

TEST(Recording, NotRecordingOnlyHandsTheInputOn) {
    Engine engine;
    SessionRecorder in(engine.input(), false, engine.screenSize());
    in.setKey(Key::J, true);
    in.setPadButton(PadButton::South, true);
    in.frameRan(0.02f);
    engine.input().latch();
    EXPECT_TRUE(engine.input().key(Key::J));
    EXPECT_TRUE(engine.input().key(Key::Space)) << "the pad's south button is Space";
    EXPECT_TRUE(in.script()["events"].empty());
    EXPECT_FALSE(in.script().contains("dt"));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
