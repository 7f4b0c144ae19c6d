/*
 * Plays the chasing hazards against a real player in small scenes, then checks how they and some
 * other hazards are registered. Each of the three fixtures builds a level with one hazard, starts
 * it and returns its behaviour; a test moves the player or changes a field, steps 0.02 s frames
 * and reads the hazard's body. Two of them take gravity off the player, always or on request, so
 * that a speed or height given to it stays put. The registration tests need no scene: they ask a
 * bare engine for field names, kinds and link targets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gadgets/bounce.h"
#include "hazards/chasers.h"
#include "hazards/hazard_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// One arrangement around a walker standing at x 0, and whether it should wake.
struct SightCase {
    const char* name;
    Vec3 player;                               // where the player stands (on the floor, or on a ledge)
    int mask;                                  // the layer the walker's PlayerMask names
    std::function<void(SceneBuilder&)> extra;  // something put in the way
    bool sees;
};
void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }

// A layer kept for the test walls. It must differ from the player's, or the wall meant to be off
// the mask would be on it.
constexpr int kWallLayer = 13;

// A walker floating at the player's height (a sensor with gravity 0, so it never bumps into the
// player), its sight rays 6 long at its own height.
struct WalkerTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* walker = nullptr;

    // Builds the level, then the obstacles from extra, then the walker, and starts the scene. The
    // defaults suit most tests; the scale of 1.5 is not 1, so that a facing written as a bare sign
    // would show up as a lost size.
    FollowPlayerX& build(Vec3 at, std::function<void(FollowPlayerX&)> setup = {}, PlayerOptions p = {},
                         const std::function<void(SceneBuilder&)>& extra = {},
                         Vec3 scale = {1.5f, 1.0f, 1.0f}) {
        SceneBuilder b = t.builder();
        l = buildLevel(b, p);
        if (extra) extra(b);
        ObjectBuilder w = b.object("Walker", {.tag = "Enemy", .position = at, .scale = scale});
        w.with<Body>({.gravityScale = 0.0f}).with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true});
        w.behaviour<FollowPlayerX>([setup](FollowPlayerX& f) {
            f.PlayerMask = LayerMask::only(kPlayerLayer);
            f.lengh = 6.0f;
            f.LeftSpeedX = -3.0f;
            f.RightSpeedX = 3.0f;
            // Runs after the defaults, so a test can replace any of them; the sight cases change
            // the mask this way.
            if (setup) setup(f);
        });
        walker = &w.object();
        t.start(b);
        return *walker->get<FollowPlayerX>();
    }
    void frames(int n = 1) { t.step(n, kDt); }
    Body& body() { return *walker->get<Body>(); }
    float x() { return walker->transform().position().x; }
    float scaleX() { return walker->transform().localScale().x; }
};

class WalkerSight : public WalkerTest, public ::testing::WithParamInterface<SightCase> {};

// Checks both the flag and its effect: a walker that has seen something must move, and one that
// has not must still be exactly where it was put.
TEST_P(WalkerSight, WakesOnlyWhenARayMeetsSomethingOnItsMask) {
    const SightCase& c = GetParam();
    FollowPlayerX& f = build(
        {0.0f, 0.5f, 0.0f}, [&c](FollowPlayerX& w) { w.PlayerMask = LayerMask::only(c.mask); },
        {.position = c.player}, c.extra);
    // At speed 3 these twenty frames cover about 1.2 units, so a walker that woke is still on its
    // way and has a speed to check.
    frames(20);
    EXPECT_EQ(f.isSee, c.sees);
    if (c.sees) {
        EXPECT_NE(body().velocity().x, 0.0f);
    } else {
        EXPECT_EQ(body().velocity().x, 0.0f);
        EXPECT_EQ(x(), 0.0f);
    }
}

// Its top is at 2.5 + 0.5 = 3, which holds up the player placed at 3.5. Its underside is at 2,
// well above the sight line at 0.5, so the ledge itself does not get in the way.
void ledge(SceneBuilder& b) {
    b.object("Ledge", {.tag = "Ground", .layer = kGroundLayer, .position = {4.0f, 2.5f, 0.0f}})
        .with<Collider>({.size = {3.0f, 1.0f}});
}
// Covers x 2.25 to 2.75 from the floor up to 4, so it crosses the sight line between the walker at
// 0 and a player at 5.
void wall(SceneBuilder& b, int layer) {
    b.object("Wall", {.layer = layer, .position = {2.5f, 2.0f, 0.0f}}).with<Collider>({.size = {0.5f, 4.0f}});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkerSight,
    ::testing::Values(SightCase{"PlayerToTheRightWithinReach", {5.0f, 0.5f, 0.0f}, kPlayerLayer, {}, true},
                      SightCase{"PlayerToTheLeftWithinReach", {-5.0f, 0.5f, 0.0f}, kPlayerLayer, {}, true},
                      SightCase{"PlayerBeyondTheRaysReach", {6.5f, 0.5f, 0.0f}, kPlayerLayer, {}, false},
                      SightCase{"PlayerAboveTheSightLine", {4.0f, 3.5f, 0.0f}, kPlayerLayer, ledge, false},
                      SightCase{
                          "PlayerOnALayerTheMaskDoesNotName", {3.0f, 0.5f, 0.0f}, kBlockLayer, {}, false},
                      SightCase{"WallOffTheMaskDoesNotBlock",
                                {5.0f, 0.5f, 0.0f},
                                kPlayerLayer,
                                [](SceneBuilder& b) { wall(b, kWallLayer); },
                                true},
                      // Any hit counts as a sighting, so a wall on the mask wakes the walker by itself.
                      SightCase{"WallOnTheMaskCountsAsASighting",
                                {-9.0f, 0.5f, 0.0f},
                                kWallLayer,
                                [](SceneBuilder& b) { wall(b, kWallLayer); },
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkerTest, WalksToThePlayersXFacingItsWayAndStandsLevelWithIt) {
    FollowPlayerX& f = build({-5.0f, 0.5f, 0.0f});
    frames();
    // A single frame is enough for the first sighting: the player is 5 away and the rays reach 6.
    ASSERT_TRUE(f.isSee);
    EXPECT_FLOAT_EQ(body().velocity().x, 3.0f);
    EXPECT_EQ(scaleX(), -1.5f);  // facing right
    // Five units at speed 3 take about 1.7 s, so after 2 s the walker has arrived and come to
    // rest.
    t.run(2.0f, kDt);
    EXPECT_EQ(body().velocity().x, 0.0f);
    // The slack of 0.06 is one frame of walking, 3 × 0.02.
    EXPECT_LE(std::fabs(x()), 0.2f + 0.06f);
    EXPECT_EQ(scaleX(), -1.5f);  // standing keeps the facing
    const float stood = x();
    frames(10);
    // Exactly equal on purpose: a walker that kept correcting itself around the player would move
    // by at least a frame's step.
    EXPECT_EQ(x(), stood);

    // The player now runs off to the left, leaving the standing band, and the walker has to turn
    // and set off again.
    t.press(Key::A);
    t.run(0.5f, kDt);
    EXPECT_FLOAT_EQ(body().velocity().x, -3.0f);
    EXPECT_EQ(scaleX(), 1.5f);
    EXPECT_LT(x(), stood);
}

// Until its first sighting the walker writes nothing: a drift given to its body stays.
TEST_F(WalkerTest, AnUnawareWalkerLeavesItsBodyAlone) {
    // Twenty units away is far beyond rays of 6, so the walker stays unaware for all three frames.
    FollowPlayerX& w = build({20.0f, 0.5f, 0.0f}, {}, {.gravityScale = 0.0f});
    body().setVelocity({1.5f, 0.0f});
    frames(3);
    EXPECT_FALSE(w.isSee);
    EXPECT_EQ(body().velocity().x, 1.5f);
    EXPECT_EQ(scaleX(), 1.5f);
}

TEST_F(WalkerTest, OnceSeenThePlayerIsFollowedOutOfSightAndFromAbove) {
    FollowPlayerX& f = build({-5.0f, 0.5f, 0.0f}, {}, {.gravityScale = 0.0f});
    frames();
    ASSERT_TRUE(f.isSee);
    // Without gravity the player stays at this height, so for the whole chase the sight rays have
    // nothing to meet there.
    l.p.player->transform().setPosition({12.0f, 8.0f, 0.0f});  // far beyond the rays, high above
    // From -5 to 12 is 17 units, about 5.7 s at speed 3.
    t.run(6.0f, kDt);
    EXPECT_TRUE(f.isSee);
    EXPECT_NEAR(x(), 12.0f, 0.2f + 0.06f);
    // Only the horizontal distance counts: the walker stands still although the player is 7.5
    // above it.
    EXPECT_EQ(body().velocity().x, 0.0f);
}

// The bounds are compared in double precision: a float distance of 0.2f is a little more than 0.2.
struct BandCase {
    // A distance from the player and the speed the walker should choose there.
    const char* name;
    float offset;  // walker x minus player x
    float speedX;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class WalkerBand : public WalkerTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(WalkerBand, StandsWithinTwoTenthsOfThePlayerBoundsIncluded) {
    const BandCase& c = GetParam();
    // isSee is set by hand, so the result depends on the distance alone and not on what the rays
    // meet at such close range.
    build({c.offset, 0.5f, 0.0f}, [](FollowPlayerX& w) { w.isSee = true; }, {.gravityScale = 0.0f});
    // One frame is enough, and more would be wrong: a walker just outside the band would step into
    // it and stop.
    frames();
    EXPECT_EQ(body().velocity().x, c.speedX);
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkerBand,
                         ::testing::Values(BandCase{"Level", 0.0f, 0.0f},
                                           BandCase{"JustInsideRight", 0.19f, 0.0f},
                                           BandCase{"JustInsideLeft", -0.19f, 0.0f},
                                           BandCase{"FloatTwoTenthsRight", 0.2f, -3.0f},
                                           BandCase{"FloatTwoTenthsLeft", -0.2f, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A starting x scale, the side the walker starts on, and the scale it should have while chasing.
struct FacingCase {
    const char* name;
    float startScale;
    float walkerX;
    float scaleWhileChasing;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class WalkerFacing : public WalkerTest, public ::testing::WithParamInterface<FacingCase> {};

// Chasing left gives a positive x scale and chasing right a negative one, whichever sign it
// started with. A start of -2 on the player's right becomes 2, so the sign is set and not merely
// flipped.
TEST_P(WalkerFacing, FacesByTheMagnitudeOfItsStartingScale) {
    const FacingCase& c = GetParam();
    // The empty arguments keep the default setup, player and obstacles in order to reach the
    // scale.
    build({c.walkerX, 0.5f, 0.0f}, {}, {}, {}, {c.startScale, 0.5f, 1.0f});
    frames(2);
    // Comparing the whole vector also shows that the 0.5 in y and the 1 in z are left alone.
    EXPECT_EQ(walker->transform().localScale(), (Vec3{c.scaleWhileChasing, 0.5f, 1.0f}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkerFacing,
                         ::testing::Values(FacingCase{"NegativeScaleChasingLeft", -2.0f, 4.0f, 2.0f},
                                           FacingCase{"NegativeScaleChasingRight", -2.0f, -4.0f, -2.0f},
                                           FacingCase{"PositiveScaleChasingLeft", 2.0f, 4.0f, 2.0f},
                                           FacingCase{"PositiveScaleChasingRight", 2.0f, -4.0f, -2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- JumpWithPlayer ----

// A slime with gravity on the floor, away from the player, its foot rays 0.6 long 0.4 to each
// side. The player floats (gravity 0), so a vertical speed written to it stays as written.
struct JumperTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* slime = nullptr;

    // Puts the jumper on a slime that is given its gravity here, starts the scene and lets it
    // settle. extra runs before the slime is made and can add ground for its feet.
    JumpWithPlayer& build(Vec3 at = {4.0f, 0.5f, 0.0f},
                          const std::function<void(SceneBuilder&)>& extra = {}) {
        SceneBuilder b = t.builder();
        l = buildLevel(b, {.gravityScale = 0.0f});
        if (extra) extra(b);
        slime = &addSlime(b, l, {.position = at, .canBeAttact = false});
        slime->get<Body>()->setGravityScale(1.0f);
        b.behaviour<JumpWithPlayer>(*slime, [](JumpWithPlayer& j) {
            j.JumpSpeed = 9.0f;
            j.Ground = LayerMask::only(kGroundLayer);
            j.footDistance = 0.4f;
            j.distanceGround = 0.6f;
        });
        t.start(b);
        // Gives the foot rays a few frames to find the floor, so tests begin with isGround set.
        frames(3);
        return *slime->get<JumpWithPlayer>();
    }
    void frames(int n = 1) { t.step(n, kDt); }
    Body& body() { return *slime->get<Body>(); }
    // Writes only the vertical speed. The player has no gravity in scenes from build, so one call
    // keeps it rising until something else changes that.
    void playerRises(float vy) { l.p.body().setVelocityY(vy); }
    // Frames among the next `n` in which the slime took off: its vertical speed went up (gravity
    // only takes it down). `peak` is the highest it got.
    std::vector<int> takeOffs(int n) {
        // Entries count from 0 at the call, so a take-off on the very next frame is entry 0.
        std::vector<int> at;
        float before = body().velocity().y;
        for (int i = 0; i < n; ++i) {
            frames();
            const float vy = body().velocity().y;
            if (vy > before + 1.0f) at.push_back(i);
            before = vy;
            // peak is not reset between calls, so it covers every frame watched so far in the
            // test.
            peak = std::max(peak, slime->transform().position().y);
        }
        return at;
    }
    float peak = 0.0f;
};

// A player's vertical speed, whether the slime lives, and whether it should jump.
struct JumpCase {
    const char* name;
    float playerVy;
    bool alive;
    bool jumps;
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class JumperCopies : public JumperTest, public ::testing::WithParamInterface<JumpCase> {};

// The bound itself is excluded: 5 gives no jump and 5.01 does. The direction matters as well,
// since falling at 10 is just as fast but must not trigger one.
TEST_P(JumperCopies, JumpsOnlyWhileThePlayerRisesFasterThanFive) {
    const JumpCase& c = GetParam();
    JumpWithPlayer& j = build();
    // Without ground under it the slime could not jump in any case, and the cases that expect no
    // jump would pass for the wrong reason.
    ASSERT_TRUE(j.isGround);
    slime->get<SHIlaimu>()->isAlive = c.alive;
    playerRises(c.playerVy);
    frames();
    // The exact 9 holds only in the frame that writes it; one frame of gravity 30 would already
    // bring it down to 8.4. Comparing with c.jumps checks the jumping and the still cases in one
    // line.
    EXPECT_EQ(body().velocity().y == 9.0f, c.jumps);
    // The private flag has to agree with the speed: set by the jump, and left clear when there was
    // none.
    EXPECT_EQ(fieldOf<bool>(t.engine(), j, "isJumpping"), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumperCopies,
                         ::testing::Values(JumpCase{"PlayerStanding", 0.0f, true, false},
                                           JumpCase{"PlayerRisingAtFive", 5.0f, true, false},
                                           JumpCase{"PlayerRisingJustFasterThanFive", 5.01f, true, true},
                                           JumpCase{"PlayerJumping", 10.0f, true, true},
                                           JumpCase{"PlayerFallingFast", -10.0f, true, false},
                                           JumpCase{"DeadSlimeWithThePlayerJumping", 10.0f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scene is built by hand because build takes gravity off the player, and a real jump needs it.
TEST_F(JumperTest, CopiesTheRealJumpOfThePlayer) {
    SceneBuilder b = t.builder();
    l = buildLevel(b);
    slime = &addSlime(b, l, {.position = {4.0f, 0.5f, 0.0f}, .canBeAttact = false});
    slime->get<Body>()->setGravityScale(1.0f);
    b.behaviour<JumpWithPlayer>(*slime, [](JumpWithPlayer& j) {
        j.JumpSpeed = 9.0f;
        j.Ground = LayerMask::only(kGroundLayer);
        j.footDistance = 0.4f;
        j.distanceGround = 0.6f;
    });
    t.start(b);
    t.run(0.5f, kDt);
    // Half a second of settling has passed, so the slime must now stay down until the key is
    // pressed.
    EXPECT_TRUE(takeOffs(30).empty());
    t.tap(Key::Space);
    // A hop lasts about thirty frames, so this window has room for one take-off and no second.
    EXPECT_EQ(takeOffs(30).size(), 1u);
    // A start at 9 under gravity 30 climbs 81 / 60 = 1.35, from 0.5 to about 1.85. The bar of 1.5
    // tells a full hop from a twitch.
    EXPECT_GT(peak, 1.5f);
}

TEST_F(JumperTest, TakesOffAgainOnlyOnceItsFeetHaveTouchedGround) {
    build();
    playerRises(8.0f);  // for good: the player keeps rising
    const std::vector<int> at = takeOffs(80);
    // A hop of 9 up under gravity 30 lasts 0.6 s, 30 frames; in between it never takes off.
    ASSERT_GE(at.size(), 2u);
    // The slime stands on the ground and the player already rises, so the first frame takes off
    // without delay.
    EXPECT_EQ(at[0], 0);
    EXPECT_NEAR(at[1] - at[0], 31, 2);
}

TEST_F(JumperTest, AfterAHighJumpPickupItsJumpsTakeOffAtSixteen) {
    JumpWithPlayer& j = build();
    // This second builder works on the running scene, so the pickup appears after the start, right
    // on top of the slime.
    SceneBuilder b(t.scene());
    b.object("HighJump", {.position = slime->transform().position()})
        .with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true})
        .behaviour<JumpHigh>();
    frames(2);
    // The pickup raises the jumper's own JumpSpeed from 9 to 16. The jump below then proves that
    // the new value is really used.
    ASSERT_EQ(j.JumpSpeed, 16.0f);
    playerRises(8.0f);
    frames();
    EXPECT_EQ(body().velocity().y, 16.0f);
}

TEST_F(JumperTest, BeforeItsFirstJumpItStillThinksItStandsAfterLeavingTheGround) {
    JumpWithPlayer& j = build();
    // Lifted well clear of the floor without a jump. The flag found earlier stays set, because
    // leaving the ground in this way does not clear it.
    slime->transform().setPosition({4.0f, 6.0f, 0.0f});
    frames();
    EXPECT_TRUE(j.isGround);
    playerRises(8.0f);
    frames();
    EXPECT_EQ(body().velocity().y, 9.0f);  // takes off in mid-air
    frames(3);
    // After the jump the feet are checked again and find nothing below, so from here on the slime
    // really counts as airborne.
    EXPECT_FALSE(j.isGround);
    EXPECT_LT(body().velocity().y, 9.0f);
}

// Where the post stands and whether a foot ray should find it.
struct FootCase {
    const char* name;
    float postX;  // a thin ground post under the hovering slime (its feet are at 3.6 and 4.4)
    bool jumps;
};
void PrintTo(const FootCase& c, std::ostream* os) { *os << c.name; }

class JumperFeet : public JumperTest, public ::testing::WithParamInterface<FootCase> {};

// The slime hovers (gravity 0) high above the floor with a post just below one of its feet, or
// between them where neither foot ray passes: one foot on ground is enough to take off.
TEST_P(JumperFeet, EitherFootOnGroundIsEnoughToTakeOff) {
    const FootCase& c = GetParam();
    JumpWithPlayer& j = build({4.0f, 0.5f, 0.0f}, [&c](SceneBuilder& b) {
        // The post's top is at 2.2 + 0.25 = 2.45. Rays of 0.6 from a slime at height 3 reach down
        // to 2.4, so they meet it by only 0.05; changing either height means checking the other.
        b.object("Post", {.tag = "Ground", .layer = kGroundLayer, .position = {c.postX, 2.2f, 0.0f}})
            .with<Collider>({.size = {0.1f, 0.5f}});
    });
    body().setGravityScale(0.0f);
    // Clears any speed left from standing with gravity, so the slime hovers exactly where it is
    // put next.
    body().setVelocity({0.0f, 0.0f});
    slime->transform().setPosition({4.0f, 3.0f, 0.0f});
    // build left the flag set from the floor, and it would stay set in the air. Cleared, it can
    // come back only through a foot ray meeting the post.
    j.isGround = false;
    playerRises(10.0f);
    // The ground check and the take-off both have to happen within this one frame.
    frames();
    EXPECT_EQ(j.isGround, c.jumps);
    EXPECT_EQ(body().velocity().y == 9.0f, c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumperFeet,
                         ::testing::Values(FootCase{"PostUnderTheLeftFoot", 3.6f, true},
                                           FootCase{"PostUnderTheRightFoot", 4.4f, true},
                                           FootCase{"PostBetweenTheFeet", 4.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- FallFollow ----

// A falling sensor with gravity 0 high above the player, on a Trigger set by hand.
struct FallerTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* faller = nullptr;
    SceneObject* sensor = nullptr;

    // With linked false the faller gets no Trigger, but the area is still built, so fire works in
    // both setups.
    FallFollow& build(Vec3 at = {0.0f, 6.0f, 0.0f}, bool linked = true) {
        SceneBuilder b = t.builder();
        l = buildLevel(b);
        sensor = &addTrigger(b);
        ObjectBuilder f = b.object("Faller", {.position = at});
        f.with<Body>({.gravityScale = 0.0f}).with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true});
        SceneObject* s = linked ? sensor : nullptr;
        f.behaviour<FallFollow>([s](FallFollow& ff) {
            ff.Speed = -4.0f;
            ff.Trigger = s;
        });
        faller = &f.object();
        t.start(b);
        return *faller->get<FallFollow>();
    }
    void frames(int n = 1) { t.step(n, kDt); }
    // Sets the flag directly, so no player has to walk into the area.
    void fire() { sensor->get<Trigger>()->isTrigger = true; }
    Body& body() { return *faller->get<Body>(); }
};

// The key to hold, whether it is held, and the horizontal speed the faller should copy.
struct FallCase {
    const char* name;
    Key key;
    bool held;
    float vx;
};
void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class FallerCopies : public FallerTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallerCopies, FallsAtItsSpeedWithThePlayersHorizontalSpeedOnceFired) {
    const FallCase& c = GetParam();
    build();
    // The standing case names a key only to fill the field; held keeps it from being pressed.
    if (c.held) t.press(c.key);
    // Gives the player time to reach its running speed while the flag is clear, so the zero speed
    // below shows that nothing is copied before firing.
    frames(20);
    EXPECT_EQ(body().velocity(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(faller->transform().position().y, 6.0f);
    fire();
    frames(5);
    EXPECT_FLOAT_EQ(body().velocity().x, c.vx);
    EXPECT_FLOAT_EQ(body().velocity().y, -4.0f);
    EXPECT_LT(faller->transform().position().y, 6.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FallerCopies,
                         ::testing::Values(FallCase{"PlayerStanding", Key::D, false, 0.0f},
                                           FallCase{"PlayerRunningRight", Key::D, true, 5.0f},
                                           FallCase{"PlayerRunningLeft", Key::A, true, -5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reaching the player switches the object off and sets its Speed to 0. Once switched on again it
// still follows the player sideways but no longer comes down.
TEST_F(FallerTest, VanishesOnReachingThePlayerAndComesBackWithoutFalling) {
    FallFollow& f = build();
    fire();
    t.run(1.0f, kDt);
    // A second at speed 4 brings the faller's underside from 5.5 to 1.5, still above the player's
    // head at 1, so it must not have vanished yet.
    ASSERT_TRUE(faller->activeSelf());
    t.run(0.5f, kDt);  // 6 high at 4 a second: it reaches the player's head (y 1) after 1.1 s
    EXPECT_FALSE(faller->activeSelf());
    EXPECT_EQ(f.Speed, 0.0f);

    // Moved away while inactive, so that it does not come back on top of the player it has just
    // touched.
    faller->transform().setPosition({0.0f, 6.0f, 0.0f});
    faller->activate();
    t.press(Key::D);
    frames(5);
    EXPECT_FLOAT_EQ(body().velocity().x, 5.0f);
    // Vertical speed stays at 0 although the trigger is still fired, because Speed was cleared and
    // not restored by activate.
    EXPECT_EQ(body().velocity().y, 0.0f);
}

TEST_F(FallerTest, TouchingItBeforeItsTriggerFiresDoesNothing) {
    // Placed at the player's height and in its path, so the run to the right passes straight
    // through it.
    FallFollow& f = build({3.0f, 0.5f, 0.0f});
    t.press(Key::D);
    t.run(1.0f, kDt);  // runs through it
    // Proves that the two really met; otherwise an untouched faller would show nothing.
    EXPECT_GT(l.p.player->transform().position().x, 3.5f);
    EXPECT_TRUE(faller->activeSelf());
    EXPECT_EQ(f.Speed, -4.0f);
}

TEST_F(FallerTest, WithoutItsTriggerItWaitsForGood) {
    build({0.0f, 6.0f, 0.0f}, false);
    // The area's flag is set, but this faller has no link to it, so two seconds pass without a
    // fall.
    fire();
    t.run(2.0f, kDt);
    EXPECT_TRUE(faller->activeSelf());
    EXPECT_EQ(faller->transform().position().y, 6.0f);
}

// ---- registration, for the chasers, the falling things and the giant ----

struct Fields {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> privates;
    std::vector<std::string> methods;
};

class HazardRegistration : public ::testing::TestWithParam<Fields> {};

// The lists are compared in order, so moving, adding or renaming a registered field fails here
// until the table is changed to match.
TEST_P(HazardRegistration, FieldsInDeclarationOrderWithTheirPrivatesAndMethods) {
    const Fields& c = GetParam();
    TestEngine t;
    const Registered r = registered(t.engine(), c.type);
    EXPECT_EQ(r.fields, c.fields);
    EXPECT_EQ(r.privates, c.privates);
    EXPECT_EQ(r.methods, c.methods);
}

// Missile, Tree and HugeMan are checked here by registration alone; no test above builds them.
// AttactOver is the one method in the table.
INSTANTIATE_TEST_SUITE_P(Types, HazardRegistration,
                         ::testing::Values(Fields{"FollowPlayerX",
                                                  {"rb", "Player", "distance", "PlayerMask", "lengh", "isSee",
                                                   "LeftSpeedX", "RightSpeedX", "footDistance", "TranLocalX"},
                                                  {"distance", "TranLocalX"},
                                                  {}},
                                           Fields{"JumpWithPlayer",
                                                  {"rb", "Player", "JumpSpeed", "isGround", "Ground",
                                                   "footDistance", "distanceGround", "isJumpping"},
                                                  {"isJumpping"},
                                                  {}},
                                           Fields{"FallFollow", {"rb", "Speed", "Player", "Trigger"}, {}, {}},
                                           Fields{"Missile", {"isBig", "Acheve", "BoomSource"}, {}, {}},
                                           Fields{"Tree",
                                                  {"Player", "Number", "Trigger", "distance", "isFalling"},
                                                  {"Player", "distance", "isFalling"},
                                                  {}},
                                           Fields{"HugeMan",
                                                  {"Player", "anim", "Gamemanager", "isAttact", "isDie"},
                                                  {"anim"},
                                                  {"AttactOver"}}),
                         [](const auto& info) { return std::string(info.param.type); });

// A link's target is the name of the component its object has to have. For BoomSource that is
// Source, which the field's own name does not tell.
TEST(HazardLinks, LinksNameWhatTheirObjectsMustCarry) {
    TestEngine t;
    const auto target = [&t](const char* type, const char* field) {
        return t->registry().find(type)->field(field)->target;
    };
    EXPECT_EQ(target("FallFollow", "Trigger"), "Trigger");
    EXPECT_EQ(target("Tree", "Trigger"), "Trigger");
    EXPECT_EQ(target("Missile", "Acheve"), "Achievements");
    EXPECT_EQ(target("Missile", "BoomSource"), "Source");
}

// footDistance is a Vec2 on the walker and a plain float on the jumper, so a value written for one
// does not fit the other in spite of the shared name.
TEST(HazardKinds, TheTwoFootOffsetsDiffer) {
    TestEngine t;
    const auto kind = [&t](const char* type, const char* field) {
        return t->registry().find(type)->field(field)->kind;
    };
    EXPECT_EQ(kind("FollowPlayerX", "footDistance"), FieldKind::Vec2);
    EXPECT_EQ(kind("JumpWithPlayer", "footDistance"), FieldKind::Float);
    EXPECT_EQ(kind("FollowPlayerX", "PlayerMask"), FieldKind::LayerMask);
    EXPECT_EQ(kind("JumpWithPlayer", "Ground"), FieldKind::LayerMask);
    EXPECT_EQ(kind("Tree", "Number"), FieldKind::Int);
    EXPECT_EQ(kind("HugeMan", "anim"), FieldKind::Component);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
