// The pressure plate, the lever in its variants and the chest, through the engine: visitors are
// teleported onto sensors (see trigger_scene.h), and the tests read the switched objects, the
// animator triggers fired and the sounds played on each behaviour's own Source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gadgets/movers.h"
#include "hazards/hazard_scene.h"
#include "platform/reflect.h"
#include "progress/achievements.h"
#include "progress/collectibles_support.h"
#include "triggers/switches.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// ---- Switch ----

struct Plate {
    // Both pointers are borrowed from objects made through the scene builder; the struct owns
    // neither.
    SceneObject* plate = nullptr;
    SceneObject* door = nullptr;
    [[nodiscard]] int opens() const { return plate->get<Animator>()->triggerCount("Open"); }
    // The odd spelling has to match the trigger that the plate fires, because the count is looked
    // up under exactly this string.
    [[nodiscard]] int idles() const { return plate->get<Animator>()->triggerCount("Idel"); }
    // Press and release play the same sound, so a full cycle counts 2 and a release without a
    // press counts 1.
    [[nodiscard]] int clicks() const { return plate->sound("switch")->playCount(); }
};

// Builds a plate at the origin, linked to a door well above it. The door starts in the state
// opposite to `setTrue`, so a press shows as a change: with `setTrue` true it starts inactive and
// a press activates it, with false the other way round.
Plate addPlate(SceneBuilder& b, bool setTrue) {
    Plate p;
    p.door = &b.object("Door", {.position = {0.0f, 40.0f, 0.0f}, .active = !setTrue}).object();
    ObjectBuilder plate = sensorArea(b, "Plate", {});
    plate.with<Animator>();
    addSounds(plate, {{"switch", &Source::audioSwitchSource}});
    // A separate copy of the pointer for the callback, so that the lambda does not depend on the
    // local `p`.
    SceneObject* door = p.door;
    plate.behaviour<Switch>([door, setTrue](Switch& s) {
        s.obj = door;
        s.SetTrue = setTrue;
    });
    p.plate = &plate.object();
    return p;
}

// One visitor: its tag, whether that tag should press the plate, and the state a press gives the
// door.
struct PlateCase {
    const char* tag;
    bool presses;
    bool setTrue;
};

class PlateTest : public ::testing::TestWithParam<PlateCase> {};

// For the Player row the door goes inactive, active, inactive, with one "Open", one "Idel" and two
// clicks. The Enemy row gets no press, yet its exit still fires "Idel" and clicks once.
TEST_P(PlateTest, PressedWhileSomethingHeavyRestsOnItAndReleasedOnEveryExit) {
    const PlateCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    Plate p = addPlate(b, c.setTrue);
    SceneObject& v = visitor(b, "Visitor", c.tag);
    t.start(b);
    // One step with the visitor still far away, so that the teleport after it is an entry and not
    // a starting overlap.
    t.step();
    moveTo(v, {});
    t.step(3);
    EXPECT_EQ(p.door->activeSelf(), c.presses ? c.setTrue : !c.setTrue);
    EXPECT_EQ(p.opens(), c.presses ? 1 : 0);
    moveTo(v, kFarAway);
    t.step(3);
    // For a tag that does not press, the door was in this state already, so here it is the "Idel"
    // count and the click that prove the release ran.
    EXPECT_EQ(p.door->activeSelf(), !c.setTrue);
    EXPECT_EQ(p.idles(), 1) << "any exit from an empty plate applies the release";
    EXPECT_EQ(p.clicks(), c.presses ? 2 : 1);
}

// The rows mix both values of `setTrue`, so pressing is seen to activate the door as well as to
// deactivate it.
INSTANTIATE_TEST_SUITE_P(Visitors, PlateTest,
                         ::testing::Values(PlateCase{"Player", true, true}, PlateCase{"Box", true, false},
                                           PlateCase{"MirrorBox", true, true},
                                           PlateCase{"Enemy", false, true},
                                           PlateCase{"PlayerAttact", false, false}));

