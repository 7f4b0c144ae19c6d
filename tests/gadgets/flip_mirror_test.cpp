// Turning back, flipping, resizing, mirroring and counter-moving, each in a small level of the
// hazard tests stepped one physics step per frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gadgets/flip_mirror.h"
#include "gadgets/movers.h"
#include "hazards/hazard_scene.h"
#include "player/touch_buttons.h"
#include "progress/achievements.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Exercises five gadget behaviours in small scenes and compares the state they leave with
// worked-out values. A test places objects through a SceneBuilder, starts the engine, then writes
// flags, positions, velocities or key presses and steps frames before it reads scales, speeds,
// counters and activity. The TrunBack and MirrorMove groups share fixtures whose build() has to
// run before the helpers, because it fills the pointers they follow; the resizing, flipping and
// following groups build a scene inside the test body. Value tables feed the parameterised tests,
// and the last group compares the member names the engine has registered for the five types.
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// ---- TrunBack ----

// A patroller floating free far from the player, moved by MoveWithTimeX (and MoveWithTimeY) at
// 3 on a Trigger whose flag the test sets, with a "Point" sensor the test drops onto it, and an
// achievement giver with its banner.
struct TrunBackTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* mover = nullptr;
    SceneObject* sensor = nullptr;
    SceneObject* point = nullptr;
    SceneObject* banner = nullptr;
    SceneObject* giver = nullptr;

    // The setup callback runs after Trigger and Achieve are assigned, so it may override them.
    // Passing slime swaps the plain body for a slime, and movers = false leaves out both timed
    // movers. One frame has already been stepped when the reference comes back, so tests that
    // count frames start after it.
    TrunBack& build(std::function<void(TrunBack&)> setup, bool fired = true, bool slime = false,
                    bool movers = true) {
        SceneBuilder b = t.builder();
        l = buildLevel(b);
        sensor = &addTrigger(b, "Sensor", fired);
        SceneObject* always = &addTrigger(b, "Fired", true);
        // The banner starts inactive, so a later activeSelf() of true can be read as the
        // achievement having been shown.
        ObjectBuilder bn = b.object("Banner", {.position = {0.0f, 100.0f, 0.0f}, .active = false});
        bn.with<Body>({.gravityScale = 0.0f}).behaviour<MoveWithTimeY>([always](MoveWithTimeY& m) {
            m.Trigger = always;
        });
        banner = &bn.object();
        ObjectBuilder g = b.object("Giver", {.position = {0.0f, 80.0f, 0.0f}});
        g.with<SoundSource>(SoundSource::Desc{.name = "banner", .clip = "preset:achievement"});
        giver = &g.object();
        // This and the other local pointers are captured by value, so the callbacks do not reach
        // back into the fixture's members.
        SceneObject* gv = giver;
        g.behaviour<Source>([gv](Source& s) { s.audioAchievementSource = gv->sound("banner"); });
        SceneObject* bo = banner;
        g.behaviour<Achievements>([bo](Achievements& a) { a.Achievement = bo; });

        const Vec3 at{20.0f, 10.0f, 0.0f};
        if (slime) {
            mover = &addSlime(b, l, {.position = at, .canBeAttact = false});
        } else {
            mover = &b.object("Mover", {.position = at})
                         .with<Body>({.gravityScale = 0.0f})
                         .with<Collider>({.size = {1.0f, 1.0f}, .friction = 0.0f})
                         .object();
        }
        SceneObject* s = sensor;
        if (movers) {
            b.behaviour<MoveWithTimeX>(*mover, [s](MoveWithTimeX& m) {
                m.Trigger = s;
                m.SpeedX = 3.0f;
                // With a limit of 100 the movers outlast the longest test here, which steps fewer
                // than 200 short frames, so a speed changes through a turn and not because the
                // mover ran out.
                m.Timer = 100.0f;
            });
            b.behaviour<MoveWithTimeY>(*mover, [s](MoveWithTimeY& m) {
                m.Trigger = s;
                m.SpeedY = 2.0f;
                m.Timer = 100.0f;
            });
        }
        b.behaviour<TrunBack>(*mover, [s, gv, setup](TrunBack& tb) {
            tb.Trigger = s;
            tb.Achieve = gv;
            if (setup) setup(tb);
        });
        point = &b.object("Point", {.tag = "Point", .position = {0.0f, -40.0f, 0.0f}})
                     .with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true})
                     .object();
        t.start(b);
        frames();
        return *mover->get<TrunBack>();
    }
    // Puts the turning point on the patroller: its entry arrives in the next frame's physics.
    void touchPoint() {
        point->transform().setPosition(mover->transform().position());
        frames();
        // Taking the point away and stepping again ends the overlap. Left in place, it would still
        // be touching on the next call and no new entry would arrive. A call therefore costs two
        // frames, which the cooldown sums below include.
        point->transform().setPosition({0.0f, -40.0f, 0.0f});
        frames();
    }
    void frames(int n = 1) { t.step(n, kDt); }
    // Number is registered as private, so it is read by name through the engine instead of as a
    // C++ member.
    int number() { return fieldOf<int>(t.engine(), *mover->get<TrunBack>(), "Number"); }
    // Not to be called after build() with movers = false: the object then carries no MoveWithTimeX
    // to read. The same holds for speedY().
    float speedX() { return mover->get<MoveWithTimeX>()->SpeedX; }
    float speedY() { return mover->get<MoveWithTimeY>()->SpeedY; }
    Vec3 scale() { return mover->transform().localScale(); }
};

