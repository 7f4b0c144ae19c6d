#include <gtest/gtest.h>

#include "hazards/hazard_scene.h"
#include "hazards/laser.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The player stands at x 0; the laser sits at x -5 at the player's height, aimed right; walls
// stand behind the player (x 6) and behind the laser (x -8). The laser's line drawer starts
// switched off and in local space, as level data may leave it.
struct LaserTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* laser = nullptr;
    SceneObject* box = nullptr;
    SceneObject* hit = nullptr;
    SceneObject* arm = nullptr;

    // With onArm the laser rides an arm with its pivot at (-6, 0.5), placed and turned on it so
    // that the laser sits and aims in the world as the plain one does; `rotation` turns the arm.
    void build(float rotation = 0.0f, Vec3 scale = {1.0f, 1.0f, 1.0f}, bool withBox = false,
               bool onArm = false) {
        SceneBuilder b = t.builder();
        l = buildLevel(b);
        b.object("WallRight", {.position = {6.0f, 2.0f, 0.0f}}).with<Collider>({.size = {1.0f, 4.0f}});
        b.object("WallLeft", {.position = {-8.0f, 2.0f, 0.0f}}).with<Collider>({.size = {1.0f, 4.0f}});
        if (withBox) {
            box = &b.object("Box", {.tag = "Box", .position = {-2.5f, 0.5f, 0.0f}})
                       .with<Body>({.constraints = Constraints::FreezeRotation})
                       .with<Collider>({.size = {1.0f, 1.0f}})
                       .object();
        }
        hit = &addHitArea(b, {-0.6f, 0.5f, 0.0f});
        SceneObject* gc = l.p.controller;
        ObjectDesc placing{.position = {-5.0f, 0.5f, 0.0f}, .rotation = rotation, .scale = scale};
        if (onArm) {
            arm = &b.object("Arm", {.position = {-6.0f, 0.5f, 0.0f}, .rotation = 90.0f + rotation}).object();
            placing = {.position = {0.0f, -1.0f, 0.0f}, .rotation = -90.0f, .parent = arm};
        }
        laser = &b.object("Laser", placing)
                     .with<LineDrawer>({.worldSpace = false})
                     .behaviour<KillLine>([gc](KillLine& k) { k.GameManager = gc; })
                     .object();
        laser->get<LineDrawer>()->setEnabled(false);
        t.start(b);
    }
    void frames(int n = 1) { t.step(n, kDt); }
    bool lost() { return gameOver(t.engine(), *l.manager); }
    LineDrawer& beam() { return *laser->get<LineDrawer>(); }
};

TEST_F(LaserTest, TakesItsOwnLineDrawerInWorldSpaceAtCreation) {
    build();
    frames();
    EXPECT_EQ(laser->get<KillLine>()->Beam, &beam());
    EXPECT_TRUE(beam().desc.worldSpace);
    EXPECT_TRUE(beam().enabled());
}

TEST_F(LaserTest, BoxInTheWayShieldsThePlayerAndEndsTheBeam) {
    build(0.0f, {1.0f, 1.0f, 1.0f}, true);
    frames(10);
    EXPECT_FALSE(lost());
    EXPECT_EQ(beam().desc.start, (Vec3{-5.0f, 0.5f, 0.0f}));
    EXPECT_NEAR(beam().desc.end.x, -3.0f, 0.02f);
    EXPECT_NEAR(beam().desc.end.y, 0.5f, 1e-4f);
    EXPECT_EQ(beam().desc.end.z, 0.0f);
}

TEST_F(LaserTest, MovingTheBoxAwayKillsInThatFrame) {
    build(0.0f, {1.0f, 1.0f, 1.0f}, true);
    frames(10);
    ASSERT_FALSE(lost());
    box->transform().setPosition({-2.5f, 3.0f, 0.0f});
    box->get<Body>()->setGravityScale(0.0f);
    frames();
    EXPECT_TRUE(lost());
    EXPECT_NEAR(beam().desc.end.x, -0.25f, 0.02f);  // the player's left side
}

TEST_F(LaserTest, BoxOnTheIgnoreRaycastLayerDoesNotShield) {
    build(0.0f, {1.0f, 1.0f, 1.0f}, true);
    box->setLayer(2);
    frames();
    EXPECT_TRUE(lost());
    EXPECT_NEAR(beam().desc.end.x, -0.25f, 0.02f);
}

TEST_F(LaserTest, FirstHitOnTheAttackAreaDoesNotKill) {
    build();
    hit->activate();
    frames(5);
    EXPECT_FALSE(lost());
    EXPECT_NEAR(beam().desc.end.x, -1.2f, 0.02f);
    hit->deactivate();
    frames();
    EXPECT_TRUE(lost());
}

struct AimCase {
    const char* name;
    float rotation;
    float scaleX;
    bool kills;
    float endX;
};
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }

struct LaserAim : LaserTest, ::testing::WithParamInterface<AimCase> {};

TEST_P(LaserAim, FollowsTheRotationAndNotTheScale) {
    const AimCase& c = GetParam();
    build(c.rotation, {c.scaleX, 1.0f, 1.0f});
    frames(3);
    EXPECT_EQ(lost(), c.kills);
    EXPECT_NEAR(beam().desc.end.x, c.endX, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Aims, LaserAim,
                         ::testing::Values(AimCase{"Right", 0.0f, 1.0f, true, -0.25f},
                                           AimCase{"RightMirrored", 0.0f, -1.0f, true, -0.25f},
                                           AimCase{"Left", 180.0f, 1.0f, false, -7.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaserTest, LaserOnATurningArmCastsFromWhereTheArmHoldsItAlongItsWorldAxis) {
    build(90.0f, {1.0f, 1.0f, 1.0f}, false, true);  // the arm holds the laser above its pivot, aimed up
    frames(3);
    ASSERT_FALSE(lost());
    EXPECT_NEAR(beam().desc.start.x, -6.0f, 1e-4f);
    EXPECT_NEAR(beam().desc.start.y, 1.5f, 1e-4f);
    arm->transform().setLocalRotation(90.0f);
    frames();
    EXPECT_TRUE(lost());
    EXPECT_NEAR(beam().desc.start.x, -5.0f, 1e-4f);
    EXPECT_NEAR(beam().desc.start.y, 0.5f, 1e-4f);
    EXPECT_NEAR(beam().desc.end.x, -0.25f, 0.02f);
}

TEST_F(LaserTest, TurningLaserSweepsOntoThePlayer) {
    build(90.0f);  // straight up: meets nothing in the way of the player
    frames(3);
    ASSERT_FALSE(lost());
    laser->transform().setLocalRotation(0.0f);
    frames();
    EXPECT_TRUE(lost());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
