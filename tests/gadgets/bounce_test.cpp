/*
 * Puts one gadget at a time into a small level with a player and checks what a touch or a set
 * sensor does to velocities, scales, flags and the store. A test calls begin() for a builder that
 * already holds the level, adds its gadget, starts the scene and then steps frames of kDt. Many
 * touches are made by moving a body onto the gadget between frames, so that the effect of a single
 * physics step can be compared exactly. Waits are counted in frames for the same reason.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gadgets/bounce.h"
#include "gadgets/movers.h"
#include "hazards/chasers.h"
#include "hazards/hazard_scene.h"
#include "progress/achievements.h"
#include "progress/keys.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The hazard tests' level (the player standing at the origin on a floor 20 wide) with one gadget
// added by each test; every frame is one physics step.
struct BounceTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;

    // Works on a copy of the options because their setup is replaced by a wrapper; the old one is
    // copied out first so that the wrapper can call it. distanceDown is set before the test's own
    // setup runs, so a test can still override it.
    SceneBuilder begin(const PlayerOptions& opt = {}) {
        SceneBuilder b = t.builder();
        PlayerOptions o = opt;
        auto setup = o.setup;
        o.setup = [setup](Player& p) {
            p.distanceDown = 0.6f;
            if (setup) setup(p);
        };
        l = buildLevel(b, o);
        return b;
    }
    void frames(int n = 1) { t.step(n, kDt); }
    Player& player() { return l.p.behaviour(); }
    Body& playerBody() { return l.p.body(); }
};

// Names are compared with their order and exact spelling, so an odd spelling is the registered
// name. privates repeats those of the fields that are private: Player is one in PushWithJump but
// not in JumpTurnUp.
TEST_F(BounceTest, EachGadgetRegistersItsFieldsInOrder) {
    struct Row {
        const char* type;
        std::vector<std::string> fields;
        std::vector<std::string> privates;
    };
    const std::vector<Row> rows = {
        {"Spring", {"anim", "SpringForce"}, {"anim"}},
        {"JumpHigh", {}, {}},
        {"JumpTurnUp", {"rb", "Player", "TrunUp", "TrunUpSpeed", "Achieve"}, {}},
        {"TriggerJump", {"rb", "Trigger", "jumpForce", "isJumpping"}, {"isJumpping"}},
        {"HitSpeed", {"rb", "isFall", "HitSpeedX", "HitSpeedY", "coll"}, {"isFall"}},
        {"ConveyorBelt", {"SpeedX", "PlayerRb"}, {"PlayerRb"}},
        {"GavrityMove", {"Trigger", "rb", "gra", "Timer", "isFilpY", "isUI"}, {}},
        {"PushWithJump",
         {"Player", "Up", "YMove", "touchNumber", "Timer", "isCooling", "CanBreak", "BreakNumber"},
         {"Player", "Timer"}},
    };
    for (const Row& row : rows) {
        const Registered r = registered(t.engine(), row.type);
        EXPECT_EQ(r.fields, row.fields) << row.type;
        EXPECT_EQ(r.privates, row.privates) << row.type;
        EXPECT_TRUE(r.methods.empty()) << row.type;
    }
}

// ---- Spring ----

struct SpringCase {
    const char* name;
    const char* tag;  // who stands in the spring: "Player" is the level's player
    bool big;
    // SpringForce is 9 in all the cases; a big player gets 12.5 in its place.
    float expectedVy;
    int animations;
    bool sound;
};
// GoogleTest finds this through argument-dependent lookup and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const SpringCase& c, std::ostream* os) { *os << c.name; }

struct SpringLaunch : BounceTest, ::testing::WithParamInterface<SpringCase> {};

// The toucher starts away from the spring, gets a sideways speed and is then moved into it, so one
// frame holds the contact and its effect. The launch replaces the vertical speed and keeps the
// horizontal one; the tag also decides about animation and sound.
TEST_P(SpringLaunch, LaunchesByTagKeepingTheHorizontalSpeed) {
    const SpringCase& c = GetParam();
    const bool big = c.big;
    SceneBuilder b = begin({.setup = [big](Player& p) { p.isBig = big; }});
    ObjectBuilder spring = b.object("Spring", {.position = {4.0f, 0.5f, 0.0f}});
    spring.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true})
        .with<Animator>()
        .with<SoundSource>(SoundSource::Desc{.name = "spring", .clip = "preset:spring"});
    SceneObject* so = &spring.object();
    spring.behaviour<Source>([so](Source& s) { s.audioSpringSource = so->sound("spring"); });
    spring.behaviour<Spring>([](Spring& s) { s.SpringForce = 9.0f; });
    SceneObject* toucher = l.p.player;
    if (std::string(c.tag) != "Player") {
        // Without gravity and friction the spring alone can change the speeds, so a tag it ignores
        // leaves exactly 0 upward and 2 sideways.
        toucher = &b.object("Toucher", {.tag = c.tag, .position = {-4.0f, 0.5f, 0.0f}})
                       .with<Body>({.gravityScale = 0.0f})
                       .with<Collider>({.size = {0.5f, 0.5f}, .friction = 0.0f})
                       .object();
    }
    t.start(b);
    frames();
    toucher->get<Body>()->setVelocityX(2.0f);
    // The player's controller sets its horizontal speed from the keys and overwrites the 2.
    // Holding D keeps it at 5, and the launch must leave that alone.
    if (toucher == l.p.player) t.press(Key::D);
    frames();
    toucher->transform().setPosition({4.0f, 0.4f, 0.0f});
    frames();
    const Vec2 v = toucher->get<Body>()->velocity();
    EXPECT_FLOAT_EQ(v.y, c.expectedVy);
    EXPECT_FLOAT_EQ(v.x, toucher == l.p.player ? 5.0f : 2.0f);
    EXPECT_EQ(so->get<Animator>()->triggerCount("DownUp"), c.animations);
    EXPECT_EQ(!t.playedOn(*so).empty(), c.sound);
}

INSTANTIATE_TEST_SUITE_P(Tags, SpringLaunch,
                         ::testing::Values(SpringCase{"Player", "Player", false, 9.0f, 1, true},
                                           SpringCase{"BigPlayerAtTwelveAndAHalf", "Player", true, 12.5f, 1,
                                                      true},
                                           SpringCase{"EnemyWithoutAnimation", "Enemy", false, 9.0f, 0, true},
                                           SpringCase{"OtherTagNothing", "Box", false, 0.0f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sensor spans y 0 to 10. An enemy rising from 1 at 3 units per second climbs about 0.6 in ten
// frames, so it stays inside throughout, which makes ten launches and ten sounds.
TEST_F(BounceTest, SpringRelaunchesOnEveryStepOfTheOverlap) {
    SceneBuilder b = begin();
    ObjectBuilder spring = b.object("Spring", {.position = {-4.0f, 5.0f, 0.0f}});
    spring.with<Collider>({.size = {2.0f, 10.0f}, .isSensor = true})
        .with<SoundSource>(SoundSource::Desc{.name = "spring", .clip = "preset:spring"});
    SceneObject* so = &spring.object();
    spring.behaviour<Source>([so](Source& s) { s.audioSpringSource = so->sound("spring"); });
    spring.behaviour<Spring>([](Spring& s) { s.SpringForce = 3.0f; });
    SceneObject& enemy = b.object("Enemy", {.tag = "Enemy", .position = {-4.0f, 1.0f, 0.0f}})
                             .with<Body>({.gravityScale = 1.0f})
                             .with<Collider>({.size = {0.5f, 0.5f}});
    t.start(b);
    frames(10);
    // Gravity pulls it down between steps, the spring sets 3 again after each one.
    EXPECT_FLOAT_EQ(enemy.get<Body>()->velocity().y, 3.0f);
    EXPECT_EQ(t.playedOn(*so).size(), 10u);
}

// There is no Source on this spring, so it has no sound to reach, and the launch must not depend
// on finding one. The player stands in the spring from the start.
TEST_F(BounceTest, SpringWithoutItsSoundHubStillLaunches) {
    SceneBuilder b = begin();
    b.object("Spring", {.position = {0.0f, 0.5f, 0.0f}})
        .with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true})
        .with<Animator>()
        .behaviour<Spring>([](Spring& s) { s.SpringForce = 7.0f; });
    t.start(b);
    frames();
    EXPECT_FLOAT_EQ(playerBody().velocity().y, 7.0f);
}

// A player that has not jumped yet never clears its own ground flag; the spring does, so the
// launched player is not on ground in mid-air (and cannot jump there).
TEST_F(BounceTest, SpringTakesThePlayerOffTheGround) {
    SceneBuilder b = begin();
    b.object("Spring", {.position = {0.0f, 0.5f, 0.0f}})
        .with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true})
        .with<Animator>()
        .behaviour<Spring>([](Spring& s) { s.SpringForce = 9.0f; });
    t.start(b);
    frames(15);
    ASSERT_GT(l.p.player->transform().position().y, 2.0f);
    EXPECT_FALSE(player().isGround);
    // Taken before the key press: over the next frame gravity alone lowers the speed, whereas a
    // jump would raise it.
    const float vy = playerBody().velocity().y;
    t.tap(Key::Space);
    frames();
    EXPECT_LT(playerBody().velocity().y, vy) << "no jump in mid-air";
}

// ---- JumpHigh ----

TEST_F(BounceTest, JumpPickupRaisesTheJumpAndVanishesOnlyForThePlayer) {
    SceneBuilder b = begin();
    SceneObject& pickup = b.object("Pickup", {.position = {3.0f, 0.5f, 0.0f}})
                              .with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true})
                              .behaviour<JumpHigh>();
    SceneObject& box = b.object("Box", {.tag = "Box", .position = {3.0f, 3.0f, 0.0f}})
                           .with<Body>({.gravityScale = 0.0f, .velocity = {0.0f, -2.0f}})
                           .with<Collider>({.size = {0.4f, 0.4f}});
    t.start(b);
    frames(60);
    EXPECT_TRUE(pickup.activeSelf()) << "a box passing through takes nothing";
    // Sinking at 2 per second for 60 frames takes the box from 3 to about 0.6, level with the
    // pickup. Without this check the pickup might have stayed just because the box never got
    // there.
    EXPECT_LT(box.transform().position().y, 1.0f);
    t.press(Key::D);
    frames(60);
    EXPECT_FALSE(pickup.activeSelf());
    EXPECT_EQ(player().jumpForce, 16.0f);
}

TEST_F(BounceTest, JumpPickupRaisesAJumpingEnemyAndStaysForOneThatCannotJump) {
    // Builds the scene twice, with and without JumpWithPlayer on the enemy. The first enemy takes
    // the pickup and its JumpSpeed goes from 8 to 16; the second leaves it, and a log line names
    // the component it lacks.
    for (const bool jumper : {true, false}) {
        SceneBuilder b = begin();
        SceneObject& pickup = b.object("Pickup", {.position = {5.0f, 0.5f, 0.0f}})
                                  .with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true})
                                  .behaviour<JumpHigh>();
        ObjectBuilder enemy = b.object("Enemy", {.tag = "Enemy", .position = {5.0f, 3.0f, 0.0f}});
        enemy.with<Body>({.gravityScale = 0.0f, .velocity = {0.0f, -2.0f}})
            .with<Collider>({.size = {0.4f, 0.4f}});
        if (jumper) enemy.behaviour<JumpWithPlayer>([](JumpWithPlayer& j) { j.JumpSpeed = 8.0f; });
        t.start(b);
        frames(90);
        EXPECT_EQ(pickup.activeSelf(), !jumper) << (jumper ? "jumper" : "plain enemy");
        if (jumper) {
            EXPECT_EQ(enemy->get<JumpWithPlayer>()->JumpSpeed, 16.0f);
        } else {
            EXPECT_TRUE(t.log().contains("JumpWithPlayer"));
        }
    }
}

// ---- JumpTurnUp ----

struct TurnUpTest : BounceTest {
    SceneObject* turner = nullptr;
    Achievements* achievements = nullptr;

    // Returns a reference to the flag itself, so a test can clear it and see whether it is raised
    // again. achievements is null until build() has run.
    bool& shown() { return fieldOf<bool>(t.engine(), *achievements, "isShow"); }
    // The log's lines that are a bare number: what the turned-up object wrote.
    std::vector<std::string> keyLines() {
        std::vector<std::string> out;
        for (const std::string& line : t.log().lines())
            if (line == "0" || line == "1") out.push_back(line);
        return out;
    }

    // The turner hangs above the player and sinks at 0.5 per second from the first frame, as its
    // trigger is already set. Its 100 seconds of movement outlast the tests, so a change of
    // direction comes from the turn. Being kinematic it does not fall, and its x scale of 2 shows
    // a flip as -2.
    JumpTurnUp& build() {
        SceneBuilder b = begin();
        SceneObject& banner = b.object("Banner", {.position = {0.0f, 60.0f, 0.0f}, .active = false})
                                  .with<Body>({.gravityScale = 0.0f})
                                  .behaviour<MoveWithTimeY>();
        ObjectBuilder ach = b.object("Achievements", {.position = {0.0f, 70.0f, 0.0f}});
        ach.with<SoundSource>(SoundSource::Desc{.name = "ach", .clip = "preset:achievement"});
        SceneObject* ao = &ach.object();
        ach.behaviour<Source>([ao](Source& s) { s.audioAchievementSource = ao->sound("ach"); });
        SceneObject* bn = &banner;
        ach.behaviour<Achievements>([bn](Achievements& a) { a.Achievement = bn; });
        achievements = ao->get<Achievements>();
        SceneObject* sensor = &addTrigger(b, "Sensor", true);
        ObjectBuilder o = b.object("Turner", {.position = {0.0f, 1.5f, 0.0f}, .scale = {2.0f, 1.0f, 1.0f}});
        o.with<Body>({.type = BodyType::Kinematic}).with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true});
        o.behaviour<MoveWithTimeY>([sensor](MoveWithTimeY& m) {
            m.Trigger = sensor;
            m.SpeedY = -0.5f;
            m.Timer = 100.0f;
        });
        o.behaviour<JumpTurnUp>([ao](JumpTurnUp& j) {
            j.TrunUpSpeed = 4.0f;
            j.Achieve = ao;
        });
        turner = &o.object();
        t.start(b);
        return *turner->get<JumpTurnUp>();
    }
};

TEST_F(TurnUpTest, RisingPlayerTurnsItUpGrantingTheAchievementOnce) {
    JumpTurnUp& j = build();
    frames(5);
    t.tap(Key::Space);
    frames(6);
    ASSERT_TRUE(j.TrunUp);
    EXPECT_EQ(turner->transform().localScale(), (Vec3{-2.0f, 1.0f, 0.0f})) << "a flat scale, depth 0";
    EXPECT_EQ(turner->get<MoveWithTimeY>()->SpeedY, 4.0f);
    EXPECT_EQ(t.store().get(keys::kMisslieBack), 1);
    EXPECT_TRUE(shown());
    // Clearing the flag by hand makes a second grant visible: it would be raised again here if the
    // stored key did not prevent it.
    shown() = false;
    frames(5);
    EXPECT_FALSE(shown()) << "the key is 1 now";
    EXPECT_EQ(turner->get<MoveWithTimeY>()->SpeedY, 4.0f);
    // The value read is logged when it differs from the last one logged: 0 in the frame of the
    // turn, 1 in the next, and nothing more while it stays 1.
    EXPECT_EQ(keyLines(), (std::vector<std::string>{"0", "1"}));
}

struct ReentryCase {
    const char* name;
    float playerVy;  // the player's vertical speed as it enters again, gravity off
    float scaleX;    // the turned-up object's x scale after that entry (it was -2)
};
void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }

struct TurnUpReentry : TurnUpTest, ::testing::WithParamInterface<ReentryCase> {};

// No latch: every entry of a player rising faster than 1 flips it again.
TEST_P(TurnUpReentry, EveryEntryRisingFasterThanOneFlipsItAgain) {
    const ReentryCase& c = GetParam();
    JumpTurnUp& j = build();
    frames(5);
    t.tap(Key::Space);
    frames(6);
    ASSERT_TRUE(j.TrunUp);
    ASSERT_EQ(turner->transform().localScale().x, -2.0f);
    // Out of it, then into it again at the speed of the case.
    l.p.player->transform().setPosition({10.0f, 0.5f, 0.0f});
    // Two frames away let the contact end, since the flip depends on entering and not on being
    // inside.
    frames(2);
    // With gravity off, the speed at contact is exactly the one in the case, which matters for
    // telling 1.0 from 1.01. The position is read from the turner because it has been rising at 4
    // since the turn.
    playerBody().setGravityScale(0.0f);
    l.p.player->transform().setPosition(turner->transform().position());
    playerBody().setVelocityY(c.playerVy);
    frames();
    EXPECT_EQ(turner->transform().localScale().x, c.scaleX);
    // A flip back to 2 does not clear TrunUp: it records that a turn has happened, not which way
    // up the object is.
    EXPECT_TRUE(j.TrunUp);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnUpReentry,
                         ::testing::Values(ReentryCase{"RisingFast", 8.0f, 2.0f},
                                           ReentryCase{"RisingAtOne", 1.0f, -2.0f},
                                           ReentryCase{"RisingJustFasterThanOne", 1.01f, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnUpTest, StandingOrFallingPlayerLeavesItAlone) {
    JumpTurnUp& j = build();
    frames(60);  // the mover brings it down into the standing player's head
    // In 60 frames at 0.5 per second it sinks 0.6, from 1.5 to 0.9. Its lower edge, 0.25 below
    // that, is at 0.65 and under the player's top at 1.0, so the two really met.
    ASSERT_LT(turner->transform().position().y - 0.25f, 1.0f);
    EXPECT_FALSE(j.TrunUp);
    EXPECT_EQ(turner->transform().localScale().x, 2.0f);
    EXPECT_EQ(t.store().get(keys::kMisslieBack), 0);
    EXPECT_TRUE(keyLines().empty()) << "nothing is read before the turn";
}

// The turn does not depend on the stored key, but the showing does. The first value read is
// already 1, which gives one log line where a first grant gives 0 and then 1.
TEST_F(TurnUpTest, AStoredAchievementIsNotShownAgain) {
    t.store().set(keys::kMisslieBack, 1);
    JumpTurnUp& j = build();
    frames(5);
    t.tap(Key::Space);
    frames(6);
    ASSERT_TRUE(j.TrunUp);
    EXPECT_FALSE(shown());
    EXPECT_EQ(keyLines(), (std::vector<std::string>{"1"}));
}

// ---- TriggerJump ----

TEST_F(BounceTest, TriggerJumpKicksOnceEvenWhenTheFlagComesBack) {
    SceneBuilder b = begin();
    SceneObject* sensor = &addTrigger(b);
    SceneObject& rock = b.object("Rock", {.position = {5.0f, 0.5f, 0.0f}})
                            .with<Body>()
                            .with<Collider>({.size = {1.0f, 1.0f}})
                            .behaviour<TriggerJump>([sensor](TriggerJump& j) {
                                j.Trigger = sensor;
                                j.jumpForce = 6.0f;
                            });
    t.start(b);
    frames(10);
    EXPECT_NEAR(rock.get<Body>()->velocity().y, 0.0f, 1e-3f) << "no kick without the flag";
    sensor->get<Trigger>()->isTrigger = true;
    frames();
    EXPECT_FLOAT_EQ(rock.get<Body>()->velocity().y, 6.0f);
    // The component switches itself off after the kick, which is why a flag raised later has no
    // effect.
    EXPECT_FALSE(rock.get<TriggerJump>()->enabled());
    // Gravity is about 30 units per second squared, so a kick of 6 is up and down again in 0.4 s,
    // or 20 frames. The rock has landed well before the flag is dropped and raised.
    frames(40);
    sensor->get<Trigger>()->isTrigger = false;
    frames();
    sensor->get<Trigger>()->isTrigger = true;
    frames();
    EXPECT_NEAR(rock.get<Body>()->velocity().y, 0.0f, 1e-3f) << "resting on the floor again";
}

// ---- HitSpeed ----

TEST_F(BounceTest, HitObjectShowsAndFliesStraightForGood) {
    SceneBuilder b = begin();
    ObjectBuilder o = b.object("Pot", {.position = {1.0f, 3.0f, 0.0f}});
    o.with<Body>({.gravityScale = 1.0f, .constraints = Constraints::FreezeRotation})
        .with<Renderer>({.visible = false});
    Collider& solid = o->add<Collider>(Collider::Desc{.size = {0.5f, 0.5f}});
    o.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true});
    o.behaviour<HitSpeed>([](HitSpeed& h) {
        h.HitSpeedX = 3.0f;
        h.HitSpeedY = 0.0f;
    });
    // The solid collider is off until the hit, so the sensor beside it has to take the contact.
    // The hit then turns the solid one on and shows the renderer.
    solid.setEnabled(false);
    SceneObject& pot = o.object();
    SceneObject& hit = addHitArea(b, {1.0f, 3.0f, 0.0f});
    t.start(b);
    frames();
    ASSERT_FALSE(pot.get<Renderer>()->drawn());
    hit.activate();
    frames();
    EXPECT_TRUE(pot.get<Renderer>()->drawn());
    EXPECT_TRUE(solid.enabled());
    frames(100);
    // 101 is the frame of the hit plus the 100 after it, and the pot moves 3 * kDt sideways in
    // each.
    EXPECT_NEAR(pot.transform().position().x, 1.0f + 3.0f * 101 * kDt, 0.1f);
    // Gravity acts only within each step before the next rewrite: the pot sinks by g dt per
    // second instead of falling (free fall would take it 60 units down in these two seconds).
    EXPECT_GT(pot.transform().position().y, 1.5f);
    // A planted velocity that is gone one frame later shows that the speed is written again and
    // again, not once at the hit.
    pot.get<Body>()->setVelocity({0.0f, -5.0f});
    frames();
    EXPECT_EQ(pot.get<Body>()->velocity(), (Vec2{3.0f, 0.0f}));
}

// ---- ConveyorBelt ----

TEST_F(BounceTest, BeltDrivesTheFallingPlayerAndPinsAnEnemy) {
    // With no floor, both bodies would fall through a belt area of 30 by 30. The belt sets an
    // enemy's whole velocity, with 0 upward, but leaves the player's vertical speed alone.
    SceneBuilder b = begin({.floor = false});
    b.object("Belt", {.position = {0.0f, 0.0f, 0.0f}})
        .with<Collider>({.size = {30.0f, 30.0f}, .isSensor = true})
        .behaviour<ConveyorBelt>([](ConveyorBelt& c) { c.SpeedX = -2.0f; });
    SceneObject& enemy = b.object("Enemy", {.tag = "Enemy", .position = {5.0f, 2.0f, 0.0f}})
                             .with<Body>()
                             .with<Collider>({.size = {0.5f, 0.5f}});
    t.start(b);
    frames(20);
    EXPECT_EQ(enemy.get<Body>()->velocity().y, 0.0f);
    EXPECT_EQ(enemy.get<Body>()->velocity().x, -2.0f);
    // It sinks only by what gravity adds within each step (free fall: 2.4 units by now).
    EXPECT_GT(enemy.transform().position().y, 1.7f);
    EXPECT_LT(playerBody().velocity().y, -5.0f) << "the player keeps falling";
}

TEST_F(BounceTest, BeltCarriesAPlayerThatCannotMove) {
    // CantMoveX takes away the player's own steering, so the belt's speed is what remains: -2 per
    // second over 50 frames of 0.02 s ends at x -2.
    SceneBuilder b = begin({.setup = [](Player& p) { p.CantMoveX = true; }});
    b.object("Belt", {.position = {0.0f, 0.5f, 0.0f}})
        .with<Collider>({.size = {20.0f, 1.0f}, .isSensor = true})
        .behaviour<ConveyorBelt>([](ConveyorBelt& c) { c.SpeedX = -2.0f; });
    t.start(b);
    frames(50);
    EXPECT_NEAR(l.p.player->transform().position().x, -2.0f, 0.1f);
    EXPECT_NEAR(playerBody().velocity().y, 0.0f, 0.1f);
}

// ---- GavrityMove ----

struct GravityCase {
    const char* name;
    float timer;
    float gra;
    bool flip;
    bool ui;
    int waitFrames;  // flagged frames before the release
};
void PrintTo(const GravityCase& c, std::ostream* os) { *os << c.name; }

struct GravityRelease : BounceTest, ::testing::WithParamInterface<GravityCase> {};

// Splits the flagged frames around a pause of five. With a timer of 0.05 and frames of 0.02, two
// frames run, the pause adds nothing, and the third makes 0.06 with the block still static; the
// fourth releases it. With a timer of 0 the release comes in the second flagged frame.
TEST_P(GravityRelease, ReleasesAfterItsDelayOnFlaggedFramesOnly) {
    const GravityCase& c = GetParam();
    SceneBuilder b = begin();
    SceneObject* sensor = &addTrigger(b);
    ObjectBuilder o = b.object("Block", {.position = {5.0f, 5.0f, 0.0f}, .scale = {1.0f, 2.0f, 3.0f}});
    // A static body ignores gravity, so the block hangs still until the release makes it dynamic.
    o.with<Body>({.type = BodyType::Static})
        .with<Collider>({.size = {1.0f, 1.0f}})
        .with<Renderer>({.visible = false});
    o.behaviour<GavrityMove>([sensor, c](GavrityMove& g) {
        g.Trigger = sensor;
        g.Timer = c.timer;
        g.gra = c.gra;
        g.isFilpY = c.flip;
        g.isUI = c.ui;
    });
    SceneObject& block = o.object();
    Body& body = *block.get<Body>();
    t.start(b);
    frames(5);
    sensor->get<Trigger>()->isTrigger = true;
    frames(c.waitFrames - 1);
    sensor->get<Trigger>()->isTrigger = false;
    frames(5);  // the delay stands still without the flag
    sensor->get<Trigger>()->isTrigger = true;
    frames();
    EXPECT_EQ(body.bodyType(), BodyType::Static) << "still waiting";
    frames();
    EXPECT_EQ(body.bodyType(), BodyType::Dynamic);
    EXPECT_EQ(body.gravityScale(), c.gra);
    // The renderer starts hidden. The release shows it, except with isUI, which leaves it as it
    // was.
    EXPECT_EQ(block.get<Renderer>()->drawn(), !c.ui);
    EXPECT_EQ(block.transform().localScale(), (Vec3{1.0f, c.flip ? -2.0f : 2.0f, 3.0f}))
        << "the depth is kept";
    body.setGravityScale(0.5f);
    frames(10);
    EXPECT_EQ(body.gravityScale(), c.gra) << "re-applied every frame";
    EXPECT_EQ(block.transform().localScale().y, c.flip ? -2.0f : 2.0f) << "turned over once";
    if (c.gra < 0.0f) {
        EXPECT_GT(block.transform().position().y, 5.0f) << "falls up";
    } else {
        EXPECT_LT(block.transform().position().y, 5.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Delays, GravityRelease,
    ::testing::Values(GravityCase{"TimerZeroStillWaitsOneFrame", 0.0f, 1.0f, false, false, 1},
                      GravityCase{"TimerOfThreeFrames", 0.05f, 2.0f, false, false, 3},
                      GravityCase{"UpsideDownFallsUp", 0.05f, -1.0f, true, false, 3},
                      GravityCase{"InTheOverlayKeepsItsRenderer", 0.0f, 1.0f, false, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- PushWithJump ----

struct PushTest : BounceTest {
    SceneObject* block = nullptr;

    // Up chooses both the mode and the place. For a bump the block's underside is at 1.1, just
    // above the player's head at 1.0; for a push it stands on the floor with its left face at x
    // 1.5. touchFromTheSide() and y() need this to have run, as it sets block.
    PushWithJump& build(bool up, bool canBreak = false, int breakNumber = 0, float depth = 0.0f) {
        SceneBuilder b = begin();
        const Vec3 at = up ? Vec3{0.0f, 1.6f, depth} : Vec3{2.0f, 0.5f, depth};
        block = &b.object("Block", {.layer = kGroundLayer, .position = at})
                     .with<Collider>({.size = {1.0f, 1.0f}, .friction = 0.0f})
                     .behaviour<PushWithJump>([up, canBreak, breakNumber](PushWithJump& p) {
                         p.Up = up;
                         p.YMove = 0.25f;
                         p.CanBreak = canBreak;
                         p.BreakNumber = breakNumber;
                     });
        t.start(b);
        frames(3);
        return *block->get<PushWithJump>();
    }
    // The player steps against the block from the left, then back away.
    void touchFromTheSide() {
        l.p.player->transform().setPosition({1.24f, 0.5f, 0.0f});
        frames();
        // Takes the player away so that the next touch is a new contact. No frame runs after this,
        // so the caller has to step at least once before touching again.
        l.p.player->transform().setPosition({0.0f, 0.5f, 0.0f});
    }
    float y() const { return block->transform().position().y; }
};

TEST_F(PushTest, StandModeMovesFromTheSecondTouchWithACooldown) {
    PushWithJump& p = build(false);
    struct Touch {
        int framesBefore;
        int count;
        float y;
    };
    // First touch counts only; the second pushes; one 0.3 s later counts without moving; one
    // 0.6 s after the push moves it again.
    const std::vector<Touch> touches = {{0, 1, 0.5f}, {5, 2, 0.75f}, {14, 3, 0.75f}, {14, 4, 1.0f}};
    // touchFromTheSide() takes one frame itself. The third touch is 14 + 1 = 15 frames after the
    // push, 0.3 s at 0.02 each, and falls in the cooldown; the fourth is 30 frames after it, 0.6
    // s, and moves the block from 0.75 to 1.0.
    for (const Touch& touch : touches) {
        frames(touch.framesBefore);
        touchFromTheSide();
        EXPECT_EQ(p.touchNumber, touch.count);
        EXPECT_FLOAT_EQ(y(), touch.y) << "touch " << touch.count;
    }
}

TEST_F(PushTest, StandModeIgnoresAPlayerOffTheGround) {
    PushWithJump& p = build(false);
    l.p.player->transform().setPosition({1.24f, 3.0f, 0.0f});
    frames();
    l.p.player->transform().setPosition({1.24f, 0.5f, 0.0f});
    // Still in the air at the moment of contact: its downward ray was cast from y 3.
    frames();
    // A touch from the air is not counted at all, so it does not use up the first touch that moves
    // nothing.
    EXPECT_EQ(p.touchNumber, 0);
}

// A bump has no such free first touch: the block rises at once, to 1.85, then 2.1, then 2.35. The
// 45 frames, 0.9 s, leave time to land before the next jump.
TEST_F(PushTest, BumpModeMovesOnEveryHitFromBelow) {
    PushWithJump& p = build(true);
    for (int i = 1; i <= 3; ++i) {
        t.tap(Key::Space);
        frames(45);
        EXPECT_EQ(p.touchNumber, i);
        EXPECT_FLOAT_EQ(y(), 1.6f + 0.25f * static_cast<float>(i));
    }
}

TEST_F(PushTest, BreaksAtTheFrameAfterTheCountReachesItsNumber) {
    PushWithJump& p = build(false, true, 3);
    touchFromTheSide();
    frames(30);
    touchFromTheSide();
    frames(30);
    EXPECT_TRUE(block->activeSelf());
    // The contact of a frame's physics step is counted before that frame's frame hooks.
    l.p.player->transform().setPosition({1.24f, 0.5f, 0.0f});
    frames();
    EXPECT_EQ(p.touchNumber, 3);
    EXPECT_FALSE(block->activeSelf());
}

// A block placed at a depth of 0.5 is moved to a flat position (depth 0) by either kind of push.
TEST_F(PushTest, APushWritesAFlatPosition) {
    build(false, false, 0, 0.5f);
    touchFromTheSide();
    frames(5);
    // The first touch was merely counted and wrote no position, so it takes this second one to
    // bring the depth to 0.
    touchFromTheSide();
    EXPECT_EQ(block->transform().position(), (Vec3{2.0f, 0.75f, 0.0f}));
}

TEST_F(PushTest, ABumpWritesAFlatPosition) {
    build(true, false, 0, 0.5f);
    t.tap(Key::Space);
    frames(45);
    EXPECT_EQ(block->transform().position(), (Vec3{0.0f, 1.85f, 0.0f}));
}

// Frames of a sixteenth of a second add up to exactly 0.5 in the eighth: the cooldown ends there,
// at 0.5 itself, not a frame later.
TEST_F(PushTest, TheCooldownEndsWhenItsClockReachesHalfASecond) {
    PushWithJump& p = build(false);
    p.isCooling = true;
    int cooling = 0;
    for (int i = 0; i < 12 && p.isCooling; ++i) {
        // 0.0625 has an exact binary form, so eight frames make exactly 0.5 with no rounding. The
        // flag is still set after frames 1 to 7 and clear after the eighth, hence the 7 below. The
        // loop's limit of 12 ends it if the flag never clears.
        t.step(1, 0.0625f);
        if (p.isCooling) ++cooling;
    }
    EXPECT_EQ(cooling, 7);
    EXPECT_FALSE(p.isCooling);
    // The clock goes back to 0 with the flag, so the next cooldown gets its full length.
    EXPECT_FLOAT_EQ(fieldOf<float>(t.engine(), p, "Timer"), 0.0f);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