struct TurnCase {
    const char* name;
    bool byPoint;  // a turning point, else a swipe (isTrun written as the drag does)
    bool fired;
    // Expected SpeedX after the turn; build() starts it at 3.
    float speedAfter;
    // Expected Number: a contact with the point adds one, a swipe adds nothing.
    int counted;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure message instead of the raw bytes of the struct. It has to stay in the namespace of the
// type.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
struct TrunBackTurns : TrunBackTest, ::testing::WithParamInterface<TurnCase> {};

TEST_P(TrunBackTurns, FlipsTheScaleAndReversesTheMoverOnlyWhileTheFlagIsSet) {
    const TurnCase& c = GetParam();
    TrunBack& tb = build([](TrunBack& x) { x.TrunBackX = true; }, c.fired);
    // Three different sizes show what happens on each axis: x goes from 2 to -2, y keeps 1.5, and
    // z drops from 4 to 0.
    mover->transform().setLocalScale({2.0f, 1.5f, 4.0f});
    if (c.byPoint) {
        // touchPoint() is not used here because its second frame would take another kDt off the
        // Timer checked below.
        point->transform().setPosition(mover->transform().position());
    } else {
        tb.isTrun = true;
    }
    frames();
    EXPECT_FALSE(tb.isTrun);
    EXPECT_EQ(scale(), (Vec3{-2.0f, 1.5f, 0.0f}));
    // The flag decides the speed alone. In the case without it, the scale is still flipped, the
    // cooldown still starts and the point is still counted, while SpeedX stays at 3.
    EXPECT_EQ(speedX(), c.speedAfter);
    EXPECT_FLOAT_EQ(tb.Timer, 0.5f - kDt);  // the turn's frame already counts down
    EXPECT_EQ(number(), c.counted);
}

// The case name becomes the suffix of the test name through kCaseName, so names must be unique
// within a table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Turns, TrunBackTurns,
                         ::testing::Values(TurnCase{"PointWithFlag", true, true, -3.0f, 1},
                                           TurnCase{"PointWithoutFlagKeepsTheMoversWay", true, false, 3.0f,
                                                    1},
                                           TurnCase{"SwipeIsNotCounted", false, true, -3.0f, 0}),
                         kCaseName);

TEST_F(TrunBackTest, SecondPointDuringTheCooldownIsIgnoredAndNotCounted) {
    TrunBack& tb = build([](TrunBack& x) { x.TrunBackX = true; });
    touchPoint();
    frames(13);  // 0.3 s after the first contact
    // Fifteen frames have passed since the contact, two in touchPoint() and thirteen after it.
    // About 0.2 s of the 0.5 s cooldown is left, so this entry changes neither the count, the
    // speed nor the scale.
    touchPoint();
    EXPECT_EQ(number(), 1);
    EXPECT_EQ(speedX(), -3.0f);
    EXPECT_EQ(scale().x, -1.0f);
    // That makes 37 frames since the accepted contact, or 0.74 s at 0.02 s a frame. The ignored
    // point did not restart the cooldown, so the timer has run out.
    frames(20);
    EXPECT_LE(tb.Timer, 0.0f);
    touchPoint();
    EXPECT_EQ(number(), 2);
    // The second accepted turn negates the current speed, which brings -3 back to 3.
    EXPECT_EQ(speedX(), 3.0f);
}