// The plate keeps the player and the box apart as two reasons to stay down: the second entry adds
// no press, and the first exit causes no release while the other visitor remains.
TEST(PlateTest, BoxPushedOnUnderThePlayerKeepsThePlatePressedUntilItLeaves) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Plate p = addPlate(b, true);
    SceneObject& player = visitor(b, "Player", "Player");
    // Parked 10 units above the player's waiting place, so that the two bodies do not overlap
    // before they are used.
    SceneObject& box = visitor(b, "Box", "Box", {-50.0f, 10.0f, 0.0f});
    t.start(b);
    t.step();
    // Visitors are 0.5 wide and the plate spans x -1 to 1. At -0.5 and 0.5 they cover -0.75 to
    // -0.25 and 0.25 to 0.75, so both fit on it without pushing each other.
    moveTo(player, {-0.5f, 0.0f, 0.0f});
    t.step(3);
    moveTo(box, {0.5f, 0.0f, 0.0f});
    t.step(3);
    EXPECT_EQ(p.opens(), 1) << "already pressed";
    EXPECT_EQ(p.clicks(), 1);
    moveTo(player, kFarAway);
    t.step(3);
    // The player's exit ran while the box was still on the plate, so the door stays switched and
    // "Idel" has not fired.
    EXPECT_TRUE(p.door->activeSelf());
    EXPECT_EQ(p.idles(), 0);
    moveTo(box, {-50.0f, 10.0f, 0.0f});
    t.step(3);
    EXPECT_FALSE(p.door->activeSelf());
    EXPECT_EQ(p.idles(), 1);
    EXPECT_EQ(p.clicks(), 2);
}

// Boxes are not counted. Both set the same flag, so the exit of `box1` clears it although `box2`
// is still resting on the plate.
TEST(PlateTest, TwoBoxesAreOneFlagAndAnyLaterExitRepeatsTheRelease) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Plate p = addPlate(b, true);
    SceneObject& box1 = visitor(b, "Box1", "Box");
    SceneObject& box2 = visitor(b, "Box2", "Box", {-50.0f, 10.0f, 0.0f});
    SceneObject& stone = visitor(b, "Stone", "Untagged", {-50.0f, 20.0f, 0.0f});
    t.start(b);
    t.step();
    moveTo(box1, {-0.5f, 0.0f, 0.0f});
    moveTo(box2, {0.5f, 0.0f, 0.0f});
    // At y 0.6 the stone covers 0.35 to 0.85, above the boxes, which end at 0.25, and still inside
    // the plate's area, which ends at 1.
    moveTo(stone, {0.0f, 0.6f, 0.0f});
    t.step(3);
    moveTo(box1, kFarAway);
    t.step(3);
    EXPECT_FALSE(p.door->activeSelf()) << "the first box to leave releases the plate";
    EXPECT_EQ(p.idles(), 1);
    // The door is switched back by hand so that the second release has something to change;
    // otherwise the check below would pass even if nothing happened.
    p.door->activate();
    moveTo(stone, {-50.0f, 20.0f, 0.0f});
    t.step(3);
    EXPECT_FALSE(p.door->activeSelf()) << "released again by an exit of anything";
    EXPECT_EQ(p.idles(), 2);
    // One press and two releases. The second box and the stone add no click on entering.
    EXPECT_EQ(p.clicks(), 3);
}

// A press cut short by an empty `obj` is not applied: the plate stays unpressed, so the next
// entry once `obj` is there presses it.
TEST(PlateTest, PressEndedAtAnEmptyObjIsTriedAgainAtTheNextEntry) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Plate p = addPlate(b, true);
    // Undoes the link made by addPlate() before the scene starts. `p.door` still holds the door,
    // so the test can link it again later.
    p.plate->get<Switch>()->obj = nullptr;
    SceneObject& player = visitor(b, "Player", "Player");
    SceneObject& box = visitor(b, "Box", "Box", {-50.0f, 10.0f, 0.0f});
    t.start(b);
    t.step();
    moveTo(player, {-0.5f, 0.0f, 0.0f});
    t.step(3);
    // Neither effect happened, which shows that the press reaches `obj` before the animator and
    // the sound.
    EXPECT_EQ(p.opens(), 0);
    EXPECT_EQ(p.clicks(), 0);
    p.plate->get<Switch>()->obj = p.door;
    // The player has been on the plate all along and causes no new entry, so another visitor has
    // to enter for the press to be tried again.
    moveTo(box, {0.5f, 0.0f, 0.0f});
    t.step(3);
    EXPECT_TRUE(p.door->activeSelf());
    EXPECT_EQ(p.opens(), 1);
    EXPECT_EQ(p.clicks(), 1);
}

