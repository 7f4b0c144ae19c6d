// Frame time, the time scale, fixed physics steps and routines.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/probe.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Writes down the frame time it sees each frame.
class Clock : public Behaviour {
public:
    // One entry per frame, so index 0 is the first frame after the start.
    std::vector<float> seen;
    int steps = 0;
    // Reads the frame time from inside a hook, which is the scaled value that game code works
    // with.
    void onFrame() override { seen.push_back(engine().deltaTime()); }
    void onPhysicsStep() override { ++steps; }
};

TEST(Time, FrameTimeIsDtTimesTheTimeScale) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Clock& c = b.behaviour<Clock>(b.object("Clock"));
    t.start(b);
    t.step(1, 0.1f);
    // The scale changes between two frames of equal length: the second counts 0.1 * 0.5 = 0.05,
    // the game clock reaches 0.1 + 0.05 = 0.15, and the unscaled time stays 0.1.
    t->setTimeScale(0.5f);
    t.step(1, 0.1f);
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(c.seen.size(), 2u);
    EXPECT_FLOAT_EQ(c.seen[0], 0.1f);
    EXPECT_FLOAT_EQ(c.seen[1], 0.05f);
    EXPECT_FLOAT_EQ(t->unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(t->time(), 0.15f);
}

TEST(Time, AtTimeScaleZeroFramesRunWithFrameTimeZeroAndNoPhysicsSteps) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Clock& c = b.behaviour<Clock>(b.object("Clock"));
    t.start(b);
    t.step(3);
    const int stepsBefore = c.steps;
    const float timeBefore = t->time();
    t->setTimeScale(0.0f);
    t.step(10);
    ASSERT_EQ(c.seen.size(), 13u);
    // Entries 0 to 2 come from the three frames at normal speed. The ten after them must be there,
    // since frame hooks still run, but each must hold zero.
    for (std::size_t i = 3; i < c.seen.size(); ++i) EXPECT_EQ(c.seen[i], 0.0f);
    EXPECT_EQ(c.steps, stepsBefore);
    // Exact equality is right here, since frames at scale zero add nothing to the clock.
    EXPECT_EQ(t->time(), timeBefore);
    EXPECT_EQ(t->frameCount(), 13u);
}

TEST(Time, NegativeTimeScalesCountAsZero) {
    TestEngine t;
    t->setTimeScale(-2.0f);
    EXPECT_EQ(t->timeScale(), 0.0f);
}

// A run of equal frames and the total number of physics steps expected from them, counted from the
// scene's first frame.
struct StepCase {
    float dt;
    int frames;
    int expectedSteps;
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

// Each frame adds its time to what was left over, and whole steps of 0.02 s are taken out. With
// two frames of 0.05 s the first runs 2 steps and leaves 0.01, the second has 0.06 and runs 3,
// which makes 5.
TEST_P(FixedSteps, TheAccumulatorRunsWholeStepsOfScaledTime) {
    const StepCase c = GetParam();
    TestEngine t;  // fixed step 0.02 s, at most 5 per frame
    SceneBuilder b = t.builder();
    Clock& clock = b.behaviour<Clock>(b.object("Clock"));
    t.start(b);
    t.step(c.frames, c.dt);
    EXPECT_EQ(clock.steps, c.expectedSteps);
}

// A first frame of 1/60 s is shorter than one step and still runs one. That early step is not an
// extra: 60 such frames make 1 s and 1 / 0.02 = 50 steps in all. In the last case 0.5 s would be
// 25 steps, of which 5 run.
INSTANTIATE_TEST_SUITE_P(Time, FixedSteps,
                         ::testing::Values(StepCase{1.0f / 60.0f, 1, 1},    // a scene's first frame steps
                                           StepCase{0.02f, 10, 10},         // one step a frame
                                           StepCase{0.01f, 10, 5},          // every other frame
                                           StepCase{1.0f / 60.0f, 60, 50},  // 1 s of play
                                           StepCase{0.05f, 2, 5},           // 2.5 steps a frame, carried
                                           StepCase{0.5f, 1, 5}));          // capped at 5, the rest dropped

TEST(Time, ASceneStartedAtTimeScaleZeroRunsNoStep) {
    TestEngine t;
    // Set before the scene starts, so even the step that a first frame normally runs is held back.
    // It comes once time moves again, and the three frozen frames add no more.
    t->setTimeScale(0.0f);
    SceneBuilder b = t.builder();
    Clock& clock = b.behaviour<Clock>(b.object("Clock"));
    t.start(b);
    t.step(3);
    EXPECT_EQ(clock.steps, 0);
    t->setTimeScale(1.0f);
    t.step();
    EXPECT_EQ(clock.steps, 1);
}

TEST(Time, StepsBeyondTheCapAreDroppedNotCarried) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Clock& clock = b.behaviour<Clock>(b.object("Clock"));
    t.start(b);
    t.step(1, 1.0f);
    EXPECT_EQ(clock.steps, 5);
    // The frame before held 1.0 / 0.02 = 50 steps and ran 5. If the other 45 were carried over,
    // this short frame would run 5 again and the count would be 10, not 6.
    t.step(1, 0.02f);
    EXPECT_EQ(clock.steps, 6) << "a hitch does not leave a backlog of steps";
}