TEST_F(TrunBackTest, FifthCountedPointEarnsTheAchievementOnce) {
    build([](TrunBack& x) { x.TrunBackX = true; });
    for (int i = 1; i <= 4; ++i) {
        touchPoint();
        // Thirty frames last about 0.6 s, longer than the 0.5 s cooldown. With a shorter wait the
        // next point would be dropped and the count would fall behind the loop.
        frames(30);
    }
    EXPECT_EQ(number(), 4);
    EXPECT_FALSE(banner->activeSelf());
    // The stored value reads 0 until the achievement is earned and 1 from then on, so it is
    // checked on both sides of the fifth point.
    EXPECT_EQ(t.store().get("BackAgain"), 0);
    touchPoint();
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(t.store().get("BackAgain"), 1);
    EXPECT_EQ(giver->sound("banner")->playCount(), 1);
    frames(30);
    touchPoint();
    // The sixth point is still counted, yet the sound has been played just once: earning the
    // achievement does not stop the counter.
    EXPECT_EQ(number(), 6);
    EXPECT_EQ(giver->sound("banner")->playCount(), 1);
}

TEST_F(TrunBackTest, AchievementAlreadyStoredIsNotShownAgainInALaterLevel) {
    // Written before build(), so the scene starts with the achievement already earned. Five points
    // then still bring Number to 5, but the banner stays hidden and silent.
    t.store().set("BackAgain", 1);
    build([](TrunBack& x) { x.TrunBackX = true; });
    for (int i = 0; i < 5; ++i) {
        touchPoint();
        frames(30);
    }
    EXPECT_EQ(number(), 5);
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_EQ(giver->sound("banner")->playCount(), 0);
}

struct VerticalCase {
    const char* name;
    bool slime;
    Vec3 scaleAfter;
};
void PrintTo(const VerticalCase& c, std::ostream* os) { *os << c.name; }

struct TrunBackVertical : TrunBackTest, ::testing::WithParamInterface<VerticalCase> {};

TEST_P(TrunBackVertical, ReversesTheVerticalMover) {
    const VerticalCase& c = GetParam();
    TrunBack& tb = build(
        [&c](TrunBack& x) {
            // TrunBackX stays unset, so the vertical mover alone should reverse: SpeedY goes from
            // 2 to -2 and SpeedX keeps its 3.
            x.TrunBackY = true;
            x.isEnemy = c.slime;
        },
        true, c.slime);
    tb.isTrun = true;
    frames();
    // From a scale of 1 on each axis, an ordinary object flips x although its movement reverses on
    // y, while an enemy flips y. In both cases z becomes 0.
    EXPECT_EQ(scale(), c.scaleAfter);
    EXPECT_EQ(speedY(), -2.0f);
    EXPECT_EQ(speedX(), 3.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TrunBackVertical,
    ::testing::Values(VerticalCase{"ObjectIsMirroredLeftRight", false, {-1.0f, 1.0f, 0.0f}},
                      VerticalCase{"SlimeTurnsUpsideDown", true, {1.0f, -1.0f, 0.0f}}),
    kCaseName);

TEST_F(TrunBackTest, DeadSlimeKeepsItsTurnPending) {
    TrunBack& tb = build(
        [](TrunBack& x) {
            x.TrunBackX = true;
            x.isEnemy = true;
        },
        true, true);
    // The slime is dead before the turn is asked for. A live one clears isTrun within a frame;
    // here the request is still set after three, and the scale is untouched.
    mover->get<SHIlaimu>()->isAlive = false;
    tb.isTrun = true;
    frames(3);
    EXPECT_TRUE(tb.isTrun);
    EXPECT_EQ(scale().x, 1.0f);
}

TEST_F(TrunBackTest, WithoutATimedMoverTheFlipStandsButNoCooldownStarts) {
    // The last argument leaves both timed movers off. The first touch takes x from 1 to -1 and the
    // second takes it back to 1, so the end value shows that both flips happened.
    TrunBack& tb = build([](TrunBack& x) { x.TrunBackX = true; }, true, false, false);
    touchPoint();
    EXPECT_FALSE(tb.isTrun);
    EXPECT_EQ(scale().x, -1.0f);
    EXPECT_EQ(tb.Timer, 0.0f);
    touchPoint();  // no cooldown: the next point is taken and counted at once
    EXPECT_EQ(number(), 2);
    EXPECT_EQ(scale().x, 1.0f);
}

TEST_F(TrunBackTest, WithoutAnAxisTheTurnStaysPendingAndEveryPointCounts) {
    // An empty callback leaves both axis flags unset; build() tests it before the call. With no
    // axis to turn, no cooldown starts either, so two touches in a row are both counted. A z still
    // at 1 shows that the scale was not rewritten at all.
    TrunBack& tb = build({});
    touchPoint();
    touchPoint();
    EXPECT_TRUE(tb.isTrun);
    EXPECT_EQ(number(), 2);
    EXPECT_EQ(scale(), (Vec3{1.0f, 1.0f, 1.0f}));
}

// ---- TriggerTrunAround ----

struct FlipCase {
    const char* name;
    bool x;
    bool y;
    // Expected scale for a board created at (2, 1, 3) and changed to (5, 6, 3) before the flag is
    // set.
    Vec3 after;
};
void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.name; }

