// Bridges, crack areas, blocks bumped from below and floors that break under a fast landing,
// each met by the player of the hazard tests' level, one physics step per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "breakables/platforms.h"
#include "hazards/hazard_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Builds small scenes around one breakable piece, drives the player into it and checks what is
// left active, which triggers and sounds fired and how fast the player still moves. Fixtures hold
// the engine, the level and pointers to the scene objects; a test builds first, then moves the
// player or presses a key, then steps the physics. Pointers are taken from the builder before the
// engine is started and are used until the test ends. The limits of speed are covered by tables of
// named cases, and a last table fixes the fields the types register.
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// A weightless player 3 units above a sensor at y 0, sent down at a fixed speed: the speed of
// the landing is exactly the one set.
struct Drop : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    void build(SceneBuilder& b, bool big = false) {
        l = buildLevel(b, {.floor = false,
                           .gravityScale = 0.0f,
                           .position = {0.0f, 3.0f, 0.0f},
                           .setup = [big](Player& p) { p.isBig = big; }});
    }
    // Sends the player down at `speed` from 3 above the sensor and runs until it has passed.
    void fall(float speed) {
        // Going back to the start height lets one test call this several times, with a fresh entry
        // into the sensor each time.
        l.p.player->transform().setPosition({0.0f, 3.0f, 0.0f});
        l.p.body().setVelocity({0.0f, speed});
        // The way from 3 to -2 is 5 units. The cap of 400 steps ends the loop even if the player
        // never gets there.
        for (int i = 0; i < 400 && l.p.player->transform().position().y > -2.0f; ++i) {
            if (l.p.body().velocity().y == 0.0f) break;  // stopped by a breaking floor
            t.step(1, kDt);
        }
        // Nothing else would stop a weightless body, so any step after the fall would carry it
        // further down.
        l.p.body().setVelocity({0.0f, 0.0f});
    }
};

// ---- Brige ----

struct BrigeScene : Drop {
    SceneObject* bridge = nullptr;  // the body: animator, removed on a hard landing
    SceneObject* area = nullptr;

    // Hides the build of Drop, which is therefore called by its full name below. The body is made
    // first because the area needs a pointer to it.
    void build(bool big, bool canBeBrake = true) {
        SceneBuilder b = t.builder();
        Drop::build(b, big);
        bridge = &b.object("BridgeBody", {.position = {0.0f, -0.5f, 0.0f}}).with<Animator>().object();
        ObjectBuilder a = b.object("Bridge", {.position = {0.0f, 0.0f, 0.0f}});
        // A sensor reports the contact without stopping the player, so the landing speed is not
        // changed by the collision.
        a.with<Collider>({.size = {4.0f, 0.5f}, .isSensor = true})
            .with<SoundSource>(SoundSource::Desc{.name = "brige", .clip = "preset:break"});
        area = &a.object();
        SceneObject* ao = area;
        a.behaviour<Source>([ao](Source& s) { s.audioBrigeSource = ao->sound("brige"); });
        SceneObject* bo = bridge;
        a.behaviour<Brige>([bo, canBeBrake](Brige& br) {
            br.brige = bo;
            br.CanBeBrake = canBeBrake;
        });
        t.start(b);
        t.step(1, kDt);
    }
    int cracks() { return bridge->get<Animator>()->triggerCount("Brake"); }
    int sounds() { return area->sound("brige")->playCount(); }
};

// Expected outcome of one landing. For the enlarged player on a breakable bridge a speed above 5
// and below 13 cracks, one above 14 removes, and 5, 13, 14 and what lies between 13 and 14 do
// nothing.
struct LandingCase {
    const char* name;
    bool big;
    bool canBeBrake;
    float speed;
    int cracks;
    bool removed;
};
// GoogleTest finds this by its signature and prints the case by name, instead of its raw bytes,
// when a test fails.
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

// BrigeScene already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
struct BrigeLandings : BrigeScene, ::testing::WithParamInterface<LandingCase> {};