// Counts up once per wait.
class Ticker : public Behaviour {
public:
    // Game time between ticks. Tests set it in the setup function, before the routine reads it.
    float Interval = 0.1f;
    int ticks = 0;
    std::vector<float> tickTimes;
    void onCreate() override { startRoutine(Tick()); }
    Routine Tick() {
        // The loop has no exit of its own. The routine ends when it is destroyed, for example when
        // its object is deactivated.
        for (;;) {
            // The tick comes before the wait, so the count is one more than the number of waits
            // that have passed.
            ++ticks;
            tickTimes.push_back(engine().time());
            co_await wait(Interval);
        }
    }
};

TEST(Routines, ARoutineRunsToItsFirstWaitWhenStarted) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Ticker& tick = b.behaviour<Ticker>(b.object("T"));
    t.start(b);
    t.step();
    EXPECT_EQ(tick.ticks, 1) << "started in onCreate, it ran to its wait at once";
}

TEST(Routines, ARoutineResumesOnTheFirstFrameItsGameTimeWaitHasElapsed) {
    // Binary-exact times, so the comparison is the engine's and not rounding's.
    TestEngine t;
    SceneBuilder b = t.builder();
    Ticker& tick = b.behaviour<Ticker>(b.object("T"), [](Ticker& k) { k.Interval = 0.375f; });
    t.start(b);
    t.step(1, 0.125f);  // started in onCreate: this frame's time went by before the routine existed
    EXPECT_EQ(tick.ticks, 1);
    t.step(2, 0.125f);  // 0.25 of 0.375
    EXPECT_EQ(tick.ticks, 1);
    t.step(1, 0.125f);  // 0.375: the wait has elapsed
    EXPECT_EQ(tick.ticks, 2);
    // The second wait began in the frame just run, so it passes wholly at half speed and needs
    // 0.375 / 0.0625 = 6 frames instead of 3.
    t->setTimeScale(0.5f);
    t.step(5, 0.125f);  // game time 0.0625 a frame: 0.3125 after five frames
    EXPECT_EQ(tick.ticks, 2);
    t.step(1, 0.125f);  // 0.375
    EXPECT_EQ(tick.ticks, 3);
}

// Starts one routine from its frame hook in frame `StartFrame`, waits once and notes the frame
// it resumed in.
class LateStarter : public Behaviour {
public:
    // Compared with frameCount(), which inside a hook gives the number of frames already finished:
    // the first frame sees 0, so a value of 2 means the third frame.
    unsigned long long StartFrame = 2;
    float Wait = 0.0f;
    unsigned long long startedIn = 0;
    // Zero means that the routine has not resumed yet.
    unsigned long long resumedIn = 0;
    void onFrame() override {
        // The test for equality lets the routine start once, since the count passes each value in
        // a single frame.
        if (engine().frameCount() != StartFrame) return;
        startedIn = engine().frameCount();
        startRoutine(Run());
    }
    Routine Run() {
        co_await wait(Wait);
        resumedIn = engine().frameCount();
    }
};