struct TriggerTrunAroundFlips : ::testing::TestWithParam<FlipCase> {};

TEST_P(TriggerTrunAroundFlips, FlipsOnceFromTheScaleAtCreation) {
    const FlipCase& c = GetParam();
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    SceneObject* sensor = &addTrigger(b);
    SceneObject* target = &b.object("Board", {.scale = {2.0f, 1.0f, 3.0f}}).object();
    b.object("Flipper").behaviour<TriggerTrunAround>([&](TriggerTrunAround& f) {
        f.Trigger = sensor;
        f.objTrun = target;
        f.XTrun = c.x;
        f.Ytrun = c.y;
    });
    t.start(b);
    // Three frames with the flag unset must leave the board alone, even though its axes are
    // already chosen.
    t.step(3);
    EXPECT_EQ(target->transform().localScale(), (Vec3{2.0f, 1.0f, 3.0f}));
    target->transform().setLocalScale({5.0f, 6.0f, 3.0f});  // the flip ignores later changes
    sensor->get<Trigger>()->isTrigger = true;
    t.step();
    // A flipped axis is the negated value from creation, and an axis that is not flipped keeps its
    // current value. Horizontal therefore gives x = -2 from the original 2, and y = 6 from the
    // later change.
    EXPECT_EQ(target->transform().localScale(), c.after);
    // A third scale, with the flag still set, shows that the flip is done once: a repeat would put
    // a chosen axis back to -2 or -1.
    target->transform().setLocalScale({7.0f, 7.0f, 7.0f});
    t.step(3);
    EXPECT_EQ(target->transform().localScale(), (Vec3{7.0f, 7.0f, 7.0f}));
}

INSTANTIATE_TEST_SUITE_P(Axes, TriggerTrunAroundFlips,
                         ::testing::Values(FlipCase{"Horizontal", true, false, {-2.0f, 6.0f, 3.0f}},
                                           FlipCase{"Vertical", false, true, {5.0f, -1.0f, 3.0f}},
                                           FlipCase{"Both", true, true, {-2.0f, -1.0f, 3.0f}},
                                           FlipCase{"Neither", false, false, {5.0f, 6.0f, 3.0f}}),
                         kCaseName);

TEST(TriggerTrunAround, WithNoAxisNothingLatchesSoAnAxisSetLaterStillFlips) {
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    SceneObject* sensor = &addTrigger(b, "Sensor", true);
    SceneObject* target = &b.object("Board", {.scale = {2.0f, 1.0f, 1.0f}}).object();
    TriggerTrunAround* flipper = nullptr;
    b.object("Flipper").behaviour<TriggerTrunAround>([&](TriggerTrunAround& f) {
        f.Trigger = sensor;
        f.objTrun = target;
        // The address is kept so that the test can switch an axis on after the scene is running.
        flipper = &f;
    });
    t.start(b);
    // The flag is already set during these frames. Had the gadget marked itself as done without an
    // axis, setting XTrun afterwards would change nothing and x would stay at 2.
    t.step(2);
    flipper->XTrun = true;
    t.step();
    EXPECT_EQ(target->transform().localScale(), (Vec3{-2.0f, 1.0f, 1.0f}));
}

// ---- TriggerTrunBig ----

