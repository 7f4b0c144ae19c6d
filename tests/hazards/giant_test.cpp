/*
 * Runs a scripted giant and a missile inside a small test engine and checks walking, swinging,
 * dying, sounds and the achievement through visible state: animator flags, velocities, play counts
 * and stored values. Each test calls build() first, which creates the scene, starts it and steps
 * one frame; the test then moves objects or flips flags, steps more frames and reads the result.
 * Steps are needed between a change and its check because the behaviours react while the engine
 * runs. The two parameterised suites reuse the same fixture with tables of positions and missile
 * scales.
 */
#include <gtest/gtest.h>

#include <string>

#include "gadgets/movers.h"
#include "hazards/hazard_scene.h"
#include "hazards/huge_man.h"
#include "hazards/missile.h"
#include "progress/achievements.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

struct SwingCase {
    const char* name;
    // The circle's edge is at x 7 and x 13 only at the giant's own height of 1.6. The player is
    // put at y 0.5, 1.1 lower, where the half-width is sqrt(9 - 1.21), about 2.79, so its centre
    // crosses at about 7.21 and 12.79.
    float playerX;  // the giant stands at x 10; its swing area reaches 3 from its middle
    bool swings;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name when a case fails,
// so it has to stay in the namespace of its struct.
void PrintTo(const SwingCase& c, std::ostream* os) { *os << c.name; }

struct MissileCase {
    const char* name;
    float scale;
    const char* target;  // the object the missile is put onto
    bool giantDies;
    // Counted as plays of the banner sound, not by looking at the banner object.
    int banners;
    int destroySounds;  // on the missile's own Source
    int boomSounds;     // on BoomSource
};
void PrintTo(const MissileCase& c, std::ostream* os) { *os << c.name; }

struct GiantOptions {
    float startTime = 0.0f;
    bool walkFired = false;  // the mover's Trigger
    // False leaves out both SHIlaimu and HugeMan, so slime() and huge() must not be used on such a
    // giant.
    bool withSlime = true;
};

// The giant at x 10 (floating, gravity 0): a solid 2 × 3 box its slime part kills with, a swing
// area of radius 3, its walk on a MoveWithTimeX and both death sounds on its Source. A missile
// waits far off with the banner's Achievements, a bridge and a turning point.
struct GiantTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    // These are plain pointers that do not own their objects; they stay null until build() has
    // run.
    SceneObject* giant = nullptr;
    SceneObject* walkSensor = nullptr;
    SceneObject* missile = nullptr;
    SceneObject* giver = nullptr;
    SceneObject* boom = nullptr;
    SceneObject* bridge = nullptr;
    SceneObject* point = nullptr;
    SceneObject* ground = nullptr;