// The expected frame is the wait divided by the frame time, rounded up. For 0.24 s at 60 Hz that
// is 14.4, so 15 frames after the start.
struct MidFrameWaitCase {
    const char* name;
    float dt;
    float wait;
    int framesAtScaleZero;  // frames run at time scale 0 after the start, before time resumes
    int framesToResume;     // counted from the first frame after the start
};

class MidFrameWaitTest : public ::testing::TestWithParam<MidFrameWaitCase> {};

// Two frames pass, and the routine starts in the third, where frameCount() reads 2. The wait must
// still be pending after all but one of the expected frames and over after the last. The start
// frame's own time does not count towards it.
TEST_P(MidFrameWaitTest, AWaitCountsGameTimeFromTheFrameAfterItsStart) {
    const MidFrameWaitCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    LateStarter& s = b.behaviour<LateStarter>(b.object("S"), [&c](LateStarter& l) { l.Wait = c.wait; });
    t.start(b);
    t.step(2, c.dt);
    // Set before the frame in which the routine starts, so that frame also runs at scale zero.
    if (c.framesAtScaleZero > 0) t->setTimeScale(0.0f);
    t.step(1, c.dt);
    ASSERT_EQ(s.startedIn, 2u);
    t.step(c.framesAtScaleZero, c.dt);
    t->setTimeScale(1.0f);
    t.step(c.framesToResume - 1, c.dt);
    EXPECT_EQ(s.resumedIn, 0u) << "resumed a frame early";
    t.step(1, c.dt);
    // For "At60Hz" this is 2 + 0 + 15 = 17. With three frozen frames it is 2 + 3 + 15 = 20, since
    // those frames add nothing to the wait.
    EXPECT_EQ(s.resumedIn, 2u + static_cast<unsigned long long>(c.framesAtScaleZero + c.framesToResume));
}

// In "FrameLongerThanTheWait" the start frame alone lasts 0.1 s, twice the wait, yet the routine
// resumes one frame later and not at once.
INSTANTIATE_TEST_SUITE_P(
    Routines, MidFrameWaitTest,
    ::testing::Values(MidFrameWaitCase{"At60Hz", 1.0f / 60.0f, 0.24f, 0, 15},  // 14.4 frames
                      MidFrameWaitCase{"At30Hz", 1.0f / 30.0f, 0.11f, 0, 4},   // 3.3 frames
                      MidFrameWaitCase{"FrameLongerThanTheWait", 0.1f, 0.05f, 0, 1},
                      MidFrameWaitCase{"StartedAtTimeScaleZero", 1.0f / 60.0f, 0.24f, 3, 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Routines, RoutinesHoldAtTimeScaleZero) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Ticker& tick = b.behaviour<Ticker>(b.object("T"), [](Ticker& k) { k.Interval = 0.0f; });
    t.start(b);
    t.step();
    const int before = tick.ticks;
    t->setTimeScale(0.0f);
    t.step(20);
    EXPECT_EQ(tick.ticks, before) << "even a zero wait does not pass while time stands still";
    t->setTimeScale(1.0f);
    t.step();
    // One tick and no more: the 20 frozen frames are not made up for. At normal speed a zero wait
    // lasts until the next frame.
    EXPECT_EQ(tick.ticks, before + 1);
}

TEST(Routines, DeactivatingTheObjectStopsItsRoutines) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("T").behaviour<Ticker>([](Ticker& k) { k.Interval = 0.0f; });
    Ticker& tick = *o.get<Ticker>();
    t.start(b);
    t.step(3);
    const int before = tick.ticks;
    // No frame runs between the two calls, so the routine has to be stopped by deactivate() itself
    // and not by a check in a later frame. The unchanged count also shows that activation does not
    // call onCreate again, which would add a tick.
    o.deactivate();
    o.activate();
    t.step(5);
    EXPECT_EQ(tick.ticks, before) << "the routine is gone, not paused";
}

