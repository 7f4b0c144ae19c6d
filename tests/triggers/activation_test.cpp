/*
 * Tests the behaviours that react to a trigger's flag or to contact: switching objects on and off,
 * locking the player, freezing bodies and removing colliders. ReactionTest builds a small level
 * with a trigger area and a target, lets a test add the behaviour under test, then starts the
 * engine. From there tests set the flag by hand, move objects or hold keys, step frames and look
 * at the scene. build has to run first, since it fills the pointers the helpers use. Parameterised
 * fixtures combine ReactionTest with a table of cases.
 */
#include <gtest/gtest.h>

#include <functional>

#include "hazards/hazard_scene.h"
#include "platform/render.h"
#include "triggers/activation.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Seconds per frame, 50 frames to a second. Frame counts and timed runs below are tuned to it, so
// changing it moves the moments at which they look.
constexpr float kStep = 0.02f;

// Holds the engine, the level and raw pointers to two of its objects. The pointers are null until
// build has run.
struct ReactionTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* sensor = nullptr;
    SceneObject* target = nullptr;

    // A level with a Trigger area (flag set by hand) and a target object, active or not.
    void build(const std::function<void(SceneBuilder&)>& extra, bool targetActive = false,
               PlayerOptions player = {}) {
        SceneBuilder b = t.builder();
        l = buildLevel(b, player);
        // The sensor and target are created before `extra` runs, so the callbacks can link to
        // them; an `extra` run earlier would store null pointers.
        sensor = &addTrigger(b);
        target = &b.object("Target", {.active = targetActive}).object();
        extra(b);
        t.start(b);
        // One frame passes before the test touches the flag, so later frame counts start from a
        // level already running with the flag unset.
        frames();
    }
    // A TriggerSetActive "Switch" on the area's flag aimed at the target; `more` sets the rest.
    void buildSwitch(const std::function<void(TriggerSetActive&)>& more, bool targetActive = false) {
        build(
            [&](SceneBuilder& b) {
                // `more` is captured by reference, which holds because it outlives the build call.
                // It runs last, so a test can override the links set above it.
                b.object("Switch").behaviour<TriggerSetActive>([this, &more](TriggerSetActive& r) {
                    r.Trigger = sensor;
                    r.BeSetActiveTrue = target;
                    more(r);
                });
            },
            targetActive);
    }
    void frames(int n = 1) { t.step(n, kStep); }
    // Dereferences without a check: valid only after build, as `sensor` is null before it.
    Trigger& flag() { return *sensor->get<Trigger>(); }
};

struct DelayCase {
    const char* name;
    float timer;
    int framesAfterTheFlag;  // frames run after the flag is set, the last one switching
};
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

struct TriggerSetActiveDelay : ReactionTest, ::testing::WithParamInterface<DelayCase> {};

TEST_P(TriggerSetActiveDelay, SwitchesOnTheFirstFrameWithTheDelayUsedUp) {
    // Checks both sides of the switching frame: one frame short the target is still hidden, one
    // more shows it. For a count of 1 the first step runs 0 frames, which confirms that setting
    // the flag changes nothing by itself.
    const DelayCase& c = GetParam();
    buildSwitch([&c](TriggerSetActive& r) { r.Timer = c.timer; });
    flag().isTrigger = true;
    frames(c.framesAfterTheFlag - 1);
    EXPECT_FALSE(target->activeSelf());
    frames();
    EXPECT_TRUE(target->activeSelf());
}