// ---- Level (the lever) ----

struct LeverScene {
    // This `Level` is the test support's scene with player and manager, not the lever behaviour,
    // which is why the behaviour is written `trap::Level` throughout.
    Level l;
    SceneObject* lever = nullptr;
    SceneObject* platform = nullptr;
    SceneObject* giver = nullptr;
    trap::Level& behaviour() const { return *lever->get<trap::Level>(); }
    [[nodiscard]] int fired(const char* trigger) const {
        return lever->get<Animator>()->triggerCount(trigger);
    }
    [[nodiscard]] int played(const char* sound) const { return lever->sound(sound)->playCount(); }
};

// The defaults describe a plain lever: it switches on once, cannot be broken and ignores enemies.
// A test names just the options it changes.
struct LeverOptions {
    bool canLoop = false;
    bool canBeBroke = false;
    bool canBoom = false;
    bool enemyTouch = false;
};

// The lever stands far right of the player (who stays put); the platform hangs at y 10 without
// gravity, on a MoveWithTimeY that is already running (its Trigger fired).
LeverScene buildLever(SceneBuilder& b, const LeverOptions& o) {
    LeverScene s;
    s.l = buildLevel(b);
    SceneObject& go = addTrigger(b, "Go", true);
    ObjectBuilder platform = b.object("Platform", {.position = {20.0f, 10.0f, 0.0f}});
    platform.with<Body>({.gravityScale = 0.0f, .constraints = Constraints::FreezeRotation})
        .behaviour<MoveWithTimeY>([&go](MoveWithTimeY& m) { m.Trigger = &go; });
    s.platform = &platform.object();

    // The hidden banner is what the giver's Achievements shows. The tests recognise an award by
    // the giver's "achievement" sound, so the giver needs a Source of its own.
    ObjectBuilder banner = b.object("Banner", {.position = {0.0f, 100.0f, 0.0f}, .active = false});
    banner.with<Body>({.gravityScale = 0.0f}).behaviour<MoveWithTimeY>([&go](MoveWithTimeY& m) {
        m.Trigger = &go;
    });
    ObjectBuilder giver = b.object("Giver", {.position = {0.0f, 90.0f, 0.0f}});
    addSounds(giver, {{"achievement", &Source::audioAchievementSource}});
    SceneObject* bannerObject = &banner.object();
    giver.behaviour<Achievements>([bannerObject](Achievements& a) { a.Achievement = bannerObject; });
    s.giver = &giver.object();

    ObjectBuilder lever = sensorArea(b, "Lever", {40.0f, 0.0f, 0.0f});
    lever.with<Animator>();
    addSounds(lever, {{"switch", &Source::audioLevelSource},
                      {"break", &Source::audioLevelBreakSource},
                      {"explosion", &Source::audioLevelBoomSource}});
    // Plain pointer copies, since `s` is a local that gets returned. The [=] capture also copies
    // the options behind the reference `o`, so the callback holds no reference to either.
    SceneObject* gc = s.l.p.controller;
    SceneObject* plat = s.platform;
    SceneObject* ach = s.giver;
    lever.behaviour<trap::Level>([=](trap::Level& lv) {
        lv.Gamemanager = gc;
        lv.CanBeBroke = o.canBeBroke;
        lv.obj = plat;
        lv.CanBoom = o.canBoom;
        lv.CanLoop = o.canLoop;
        lv.EnemyTouch = o.enemyTouch;
        lv.Acheve = ach;
        lv.BrokeNumber = 7;  // level data cannot preset the counters: creation zeroes them
    });
    s.lever = &lever.object();
    return s;
}