TEST(Routines, DeactivatingAnAncestorStopsTheRoutinesBelowIt) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& parent = b.object("Parent");
    Ticker& tick =
        b.behaviour<Ticker>(b.object("T", {.parent = &parent}), [](Ticker& k) { k.Interval = 0.0f; });
    t.start(b);
    t.step(2);
    // Only the parent is switched off. The routine belongs to the child, whose own active flag the
    // test does not touch.
    parent.deactivate();
    const int before = tick.ticks;
    parent.activate();
    t.step(3);
    EXPECT_EQ(tick.ticks, before);
}

TEST(Routines, ADisabledBehavioursRoutineKeepsRunning) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Ticker& tick = b.behaviour<Ticker>(b.object("T"), [](Ticker& k) { k.Interval = 0.0f; });
    t.start(b);
    t.step();
    tick.setEnabled(false);
    const int before = tick.ticks;
    t.step(2);
    // With a zero wait the routine ticks once a frame, so two frames add two although the
    // behaviour is disabled.
    EXPECT_EQ(tick.ticks, before + 2);
}

// A routine that deactivates its own object while it runs.
class SelfStopper : public Behaviour {
public:
    int steps = 0;
    void onCreate() override { startRoutine(Run()); }
    Routine Run() {
        ++steps;
        co_await wait(0.05f);
        ++steps;
        // The call comes from inside the running routine, so the engine must not destroy it before
        // the body reaches its next co_await. Destroying it here would free the state that the
        // code is still using.
        object().deactivate();
        ++steps;  // the body goes on to its next wait; then it is destroyed
        co_await wait(0.05f);
        ++steps;
    }
};

TEST(Routines, ARoutineMayDeactivateItsOwnObject) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SelfStopper& s = b.behaviour<SelfStopper>(b.object("S"));
    t.start(b);
    t.step(10);
    // One step comes at the start and two after the first wait, around the deactivation. A count
    // of 4 would mean that the stopped routine was resumed.
    EXPECT_EQ(s.steps, 3);
    EXPECT_FALSE(s.object().activeSelf());
}

// A routine whose partner is missing.
class RoutineNeeds : public Behaviour {
public:
    SceneObject* Partner = nullptr;
    int steps = 0;
    void onCreate() override { startRoutine(Run()); }
    Routine Run() {
        ++steps;
        // The wait moves the failing check out of onCreate, so the missing link is met while the
        // engine resumes the routine.
        co_await wait(0.0f);
        // The null link ends the body at this call, so the second step is not counted.
        need(Partner, "Partner");
        ++steps;
    }
};

TEST(Routines, AMissingLinkEndsTheRoutineAndIsReported) {
    TestEngine t;
    SceneBuilder b = t.builder();
    RoutineNeeds& r = b.behaviour<RoutineNeeds>(b.object("R"));
    t.start(b);
    t.step(3);
    EXPECT_EQ(r.steps, 1);
    EXPECT_TRUE(t.log().contains("Partner"));
}

TEST(Routines, ARoutineCannotStartOnAnInactiveObject) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Ticker& tick = b.behaviour<Ticker>(b.object("T"), [](Ticker& k) { k.Interval = 0.0f; });
    t.start(b);
    t.step();
    tick.object().deactivate();
    const int before = tick.ticks;
    // Calling Tick() only makes the routine, and its body does not run until it is started. The
    // count would otherwise rise here even though the start is refused.
    tick.startRoutine(tick.Tick());
    EXPECT_EQ(tick.ticks, before);
    // The refused routine is not kept for later, so activating the object does not bring it to
    // life.
    tick.object().activate();
    t.step(3);
    EXPECT_EQ(tick.ticks, before);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