struct SizeCase {
    const char* name;
    const char* tag;
    bool small;
    float factor;   // of the toucher's scale
    bool consumed;  // the pickup vanished
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

struct TriggerTrunBigTouch : ::testing::TestWithParam<SizeCase> {};

// Any scene object with the tag will do: the pickup looks at tags, not at behaviours.
TEST_P(TriggerTrunBigTouch, ResizesTheToucherAndVanishes) {
    const SizeCase& c = GetParam();
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    // The scale differs on each axis, so the factor is checked on all three: doubling gives (2, 4,
    // 8) and halving gives (0.5, 1, 2).
    SceneObject* toucher =
        &b.object("Toucher", {.tag = c.tag, .position = {0.0f, 0.0f, 0.0f}, .scale = {1.0f, 2.0f, 4.0f}})
             .with<Body>({.gravityScale = 0.0f})
             .with<Collider>({.size = {1.0f, 1.0f}})
             .object();
    // The pickup starts ten units away, so the touch happens when the test moves it and not while
    // the scene is starting.
    ObjectBuilder p = b.object("Pickup", {.position = {0.0f, 10.0f, 0.0f}});
    p.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true})
        .behaviour<TriggerTrunBig>([&c](TriggerTrunBig& g) { g.TrunSmall = c.small; });
    SceneObject* pickup = &p.object();
    t.start(b);
    t.step();
    pickup->transform().setPosition({0.0f, 0.0f, 0.0f});
    t.step(2);
    const float f = c.factor;
    EXPECT_EQ(toucher->transform().localScale(), (Vec3{f, 2.0f * f, 4.0f * f}));
    EXPECT_EQ(pickup->activeSelf(), !c.consumed);
    // The pickup remembers its toucher in obj when the tag is one it accepts, and that includes
    // the missile it does not shrink. For another tag obj stays null and the pickup stays active.
    EXPECT_EQ(pickup->get<TriggerTrunBig>()->obj, c.consumed ? toucher : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Touchers, TriggerTrunBigTouch,
                         ::testing::Values(SizeCase{"EnemyGrows", "Enemy", false, 2.0f, true},
                                           SizeCase{"EnemyShrinks", "Enemy", true, 0.5f, true},
                                           SizeCase{"GiantGrows", "HugeMan", false, 2.0f, true},
                                           SizeCase{"GiantShrinks", "HugeMan", true, 0.5f, true},
                                           SizeCase{"MissileGrows", "Missile", false, 2.0f, true},
                                           SizeCase{"MissileKeepsItsSizeButUsesUpTheShrinker", "Missile",
                                                    true, 1.0f, true},
                                           SizeCase{"OtherTagsLeaveThePickup", "Box", false, 1.0f, false}),
                         kCaseName);

struct PlayerSizeCase {
    const char* name;
    bool small;
    float factor;
    bool big;
    float groundRay;
};
void PrintTo(const PlayerSizeCase& c, std::ostream* os) { *os << c.name; }

struct TriggerTrunBigPlayer : ::testing::TestWithParam<PlayerSizeCase> {};

TEST_P(TriggerTrunBigPlayer, SetsIsBigAndTheLengthOfTheFootRays) {
    const PlayerSizeCase& c = GetParam();
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    // The player starts with the opposite of the expected isBig: false before growing, true before
    // shrinking. An untouched flag would therefore fail the check.
    Level l = buildLevel(b, {.setup = [&c](Player& p) { p.isBig = c.small; }});
    SceneObject* pickup = &b.object("Pickup", {.position = {1.5f, 0.5f, 0.0f}})
                               .with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true})
                               .behaviour<TriggerTrunBig>([&c](TriggerTrunBig& g) { g.TrunSmall = c.small; })
                               .object();
    t.start(b);
    t.step();
    EXPECT_EQ(l.p.behaviour().isBig, c.small);
    t.press(Key::D);
    // Stops as soon as the pickup vanishes. The limit of 60 frames keeps a player who never
    // reaches it from hanging the test, and the check on activeSelf() then reports the failure.
    for (int i = 0; i < 60 && pickup->activeSelf(); ++i) t.step(1, kDt);
    t.release(Key::D);
    t.step(1, kDt);
    EXPECT_FALSE(pickup->activeSelf());
    EXPECT_EQ(l.p.player->transform().localScale(), (Vec3{c.factor, c.factor, c.factor}));
    EXPECT_EQ(l.p.behaviour().isBig, c.big);
    EXPECT_FLOAT_EQ(fieldOf<float>(t.engine(), l.p.behaviour(), "distanceGround"), c.groundRay);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TriggerTrunBigPlayer,
                         ::testing::Values(PlayerSizeCase{"Grows", false, 2.0f, true, 1.0f},
                                           PlayerSizeCase{"Shrinks", true, 0.5f, false, 0.6f}),
                         kCaseName);