// Shared setup for the lever tests. The pointers stay null until build() has run, so a test calls
// build() before touch(), platformY() or anything in `s`.
struct LeverTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    LeverScene s;
    SceneObject* toucher = nullptr;
    SceneObject* hit = nullptr;
    SceneObject* enemy = nullptr;

    void build(const LeverOptions& o) {
        SceneBuilder b = t.builder();
        s = buildLever(b, o);
        // The three visitors wait at different heights, 10 units apart, so they overlap neither
        // each other nor the lever at x 40.
        toucher = &visitor(b, "Toucher", "Player", {-50.0f, 30.0f, 0.0f});
        hit = &visitor(b, "Hit", "PlayerAttact", {-50.0f, 40.0f, 0.0f});
        enemy = &visitor(b, "Walker", "Enemy", {-50.0f, 50.0f, 0.0f});
        t.start(b);
        t.step(1, kDt);
    }
    // One entry of `who` into the lever's area, then `who` leaves again.
    void touch(SceneObject* who) {
        // The starting place is remembered per call, so each visitor goes back to its own height
        // and not onto another one.
        const Vec3 home = who->transform().position();
        moveTo(*who, {40.0f, 0.0f, 0.0f});
        t.step(1, kDt);
        moveTo(*who, home);
        // The exit gets a frame of its own; without it the next touch() would find the visitor
        // still inside and cause no new entry.
        t.step(1, kDt);
    }
    float platformY() const { return s.platform->transform().position().y; }
};

// The first touch lowers the platform from 10 to 4, the second raises it from 4 back to 10. Each
// touch plays the same "switch" sound but fires its own animator trigger.
TEST_F(LeverTest, LoopingLeverSendsThePlatformDownThenUpForThreeSecondsEach) {
    build({.canLoop = true});
    EXPECT_EQ(s.behaviour().BrokeNumber, 0);
    touch(toucher);
    EXPECT_EQ(s.fired("TrunOn"), 1);
    // The next test counts 50 frames as one second, so 200 frames are 4 seconds, enough for the
    // 3-second run to end by itself.
    t.step(200, kDt);
    EXPECT_NEAR(platformY(), 10.0f - 6.0f, 0.1f) << "2 units a second for 3 seconds";
    touch(toucher);
    EXPECT_EQ(s.fired("TrunOff"), 1);
    t.step(200, kDt);
    EXPECT_NEAR(platformY(), 10.0f, 0.1f);
    EXPECT_EQ(s.played("switch"), 2);
    EXPECT_EQ(s.behaviour().TouchNumber, 2);
}

// Turning back early must not give the full 3 seconds upwards: after one second down from 10 to 8,
// a full run up would end near 14 instead of 10.
TEST_F(LeverTest, SecondTouchMidRunComesBackAsFarAsItWent) {
    build({.canLoop = true});
    touch(toucher);
    t.step(48, kDt);  // one second after the touch, counting the two frames of touch()
    const float turned = platformY();
    EXPECT_NEAR(turned, 8.0f, 0.1f);
    touch(toucher);
    t.step(200, kDt);
    EXPECT_NEAR(platformY(), 10.0f, 0.15f) << "up for as long as it had gone down";
}

// Without CanLoop the second touch raises TouchNumber but fires no trigger and plays no sound.
TEST_F(LeverTest, PlainLeverSwitchesOnOnceAndNeverMovesThePlatform) {
    build({});
    touch(toucher);
    touch(toucher);
    t.step(100, kDt);
    EXPECT_EQ(s.fired("TrunOn"), 1);
    EXPECT_EQ(s.fired("TrunOff"), 0);
    EXPECT_EQ(s.played("switch"), 1);
    EXPECT_EQ(s.behaviour().TouchNumber, 2) << "touches still count";
    // No tolerance for travel is needed here, because the platform has not been moved at all.
    EXPECT_FLOAT_EQ(platformY(), 10.0f);
}

// `touches` is the TouchNumber expected after one entry by the enemy.
struct ToucherCase {
    bool enemyTouch;
    int touches;
};

// LeverTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class LeverEnemyTest : public LeverTest, public ::testing::WithParamInterface<ToucherCase> {};

TEST_P(LeverEnemyTest, EnemiesWorkTheLeverOnlyWhenAllowed) {
    build({.enemyTouch = GetParam().enemyTouch});
    touch(enemy);
    EXPECT_EQ(s.behaviour().TouchNumber, GetParam().touches);
}