TEST_P(BrigeLandings, OnlyTheEnlargedPlayerCracksOrBreaksIt) {
    const LandingCase& c = GetParam();
    build(c.big, c.canBeBrake);
    // Nothing in the setup assigns Player, so the bridge must have found the player by itself by
    // the end of the build.
    EXPECT_EQ(area->get<Brige>()->Player, l.p.player);
    fall(c.speed);
    EXPECT_EQ(cracks(), c.cracks);
    EXPECT_EQ(bridge->activeSelf(), !c.removed);
    // The condition groups as (cracked or removed) ? 1 : 0, so one sound is expected for either
    // outcome and none for a landing without effect.
    EXPECT_EQ(sounds(), c.cracks > 0 || c.removed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Landings, BrigeLandings,
    ::testing::Values(LandingCase{"BigModerateLandingCracks", true, true, -10.0f, 1, false},
                      LandingCase{"BigHardLandingRemoves", true, true, -20.0f, 0, true},
                      LandingCase{"BigLandingBetween13And14DoesNothing", true, true, -13.5f, 0, false},
                      LandingCase{"BigSlowLandingDoesNothing", true, true, -4.0f, 0, false},
                      LandingCase{"BigLandingAtExactly5DoesNothing", true, true, -5.0f, 0, false},
                      LandingCase{"BigLandingJustOver5Cracks", true, true, -5.5f, 1, false},
                      LandingCase{"BigLandingAtExactly13DoesNothing", true, true, -13.0f, 0, false},
                      LandingCase{"BigLandingJustUnder13Cracks", true, true, -12.5f, 1, false},
                      LandingCase{"BigLandingAtExactly14DoesNothing", true, true, -14.0f, 0, false},
                      LandingCase{"BigLandingJustOver14Removes", true, true, -14.5f, 0, true},
                      LandingCase{"SmallModerateLandingDoesNothing", false, true, -10.0f, 0, false},
                      LandingCase{"SmallHardLandingDoesNothing", false, true, -20.0f, 0, false},
                      LandingCase{"UnbreakableBridgeIgnoresAHardLanding", true, false, -20.0f, 0, false}),
    kCaseName);

TEST_F(BrigeScene, CracksAgainOnEachModerateLandingButSoundsOnce) {
    build(true);
    // Two moderate falls give two cracks but share one sound, and the hard fall that follows adds
    // no other.
    fall(-10.0f);
    fall(-8.0f);
    EXPECT_EQ(cracks(), 2);
    fall(-20.0f);
    EXPECT_FALSE(bridge->activeSelf());
    EXPECT_EQ(sounds(), 1);
}

// With `brige` empty the landing ends at the bridge body, after the sound: the sound plays once.
struct EmptyBodyCase {
    const char* name;
    float speed;
};
void PrintTo(const EmptyBodyCase& c, std::ostream* os) { *os << c.name; }

struct BrigeWithoutItsBody : BrigeScene, ::testing::WithParamInterface<EmptyBodyCase> {};

TEST_P(BrigeWithoutItsBody, TheSoundStillPlaysOnce) {
    build(true);
    // Emptied after the build, so the bridge starts normally and meets the missing body only at
    // the landing.
    area->get<Brige>()->brige = nullptr;
    fall(GetParam().speed);
    // The second fall shows that the sound is marked as played even though the first landing ended
    // early.
    fall(GetParam().speed);
    EXPECT_EQ(sounds(), 1);
    EXPECT_EQ(cracks(), 0);
    EXPECT_TRUE(bridge->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Landings, BrigeWithoutItsBody,
                         ::testing::Values(EmptyBodyCase{"Moderate", -10.0f}, EmptyBodyCase{"Hard", -20.0f}),
                         kCaseName);

// ---- Crack ----

// The level's floor (tagged "Ground", top at y 0) with a crack area on a weightless body
// resting in it at x 5; the area belongs to a piece and removes a second object with it.
struct CrackScene : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* piece = nullptr;
    SceneObject* extra = nullptr;
    SceneObject* area = nullptr;

    void build() {
        SceneBuilder b = t.builder();
        l = buildLevel(b);
        piece = &b.object("Piece", {.position = {5.0f, -0.5f, 0.0f}}).object();
        extra = &b.object("Extra", {.position = {5.0f, -2.0f, 0.0f}}).object();
        ObjectBuilder a = b.object("CrackArea", {.position = {5.0f, 0.0f, 0.0f}});
        // One unit high around y 0, so it reaches from -0.5 to 0.5 and overlaps the floor's top.
        a.with<Body>({.gravityScale = 0.0f}).with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true});
        SceneObject *po = piece, *eo = extra;
        a.behaviour<Crack>([po, eo](Crack& c) {
            c.obj = po;
            c.obj2 = eo;
        });
        area = &a.object();
        t.start(b);
        t.step(2, kDt);
    }
    Crack& crack() { return *area->get<Crack>(); }
    // The area is placed directly, not moved along a path, and the steps after it let old contacts
    // end and new ones begin.
    void moveArea(Vec3 to) {
        area->transform().setPosition(to);
        t.step(2, kDt);
    }
    // Centred at 1.2 the area spans 0.7 to 1.7, so it is clear of the floor's top at 0.
    const Vec3 kOverThePlayer{0.0f, 1.2f, 0.0f};  // touches the player, not the floor
    const Vec3 kLifted{5.0f, 3.0f, 0.0f};
    const Vec3 kOnTheFloor{5.0f, 0.0f, 0.0f};
};