// ---- MirrorMove ----

// The level's player, a mirror line at y 1 and a twin with an animator carrying the MirrorMove.
struct MirrorTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* line = nullptr;
    SceneObject* twin = nullptr;
    SceneObject* button = nullptr;

    SceneObject* original = nullptr;  // a bodiless object at (3, 4), at a depth of 0.5

    // mirrorThePlayer chooses what the twin reflects: the level's player, or the bodiless
    // original, which stays exactly where a test puts it. The twin both carries the MirrorMove and
    // is the object it moves.
    MirrorMove& build(bool isPlayer, bool withButton = true, bool mirrorThePlayer = true) {
        SceneBuilder b = t.builder();
        l = buildLevel(b);
        original = &b.object("Original", {.position = {3.0f, 4.0f, 0.5f}}).object();
        line = &b.object("Mirror", {.position = {0.0f, 1.0f, 0.0f}}).object();
        twin = &b.object("Twin", {.position = {0.0f, -5.0f, 0.0f}}).with<Animator>().object();
        if (withButton) {
            SceneObject* player = l.p.player;
            button =
                &b.object("AttackButton")
                     .behaviour<ButtonPlayerAttact>([player](ButtonPlayerAttact& a) { a.Player = player; })
                     .object();
        }
        SceneObject* move = mirrorThePlayer ? l.p.player : original;
        // Copies of the two members, so that [=] captures plain pointers; naming the members
        // inside the lambda would capture this instead.
        SceneObject *ln = line, *tw = twin;
        b.behaviour<MirrorMove>(*twin, [=](MirrorMove& m) {
            m.Mirror = ln;
            m.BeMoved = tw;
            m.Move = move;
            m.isPlayer = isPlayer;
        });
        t.start(b);
        return *twin->get<MirrorMove>();
    }
    // Counts how often the "Attact" trigger was fired on the twin's animator, so a repeated start
    // shows as a higher number.
    int attacks() { return twin->get<Animator>()->triggerCount("Attact"); }
};

TEST_F(MirrorTest, PlacesTheTwinAtTheMirrorImageAcrossTheLineWhileMirroringIsOn) {
    MirrorMove& m = build(false, false, false);
    t.step();
    // The original at y 4 is 3 above the line at y 1, so the image lies 3 below it, at -2. x is
    // copied, and the original's depth of 0.5 becomes 0.
    EXPECT_EQ(twin->transform().position(), (Vec3{3.0f, -2.0f, 0.0f}));
    EXPECT_FLOAT_EQ(fieldOf<float>(t.engine(), m, "Y"), 3.0f);
    m.isMove = false;  // held by a drag
    original->transform().setPosition({6.0f, -4.0f, 0.0f});
    t.step();
    EXPECT_EQ(twin->transform().position(), (Vec3{3.0f, -2.0f, 0.0f}));
    m.isMove = true;
    t.step();
    // The original is now 5 below the line, so the image is 5 above it: 1 + 5 = 6. The reflection
    // works from either side.
    EXPECT_EQ(twin->transform().position(), (Vec3{6.0f, 6.0f, 0.0f}));
    EXPECT_EQ(attacks(), 0);
}

TEST_F(MirrorTest, MirroredPlayerCopiesTheFacingEvenWhilePaused) {
    MirrorMove& m = build(true);
    // An upside-down twin shows that x alone is taken from the player: y has to stay -1, while z
    // is set to 0.
    twin->transform().setLocalScale({1.0f, -1.0f, 1.0f});
    t.press(Key::A);
    t.step(3, kDt);
    EXPECT_LT(l.p.player->transform().localScale().x, 0.0f);
    EXPECT_EQ(twin->transform().localScale(), (Vec3{l.p.player->transform().localScale().x, -1.0f, 0.0f}));
    // Stops the position from following, not the facing: after the player turns right, the twin's
    // x scale must still match.
    m.isMove = false;
    t.release(Key::A);
    t.press(Key::D);
    t.step(3, kDt);
    EXPECT_GT(l.p.player->transform().localScale().x, 0.0f);
    EXPECT_EQ(twin->transform().localScale().x, l.p.player->transform().localScale().x);
}