INSTANTIATE_TEST_SUITE_P(Enemy, LeverEnemyTest,
                         ::testing::Values(ToucherCase{true, 1}, ToucherCase{false, 0}));

// Hits one and two are only counted. The third sets isBroke, fires "Broke", plays the break sound,
// turns the lever's collider off and clears the platform's constraints. Without CanBoom there is
// no game over.
TEST_F(LeverTest, ThirdAttackHitBreaksTheLeverAndReleasesThePlatform) {
    build({.canBeBroke = true});
    // The platform is built with FreezeRotation. Freezing it fully first makes the change to None
    // at the end show a real release of its position.
    s.platform->get<Body>()->setConstraints(Constraints::FreezeAll);
    touch(hit);
    touch(hit);
    EXPECT_FALSE(s.behaviour().isBroke);
    EXPECT_EQ(s.behaviour().BrokeNumber, 2);
    EXPECT_EQ(s.played("break"), 0);
    touch(hit);
    EXPECT_TRUE(s.behaviour().isBroke);
    EXPECT_EQ(s.fired("Broke"), 1);
    EXPECT_EQ(s.played("break"), 1);
    EXPECT_FALSE(s.lever->get<Collider>()->enabled());
    EXPECT_EQ(s.platform->get<Body>()->constraints(), Constraints::None);
    EXPECT_FALSE(gameOver(t.engine(), *s.l.manager));
    EXPECT_EQ(s.behaviour().TouchNumber, 0) << "an attack is not a touch";
}

// Three hits are used because that is the number that breaks a breakable lever; here not even the
// counter moves.
TEST_F(LeverTest, AttackHitsDoNotCountOnAnUnbreakableLever) {
    build({.canBoom = true});
    for (int k = 0; k < 3; ++k) touch(hit);
    EXPECT_EQ(s.behaviour().BrokeNumber, 0);
    EXPECT_FALSE(s.behaviour().isBroke);
    EXPECT_FALSE(gameOver(t.engine(), *s.l.manager)) << "CanBoom needs CanBeBroke";
}

class LeverBoomTest : public LeverTest, public ::testing::WithParamInterface<int> {};

// The parameter is the stored "LevelDie" value. At 0 the hit earns it and the achievement sound
// plays once; at 1 the explosion and game over are the same but the sound stays silent.
TEST_P(LeverBoomTest, ExplodingLeverKillsThePlayerAtTheFirstHitAndEarnsLevelDieOnce) {
    const int earnedBefore = GetParam();
    // Stored before build(), so the value is in place when the scene starts.
    t.store().set("LevelDie", earnedBefore);
    build({.canBeBroke = true, .canBoom = true});
    touch(hit);
    EXPECT_TRUE(gameOver(t.engine(), *s.l.manager));
    EXPECT_EQ(s.fired("Boom"), 1);
    EXPECT_EQ(s.played("explosion"), 1);
    EXPECT_EQ(t.store().get("LevelDie"), 1);
    EXPECT_EQ(s.giver->sound("achievement")->playCount(), earnedBefore == 0 ? 1 : 0) << "banner";
    // The exploding hit is counted like an ordinary one, but it took a single hit and not three.
    EXPECT_EQ(s.behaviour().BrokeNumber, 1);
    // Game over is checked right after the hit, the player's death only after another half second
    // of game time.
    t.run(0.5f, kDt);
    EXPECT_FALSE(s.l.p.behaviour().isAlive);
}

INSTANTIATE_TEST_SUITE_P(LevelDie, LeverBoomTest, ::testing::Values(0, 1));

// The banner comes first: with "LevelDie" still 0 and no Achievements linked, the hit ends there,
// before the explosion and the game over, and is not counted; once earned, the charge blows.
class LeverBoomWithoutBannerTest : public LeverTest, public ::testing::WithParamInterface<int> {};