TEST_F(CrackScene, PlayerSteppingInRemovesThePieceWhileItTouchesTheGround) {
    build();
    EXPECT_TRUE(crack().isTouchGround);
    EXPECT_EQ(piece->layer(), 0);
    t.press(Key::D);
    for (int i = 0; i < 120 && piece->activeSelf(); ++i) t.step(1, kDt);
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_FALSE(extra->activeSelf());
}

TEST_F(CrackScene, LiftedOffTheGroundItHoldsUntilSetDownAgain) {
    build();
    moveArea(kLifted);
    EXPECT_FALSE(crack().isTouchGround);
    // The piece's layer follows the contact: 8 while lifted, 0 again once the area touches the
    // ground.
    EXPECT_EQ(piece->layer(), 8);
    // Here the area lies on the player itself, so the piece survives only because the ground
    // contact is missing.
    moveArea(kOverThePlayer);
    EXPECT_TRUE(piece->activeSelf());
    EXPECT_TRUE(extra->activeSelf());
    moveArea(kOnTheFloor);
    EXPECT_TRUE(crack().isTouchGround);
    EXPECT_EQ(piece->layer(), 0);
    t.press(Key::D);
    for (int i = 0; i < 120 && piece->activeSelf(); ++i) t.step(1, kDt);
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_FALSE(extra->activeSelf());
}

TEST_F(CrackScene, WithoutItsSecondObjectThePlayerRemovesNothing) {
    build();
    crack().obj2 = nullptr;
    t.press(Key::D);
    t.step(120, kDt);
    EXPECT_TRUE(piece->activeSelf()) << "the removal ends at obj2, before the piece";
}

// An "Enemy" without an animator: the stay ends at the animator, before the slime is cracked and
// before obj2 goes.
TEST_F(CrackScene, EnemyWithoutAnAnimatorIsNotCracked) {
    SceneBuilder b = t.builder();
    l = buildLevel(b);
    piece = &b.object("Piece").object();
    extra = &b.object("Extra").object();
    ObjectBuilder e = b.object("Walker", {.tag = "Enemy", .position = {5.0f, 0.5f, 0.0f}});
    e.with<Body>({.gravityScale = 0.0f}).with<Collider>({.size = {0.8f, 0.8f}}).behaviour<SHIlaimu>();
    SceneObject& walker = e.object();
    ObjectBuilder a = b.object("CrackArea", {.position = {5.0f, 0.0f, 0.0f}});
    a.with<Body>({.gravityScale = 0.0f}).with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true});
    SceneObject *po = piece, *eo = extra;
    a.behaviour<Crack>([po, eo](Crack& c) {
        c.obj = po;
        c.obj2 = eo;
    });
    t.start(b);
    t.step(4, kDt);
    EXPECT_FALSE(walker.get<SHIlaimu>()->isCrack);
    EXPECT_TRUE(extra->activeSelf());
}