    // The player has no gravity by default, so it stays at the height putPlayerAt() gives it.
    // Tests that write to the store beforehand do so before this call, since it also starts the
    // scene.
    void build(GiantOptions o = {}, PlayerOptions p = {.gravityScale = 0.0f}) {
        SceneBuilder b = t.builder();
        l = buildLevel(b, p);
        // The sensor and the level have to exist before buildGiant(), which hands the sensor
        // pointer and the level's controller on to the giant's behaviours.
        walkSensor = &addTrigger(b, "Walk", o.walkFired);
        buildGiant(b, o);
        buildMissile(b);
        t.start(b);
        // One frame has already passed when a test gets control, which matters to tests that count
        // frames against a start time.
        frames();
    }
    void buildGiant(SceneBuilder& b, const GiantOptions& o) {
        ObjectBuilder g = b.object("Giant", {.tag = "HugeMan", .position = {10.0f, 1.6f, 0.0f}});
        // The first collider is the solid body, spanning x 9 to 11; the second only senses. A
        // player at 8.5 is therefore inside the swing area without touching the box.
        g.with<Body>({.gravityScale = 0.0f, .constraints = Constraints::FreezeRotation})
            .with<Collider>({.size = {2.0f, 3.0f}, .friction = 0.0f})
            .with<Collider>({.shape = ShapeKind::Circle, .radius = 3.0f, .isSensor = true})
            .with<Animator>()
            .with<SoundSource>(SoundSource::Desc{.name = "slime", .clip = "preset:slime"})
            .with<SoundSource>(SoundSource::Desc{.name = "giant", .clip = "preset:giant"});
        // Fixture members are copied into locals here and below so that the setup lambdas capture
        // the pointer values and not the fixture.
        SceneObject* go = &g.object();
        g.behaviour<Source>([go](Source& s) {
            s.audioShilaimuSource = go->sound("slime");
            s.audioHugemanDieSource = go->sound("giant");
        });
        SceneObject* gc = l.p.controller;
        if (o.withSlime) {
            g.behaviour<SHIlaimu>([gc](SHIlaimu& s) {
                s.CanBeAttact = false;
                s.Gamemanager = gc;
            });
        }
        SceneObject* sensor = walkSensor;
        g.behaviour<MoveWithTimeX>([sensor, o](MoveWithTimeX& m) {
            m.SpeedX = -1.0f;
            m.Trigger = sensor;
            m.Timer = 100.0f;
            m.StartTime = o.startTime;
            m.isEnemy = true;
        });
        if (o.withSlime) g.behaviour<HugeMan>([gc](HugeMan& h) { h.Gamemanager = gc; });
        giant = go;
    }
    void buildMissile(SceneBuilder& b) {
        // This trigger is built already fired, so the banner's mover has nothing left to wait for.
        SceneObject* always = &addTrigger(b, "Fired", true);
        ObjectBuilder banner = b.object("Banner", {.position = {0.0f, 100.0f, 0.0f}, .active = false});
        banner.with<Body>({.gravityScale = 0.0f}).behaviour<MoveWithTimeY>([always](MoveWithTimeY& m) {
            m.Trigger = always;
        });
        SceneObject* bannerObject = &banner.object();
        ObjectBuilder a = b.object("Achievements", {.position = {0.0f, 90.0f, 0.0f}});
        a.with<SoundSource>(SoundSource::Desc{.name = "banner", .clip = "preset:achievement"});
        giver = &a.object();
        SceneObject* gv = giver;
        a.behaviour<Source>([gv](Source& s) { s.audioAchievementSource = gv->sound("banner"); });
        a.behaviour<Achievements>([bannerObject](Achievements& ach) { ach.Achievement = bannerObject; });

        ObjectBuilder bs = b.object("Boom", {.position = {0.0f, 80.0f, 0.0f}});
        bs.with<SoundSource>(SoundSource::Desc{.name = "boom", .clip = "preset:boom"});
        boom = &bs.object();
        SceneObject* bo = boom;
        bs.behaviour<Source>([bo](Source& s) { s.audioBigBoomSource = bo->sound("boom"); });

        // The tag is spelled Brige here and in the case table; the two strings are meant to match,
        // so change them together.
        bridge = &b.object("Bridge", {.tag = "Brige", .position = {-20.0f, 20.0f, 0.0f}})
                      .with<Collider>({.size = {3.0f, 0.5f}})
                      .object();
        point = &b.object("Point", {.tag = "Point", .position = {-30.0f, 20.0f, 0.0f}})
                     .with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true})
                     .object();
        ground = &b.object("Rock", {.tag = "Ground", .position = {-40.0f, 20.0f, 0.0f}})
                      .with<Collider>({.size = {1.0f, 1.0f}})
                      .object();

        // The missile is a sensor parked far from every target, so it touches none of them until
        // hitWithMissile() moves it.
        ObjectBuilder m = b.object("Missile", {.tag = "Missile", .position = {-50.0f, 40.0f, 0.0f}});
        m.with<Body>({.gravityScale = 0.0f})
            .with<Collider>({.size = {1.0f, 0.5f}, .isSensor = true})
            .with<SoundSource>(SoundSource::Desc{.name = "hit", .clip = "preset:hit"});
        missile = &m.object();
        SceneObject* mo = missile;
        m.behaviour<Source>([mo](Source& s) { s.audioDestroySource = mo->sound("hit"); });
        SceneObject* bg = giver;
        m.behaviour<Missile>([bg, bo](Missile& ms) {
            ms.Acheve = bg;
            ms.BoomSource = bo;
        });
    }
    void frames(int n = 1) { t.step(n, kDt); }
    // The accessors dereference the lookup directly, so the component must have been built.
    HugeMan& huge() { return *giant->get<HugeMan>(); }
    SHIlaimu& slime() { return *giant->get<SHIlaimu>(); }
    Animator& anim() { return *giant->get<Animator>(); }
    Missile& m() { return *missile->get<Missile>(); }
    void putPlayerAt(float x) { l.p.player->transform().setPosition({x, 0.5f, 0.0f}); }
    // The missile is carried onto `target` (and away again), as its mover would.
    void hitWithMissile(SceneObject& target) {
        missile->transform().setPosition(target.transform().position());
        // Two frames on the target let the overlap be noticed. Two more at the parking place end
        // it, so a second call counts as a new entry.
        frames(2);
        missile->transform().setPosition({-50.0f, 40.0f, 0.0f});
        frames(2);
    }
    int banners() { return giver->sound("banner")->playCount(); }
    // The trigger stays set until something clears it, so a test looking for a second swing must
    // reset it first.
    bool swung() { return anim().isTriggerSet("Hitup"); }
};

// ---- the giant ----