TEST_P(LeverBoomWithoutBannerTest, HitEndsAtTheMissingBannerUntilLevelDieIsEarned) {
    const int earnedBefore = GetParam();
    t.store().set("LevelDie", earnedBefore);
    build({.canBeBroke = true, .canBoom = true});
    // build() always links the giver, so the link is cut afterwards, on the running lever.
    s.behaviour().Acheve = nullptr;
    touch(hit);
    EXPECT_EQ(t.store().get("LevelDie"), 1) << "written before the banner is reached";
    // The parameter doubles as the expected count: at 0 there is no explosion, no sound and no
    // counted hit, at 1 there is one of each.
    EXPECT_EQ(gameOver(t.engine(), *s.l.manager), earnedBefore == 1);
    EXPECT_EQ(s.fired("Boom"), earnedBefore);
    EXPECT_EQ(s.played("explosion"), earnedBefore);
    EXPECT_EQ(s.behaviour().BrokeNumber, earnedBefore);
}

INSTANTIATE_TEST_SUITE_P(LevelDie, LeverBoomWithoutBannerTest, ::testing::Values(0, 1));

TEST_F(LeverTest, SetActiveFalseRemovesTheLever) {
    build({});
    // Called through the engine by name, the same name that the registration case for "Level"
    // lists as its method.
    ASSERT_TRUE(t.engine().callMethod(s.behaviour(), "SetActiveFalse", ""));
    EXPECT_FALSE(s.lever->activeSelf());
}

// ---- Box (the chest) ----

class ChestTest : public ::testing::TestWithParam<float> {};

// The parameter is the frame time in seconds. The prize becoming active marks the end of the
// delay, and the loop adds up the game time until then.
TEST_P(ChestTest, OpensOnceOneSecondOfGameTimeAfterTheFirstHit) {
    const float dt = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& prize = b.object("Prize", {.position = {0.0f, 5.0f, 0.0f}, .active = false}).object();
    ObjectBuilder chest = sensorArea(b, "Chest", {});
    chest.with<Animator>();
    addSounds(chest, {{"box", &Source::audioBoxSource}});
    chest.behaviour<Box>([&prize](Box& c) { c.obj = &prize; });
    SceneObject& hit = visitor(b, "Hit", "PlayerAttact");
    t.start(b);
    t.step(1, dt);

    moveTo(hit, {});
    float elapsed = 0.0f;
    int hits = 0;
    // The limit of 3 seconds lets a chest that stays shut fail the checks below instead of looping
    // forever.
    while (!prize.activeSelf() && elapsed < 3.0f) {
        t.step(1, dt);
        elapsed += dt;
        // Makes a second hit during the delay. In the first frame that shows isOpen, `hits`
        // becomes 1 and the attack leaves; in the next it becomes 2 and the attack returns. A
        // restarted delay or a second opening would show in the checks after the loop.
        if (hits < 2 && chest->get<Box>()->isOpen) ++hits;
        if (hits == 1) moveTo(hit, kFarAway);  // a second hit soon after
        if (hits == 2) moveTo(hit, {});
    }
    // The allowance is three frames, for noticing the contact and for the delay ending on a whole
    // frame: 0.05 s at 60 frames a second, 0.3 s with frames of 0.1 s.
    EXPECT_NEAR(elapsed, 1.0f, 3.0f * dt) << "one second, whatever the frame rate";
    EXPECT_EQ(chest->get<Animator>()->triggerCount("Open"), 1);
    EXPECT_EQ(chest->sound("box")->playCount(), 1);
    // 120 frames last from 2 to 12 seconds depending on `dt`, so the opening is long over before
    // the attack enters once more.
    t.step(120, dt);
    moveTo(hit, kFarAway);
    t.step(2, dt);
    moveTo(hit, {});
    t.step(5, dt);
    EXPECT_EQ(chest->get<Animator>()->triggerCount("Open"), 1) << "later hits are ignored";
    EXPECT_EQ(chest->sound("box")->playCount(), 1);
    // The flag is down again after the opening, and the late hit has not raised it.
    EXPECT_FALSE(chest->get<Box>()->isOpen);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, ChestTest, ::testing::Values(1.0f / 60.0f, 1.0f / 20.0f, 0.1f));

