/*
 * Puts one kill zone at a time into a small level and checks whose contact with it ends the game,
 * and through which kind of collider. A test builds its scene through the shared fixture, which
 * creates the level first, lets the test add its zone and movers, then starts the engine and runs
 * two frames. The test then presses a key or sets a velocity, runs for a fixed time and reads the
 * manager's game-over flag. Parameter tables hold the variants, and the last test follows a death
 * through menu and restart in a scene registered by name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "hazards/hazard_scene.h"
#include "hazards/kill_zones.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

struct ZoneTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;

    // `l` has to be filled before `extra` runs, because zone() and addSlime() read the controller
    // from it. Pointers that `extra` stores become usable once this returns.
    void build(const std::function<void(SceneBuilder&)>& extra, PlayerOptions p = {}) {
        SceneBuilder b = t.builder();
        l = buildLevel(b, p);
        extra(b);
        t.start(b);
        frames(2);
    }
    void frames(int n = 1) { t.step(n, kDt); }
    bool lost() { return gameOver(t.engine(), *l.manager); }
    // Puts the zone behaviour `B` on `o`, linked to the level's manager.
    template <class B>
    void zone(ObjectBuilder& o, std::function<void(B&)> setup = {}) {
        // The lambda captures the controller and `setup` by value, so it needs neither this call's
        // locals nor the fixture when it runs.
        SceneObject* gc = l.p.controller;
        o.behaviour<B>([gc, setup](B& z) {
            // The link comes first, so a `setup` that touches the same field has the last word.
            z.GameManager = gc;
            // The default `setup` is an empty std::function, and calling one throws
            // std::bad_function_call.
            if (setup) setup(z);
        });
    }
    // A KillPlayerTriggerWithSpeed gate (PlayerJumpSpeed 8) centred above x 0 at `y`, and a
    // player floating free with no floor under it.
    void buildSpeedGate(float y, Vec2 size) {
        // With no gravity the velocity a test sets is still the velocity at the gate, which the
        // 7.99 against 8 case depends on. With no floor the player can also fall to a gate below
        // it.
        build(
            [&](SceneBuilder& b) {
                ObjectBuilder o = b.object("Gate", {.position = {0.0f, y, 0.0f}});
                o.with<Collider>({.size = size, .isSensor = true});
                zone<KillPlayerTriggerWithSpeed>(
                    o, [](KillPlayerTriggerWithSpeed& g) { g.PlayerJumpSpeed = 8.0f; });
            },
            {.floor = false, .gravityScale = 0.0f});
    }
};

// `sensor` selects the zone's collider: true lets bodies pass and reports a trigger, false makes
// it solid. `kills` is the expected game-over flag after the walk.
struct WalkCase {
    const char* name;
    std::function<void(ZoneTest&, ObjectBuilder&)> attach;
    bool sensor;
    bool kills;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

struct WalkingIntoAZone : ZoneTest, ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkingIntoAZone, KillsOnlyThroughItsOwnKindOfContact) {
    const WalkCase& c = GetParam();
    build([&](SceneBuilder& b) {
        ObjectBuilder o = b.object("Zone", {.position = {2.0f, 0.5f, 0.0f}});
        o.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = c.sensor});
        c.attach(*this, o);
    });
    // The zone spans x 1.5 to 2.5 and the player walks at it for 50 steps of 0.02 s. A case that
    // expects survival would also pass if the player never arrived, but a lethal case with the
    // same geometry exists for both the solid and the sensor collider, so the walk is known to be
    // long enough.
    t.press(Key::D);
    t.run(1.0f, kDt);
    EXPECT_EQ(lost(), c.kills);
}

// Each behaviour appears twice, once solid and once as a sensor, so exactly one of its two rows
// kills. KillPlayer needs the solid contact; the other three need the trigger. The names become
// part of the test names and so must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Zones, WalkingIntoAZone,
    ::testing::Values(
        WalkCase{"KillPlayerSolid", [](ZoneTest& z, ObjectBuilder& o) { z.zone<KillPlayer>(o); }, false,
                 true},
        WalkCase{"KillPlayerTriggerOnly", [](ZoneTest& z, ObjectBuilder& o) { z.zone<KillPlayer>(o); }, true,
                 false},
        WalkCase{"KillPlayerWithTriggerSensor",
                 [](ZoneTest& z, ObjectBuilder& o) { z.zone<KillPlayerWithTrigger>(o); }, true, true},
        WalkCase{"KillPlayerWithTriggerSolid",
                 [](ZoneTest& z, ObjectBuilder& o) { z.zone<KillPlayerWithTrigger>(o); }, false, false},
        WalkCase{"DieFallSensor", [](ZoneTest& z, ObjectBuilder& o) { z.zone<DieFall>(o); }, true, true},
        WalkCase{"DieFallSolid", [](ZoneTest& z, ObjectBuilder& o) { z.zone<DieFall>(o); }, false, false},
        WalkCase{"GroundThunSensor", [](ZoneTest& z, ObjectBuilder& o) { z.zone<GroundThun>(o); }, true,
                 true},
        WalkCase{"GroundThunSolid", [](ZoneTest& z, ObjectBuilder& o) { z.zone<GroundThun>(o); }, false,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no expected result here, since the level must go on in every case.
struct CrateCase {
    const char* name;
    std::function<void(ZoneTest&, ObjectBuilder&)> attach;
    bool sensor;
};
void PrintTo(const CrateCase& c, std::ostream* os) { *os << c.name; }

struct CrateIntoAZone : ZoneTest, ::testing::WithParamInterface<CrateCase> {};

TEST_P(CrateIntoAZone, AnythingButThePlayerLeavesTheLevelGoingOn) {
    const CrateCase& c = GetParam();
    SceneObject* crate = nullptr;
    build([&](SceneBuilder& b) {
        ObjectBuilder o = b.object("Zone", {.position = {6.0f, 0.5f, 0.0f}});
        o.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = c.sensor});
        c.attach(*this, o);
        crate = &b.object("Crate", {.tag = "Box", .position = {3.5f, 0.5f, 0.0f}})
                     .with<Body>({.gravityScale = 0.0f, .constraints = Constraints::FreezeRotation})
                     .with<Collider>({.size = {1.0f, 1.0f}, .friction = 0.0f})
                     .object();
    });
    // The crate's right side starts at x 4.0 and the zone's left side is at 5.5, so at speed 4
    // they meet after 1.5 / 4 = 0.375 s, well within the run. It moves away from the player, so
    // the two never meet.
    crate->get<Body>()->setVelocity({4.0f, 0.0f});
    t.run(1.0f, kDt);
    // A solid zone stops the crate with its centre near 5.0, hence a limit just below that.
    // Without this check a crate that got stuck would pass the test for the wrong reason.
    EXPECT_GT(crate->transform().position().x, 4.9f) << "the crate reached the zone";
    EXPECT_FALSE(lost());
}

INSTANTIATE_TEST_SUITE_P(
    Zones, CrateIntoAZone,
    ::testing::Values(
        CrateCase{"KillPlayer", [](ZoneTest& z, ObjectBuilder& o) { z.zone<KillPlayer>(o); }, false},
        CrateCase{"KillPlayerWithTrigger",
                  [](ZoneTest& z, ObjectBuilder& o) {
                      // Killing enemies is switched on to give the zone its widest reach; a crate
                      // must still not count.
                      z.zone<KillPlayerWithTrigger>(o,
                                                    [](KillPlayerWithTrigger& k) { k.CanKillEnemy = true; });
                  },
                  true},
        CrateCase{"KillPlayerTriggerWithSpeed",
                  [](ZoneTest& z, ObjectBuilder& o) {
                      // The crate has no upward speed, which is below 8, so a gate that ignored
                      // who entered would end the game here.
                      z.zone<KillPlayerTriggerWithSpeed>(
                          o, [](KillPlayerTriggerWithSpeed& g) { g.PlayerJumpSpeed = 8.0f; });
                  },
                  true},
        CrateCase{"DieFall", [](ZoneTest& z, ObjectBuilder& o) { z.zone<DieFall>(o); }, true},
        CrateCase{"GroundThun", [](ZoneTest& z, ObjectBuilder& o) { z.zone<GroundThun>(o); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The zone is attached without zone(), which leaves its manager link unset. Position and walk
// match the KillPlayerSolid case, which does kill, so the link makes the difference.
TEST_F(ZoneTest, ZoneWithoutItsManagerLinkLeavesThePlayerAlive) {
    build([&](SceneBuilder& b) {
        b.object("Spikes", {.position = {2.0f, 0.5f, 0.0f}})
            .with<Collider>({.size = {1.0f, 1.0f}})
            .behaviour<KillPlayer>();
    });
    t.press(Key::D);
    t.run(1.0f, kDt);
    EXPECT_FALSE(lost());
}

// `enteringSpeed` is a signed vertical velocity, positive upwards.
struct GateCase {
    const char* name;
    float enteringSpeed;
    bool kills;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

struct SpeedGate : ZoneTest, ::testing::WithParamInterface<GateCase> {};

TEST_P(SpeedGate, KillsAPlayerEnteringSlowerThanPlayerJumpSpeed) {
    const GateCase& c = GetParam();
    // The gate lies across the player's path, above when rising and below when falling.
    buildSpeedGate(c.enteringSpeed > 0.0f ? 3.0f : -2.0f, {4.0f, 1.0f});
    l.p.body().setVelocity({0.0f, c.enteringSpeed});
    t.run(1.0f, kDt);
    EXPECT_EQ(lost(), c.kills);
}

// The limit is exclusive: 8.0 passes and 7.99 dies. The sign counts too, so -8.0 dies although it
// is as fast as 8.0.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedGate,
                         ::testing::Values(GateCase{"ExactlyPlayerJumpSpeed", 8.0f, false},
                                           GateCase{"FasterThanPlayerJumpSpeed", 12.0f, false},
                                           GateCase{"AHairSlower", 7.99f, true},
                                           GateCase{"Falling", -8.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoneTest, SpeedGateTestsOnlyAtEntry) {
    // This gate spans y 2 to 6, deep enough for the player to come to rest inside it. Moving at 10
    // for 0.3 s adds 3 to its height.
    buildSpeedGate(4.0f, {4.0f, 4.0f});
    l.p.body().setVelocity({0.0f, 10.0f});
    t.run(0.3f, kDt);  // well inside: from y 0.5 to about 3.5
    // Standing still is slower than 8, so a gate that kept testing after entry would kill during
    // the next second.
    l.p.body().setVelocity({0.0f, 0.0f});
    t.run(1.0f, kDt);
    EXPECT_FALSE(lost());
}

struct EnemyCase {
    const char* name;
    bool canKillEnemy;
    bool slimeSurvives;
};
void PrintTo(const EnemyCase& c, std::ostream* os) { *os << c.name; }

struct SlimeInAKillZone : ZoneTest, ::testing::WithParamInterface<EnemyCase> {};

TEST_P(SlimeInAKillZone, DiesOnlyWhenTheZoneMayKillEnemies) {
    const EnemyCase& c = GetParam();
    SceneObject* slime = nullptr;
    build([&](SceneBuilder& b) {
        slime = &addSlime(b, l, {.position = {4.0f, 0.5f, 0.0f}});
        ObjectBuilder o = b.object("Zone", {.position = {6.0f, 0.5f, 0.0f}});
        o.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true});
        const bool canKill = c.canKillEnemy;
        zone<KillPlayerWithTrigger>(o, [canKill](KillPlayerWithTrigger& z) { z.CanKillEnemy = canKill; });
    });
    // The slime touches the zone when its centre reaches x 5.0, after 0.25 s, and the rest of the
    // run takes it through. It heads away from the player, so a lost game could only come from the
    // zone.
    slime->get<Body>()->setVelocity({4.0f, 0.0f});
    t.run(0.75f, kDt);
    EXPECT_EQ(slime->get<SHIlaimu>()->isAlive, c.slimeSurvives);
    EXPECT_FALSE(lost());
}

INSTANTIATE_TEST_SUITE_P(Zones, SlimeInAKillZone,
                         ::testing::Values(EnemyCase{"CanKillEnemy", true, false},
                                           EnemyCase{"CannotKillEnemy", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The spikes are a GroundThun sensor whose renderer starts switched off, so a change in shown()
// must come from the zone.
struct HiddenSpikes : ZoneTest {
    SceneObject* spikes = nullptr;
    void buildSpikes(const std::function<void(SceneBuilder&)>& extra = [](SceneBuilder&) {}) {
        build([&](SceneBuilder& b) {
            ObjectBuilder o = b.object("Spikes", {.position = {2.0f, 0.5f, 0.0f}});
            o.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true}).with<Renderer>({.visible = false});
            zone<GroundThun>(o);
            spikes = &o.object();
            extra(b);
        });
    }
    bool shown() { return spikes->get<Renderer>()->drawn(); }
};

TEST_F(HiddenSpikes, ShowThemselvesWhenTheyKillThePlayer) {
    buildSpikes();
    // This also proves that the two frames run by build() did not reveal the spikes.
    EXPECT_FALSE(shown());
    t.press(Key::D);
    t.run(1.0f, kDt);
    EXPECT_TRUE(lost());
    EXPECT_TRUE(shown());
}

TEST_F(HiddenSpikes, SlimeEnteringShowsThemAndDiesThoughThePlayerNeverTouched) {
    SceneObject* slime = nullptr;
    buildSpikes([&](SceneBuilder& b) { slime = &addSlime(b, l, {.position = {4.0f, 0.5f, 0.0f}}); });
    // The gap to the spikes is 1.0, crossed in 0.25 s. In 0.5 s the slime's centre gets no further
    // than x 2.0, so it cannot reach the player at x 0.
    slime->get<Body>()->setVelocity({-4.0f, 0.0f});
    t.run(0.5f, kDt);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(slime->get<SHIlaimu>()->isAlive);
    EXPECT_FALSE(lost());
}

// The whole road of a death, through the real manager and player controller.
TEST(DeathRoad, SpikeStopsTheMusicShowsTheMenuAfterOneSecondAndRRestarts) {
    // The restart needs a scene the engine can load again, so this test registers one by name
    // instead of using the fixture. The builder runs on each load and overwrites `l`.
    TestEngine t{playerPhysics()};
    Level l;
    const int index = t.addScene("Spiky", [&l](SceneBuilder& b) {
        l = buildLevel(b);
        SceneObject* gc = l.p.controller;
        b.object("Spikes", {.position = {2.0f, 0.5f, 0.0f}})
            .with<Collider>({.size = {1.0f, 1.0f}})
            .behaviour<KillPlayer>([gc](KillPlayer& k) { k.GameManager = gc; });
    });
    t.startAt(index);
    t.step(2, kDt);
    // Taken after the start, so that only the restart can add to it.
    const int loads = t->scenesLoaded();
    t.press(Key::D);
    int frames = 0;
    // Single steps stop at the very frame of the death, from which the menu delay is measured. The
    // bound of 100 frames is 2 s of walking.
    while (!gameOver(t.engine(), *l.manager) && frames < 100) {
        t.step(1, kDt);
        ++frames;
    }
    ASSERT_TRUE(gameOver(t.engine(), *l.manager));
    t.release(Key::D);
    t.step(2, kDt);
    EXPECT_FALSE(l.p.behaviour().isAlive);
    EXPECT_EQ(l.p.music().stopCount(), 1);
    EXPECT_EQ(l.p.sound("death").playCount(), 1);
    EXPECT_EQ(l.p.anim().triggerCount("Die"), 1);
    EXPECT_FALSE(l.back->activeSelf());
    // Two frames have already passed, so this reaches 0.84 s after the death, and the next run
    // reaches 1.14 s. The menu must open between the two.
    t.run(0.8f, kDt);
    EXPECT_FALSE(l.menu->activeSelf());
    t.run(0.3f, kDt);
    EXPECT_TRUE(l.menu->activeSelf());
    EXPECT_EQ(t->timeScale(), 0.0f);
    t.press(Key::R);
    // The key has to work while the time scale is 0. The second frame lets the newly loaded scene
    // come up.
    t.step(2, kDt);
    EXPECT_EQ(t->scenesLoaded(), loads + 1);
    EXPECT_EQ(t->timeScale(), 1.0f);
    // `l` was refilled by the reload, so this reads the new player.
    EXPECT_TRUE(l.p.behaviour().isAlive);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