TEST_F(CrackScene, SlimeStandingInItIsCrackedEveryStepAndDiesOfOneBlow) {
    SceneBuilder b = t.builder();
    l = buildLevel(b);
    piece = &b.object("Piece").object();
    extra = &b.object("Extra").object();
    SceneObject& slime = addSlime(b, l, {.position = {5.0f, 0.5f, 0.0f}, .canBeAttact = false});
    ObjectBuilder a = b.object("CrackArea", {.position = {5.0f, 0.0f, 0.0f}});
    a.with<Body>({.gravityScale = 0.0f}).with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true});
    SceneObject *po = piece, *eo = extra;
    a.behaviour<Crack>([po, eo](Crack& c) {
        c.obj = po;
        c.obj2 = eo;
    });
    SceneObject& hit = addHitArea(b, {5.0f, 0.5f, 0.0f});
    t.start(b);
    t.step(4, kDt);
    EXPECT_TRUE(slime.get<SHIlaimu>()->isCrack);
    EXPECT_FALSE(extra->activeSelf());
    // An enemy takes obj2 away but leaves the piece, unlike the player, who removes both.
    EXPECT_TRUE(piece->activeSelf());
    const int cracks = slime.get<Animator>()->triggerCount("Crack");
    // Four steps ran, and one is allowed for the contact to begin.
    EXPECT_GE(cracks, 3);
    t.step(2, kDt);
    // Two more steps must add exactly two triggers, so the crack repeats each step and not once
    // per entry.
    EXPECT_EQ(slime.get<Animator>()->triggerCount("Crack"), cracks + 2);
    EXPECT_TRUE(slime.get<SHIlaimu>()->isAlive);
    hit.activate();  // a slime that cannot be hit otherwise
    t.step(2, kDt);
    EXPECT_FALSE(slime.get<SHIlaimu>()->isAlive);
}

// ---- DestoryDown ----

// A block on the player's ground layer, bumped or stood on.
struct BumpCase {
    const char* name;
    Vec3 block;
    Vec3 playerAt;
    Key key;  // Space to jump, D to walk
    bool removed;
    bool jumpUnderACeiling = false;  // also jump, under another ground object at y 1.3
};
void PrintTo(const BumpCase& c, std::ostream* os) { *os << c.name; }

struct DestoryDownBumps : ::testing::TestWithParam<BumpCase> {};

TEST_P(DestoryDownBumps, GoesOnlyWhenBumpedFromBelow) {
    const BumpCase& c = GetParam();
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    buildLevel(b, {.position = c.playerAt});
    // With a ceiling the block is 1.3 high around y 0.65, so its top is at 1.3, level with the
    // ceiling's underside at 1.8 - 0.5. The jumping player can then touch its side while what is
    // overhead is the ceiling.
    SceneObject* block = &b.object("Block", {.tag = "Ground", .layer = kGroundLayer, .position = c.block})
                              .with<Collider>({.size = {2.0f, c.jumpUnderACeiling ? 1.3f : 1.0f}})
                              .behaviour<DestoryDown>()
                              .object();
    if (c.jumpUnderACeiling) {
        b.object("Ceiling", {.tag = "Ground", .layer = kGroundLayer, .position = {0.0f, 1.8f, 0.0f}})
            .with<Collider>({.size = {6.0f, 1.0f}});
    }
    t.start(b);
    t.step(20, kDt);  // settle (a player set on the block lands on it)
    EXPECT_TRUE(block->activeSelf());
    if (c.jumpUnderACeiling) t.press(Key::Space);
    t.press(c.key);
    t.step(40, kDt);
    EXPECT_EQ(block->activeSelf(), !c.removed);
}