// A chest that the level data has opened already (isOpen set), and the hidden prize it reveals;
// without its sound the opening stops at the missing Source.
struct OpenedChest {
    // The prize is a reference into the scene, so this value must not be used after the engine
    // that holds the scene is gone.
    SceneObject& prize;
    ObjectBuilder chest;
};
// This chest has no sensor area, so no hit can reach it; the preset isOpen is the only thing that
// starts the delay.
OpenedChest openedChest(SceneBuilder& b, bool withSound) {
    SceneObject& prize = b.object("Prize", {.active = false}).object();
    ObjectBuilder chest = b.object("Chest");
    chest.with<Animator>();
    if (withSound) addSounds(chest, {{"box", &Source::audioBoxSource}});
    chest.behaviour<Box>([&prize](Box& c) {
        c.obj = &prize;
        c.isOpen = true;
    });
    return {prize, chest};
}

// The delay must run below 0: with frames of a quarter second it reads exactly 0 after the fourth
// frame, waits through the fifth and opens in the sixth.
TEST(ChestTest, DelayThatReachesExactlyZeroWaitsOneFrameMore) {
    TestEngine t;
    SceneBuilder b = t.builder();
    auto [prize, chest] = openedChest(b, true);
    t.start(b);
    // A quarter is exact in binary, so the delay passes 0.75, 0.5 and 0.25 and lands on 0 without
    // rounding. A frame time such as 0.1 could miss 0 by a tiny amount and hide the case.
    t.step(5, 0.25f);
    EXPECT_FALSE(prize.activeSelf());
    EXPECT_TRUE(chest->get<Box>()->isOpen);
    t.step(1, 0.25f);
    EXPECT_TRUE(prize.activeSelf());
    EXPECT_EQ(chest->sound("box")->playCount(), 1);
}

TEST(ChestTest, ChestWithoutItsSoundNeverRevealsThePrize) {
    TestEngine t;
    SceneBuilder b = t.builder();
    auto [prize, chest] = openedChest(b, false);
    t.start(b);
    t.run(2.0f);
    EXPECT_FALSE(prize.activeSelf()) << "the opening ends at the sound, before the prize";
    // The animator trigger is missing too, so the sound comes before both the trigger and the
    // prize.
    EXPECT_EQ(chest->get<Animator>()->triggerCount("Open"), 0);
    EXPECT_TRUE(chest->get<Box>()->isOpen);
}

TEST(ChestTest, LevelDataMayOpenTheChestByItself) {
    TestEngine t;
    SceneBuilder b = t.builder();
    auto [prize, chest] = openedChest(b, true);
    t.start(b);
    // The two runs end at 0.9 and 1.1 seconds, on either side of the one-second delay.
    t.run(0.9f);
    EXPECT_FALSE(prize.activeSelf());
    t.run(0.2f);
    EXPECT_TRUE(prize.activeSelf());
}

// ---- registration ----

class SwitchRegistrationTest : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(SwitchRegistrationTest, FieldsInDeclarationOrderWithTheirKindsAndMethods) {
    TestEngine t;
    expectRegistered(t.engine(), GetParam());
}

// Field entries read name, kind and, where it applies, "private"; the last list holds the methods.
// A field that is added, renamed or moved in one of these behaviours has to be changed here as
// well. The type name becomes the test's name, so it must be unique and fit for an identifier.
INSTANTIATE_TEST_SUITE_P(
    Types, SwitchRegistrationTest,
    ::testing::Values(RegistrationCase{"Switch",
                                       {"obj:object", "anim:component:private", "PlayerOn:bool:private",
                                        "BoxOn:bool:private", "Moved:bool:private",
                                        "MirrorBoxOn:bool:private", "SetTrue:bool"},
                                       {}},
                      RegistrationCase{
                          "Level",
                          {"Gamemanager:object", "CanBeBroke:bool", "anim:component", "isBroke:bool",
                           "BrokeNumber:int", "TouchNumber:int", "obj:object", "CanBoom:bool", "CanLoop:bool",
                           "isTouch:bool", "EnemyTouch:bool", "isSet:bool:private", "Acheve:object"},
                          {"SetActiveFalse"}},
                      RegistrationCase{"Box",
                                       {"anim:component", "obj:object", "isOpen:bool", "Timer:float:private",
                                        "BeOpened:bool:private"},
                                       {}}),
    [](const ::testing::TestParamInfo<RegistrationCase>& info) { return std::string(info.param.type); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