TEST_F(GiantTest, WalksOnceItsMoverHasStartedAndKeepsTheWalkWhenDead) {
    build({.startTime = 0.1f, .walkFired = true});
    // With the frame from build() this makes four, still short of the 0.1 s start time; the next
    // three pass it. Changing kDt or the start time means choosing these counts again.
    frames(3);
    EXPECT_FALSE(anim().getBool("Walk"));
    EXPECT_EQ(giant->get<Body>()->velocity().x, 0.0f);
    frames(3);
    EXPECT_TRUE(anim().getBool("Walk"));
    EXPECT_FLOAT_EQ(giant->get<Body>()->velocity().x, -1.0f);
    slime().isAlive = false;
    frames(3);
    EXPECT_TRUE(anim().getBool("Walk"));
    // Death stops the movement but leaves the Walk flag set.
    EXPECT_EQ(giant->get<Body>()->velocity().x, 0.0f);
}

// The Walk flag follows the mover's start time alone, while actual movement also needs the fired
// trigger. With a start time of 0 and no trigger, the flag is on and x stays exactly 10.
TEST_F(GiantTest, StandingGiantWhoseMoverWaitsForNothingWalksInPlace) {
    build({.startTime = 0.0f, .walkFired = false});
    frames(5);
    EXPECT_TRUE(anim().getBool("Walk"));
    EXPECT_EQ(giant->transform().position().x, 10.0f);
}

class GiantSwing : public GiantTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(GiantSwing, SwingsWhenThePlayerEntersItsArea) {
    const SwingCase& c = GetParam();
    build();
    putPlayerAt(c.playerX);
    frames(3);
    EXPECT_EQ(swung(), c.swings);
    EXPECT_EQ(huge().isAttact, c.swings);
    EXPECT_FALSE(gameOver(t.engine(), *l.manager));  // the swing itself harms nobody
}