// 1.49 s is deliberately no multiple of 0.02: 74 frames leave 0.01 s and the 75th takes it to
// -0.01, so rounding cannot shift the result by a frame. Zero and negative delays both switch on
// the first frame.
INSTANTIATE_TEST_SUITE_P(Delays, TriggerSetActiveDelay,
                         ::testing::Values(DelayCase{"None", 0.0f, 1}, DelayCase{"Negative", -1.0f, 1},
                                           // 75 frames of 0.02 s count 1.49 s down past 0, one more switches
                                           DelayCase{"AboutOneAndAHalfSeconds", 1.49f, 76}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReactionTest, TriggerSetActiveWithSetFalseDeactivates) {
    buildSwitch([](TriggerSetActive& r) { r.setFalse = true; }, true);
    // Frames without the flag must leave the target alone; otherwise a behaviour that hides it at
    // once would pass too.
    frames(3);
    EXPECT_TRUE(target->activeSelf());
    flag().isTrigger = true;
    frames();
    EXPECT_FALSE(target->activeSelf());
}

struct ReapplyCase {
    const char* name;
    bool newTrigger;
    bool playerInside;
    bool switchedAgain;
};
void PrintTo(const ReapplyCase& c, std::ostream* os) { *os << c.name; }

struct TriggerSetActiveReapply : ReactionTest, ::testing::WithParamInterface<ReapplyCase> {};

// The flag stays set throughout. After the first switch the target is hidden by hand, and it comes
// back only when NewTrigger is on and nowTrigger says the player is still inside; the other two
// cases each lack one of these.
TEST_P(TriggerSetActiveReapply, NewTriggerSwitchesAgainWhileThePlayerStandsInTheArea) {
    const ReapplyCase& c = GetParam();
    buildSwitch([&c](TriggerSetActive& r) { r.NewTrigger = c.newTrigger; });
    flag().isTrigger = true;
    frames();
    ASSERT_TRUE(target->activeSelf());
    target->deactivate();  // something else hides it again
    // Set by hand in place of a real overlap, as the player is never walked into the area here.
    flag().nowTrigger = c.playerInside;
    frames(2);
    EXPECT_EQ(target->activeSelf(), c.switchedAgain);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerSetActiveReapply,
                         ::testing::Values(ReapplyCase{"WithoutNewTrigger", false, true, false},
                                           ReapplyCase{"NewTriggerPlayerInside", true, true, true},
                                           ReapplyCase{"NewTriggerPlayerGone", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A crate parked at x 40 and a sensor area at x 30, 2 wide, so it spans 29 to 31 and the crate
// starts well outside. The distance also keeps both away from the player, who takes no part in
// these tests.
struct EnterExit : ReactionTest {
    SceneObject* crate = nullptr;
    SceneObject* area = nullptr;
    void buildArea(const std::string& name, bool noExit = false, bool withNoExitRelay = false) {
        build([&](SceneBuilder& b) {
            // Without gravity the crate stays at the area's height, so moving it in x alone
            // decides whether it is inside.
            crate = &b.object("Crate", {.position = {40.0f, 0.5f, 0.0f}})
                         .with<Body>({.gravityScale = 0.0f})
                         .with<Collider>({.size = {0.5f, 0.5f}})
                         .object();
            area = &b.object("Area", {.position = {30.0f, 0.5f, 0.0f}})
                        .with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true})
                        .behaviour<TriggerEnterExitSetActive>(
                            [this, name, noExit](TriggerEnterExitSetActive& r) {
                                r.Name = name;
                                // In spite of the field's name, the linked object is shown on
                                // entry and hidden on exit; the target starts inactive so that the
                                // entry is visible.
                                r.BeSetActiveFalse = target;
                                r.noExit = noExit;
                            })
                        .object();
            // The relay links to `area`, so it has to be added after the area exists. It sets the
            // area's noExit when the sensor's flag comes on.
            if (withNoExitRelay) {
                b.object("Lock").behaviour<TriggerEnterNoExit>([this](TriggerEnterNoExit& r) {
                    r.Trigger = sensor;
                    r.TriggerEnterExitSetActive = area;
                });
            }
        });
    }
    void moveCrate(float x) {
        // The crate jumps to the new place without passing through the space between; the frames
        // that follow let the physics notice the overlap beginning or ending before the test
        // looks.
        crate->transform().setPosition({x, 0.5f, 0.0f});
        frames(2);
    }
};

TEST_F(EnterExit, NamedObjectShowsTheTargetWhileInside) {
    buildArea("Crate");
    moveCrate(30.0f);
    EXPECT_TRUE(target->activeSelf());
    moveCrate(40.0f);
    EXPECT_FALSE(target->activeSelf());
    // The second entry shows that the reaction is not used up by the first.
    moveCrate(30.0f);
    EXPECT_TRUE(target->activeSelf());
}

TEST_F(EnterExit, NamesAreComparedExactly) {
    // Differs from the object's name in the case of one letter, which is enough for the area to
    // ignore the crate.
    buildArea("crate");
    moveCrate(30.0f);
    EXPECT_FALSE(target->activeSelf());
}

TEST_F(EnterExit, NoExitKeepsTheTargetShown) {
    buildArea("Crate", true);
    moveCrate(30.0f);
    moveCrate(40.0f);
    EXPECT_TRUE(target->activeSelf());
}

TEST_F(EnterExit, TriggerEnterNoExitStopsTheHidingOnceItsFlagIsSet) {
    buildArea("Crate", false, true);
    // The first round trip, before the flag, still hides the target, so the relay's mere presence
    // changes nothing. After the flag noExit is on, and the same round trip leaves the target
    // shown.
    moveCrate(30.0f);
    moveCrate(40.0f);
    EXPECT_FALSE(target->activeSelf());
    flag().isTrigger = true;
    frames();
    EXPECT_TRUE(area->get<TriggerEnterExitSetActive>()->noExit);
    moveCrate(30.0f);
    moveCrate(40.0f);
    EXPECT_TRUE(target->activeSelf());
}

struct FacingCase {
    const char* name;
    float scaleX;
    bool first;
    bool second;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

struct TriggerTLSetActiveFacing : ReactionTest, ::testing::WithParamInterface<FacingCase> {};

// The side is read from the sign of the player's x scale: positive shows the first object,
// negative the second, and exactly 0 neither. The choice is made once, when the flag is seen, so
// turning the player round later has no effect.
TEST_P(TriggerTLSetActiveFacing, ShowsTheObjectOfThePlayersSideOnce) {
    const FacingCase& c = GetParam();
    SceneObject* other = nullptr;
    build([&](SceneBuilder& b) {
        other = &b.object("Other", {.active = false}).object();
        // `other` is assigned just above and captured by reference; the local lasts until the test
        // ends, beyond any use by the callback.
        b.object("Chooser").behaviour<TriggerTLSetActive>([this, &other](TriggerTLSetActive& r) {
            r.Trigger = sensor;
            r.BeSetActive1 = target;
            r.BeSetActive2 = other;
        });
    });
    l.p.player->transform().setLocalScale({c.scaleX, 1.0f, 1.0f});
    flag().isTrigger = true;
    frames();
    EXPECT_EQ(target->activeSelf(), c.first);
    EXPECT_EQ(other->activeSelf(), c.second);
    target->deactivate();
    other->deactivate();
    // Facing the opposite way would pick the other object if the choice were made again. Zero has
    // no opposite, so it turns to 1, which shows that the choice is spent even when it showed
    // nothing.
    l.p.player->transform().setLocalScale({c.scaleX == 0.0f ? 1.0f : -c.scaleX, 1.0f, 1.0f});
    frames(3);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_FALSE(other->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Facings, TriggerTLSetActiveFacing,
                         ::testing::Values(FacingCase{"Right", 1.0f, true, false},
                                           FacingCase{"Left", -1.0f, false, true},
                                           FacingCase{"ExactlyZero", 0.0f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReactionTest, TouchSetActiveTrueShowsItselfOnlyForABumpAfterTheFlag) {
    SceneObject* block = nullptr;
    build([&](SceneBuilder& b) {
        // The block is active but not drawn: its collider has to be there for the player to bump
        // into. Its left face is at 2 - 0.5 = 1.5, the limit checked below.
        block = &b.object("Hidden", {.position = {2.0f, 0.5f, 0.0f}})
                     .with<Collider>({.size = {1.0f, 1.0f}})
                     .with<Renderer>({.visible = false})
                     .behaviour<TouchSetActiveTrue>([this](TouchSetActiveTrue& r) { r.Trigger = sensor; })
                     .object();
    });
    t.press(Key::D);
    t.run(0.6f, kStep);
    t.release(Key::D);
    ASSERT_LT(l.p.player->transform().position().x, 1.5f) << "the player has bumped into the block";
    EXPECT_FALSE(block->get<Renderer>()->drawn());
    flag().isTrigger = true;
    // Stepping back ends the contact, so that the next walk makes a new one. The flag is already
    // set here, yet the earlier bump must not count.
    t.press(Key::A);
    t.run(0.3f, kStep);
    t.release(Key::A);
    EXPECT_FALSE(block->get<Renderer>()->drawn()) << "the bump before the flag is not remembered";
    t.press(Key::D);
    t.run(0.6f, kStep);
    EXPECT_TRUE(block->get<Renderer>()->drawn());
}

TEST_F(ReactionTest, ShowWoodPoradShowsThePlankOnEntryAndDropsItOnExit) {
    SceneObject* plank = nullptr;
    build([&](SceneBuilder& b) {
        // Hidden and frozen at y 3, so until it is released it cannot fall, and a later drop shows
        // that the constraint was lifted.
        plank = &b.object("Plank", {.position = {4.0f, 3.0f, 0.0f}, .active = false})
                     .with<Body>({.constraints = Constraints::FreezeAll})
                     .with<Collider>({.size = {2.0f, 0.2f}})
                     .object();
        SceneObject* p = plank;
        b.object("PlankArea", {.position = {2.0f, 0.5f, 0.0f}})
            .with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true})
            .behaviour<ShowWoodPorad>([p](ShowWoodPorad& r) { r.WoodBorad = p; });
    });
    t.press(Key::D);
    // Long enough to reach the area, which spans x 1.5 to 2.5, but not to leave it: the plank is
    // shown and still held.
    t.run(0.45f, kStep);
    EXPECT_TRUE(plank->activeSelf());
    EXPECT_EQ(plank->get<Body>()->constraints(), Constraints::FreezeAll);
    // The player, still walking, has now left the area. Position is freed while rotation stays
    // frozen, so the plank comes down level.
    t.run(0.5f, kStep);
    EXPECT_EQ(plank->get<Body>()->constraints(), Constraints::FreezeRotation);
    t.run(0.3f, kStep);
    EXPECT_LT(plank->transform().position().y, 3.0f);
}

struct FreezeCase {
    const char* name;
    const char* str;
    bool frozen;
};
void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

struct TouchFreezeTag : ReactionTest, ::testing::WithParamInterface<FreezeCase> {};

TEST_P(TouchFreezeTag, FreezesTheLinkedBodyForAColliderWithItsTag) {
    const FreezeCase& c = GetParam();
    SceneObject* log = nullptr;
    build([&](SceneBuilder& b) {
        // Far above and beyond the player's path and without gravity, so the area's link is what
        // can change its constraints, not a touch by the player.
        log = &b.object("Log", {.position = {10.0f, 6.0f, 0.0f}})
                   .with<Body>({.gravityScale = 0.0f})
                   .with<Collider>({.size = {1.0f, 1.0f}})
                   .object();
        SceneObject* lg = log;
        // A string copy captured by value, so the callback holds its own text.
        const std::string str = c.str;
        b.object("FreezeArea", {.position = {2.0f, 0.5f, 0.0f}})
            .with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true})
            .behaviour<TouchFreeze>([lg, str](TouchFreeze& r) {
                r.BeFreeze = lg;
                r.Str = str;
            });
    });
    t.press(Key::D);
    t.run(0.6f, kStep);
    // The player walks into the area in both cases; only the tag in Str differs. Comparing the
    // test for FreezeAll with the expected flag covers both outcomes in one line.
    EXPECT_EQ(log->get<Body>()->constraints() == Constraints::FreezeAll, c.frozen);
}

INSTANTIATE_TEST_SUITE_P(Tags, TouchFreezeTag,
                         ::testing::Values(FreezeCase{"PlayerTag", "Player", true},
                                           FreezeCase{"TagNobodyCarries", "Nobody", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LockCase {
    const char* name;
    bool cantJump;
    bool cantAttact;
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

struct TriggerCantMoveLocks : ReactionTest, ::testing::WithParamInterface<LockCase> {};

// Movement is locked whatever the flags say, while jump and attack follow their own flag; the four
// cases cover each combination.
TEST_P(TriggerCantMoveLocks, LocksMovementAlwaysAndJumpOrAttackByItsFlags) {
    const LockCase& c = GetParam();
    build([&](SceneBuilder& b) {
        b.object("Lock").behaviour<TriggerCantMove>([this, &c](TriggerCantMove& r) {
            r.Trigger = sensor;
            r.CantJump = c.cantJump;
            r.CantAttact = c.cantAttact;
        });
    });
    // A scale unlike the expected one in every part, so the check below proves that it was reset
    // and not left alone. The reset also turns the player to face right and puts z to 0.
    l.p.player->transform().setLocalScale({-2.0f, 2.0f, 1.0f});
    flag().isTrigger = true;
    frames();
    Player& p = l.p.behaviour();
    EXPECT_TRUE(p.CantMoveX);
    EXPECT_EQ(p.CantJump, c.cantJump);
    EXPECT_EQ(p.CantAttact, c.cantAttact);
    EXPECT_EQ(l.p.player->transform().localScale(), (Vec3{1.0f, 1.0f, 0.0f}));
    // The flag is still set; if the lock ran each frame, it would put the scale back to 1 and x
    // would not stay -1.
    l.p.player->transform().setLocalScale({-1.0f, 1.0f, 1.0f});
    frames(3);
    EXPECT_EQ(l.p.player->transform().localScale().x, -1.0f);  // once only
}

INSTANTIATE_TEST_SUITE_P(Flags, TriggerCantMoveLocks,
                         ::testing::Values(LockCase{"NeitherFlag", false, false},
                                           LockCase{"CantJump", true, false},
                                           LockCase{"CantAttact", false, true}, LockCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReactionTest, TriggerCantMoveWithoutAPlayerGivesUpForGood) {
    TriggerCantMove* lock = nullptr;
    build([&](SceneBuilder& b) {
        // This form returns the behaviour itself, which the test needs in order to change its
        // `player` after the level has started.
        lock = &b.behaviour<TriggerCantMove>(b.object("Lock"),
                                             [this](TriggerCantMove& r) { r.Trigger = sensor; });
    });
    lock->player = nullptr;  // as if the level had no player
    flag().isTrigger = true;
    // The flag is seen while there is no player. Restoring the player afterwards leaves him free
    // to move, so the attempt is not repeated.
    frames();
    lock->player = l.p.player;
    frames(3);
    EXPECT_FALSE(l.p.behaviour().CantMoveX);
}

TEST_F(ReactionTest, CollDisappearDisablesItsColliderOnceTheFlagIsSet) {
    SceneObject* wall = nullptr;
    build([&](SceneBuilder& b) {
        // A circle of radius 1 centred at (2, 1) spans x 1 to 3 and touches y 0, so it stands in
        // the player's way until its collider is off.
        wall = &b.object("Wall", {.position = {2.0f, 1.0f, 0.0f}})
                    .with<Collider>({.shape = ShapeKind::Circle, .radius = 1.0f})
                    .behaviour<CollDisappear>([this](CollDisappear& r) { r.Trigger = sensor; })
                    .object();
    });
    // The wall has to stay solid while the flag is unset.
    frames(3);
    EXPECT_TRUE(wall->get<Collider>()->enabled());
    flag().isTrigger = true;
    frames();
    EXPECT_FALSE(wall->get<Collider>()->enabled());
    t.press(Key::D);
    t.run(1.0f, kStep);
    EXPECT_GT(l.p.player->transform().position().x, 3.0f);  // walked through where the wall was
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
