/*
 * Steps the movers frame by frame and checks the velocity, timer and flags left after a known
 * number of 0.02 s frames. MoverTest builds one mover and one Trigger area, starts the scene and
 * hands back the behaviour; a test then steps frames, flips the flag or rewrites a field, and
 * reads the body. The parameterised suites derive from it and add only a case table. Because build
 * starts the scene before it returns, anything that must exist at the start goes in through setup
 * or extra.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gadgets/movers.h"
#include "hazards/hazard_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A mover body floating free (gravity 0) far from the player, and a Trigger area whose flag the
// tests set by hand.
struct MoverTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* mover = nullptr;
    SceneObject* sensor = nullptr;

    // Builds and starts a scene with one M on the mover. The sensor comes first, then the body and
    // collider, then whatever extra adds, and M last; fired sets the flag before the first frame.
    // The returned reference points at the component on the mover, so a test can rewrite its
    // fields between frames.
    template <class M>
    M& build(std::function<void(M&)> setup, bool fired = true, Vec3 at = {20.0f, 10.0f, 0.0f},
             const std::function<void(SceneBuilder&, ObjectBuilder&)>& extra = {}) {
        SceneBuilder b = t.builder();
        l = buildLevel(b);
        sensor = &addTrigger(b, "Sensor", fired);
        ObjectBuilder o = b.object("Mover", {.position = at});
        o.with<Body>({.gravityScale = 0.0f}).with<Collider>({.size = {1.0f, 1.0f}, .friction = 0.0f});
        // extra has to run before M is attached: the Rotate tests create their pivot in it, and
        // their setup then reads that pointer.
        if (extra) extra(b, o);
        SceneObject* s = sensor;
        o.behaviour<M>([s, setup](M& m) {
            // The link is set before setup runs, so a setup could still replace it.
            m.Trigger = s;
            if (setup) setup(m);
        });
        mover = &o.object();
        t.start(b);
        return *mover->get<M>();
    }
    // A slime in the mover's place carrying an enemy MoveWithTimeX at 3 for `timer` seconds on a
    // fired flag; the scene is left unstarted so the slime can be changed first.
    SceneObject& buildSlimeMover(SceneBuilder& b, float timer, bool canBeAttact = true) {
        // Only l and sensor are filled in here. The caller may still change the slime, and must
        // then call t.start(b) itself.
        l = buildLevel(b);
        sensor = &addTrigger(b, "Sensor", true);
        SceneObject& slime = addSlime(b, l, {.position = {20.0f, 10.0f, 0.0f}, .canBeAttact = canBeAttact});
        SceneObject* s = sensor;
        b.behaviour<MoveWithTimeX>(slime, [s, timer](MoveWithTimeX& x) {
            x.Trigger = s;
            x.SpeedX = 3.0f;
            x.Timer = timer;
            x.isEnemy = true;
        });
        // mover stays null on this path, so these tests read the slime's own Body and must not
        // call body().
        return slime;
    }
    void frames(int n = 1) { t.step(n, kDt); }
    Body& body() { return *mover->get<Body>(); }
    Trigger& flag() { return *sensor->get<Trigger>(); }
};

// One timed run, with the expected frames written out. The same table serves the X and the Y
// mover.
struct RunCase {
    const char* name;
    float timer;
    float startTime;
    int delayFrames;   // frames before the first moving frame
    int movingFrames;  // frames that apply the speed
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of its
// case type; failures then show the case name instead of raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// With 0.02 s frames, a run lasts its Timer rounded up to whole frames plus one: 0.01 gives 1 + 1
// = 2, 0.05 gives 3 + 1 = 4, and 0 still gives one. A StartTime of 0.05 rounds up to three frames
// of waiting.
const auto kRuns = ::testing::Values(RunCase{"TimerZeroMovesOneFrame", 0.0f, 0.0f, 0, 1},
                                     RunCase{"TimerOfHalfAFrame", 0.01f, 0.0f, 0, 2},
                                     RunCase{"TimerOfTwoAndAHalfFrames", 0.05f, 0.0f, 0, 4},
                                     RunCase{"StartTimeDelaysTheRun", 0.0f, 0.05f, 3, 1});
// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, which is why the cases are named in one word.
const auto kRunName = [](const auto& info) { return std::string(info.param.name); };

struct MoveWithTimeXRun : MoverTest, ::testing::WithParamInterface<RunCase> {};

TEST_P(MoveWithTimeXRun, MovesForItsTimeThenHoldsStill) {
    const RunCase& c = GetParam();
    MoveWithTimeX& m = build<MoveWithTimeX>([&c](MoveWithTimeX& x) {
        x.SpeedX = 3.0f;
        x.Timer = c.timer;
        x.StartTime = c.startTime;
    });
    // Three frames past the end are checked too, so a mover that starts again or keeps its speed
    // is caught.
    for (int i = 1; i <= c.delayFrames + c.movingFrames + 3; ++i) {
        frames();
        // For StartTimeDelaysTheRun the window is frame 4 alone: frames 1 to 3 wait, and 5 to 7
        // must be still again.
        const bool moving = i > c.delayFrames && i <= c.delayFrames + c.movingFrames;
        EXPECT_EQ(body().velocity().x, moving ? 3.0f : 0.0f) << "frame " << i;
    }
    // The mover zeroes its own SpeedX at the end of the run, which is why a later write to that
    // field can set it moving again.
    EXPECT_EQ(m.SpeedX, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Runs, MoveWithTimeXRun, kRuns, kRunName);

struct MoveWithTimeYRun : MoverTest, ::testing::WithParamInterface<RunCase> {};

TEST_P(MoveWithTimeYRun, MovesForItsTimeThenHoldsStill) {
    const RunCase& c = GetParam();
    // The speed is negative here, so the run is also checked in the downward direction.
    MoveWithTimeY& m = build<MoveWithTimeY>([&c](MoveWithTimeY& y) {
        y.SpeedY = -2.0f;
        y.Timer = c.timer;
        y.StartTime = c.startTime;
    });
    for (int i = 1; i <= c.delayFrames + c.movingFrames + 3; ++i) {
        frames();
        const bool moving = i > c.delayFrames && i <= c.delayFrames + c.movingFrames;
        EXPECT_EQ(body().velocity().y, moving ? -2.0f : 0.0f) << "frame " << i;
    }
    EXPECT_EQ(m.SpeedY, 0.0f);
    // Timer must end at exactly 0, not at the small negative rest that subtracting whole frames
    // would leave: 0.05 less three frames is -0.01.
    EXPECT_EQ(m.Timer, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Runs, MoveWithTimeYRun, kRuns, kRunName);

TEST_F(MoverTest, MoveWithTimeXAfterItsRunCancelsAPushOnTheNextFrame) {
    build<MoveWithTimeX>([](MoveWithTimeX& x) { x.SpeedX = 3.0f; });
    // With Timer at 0 the run takes one frame, so after three it is well over.
    frames(3);
    body().setVelocity({5.0f, 1.0f});
    frames();
    // The finished mover still writes a horizontal speed of 0, which wipes out the push of 5, but
    // it leaves the vertical 1 alone.
    EXPECT_EQ(body().velocity().x, 0.0f);
    EXPECT_EQ(body().velocity().y, 1.0f);
}

TEST_F(MoverTest, MoveWithTimeXRunsOnAfterItsFlagIsCleared) {
    build<MoveWithTimeX>([](MoveWithTimeX& x) {
        x.SpeedX = 3.0f;
        x.Timer = 1.0f;
    });
    frames();
    flag().isTrigger = false;
    // Together with the first frame this makes 0.42 s, well inside the Timer of 1 s. The flag only
    // starts the run; MoveWithTimeY, by contrast, needs it all the way through.
    frames(20);
    EXPECT_EQ(body().velocity().x, 3.0f);
}

TEST_F(MoverTest, MoveWithTimeXWaitsForItsFlag) {
    build<MoveWithTimeX>(
        [](MoveWithTimeX& x) {
            x.SpeedX = 3.0f;
            x.Timer = 1.0f;
        },
        false);
    frames(10);
    // Ten frames without the flag must not start the run; the first frame with it set must.
    EXPECT_EQ(body().velocity().x, 0.0f);
    flag().isTrigger = true;
    frames();
    EXPECT_EQ(body().velocity().x, 3.0f);
}

TEST_F(MoverTest, MoveWithTimeXMovesAgainForEachWriteOfSpeedX) {
    MoveWithTimeX& m = build<MoveWithTimeX>([](MoveWithTimeX& x) { x.SpeedX = 3.0f; });
    frames(3);
    // The Timer is already spent, so the written speed lasts a single frame before the mover
    // zeroes it again.
    m.SpeedX = -4.0f;
    frames();
    EXPECT_EQ(body().velocity().x, -4.0f);
    frames();
    EXPECT_EQ(body().velocity().x, 0.0f);
}

// A player facing, given by the sign of its x scale, and the speed that a SpeedX of 3 should turn
// into.
struct FacingCase {
    const char* name;
    float playerScaleX;
    float speed;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

// Named after the field under test; inside this suite the fixture's name hides nothing, since the
// field is reached through m.
struct WithPlayerTL : MoverTest, ::testing::WithParamInterface<FacingCase> {};

TEST_P(WithPlayerTL, ReadsThePlayersFacingOnceWhenTheDelayEnds) {
    const FacingCase& c = GetParam();
    MoveWithTimeX& m = build<MoveWithTimeX>([](MoveWithTimeX& x) {
        x.SpeedX = 3.0f;
        x.Timer = 1.0f;
        x.StartTime = 0.05f;
        x.WithPlayerTL = true;
    });
    // The player first faces the wrong way, so reading the scale at the start of the delay would
    // give the opposite sign.
    l.p.player->transform().setLocalScale({-c.playerScaleX, 1.0f, 1.0f});
    frames();  // the delay has begun: the facing now does not count yet
    l.p.player->transform().setLocalScale({c.playerScaleX, 1.0f, 1.0f});
    // The delay of 0.05 s covers frames 1 to 3, so the third of these, frame 4, is the first to
    // move and the one that reads the facing.
    frames(3);
    EXPECT_EQ(body().velocity().x, c.speed);
    // The mover clears the field once it has used it. That keeps the flip below from turning a run
    // already under way.
    EXPECT_FALSE(m.WithPlayerTL);
    l.p.player->transform().setLocalScale({-c.playerScaleX, 1.0f, 1.0f});
    frames(5);
    EXPECT_EQ(body().velocity().x, c.speed);
}

INSTANTIATE_TEST_SUITE_P(Facings, WithPlayerTL,
                         ::testing::Values(FacingCase{"PlayerFacesLeft", -1.0f, -3.0f},
                                           FacingCase{"PlayerFacesRight", 1.0f, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoverTest, DeadSlimesMoverNeverStartsAndDisablesItselfOnItsFirstFrame) {
    SceneBuilder b = t.builder();
    SceneObject* slime = &buildSlimeMover(b, 1.0f);
    // The slime has to be dead before the scene starts, so that the mover's very first frame meets
    // it that way.
    slime->get<SHIlaimu>()->isAlive = false;
    t.start(b);
    MoveWithTimeX& m = *slime->get<MoveWithTimeX>();
    frames();
    EXPECT_FALSE(m.enabled());
    // The flag was set from the start, so isMoveX staying false shows that the slime's death
    // blocked the start, not a missing trigger.
    EXPECT_FALSE(fieldOf<bool>(t.engine(), m, "isMoveX"));
    frames(5);
    EXPECT_EQ(slime->get<Body>()->velocity().x, 0.0f);
}

TEST_F(MoverTest, LivingSlimesMoverRunsUntilTheSlimeDies) {
    SceneBuilder b = t.builder();
    SceneObject* slime = &buildSlimeMover(b, 5.0f, false);
    t.start(b);
    MoveWithTimeX& m = *slime->get<MoveWithTimeX>();
    frames(5);
    // First proves that the mover runs on a living slime; otherwise the check after its death
    // could pass for the wrong reason.
    EXPECT_EQ(slime->get<Body>()->velocity().x, 3.0f);
    slime->get<SHIlaimu>()->isAlive = false;
    // Read before the frame that notices the death, so one last decrement of kDt is expected and
    // none after it.
    const float left = m.Timer;
    frames();
    EXPECT_FALSE(m.enabled());
    EXPECT_FLOAT_EQ(m.Timer, left - kDt) << "the frame that disables the mover still runs its steps";
    frames(2);
    EXPECT_FLOAT_EQ(m.Timer, left - kDt);
}

// What is written after a finished run, and whether the mover should still be going two seconds
// later.
struct RewriteCase {
    const char* name;
    float writtenTimer;
    bool movingAfterTwoSeconds;
};
void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

struct MoveWithTimeYAfterItsRun : MoverTest, ::testing::WithParamInterface<RewriteCase> {};

// SpeedY written alone has no time limit, unlike SpeedX, which lasts one frame. Written along with
// a Timer of 1, it stops when that time is up.
TEST_P(MoveWithTimeYAfterItsRun, WrittenSpeedMovesOnAloneOrForTheWrittenTime) {
    const RewriteCase& c = GetParam();
    MoveWithTimeY& m = build<MoveWithTimeY>([](MoveWithTimeY& y) { y.SpeedY = -2.0f; });
    frames(3);
    m.SpeedY = 5.0f;
    m.Timer = c.writtenTimer;
    // The two reads fall 0.9 s and 2.0 s after the write, on either side of the written second.
    t.run(0.9f, kDt);
    EXPECT_EQ(body().velocity().y, 5.0f);
    t.run(1.1f, kDt);
    EXPECT_EQ(body().velocity().y, c.movingAfterTwoSeconds ? 5.0f : 0.0f);
    EXPECT_EQ(m.SpeedY, c.movingAfterTwoSeconds ? 5.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Writes, MoveWithTimeYAfterItsRun,
                         ::testing::Values(RewriteCase{"SpeedAlone", 0.0f, true},
                                           RewriteCase{"SpeedAndOneSecond", 1.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoverTest, MoveWithTimeYIsDrivenOnlyWhileItsFlagIsSet) {
    MoveWithTimeY& m = build<MoveWithTimeY>([](MoveWithTimeY& y) {
        y.SpeedY = 2.0f;
        y.Timer = 1.0f;
    });
    frames(10);
    flag().isTrigger = false;
    // Taken after ten driven frames. While the flag is clear the Timer must keep exactly this
    // value.
    const float left = m.Timer;
    frames(30);
    EXPECT_EQ(m.Timer, left);
    EXPECT_EQ(body().velocity().y, 2.0f);  // nobody writes: the body keeps its last velocity
    // Stopping the body by hand shows that nothing drives it: a mover still at work would bring
    // the 2 back on the next frame.
    body().setVelocityY(0.0f);
    frames();
    EXPECT_EQ(body().velocity().y, 0.0f);
    flag().isTrigger = true;
    frames();
    EXPECT_EQ(body().velocity().y, 2.0f);
    // The run goes on from the time it had left; setting the flag again does not start it over.
    EXPECT_LT(m.Timer, left);
}

TEST_F(MoverTest, MoveWithTimeYDelayWaitsForTheFlag) {
    MoveWithTimeY& m = build<MoveWithTimeY>(
        [](MoveWithTimeY& y) {
            y.SpeedY = 2.0f;
            y.Timer = 1.0f;
            y.StartTime = 0.5f;
        },
        false);
    // Fifty frames are a full second, twice the delay, and not a bit of it may be used up while
    // the flag is clear.
    frames(50);
    EXPECT_EQ(m.StartTime, 0.5f);
}

// The two switches and the speed each mover should hold afterwards; 1 is its starting speed and so
// means untouched.
struct SpeedCase {
    const char* name;
    bool newX;
    bool newY;
    float speedX;
    float speedY;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

struct TriggerMoveSpeedWrites : MoverTest, ::testing::WithParamInterface<SpeedCase> {};

// X and Y are not written together: with both switches on only SpeedX becomes 7, and SpeedY gets
// its 9 only when NewX is off.
TEST_P(TriggerMoveSpeedWrites, PrefersTheXSpeed) {
    const SpeedCase& c = GetParam();
    build<TriggerMoveSpeed>(
        [&c](TriggerMoveSpeed& s) {
            s.NewSpeedX = 7.0f;
            s.NewSpeedY = 9.0f;
            s.NewX = c.newX;
            s.NewY = c.newY;
        },
        true, {20.0f, 10.0f, 0.0f},
        [](SceneBuilder&, ObjectBuilder& o) {
            // The movers of the object have no Trigger link, so they never move and only the writes show.
            o.behaviour<MoveWithTimeX>([](MoveWithTimeX& x) { x.SpeedX = 1.0f; });
            o.behaviour<MoveWithTimeY>([](MoveWithTimeY& y) { y.SpeedY = 1.0f; });
        });
    frames(2);
    EXPECT_EQ(mover->get<MoveWithTimeX>()->SpeedX, c.speedX);
    EXPECT_EQ(mover->get<MoveWithTimeY>()->SpeedY, c.speedY);
}

INSTANTIATE_TEST_SUITE_P(Flags, TriggerMoveSpeedWrites,
                         ::testing::Values(SpeedCase{"Both", true, true, 7.0f, 1.0f},
                                           SpeedCase{"OnlyX", true, false, 7.0f, 1.0f},
                                           SpeedCase{"OnlyY", false, true, 1.0f, 9.0f},
                                           SpeedCase{"Neither", false, false, 1.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mover's Timer is 0, so a single write would last one frame. A speed still there after thirty
// frames shows that TriggerMoveSpeed writes it again and again.
TEST_F(MoverTest, TriggerMoveSpeedKeepsATimedOutMoverRunning) {
    build<TriggerMoveSpeed>(
        [](TriggerMoveSpeed& s) {
            s.NewSpeedX = 6.0f;
            s.NewX = true;
        },
        true, {20.0f, 10.0f, 0.0f},
        [this](SceneBuilder&, ObjectBuilder& o) {
            // build has already set sensor when extra runs, so the second mover can share the
            // flag.
            SceneObject* s = sensor;
            o.behaviour<MoveWithTimeX>([s](MoveWithTimeX& x) {
                x.Trigger = s;
                x.SpeedX = 1.0f;
            });
        });
    frames(30);
    EXPECT_EQ(body().velocity().x, 6.0f);
}

TEST_F(MoverTest, MoveSetsItsVelocityOnlyWhileTheFlagIsSet) {
    build<Move>(
        [](Move& m) {
            m.SpeedX = 1.0f;
            m.SpeedY = -2.0f;
        },
        false);
    frames(5);
    EXPECT_EQ(body().velocity(), (Vec2{0.0f, 0.0f}));
    flag().isTrigger = true;
    frames();
    // Both axes are written at once, on the first frame that finds the flag set.
    EXPECT_EQ(body().velocity(), (Vec2{1.0f, -2.0f}));
}

// A starting Timer and the still frames it should cost before the patrol moves.
struct PatrolCase {
    const char* name;
    float timer;
    int waitingFrames;
};
void PrintTo(const PatrolCase& c, std::ostream* os) { *os << c.name; }

struct MoveLeftRightWait : MoverTest, ::testing::WithParamInterface<PatrolCase> {};

// The test is strictly below zero. From 0.05 the Timer goes 0.03, 0.01, -0.01 over three still
// frames and the fourth moves; from exactly 0 it takes one frame to get below.
TEST_P(MoveLeftRightWait, StartsOnceTimerIsBelowZero) {
    const PatrolCase& c = GetParam();
    build<MoveLeftRight>([&c](MoveLeftRight& m) {
        m.SpeedX = 2.0f;
        m.SpeedY = 1.0f;
        m.Timer = c.timer;
    });
    for (int i = 1; i <= c.waitingFrames; ++i) {
        frames();
        EXPECT_EQ(body().velocity(), (Vec2{0.0f, 0.0f})) << "frame " << i;
    }
    frames();
    EXPECT_EQ(body().velocity(), (Vec2{2.0f, 1.0f}));
}

INSTANTIATE_TEST_SUITE_P(Timers, MoveLeftRightWait,
                         ::testing::Values(PatrolCase{"Negative", -0.01f, 0},
                                           PatrolCase{"ExactlyZero", 0.0f, 1},
                                           PatrolCase{"TwoAndAHalfFrames", 0.05f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Turning belongs to the touch with a Point and not to the driven movement, so a patroller whose
// flag is clear still flips its scale and both speeds.
TEST_F(MoverTest, MoveLeftRightReversesAtAPointEvenBeforeItsFlag) {
    MoveLeftRight& m = build<MoveLeftRight>(
        [](MoveLeftRight& p) {
            p.SpeedX = 2.0f;
            p.SpeedY = 1.0f;
            p.Timer = -1.0f;
        },
        false, {20.0f, 10.0f, 0.0f},
        [](SceneBuilder& b, ObjectBuilder&) {
            b.object("Stop", {.tag = "Point", .position = {22.0f, 10.0f, 0.0f}})
                .with<Collider>({.size = {0.5f, 3.0f}, .isSensor = true});
        });
    frames();
    body().setVelocity({4.0f, 0.0f});  // pushed into the stop by hand
    // The mover's right edge starts at 20.5 and the stop begins at 21.75, so at speed 4 they meet
    // after about 0.3 s. At 0.5 s it is still inside the stop and has turned once.
    t.run(0.5f, kDt);
    EXPECT_EQ(mover->transform().localScale().x, -1.0f);
    EXPECT_EQ(m.SpeedX, -2.0f);
    EXPECT_EQ(m.SpeedY, -1.0f);
    flag().isTrigger = true;
    // The first driven frame already uses the reversed speeds.
    frames();
    EXPECT_EQ(body().velocity(), (Vec2{-2.0f, -1.0f}));
}

TEST_F(MoverTest, PatrollerTurnsBackAndForthBetweenTwoPoints) {
    MoveLeftRight& m = build<MoveLeftRight>(
        [](MoveLeftRight& p) {
            p.SpeedX = 3.0f;
            p.Timer = -1.0f;
        },
        true, {20.0f, 10.0f, 0.0f},
        [](SceneBuilder& b, ObjectBuilder&) {
            b.object("StopRight", {.tag = "Point", .position = {23.0f, 10.0f, 0.0f}})
                .with<Collider>({.size = {0.5f, 3.0f}, .isSensor = true});
            b.object("StopLeft", {.tag = "Point", .position = {17.0f, 10.0f, 0.0f}})
                .with<Collider>({.size = {0.5f, 3.0f}, .isSensor = true});
        });
    // Both extremes start far outside the patrol, so the first frame replaces them.
    float minX = 100.0f;
    float maxX = -100.0f;
    // Six seconds at speed 3 cover 18 units. The first leg is about 2.25 and the following ones
    // about 4.5, which leaves room for several turns.
    for (int i = 0; i < 300; ++i) {
        frames();
        minX = std::min(minX, mover->transform().position().x);
        maxX = std::max(maxX, mover->transform().position().x);
    }
    // The edges of mover and stop meet when its centre is near 22.25 on the right and 17.75 on the
    // left, so the bounds allow about a frame or two around the turn without letting it pass a
    // stop's centre.
    EXPECT_GT(maxX, 21.5f);
    EXPECT_LT(maxX, 23.0f);
    EXPECT_LT(minX, 18.5f);
    EXPECT_GT(minX, 17.0f);
    EXPECT_EQ(std::abs(m.SpeedX), 3.0f);
}

// The axis given to Rotate and the sign of the angle it should produce.
struct RotateCase {
    const char* name;
    float axisZ;
    float sign;
};
void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.name; }

struct RotateSwing : MoverTest, ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateSwing, TurnsAboutEightyDegreesAboutItsPivotFastestFirstThenFreezes) {
    const RotateCase& c = GetParam();
    SceneObject* pivot = nullptr;
    // The setup captures pivot by reference, because the pointer is filled in only when extra
    // runs, after this lambda is made.
    Rotate& r = build<Rotate>(
        [&pivot, &c](Rotate& rot) {
            rot.Timer = 2.0f;
            rot.RotateSpeed = 40.0f;
            rot.v3 = {0.0f, 0.0f, c.axisZ};
            rot.Point = pivot;
        },
        true, {22.0f, 10.0f, 0.0f},
        [&pivot](SceneBuilder& b, ObjectBuilder& o) {
            // Starting frozen makes the release visible: the first frame of the swing has to lift
            // these constraints.
            o->get<Body>()->setConstraints(Constraints::FreezeAll);
            pivot = &b.object("Pivot", {.position = {20.0f, 10.0f, 0.0f}}).object();
        });
    frames();
    EXPECT_EQ(body().constraints(), Constraints::None);
    t.run(0.5f, kDt);
    const float early = mover->transform().rotation();
    t.run(1.7f, kDt);
    const float angle = mover->transform().rotation();
    // The turn speed shrinks with the Timer, so the whole swing comes to about 40 × 2² / 2 = 80
    // degrees.
    EXPECT_NEAR(angle, c.sign * 80.0f, 1.5f);
    // 26 frames in, the falling speed has turned 40 × 0.02 × (2 + 1.98 + … + 1.5) degrees: far more
    // than the quarter of the turn an even speed would give.
    EXPECT_NEAR(early, c.sign * 36.4f, 1.0f);
    // The mover starts 2 to the right of the pivot and must stay on that circle. At +80 degrees
    // this puts it near (20.35, 11.97).
    const float rad = angle * kDegToRad;
    EXPECT_NEAR(mover->transform().position().x, 20.0f + 2.0f * std::cos(rad), 0.01f);
    EXPECT_NEAR(mover->transform().position().y, 10.0f + 2.0f * std::sin(rad), 0.01f);
    EXPECT_EQ(body().constraints(), Constraints::FreezeAll);
    frames(10);
    EXPECT_EQ(mover->transform().rotation(), angle);
    EXPECT_LT(r.Timer, 0.0f);
    body().setConstraints(Constraints::None);  // released by something else
    frames();
    // The finished swing freezes its body again on the next frame, so anything that wants to free
    // it has to deal with Rotate first.
    EXPECT_EQ(body().constraints(), Constraints::FreezeAll);
}

INSTANTIATE_TEST_SUITE_P(Axes, RotateSwing,
                         ::testing::Values(RotateCase{"CounterClockwise", 1.0f, 1.0f},
                                           RotateCase{"Clockwise", -1.0f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoverTest, RotateWaitsForItsFlagAndItsDelay) {
    SceneObject* pivot = nullptr;
    Rotate& r = build<Rotate>(
        [&pivot](Rotate& rot) {
            rot.Timer = 2.0f;
            rot.StartTime = 0.5f;
            rot.RotateSpeed = 40.0f;
            rot.v3 = {0.0f, 0.0f, 1.0f};
            rot.Point = pivot;
        },
        false, {22.0f, 10.0f, 0.0f},
        [&pivot](SceneBuilder& b, ObjectBuilder&) {
            pivot = &b.object("Pivot", {.position = {20.0f, 10.0f, 0.0f}}).object();
        });
    frames(30);
    // Thirty frames are 0.6 s, longer than the delay, yet StartTime must be untouched without the
    // flag.
    EXPECT_EQ(r.StartTime, 0.5f);
    flag().isTrigger = true;
    // The flag has now been set for 0.45 s of the 0.5 s delay, so nothing may turn yet; the next
    // 0.2 s carries it past the end.
    t.run(0.45f, kDt);
    EXPECT_EQ(mover->transform().rotation(), 0.0f);
    t.run(0.2f, kDt);
    EXPECT_GT(mover->transform().rotation(), 0.0f);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