// The last argument turns each case name into part of the test name, so names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, GiantSwing,
                         ::testing::Values(SwingCase{"FarOff", 4.0f, false},
                                           SwingCase{"JustOutside", 6.6f, false},
                                           SwingCase{"JustInside", 7.4f, true},
                                           SwingCase{"Close", 8.5f, true},
                                           SwingCase{"BehindIt", 12.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GiantTest, OneSwingAtATimeUntilTheSwingsEndEvent) {
    build();
    putPlayerAt(8.0f);
    frames(2);
    ASSERT_TRUE(swung());
    // Clearing the flag by hand makes a second swing visible. The player then leaves and returns,
    // yet isAttact is still true from the first swing, so the new entry starts nothing.
    anim().resetTrigger("Hitup");
    putPlayerAt(0.0f);
    frames(2);
    putPlayerAt(8.0f);
    frames(2);
    EXPECT_FALSE(swung());

    const MethodInfo* over = t->registry().find("HugeMan")->method("AttactOver");
    ASSERT_NE(over, nullptr);
    // The method is looked up and called by name through the registry, so renaming it breaks this
    // test at run time and not at compile time. It clears isAttact, but a swing still needs a
    // fresh entry, hence the walk out and back.
    over->call(huge(), "");
    EXPECT_FALSE(huge().isAttact);
    putPlayerAt(0.0f);
    frames(2);
    putPlayerAt(8.0f);
    frames(2);
    EXPECT_TRUE(swung());
}

TEST_F(GiantTest, DeadGiantDoesNotSwing) {
    build();
    slime().isAlive = false;
    // This frame lets the giant's parts see the death before the player enters the area.
    frames();
    putPlayerAt(8.0f);
    frames(2);
    EXPECT_FALSE(swung());
    EXPECT_FALSE(huge().isAttact);
}

TEST_F(GiantTest, DeathSoundPlaysOnceInTheFirstDeadFrameBesideTheSlimesOwn) {
    build();
    frames(5);
    EXPECT_FALSE(huge().isDie);
    EXPECT_EQ(giant->sound("giant")->playCount(), 0);
    slime().isAlive = false;
    // A single frame must be enough for both death sounds. The twenty frames after it prove that
    // isDie keeps the giant's sound from starting again.
    frames();
    EXPECT_TRUE(huge().isDie);
    EXPECT_EQ(giant->sound("giant")->playCount(), 1);
    EXPECT_EQ(giant->sound("slime")->playCount(), 1);
    frames(20);
    EXPECT_EQ(giant->sound("giant")->playCount(), 1);
}

TEST_F(GiantTest, TouchingTheLivingGiantLosesTheLevel) {
    build();
    putPlayerAt(8.0f);
    frames();
    // From x 8 the held key carries the player into the solid box, whose near side is at x 9.
    // Entering the swing area on the way is harmless.
    t.press(Key::D);
    t.run(0.5f, kDt);
    EXPECT_TRUE(gameOver(t.engine(), *l.manager));
}

// ---- the missile ----

class MissileHits : public GiantTest, public ::testing::WithParamInterface<MissileCase> {};

TEST_P(MissileHits, OnlyADoubleSizedMissileKillsTheGiantAndImpactsSoundEitherWay) {
    const MissileCase& c = GetParam();
    build();
    missile->transform().setLocalScale({c.scale, c.scale, 1.0f});
    // The missile needs a frame at its new scale before the hit, because isBig is set while the
    // engine runs.
    frames();
    const std::string target = c.target;
    // Any name other than the three listed falls through to the rock, so a mistyped target would
    // pick it silently.
    SceneObject& onto = target == "HugeMan" ? *giant
                        : target == "Point" ? *point
                        : target == "Brige" ? *bridge
                                            : *ground;
    hitWithMissile(onto);
    // The comparison is exact: 1.99, 4 and -2 all leave isBig false, and 2.0 has an exact float
    // value.
    EXPECT_EQ(m().isBig, c.scale == 2.0f);
    EXPECT_EQ(slime().isAlive, !c.giantDies);
    EXPECT_EQ(t.store().get("HugeManKiller"), c.giantDies ? 1 : 0);
    EXPECT_EQ(banners(), c.banners);
    EXPECT_EQ(missile->sound("hit")->playCount(), c.destroySounds);
    EXPECT_EQ(boom->sound("boom")->playCount(), c.boomSounds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissileHits,
    ::testing::Values(MissileCase{"BigOnTheGiant", 2.0f, "HugeMan", true, 1, 0, 0},
                      MissileCase{"NearlyBigOnTheGiant", 1.99f, "HugeMan", false, 0, 0, 0},
                      MissileCase{"DoubledTwiceOnTheGiant", 4.0f, "HugeMan", false, 0, 0, 0},
                      MissileCase{"MirroredBigOnTheGiant", -2.0f, "HugeMan", false, 0, 0, 0},
                      MissileCase{"SmallOnTheGiant", 1.0f, "HugeMan", false, 0, 0, 0},
                      MissileCase{"SmallOnAPoint", 1.0f, "Point", false, 0, 1, 0},
                      MissileCase{"BigOnAPoint", 2.0f, "Point", false, 0, 1, 0},
                      MissileCase{"SmallOnABridge", 1.0f, "Brige", false, 0, 0, 1},
                      MissileCase{"BigOnABridge", 2.0f, "Brige", false, 0, 0, 1},
                      MissileCase{"BigOnAnythingElse", 2.0f, "Ground", false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One frame at scale 2 latches isBig, and returning to scale 1 does not clear it, so the shrunken
// missile still kills.
TEST_F(GiantTest, BigStaysBigWhenTheMissileShrinksAgain) {
    build();
    missile->transform().setLocalScale({2.0f, 2.0f, 1.0f});
    frames();
    missile->transform().setLocalScale({1.0f, 1.0f, 1.0f});
    frames();
    EXPECT_TRUE(m().isBig);
    hitWithMissile(*giant);
    EXPECT_FALSE(slime().isAlive);
}

TEST_F(GiantTest, TheAchievementIsEarnedOnce) {
    build();
    missile->transform().setLocalScale({2.0f, 2.0f, 1.0f});
    frames();
    hitWithMissile(*giant);
    ASSERT_EQ(banners(), 1);
    slime().isAlive = true;  // as if a second giant stood there
    hitWithMissile(*giant);
    EXPECT_EQ(banners(), 1);
    EXPECT_FALSE(slime().isAlive);
    EXPECT_EQ(t.store().get("HugeManKiller"), 1);
}

TEST_F(GiantTest, AnAchievementEarnedInAnEarlierRunShowsNoBannerButTheGiantStillDies) {
    // The stored 1 must be there before the hit, as it is what suppresses the banner; the kill
    // does not depend on it.
    t.store().set("HugeManKiller", 1);
    build();
    missile->transform().setLocalScale({2.0f, 2.0f, 1.0f});
    frames();
    hitWithMissile(*giant);
    EXPECT_EQ(banners(), 0);
    EXPECT_FALSE(slime().isAlive);
}

// The achievement hangs on the big missile meeting the giant, not on a death: with no slime part
// there is no isAlive to clear, and the object stays active.
TEST_F(GiantTest, AGiantWithoutItsSlimePartSurvivesYetTheAchievementIsEarned) {
    build({.withSlime = false});
    missile->transform().setLocalScale({2.0f, 2.0f, 1.0f});
    frames();
    hitWithMissile(*giant);
    EXPECT_EQ(t.store().get("HugeManKiller"), 1);
    EXPECT_EQ(banners(), 1);
    EXPECT_TRUE(giant->activeSelf());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