TEST_F(MirrorTest, JKeyStartsTheTwinsAttackOnceWithThePlayers) {
    build(true);
    t.step(2, kDt);
    t.tap(Key::J);
    t.step(1, kDt);
    EXPECT_TRUE(l.p.behaviour().isAttact);
    EXPECT_EQ(attacks(), 1);
    t.tap(Key::J);  // the player is still attacking: the twin is not started again
    t.step(1, kDt);
    EXPECT_EQ(attacks(), 1);
}

TEST_F(MirrorTest, HeldButtonFiresEveryFrameUntilThePlayersAttackHasBegun) {
    build(true);
    t.step(2, kDt);
    // The flag is written straight into the button. While it is set and the player is not
    // attacking, the twin's trigger fires on each frame, so three frames give three attacks.
    button->get<ButtonPlayerAttact>()->isDown = true;
    t.step(3, kDt);
    EXPECT_EQ(attacks(), 3);
    l.p.behaviour().isAttact = true;
    t.step(1, kDt);  // still fired: this frame sees the player as it was on the previous one
    EXPECT_EQ(attacks(), 4);
    t.step(3, kDt);
    EXPECT_EQ(attacks(), 4);
}

TEST_F(MirrorTest, WithoutAnAttackButtonInTheSceneNoAttackIsCopied) {
    build(true, false);
    t.step(2, kDt);
    t.tap(Key::J);
    t.step(1, kDt);
    // The key still starts the player's own attack; the twin's copy is what depends on a button
    // being in the scene.
    EXPECT_TRUE(l.p.behaviour().isAttact);
    EXPECT_EQ(attacks(), 0);
    // Position mirroring goes on without the button. Across the line at y 1 the image is 1 - (y -
    // 1), which is 2 - y.
    EXPECT_NEAR(twin->transform().position().y, 2.0f - l.p.player->transform().position().y, 1e-5f);
}

// ---- SpeedFollow ----

// A stand-in player: a floating body tagged "Player" whose Player behaviour is switched off, so
// the test sets its speed and life by hand; and a slime following it on a Trigger.
struct FollowCase {
    const char* name;
    float playerSpeed;
    bool fired;
    bool slimeAlive;
    bool playerAlive;
    float slimeSpeed;
    float scaleX;  // LX is 2
};
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

struct SpeedFollowRuns : ::testing::TestWithParam<FollowCase> {};

TEST_P(SpeedFollowRuns, RunsAgainstThePlayerAndFacesItsWay) {
    const FollowCase& c = GetParam();
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    // Without floor and gravity nothing slows the player's body, so it keeps the velocity the test
    // gives it.
    Level l = buildLevel(b, {.floor = false, .gravityScale = 0.0f});
    SceneObject* sensor = &addTrigger(b, "Sensor", c.fired);
    SceneObject& slime = addSlime(b, l, {.position = {20.0f, 10.0f, 0.0f}, .canBeAttact = false});
    // Set before the start so that the gadget works from this width; the expected x is then 2 or
    // -2, with y and z unchanged.
    slime.transform().setLocalScale({2.0f, 3.0f, 1.0f});
    b.behaviour<SpeedFollow>(slime, [sensor](SpeedFollow& f) { f.Trigger = sensor; });
    t.start(b);
    Player& player = l.p.behaviour();
    player.setEnabled(false);
    player.isAlive = c.playerAlive;
    slime.get<SHIlaimu>()->isAlive = c.slimeAlive;
    l.p.body().setVelocity({c.playerSpeed, 0.0f});
    t.step(2, kDt);
    // The slime runs at the player's speed with the sign reversed. It stays at 0 when the flag is
    // unset or when either of the two is dead.
    EXPECT_FLOAT_EQ(slime.get<Body>()->velocity().x, c.slimeSpeed);
    EXPECT_EQ(slime.transform().localScale(), (Vec3{c.scaleX, 3.0f, 1.0f}));
    // The setup assigns Trigger alone, so the gadget has found the player by itself, in the idle
    // cases as well.
    EXPECT_EQ(slime.get<SpeedFollow>()->Player, l.p.player);
}