// In the first case the block's underside is at 2.5 - 0.5 = 2.0, above the player's head; in the
// second its top is at 1.0 and the player drops onto it from 1.6.
INSTANTIATE_TEST_SUITE_P(
    Ways, DestoryDownBumps,
    ::testing::Values(
        BumpCase{"JumpIntoItFromBelow", {0.0f, 2.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, Key::Space, true},
        BumpCase{"JumpingOnItLeavesIt", {0.0f, 0.5f, 0.0f}, {0.0f, 1.6f, 0.0f}, Key::Space, false},
        BumpCase{"WalkingIntoItsSideLeavesIt", {2.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, Key::D, false},
        BumpCase{"SideBumpWhileTheRayHitsACeilingLeavesIt",
                 {1.5f, 0.65f, 0.0f},
                 {0.0f, 0.5f, 0.0f},
                 Key::D,
                 false,
                 true}),
    kCaseName);

// ---- DestoryWithJump ----

struct FloorCase {
    const char* name;
    bool canDestroy;
    bool needProp;
    bool back;
    bool fireFirst;  // the Trigger has fired before the landing
    float speed;
    bool broken;
};
void PrintTo(const FloorCase& c, std::ostream* os) { *os << c.name; }

struct DestoryWithJumpLandings : Drop, ::testing::WithParamInterface<FloorCase> {};

TEST_P(DestoryWithJumpLandings, BreaksUnderAFastLandingWhenBreakable) {
    const FloorCase& c = GetParam();
    SceneBuilder b = t.builder();
    Drop::build(b);
    SceneObject* sensor = &addTrigger(b);
    SceneObject* floor = &b.object("Floor", {.position = {0.0f, 0.0f, 0.0f}})
                              .with<Collider>({.size = {4.0f, 0.5f}, .isSensor = true})
                              .behaviour<DestoryWithJump>([&c, sensor](DestoryWithJump& d) {
                                  d.CanDestroy = c.canDestroy;
                                  d.NeedProp = c.needProp;
                                  d.Back = c.back;
                                  d.Trigger = sensor;
                              })
                              .object();
    t.start(b);
    t.step(3, kDt);
    // Set by hand after the start, then given one step, so that the floor has seen the trigger
    // before the player lands.
    sensor->get<Trigger>()->isTrigger = c.fireFirst;
    t.step(1, kDt);
    l.p.player->transform().setPosition({0.0f, 3.0f, 0.0f});
    // The sideways speed of 1 moves the player about half a unit in a fall of 5 at speed 10, well
    // within the 4 wide floor.
    l.p.body().setVelocity({1.0f, c.speed});
    for (int i = 0; i < 100 && floor->activeSelf() && l.p.player->transform().position().y > -2.0f; ++i)
        t.step(1, kDt);
    EXPECT_EQ(floor->activeSelf(), !c.broken);
    // A break sets the falling speed to zero; a floor that holds is a sensor and leaves the speed
    // exactly as set, since there is no gravity.
    EXPECT_EQ(l.p.body().velocity().y, c.broken ? 0.0f : c.speed);
    EXPECT_EQ(floor->get<DestoryWithJump>()->Player, l.p.player);
}

INSTANTIATE_TEST_SUITE_P(
    Landings, DestoryWithJumpLandings,
    ::testing::Values(FloorCase{"FastLandingBreaks", true, false, false, false, -12.0f, true},
                      FloorCase{"SlowerLandingHolds", true, false, false, false, -10.0f, false},
                      FloorCase{"LandingAtExactly11Holds", true, false, false, false, -11.0f, false},
                      FloorCase{"NotBreakable", false, false, false, false, -20.0f, false},
                      FloorCase{"NeedPropBeforeTheTriggerHolds", false, true, false, false, -20.0f, false},
                      FloorCase{"NeedPropAfterTheTriggerBreaks", false, true, false, true, -20.0f, true},
                      FloorCase{"BackAfterTheTriggerHolds", true, false, true, true, -20.0f, false},
                      FloorCase{"BackBeforeTheTriggerBreaks", true, false, true, false, -20.0f, true},
                      FloorCase{"NeedPropWinsOverBack", false, true, true, true, -20.0f, true}),
    kCaseName);

TEST(DestoryWithJump, FallGoesOnFromRestAfterTheBreak) {
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    // Gravity is left on here, unlike in Drop, so the speed comes from a real fall from y 8.
    Level l = buildLevel(b, {.floor = false, .position = {0.0f, 8.0f, 0.0f}});
    SceneObject* floor = &b.object("Floor")
                              .with<Collider>({.size = {4.0f, 0.5f}, .isSensor = true})
                              .behaviour<DestoryWithJump>([](DestoryWithJump& d) { d.CanDestroy = true; })
                              .object();
    t.start(b);
    float before = 0.0f;
    for (int i = 0; i < 100 && floor->activeSelf(); ++i) {
        // Read before the step, so after the loop it is the speed just before the landing, not the
        // zero the break leaves behind.
        before = l.p.body().velocity().y;
        t.step(1, kDt);
    }
    EXPECT_FALSE(floor->activeSelf());
    EXPECT_LT(before, -11.0f);
    EXPECT_EQ(l.p.body().velocity().y, 0.0f);
    t.step(1, kDt);
    // One step of gravity from rest gives a small downward speed; had the fall kept its speed it
    // would still be below -11.
    EXPECT_LT(l.p.body().velocity().y, 0.0f);
    EXPECT_GT(l.p.body().velocity().y, -1.0f);
}

// The player's fall is stopped before the floor goes: with `Player` emptied after creation the
// landing ends there and the floor stays.
TEST(DestoryWithJump, WithoutItsPlayerTheFloorStays) {
    TestEngine t{playerPhysics()};
    SceneBuilder b = t.builder();
    Level l = buildLevel(b, {.floor = false, .position = {0.0f, 8.0f, 0.0f}});
    SceneObject* floor = &b.object("Floor")
                              .with<Collider>({.size = {4.0f, 0.5f}, .isSensor = true})
                              .behaviour<DestoryWithJump>([](DestoryWithJump& d) { d.CanDestroy = true; })
                              .object();
    t.start(b);
    t.step(1, kDt);
    // Done after the first step, because a Player emptied earlier could be filled in again at
    // creation.
    floor->get<DestoryWithJump>()->Player = nullptr;
    float lowest = 0.0f;
    for (int i = 0; i < 100 && l.p.player->transform().position().y > -3.0f; ++i) {
        t.step(1, kDt);
        // The greatest falling speed is kept, since the floor holding proves nothing if the
        // landing was slower than 11.
        lowest = std::min(lowest, l.p.body().velocity().y);
    }
    EXPECT_LT(lowest, -11.0f) << "the landing was fast enough";
    EXPECT_TRUE(floor->activeSelf());
}

// ---- registration ----

struct Registration {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> privates;
};
void PrintTo(const Registration& c, std::ostream* os) { *os << c.name; }

struct BreakableRegistration : ::testing::TestWithParam<Registration> {};

TEST_P(BreakableRegistration, FieldsInDeclarationOrder) {
    const Registration& c = GetParam();
    TestEngine t;
    const Registered r = registered(t.engine(), c.name);
    // Vectors are compared in order, so moving a registered field fails here as much as renaming
    // one.
    EXPECT_EQ(r.fields, c.fields);
    EXPECT_EQ(r.privates, c.privates);
    EXPECT_TRUE(r.methods.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Types, BreakableRegistration,
    ::testing::Values(
        Registration{"Brige", {"CanBeBrake", "SpeedY", "Player", "brige", "isBreak"}, {"SpeedY", "isBreak"}},
        Registration{"Crack", {"isTouchGround", "obj", "obj2"}, {}}, Registration{"DestoryDown", {}, {}},
        Registration{"DestoryWithJump", {"CanDestroy", "Player", "Trigger", "NeedProp", "Back"}, {}}),
    kCaseName);

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