// The sign of the scale follows the player's direction, not the slime's: a player at 5 gives a
// slime at -5 with x = 2. A speed of -0.5 still leaves the facing alone, while -5 turns it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedFollowRuns,
    ::testing::Values(FollowCase{"PlayerRunsRight", 5.0f, true, true, true, -5.0f, 2.0f},
                      FollowCase{"PlayerRunsLeft", -5.0f, true, true, true, 5.0f, -2.0f},
                      FollowCase{"DriftKeepsTheFacing", -0.4f, true, true, true, 0.4f, 2.0f},
                      FollowCase{"HalfLeftStillKeepsTheFacing", -0.5f, true, true, true, 0.5f, 2.0f},
                      FollowCase{"FlagNotSet", 5.0f, false, true, true, 0.0f, 2.0f},
                      FollowCase{"DeadSlime", -5.0f, true, false, true, 0.0f, 2.0f},
                      FollowCase{"DeadPlayer", -5.0f, true, true, false, 0.0f, 2.0f}),
    kCaseName);

TEST(SpeedFollow, DriftAfterARunLeavesTheFacingOfTheRun) {
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    Level l = buildLevel(b, {.floor = false, .gravityScale = 0.0f});
    SceneObject* sensor = &addTrigger(b, "Sensor", true);
    SceneObject& slime = addSlime(b, l, {.position = {20.0f, 10.0f, 0.0f}, .canBeAttact = false});
    b.behaviour<SpeedFollow>(slime, [sensor](SpeedFollow& f) { f.Trigger = sensor; });
    t.start(b);
    l.p.behaviour().setEnabled(false);
    l.p.behaviour().isAlive = true;
    l.p.body().setVelocity({-3.0f, 0.0f});
    t.step(2, kDt);
    EXPECT_EQ(slime.transform().localScale().x, -1.0f);
    // The slime now faces left, at x = -1. A slow drift to the right still drives it at -0.5 but
    // must not turn it, which shows that the facing is kept and not reset to the right.
    l.p.body().setVelocity({0.5f, 0.0f});
    t.step(2, kDt);
    EXPECT_FLOAT_EQ(slime.get<Body>()->velocity().x, -0.5f);
    EXPECT_EQ(slime.transform().localScale().x, -1.0f);
}

// ---- registration ----

struct Registration {
    const char* name;
    std::vector<std::string> fields;
    // The private members are listed a second time here, since fields already holds them at their
    // place in the order.
    std::vector<std::string> privates;
    std::vector<std::string> methods;
};
void PrintTo(const Registration& c, std::ostream* os) { *os << c.name; }

struct GadgetRegistration : ::testing::TestWithParam<Registration> {};

TEST_P(GadgetRegistration, FieldsInDeclarationOrder) {
    const Registration& c = GetParam();
    TestEngine t;
    const Registered r = registered(t.engine(), c.name);
    // Vectors compare element by element, so a renamed, added or reordered member fails the test.
    // The names have to match letter for letter, including spellings such as "Ytrun" and "Truned".
    EXPECT_EQ(r.fields, c.fields);
    EXPECT_EQ(r.privates, c.privates);
    EXPECT_EQ(r.methods, c.methods);
}

INSTANTIATE_TEST_SUITE_P(
    Types, GadgetRegistration,
    ::testing::Values(
        Registration{"TrunBack",
                     {"Trigger", "Timer", "TrunBackX", "TrunBackY", "isEnemy", "isTrun", "Number", "Achieve"},
                     {"Number"},
                     {}},
        Registration{"TriggerTrunAround",
                     {"Trigger", "objTrun", "LocalScaleX", "LocalScaleY", "XTrun", "Ytrun", "Truned"},
                     {"LocalScaleX", "LocalScaleY", "Truned"},
                     {}},
        Registration{"TriggerTrunBig", {"obj", "TrunSmall"}, {}, {}},
        Registration{"MirrorMove",
                     {"Mirror", "BeMoved", "Move", "Y", "isMove", "isPlayer", "Player", "isAttact"},
                     {"Y", "Player", "isAttact"},
                     {}},
        Registration{"SpeedFollow",
                     {"Player", "Trigger", "rb", "LX", "LY", "LZ", "SpeedX", "LeftMove", "RightMove"},
                     {"LX", "LY", "LZ"},
                     {"speedFollow"}}),
    kCaseName);

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
