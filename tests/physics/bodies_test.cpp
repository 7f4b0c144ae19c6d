// Bodies through the engine: velocity writes, types, constraints, teleports, units.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/contact_log.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using Events = std::vector<std::string>;

// Drives bodies through a whole engine and checks where they end up and how fast they move. Each
// test makes its own TestEngine, describes objects through a SceneBuilder, calls start and then
// steps in slices of kStep, keeping the object references from the builder to read results later.
// Expected positions follow from speed × steps × 0.02, so 50 steps make one second. Changes made
// between steps go through Body, Transform or the scene's physics, and several tests read the
// result back before the next step.
constexpr float kStep = 0.02f;  // one fixed step per frame

Vec2 pos(const SceneObject& o) { return o.transform().position().xy(); }

TEST(Bodies, AMoverSetToAHorizontalSpeedEveryFrameKeepsItOnTheGround) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // The ground's top is at y = 0.5, just where the underside of the 1 × 1 mover at y = 1 starts.
    b.object("Ground").with<Collider>({.size = {200, 1}});
    // Without friction the ground takes nothing from the horizontal speed, so it can be compared
    // with 3 after each step.
    SceneObject& mover =
        b.object("Mover", {.position = {0, 1}}).with<Body>().with<Collider>({.size = {1, 1}, .friction = 0});
    t.start(b);
    t.step(25, kStep);  // settle on the ground
    Body& body = *mover.get<Body>();
    const float x0 = pos(mover).x;
    for (int i = 0; i < 50; ++i) {
        body.setVelocityX(3.0f);
        t.step(1, kStep);
        EXPECT_FLOAT_EQ(body.velocity().x, 3.0f) << "step " << i;
        EXPECT_NEAR(body.velocity().y, 0.0f, 1e-3f) << "step " << i;
    }
    // 50 steps of 0.02 at speed 3 make 3 units, measured from x0 so that settling does not count.
    EXPECT_NEAR(pos(mover).x - x0, 3.0f, 1e-3f);
}

TEST(Bodies, WritingOneVelocityComponentKeepsTheOther) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Ball").with<Body>().with<Collider>({.shape = ShapeKind::Circle});
    t.start(b);
    Body& body = *o.get<Body>();
    body.setVelocityY(5.0f);
    t.step(10, kStep);
    // Ten steps of gravity take about 1.96 off the 5, so the value to be kept is one the
    // simulation produced, not one the test wrote.
    const float vy = body.velocity().y;
    EXPECT_LT(vy, 5.0f) << "gravity acted";
    body.setVelocityX(-2.5f);
    EXPECT_FLOAT_EQ(body.velocity().x, -2.5f);
    EXPECT_FLOAT_EQ(body.velocity().y, vy);
    body.setVelocityY(1.0f);
    EXPECT_FLOAT_EQ(body.velocity().x, -2.5f);
    EXPECT_FLOAT_EQ(body.velocity().y, 1.0f);
}

TEST(Bodies, VelocityWrittenBeforeTheFirstStepIsKept) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Ball").with<Body>({.gravityScale = 0, .velocity = {1, 0}}).with<Collider>();
    // Written before start, when only the builder has run: the x from the description and the y
    // from this call must both survive, giving (1, 2).
    o.get<Body>()->setVelocityY(2.0f);
    o.get<Body>()->setAngularVelocity(90.0f);
    t.start(b);
    EXPECT_EQ(o.get<Body>()->velocity(), (Vec2{1, 2}));
    t.step(50, kStep);
    EXPECT_NEAR(pos(o).x, 1.0f, 1e-3f);
    EXPECT_NEAR(pos(o).y, 2.0f, 1e-3f);
    // Angular velocity is in degrees per second, so one second at 90 turns the ball by 90 degrees.
    EXPECT_NEAR(o.transform().rotation(), 90.0f, 0.01f);
    EXPECT_NEAR(o.get<Body>()->angularVelocity(), 90.0f, 1e-3f);
}

TEST(Bodies, GravityScaleZeroFloatsAndTwoFallsFaster) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& still = b.object("Still").with<Body>({.gravityScale = 0}).with<Collider>();
    SceneObject& normal = b.object("Normal", {.position = {5, 0}}).with<Body>().with<Collider>();
    SceneObject& heavy =
        b.object("Heavy", {.position = {10, 0}}).with<Body>({.gravityScale = 2}).with<Collider>();
    t.start(b);
    t.step(50, kStep);
    EXPECT_FLOAT_EQ(pos(still).y, 0.0f);
    // Comparing the two falls with each other, rather than with a formula, keeps the error of the
    // time steps out of the check: it scales with gravity too.
    EXPECT_NEAR(pos(heavy).y, 2.0f * pos(normal).y, 0.01f);
    EXPECT_NEAR(normal.get<Body>()->velocity().y, -9.81f, 0.01f);
}

TEST(Bodies, AnImpulseChangesVelocityByImpulseOverMass) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Ball").with<Body>({.gravityScale = 0, .mass = 2}).with<Collider>();
    t.start(b);
    t.step(1, kStep);
    o.get<Body>()->addImpulse({4, -2});
    // No step runs between the impulse and this check, so the velocity must change at once: 4 / 2
    // = 2 and -2 / 2 = -1.
    EXPECT_NEAR(o.get<Body>()->velocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(o.get<Body>()->velocity().y, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(o.get<Body>()->mass(), 2.0f);
}

TEST(Bodies, TheBodyTypeCanChangeWhileRunning) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Block", {.position = {0, 10}}).with<Body>().with<Collider>();
    t.start(b);
    Body& body = *o.get<Body>();
    t.step(10, kStep);
    EXPECT_LT(body.velocity().y, 0.0f);

    body.setBodyType(BodyType::Static);
    t.step(1, kStep);
    // Taken one step after the change of type, so the comparison covers only the 20 steps that
    // follow.
    const Vec2 held = pos(o);
    t.step(20, kStep);
    EXPECT_EQ(pos(o), held);
    EXPECT_EQ(body.velocity(), (Vec2{}));
    EXPECT_EQ(body.bodyType(), BodyType::Static);

    body.setBodyType(BodyType::Kinematic);
    body.setVelocity({2, 0});
    t.step(25, kStep);
    // 25 steps of 0.02 at speed 2 make 1 unit.
    EXPECT_NEAR(pos(o).x, held.x + 1.0f, 1e-3f);
    EXPECT_NEAR(pos(o).y, held.y, 1e-4f) << "kinematic bodies ignore gravity";

    body.setBodyType(BodyType::Dynamic);
    t.step(10, kStep);
    // Back to dynamic, gravity acts again: ten steps from rest drop the block by about 0.2, well
    // past the 0.1 asked for.
    EXPECT_LT(pos(o).y, held.y - 0.1f);
}

TEST(Bodies, FreezeRotationKeepsTheAngleWhileItMoves) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Block", {.rotation = 30})
                         .with<Body>({.constraints = Constraints::FreezeRotation})
                         .with<Collider>();
    t.start(b);
    // Left free, the block would turn by 80 degrees in the 20 steps. The fall checked below shows
    // that only the rotation is held.
    o.get<Body>()->setAngularVelocity(200.0f);
    t.step(20, kStep);
    EXPECT_NEAR(o.transform().rotation(), 30.0f, 1e-3f);
    EXPECT_LT(pos(o).y, -0.1f);
}

TEST(Bodies, AFrozenBodyHoldsUnderGravityAndAHitAndStillHasContacts) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& block = b.object("Block", {.position = {0, 5}})
                             .with<Body>({.constraints = Constraints::FreezeAll})
                             .with<Collider>()
                             .behaviour<ContactLog>();
    // The ball flies level at 0.6 units a step and has 4.2 units of gap to cross, so it hits after
    // about seven steps and leaves the rest of the loop for the block to recover.
    SceneObject& ball = b.object("Ball", {.position = {-5, 5}})
                            .with<Body>({.gravityScale = 0, .velocity = {30, 0}, .mass = 20})
                            .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.3f, .bounciness = 0.5f});
    t.start(b);
    float worst = 0.0f;
    for (int i = 0; i < 100; ++i) {
        t.step(1, kStep);
        // The largest distance from the start after any step. The block may give by up to 0.02
        // under the hit, but must be back within 0.001 at the end.
        worst = std::max(worst, (pos(block) - Vec2{0, 5}).length());
    }
    EXPECT_LT(worst, 0.02f);
    EXPECT_NEAR(pos(block).x, 0.0f, 1e-3f);
    EXPECT_NEAR(pos(block).y, 5.0f, 1e-3f);
    EXPECT_NEAR(block.transform().rotation(), 0.0f, 1e-3f);
    EXPECT_EQ(block.get<Body>()->velocity(), (Vec2{}));
    EXPECT_EQ(block.get<ContactLog>()->events, (Events{"collide Ball"}));
    EXPECT_LT(ball.get<Body>()->velocity().x, 0.0f) << "the ball bounced off";
}

TEST(Bodies, FreezingStopsAMovingBodyAndUnfreezingLetsItGo) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Panel").with<Body>({.gravityScale = 0, .velocity = {0, 10}}).with<Collider>();
    t.start(b);
    t.step(5, kStep);
    o.get<Body>()->setConstraints(Constraints::FreezeAll);
    t.step(1, kStep);
    const Vec2 held = pos(o);
    for (int i = 0; i < 20; ++i) {
        // Unfrozen, these pushes would carry the panel 4 units in 20 steps.
        o.get<Body>()->setVelocity({0, 10});  // a frozen body does not move even when pushed
        t.step(1, kStep);
    }
    EXPECT_NEAR(pos(o).y, held.y, 0.01f);
    o.get<Body>()->setConstraints(Constraints::None);
    // Set after the freeze is lifted, so the test does not depend on what speed a frozen body
    // keeps. Five steps at speed 10 make 1 unit.
    o.get<Body>()->setVelocity({0, 10});
    t.step(5, kStep);
    EXPECT_NEAR(pos(o).y, held.y + 1.0f, 0.02f);
}

TEST(Bodies, AFrozenBodyMovedByCodeStaysWhereItWasPut) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Block").with<Body>({.constraints = Constraints::FreezeAll}).with<Collider>();
    t.start(b);
    t.step(5, kStep);
    // The freeze must hold the body at its new place; if it still held the old one, the block
    // would be drawn back to the origin during the 20 steps.
    o.transform().setPosition({3, 4, 0});
    t.step(20, kStep);
    EXPECT_NEAR(pos(o).x, 3.0f, 1e-3f);
    EXPECT_NEAR(pos(o).y, 4.0f, 1e-3f);
}

TEST(Bodies, ATransformWrittenByCodeTeleportsTheBodyKeepingItsVelocity) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Ball").with<Body>({.gravityScale = 0, .velocity = {1, 0}}).with<Collider>();
    t.start(b);
    t.step(5, kStep);
    o.transform().setPosition({10, -3, 0});
    t.step(1, kStep);
    // The one step after the teleport adds 1 × 0.02 to x = 10, which shows that the speed outlived
    // the move.
    EXPECT_NEAR(pos(o).x, 10.02f, 1e-4f);
    EXPECT_NEAR(pos(o).y, -3.0f, 1e-4f);
    EXPECT_NEAR(o.get<Body>()->velocity().x, 1.0f, 1e-5f);
}

TEST(Bodies, RotatingAboutAPointMovesAndTurnsTheBody) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o =
        b.object("Arm", {.position = {2, 0}}).with<Body>({.type = BodyType::Kinematic}).with<Collider>();
    t.start(b);
    t.step(1, kStep);
    // A quarter turn about the origin takes (2, 0) to (0, 2) and turns the object itself by 90
    // degrees.
    o.transform().rotateAround({0, 0, 0}, 90.0f);
    t.step(1, kStep);
    EXPECT_NEAR(pos(o).x, 0.0f, 1e-4f);
    EXPECT_NEAR(pos(o).y, 2.0f, 1e-4f);
    EXPECT_NEAR(o.transform().rotation(), 90.0f, 1e-3f);
    // The collider turned with it: a 1 x 1 box at (0, 2) now.
    EXPECT_EQ(t.scene().physics().overlapPoint({0, 2.4f}), o.get<Collider>());
    EXPECT_EQ(t.scene().physics().overlapPoint({2, 0}), nullptr);
}

TEST(Bodies, ChildrenFollowTheirParentsBody) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder parent = b.object("Parent", {.position = {0, 5}});
    parent.with<Body>({.gravityScale = 0, .velocity = {2, 0}}).with<Collider>();
    SceneObject& child = parent.child("Child", {.position = {1, 1}});
    t.start(b);
    t.step(50, kStep);
    EXPECT_NEAR(pos(child).x, 3.0f, 1e-3f);
    EXPECT_NEAR(pos(child).y, 6.0f, 1e-3f);
    // Compared exactly: following the parent must leave the child's local position untouched, not
    // recompute it from the world position.
    EXPECT_EQ(child.transform().localPosition(), (Vec3{1, 1, 0}));
}

TEST(Bodies, AChildBodyUnderAMovingParentKeepsItsOwnMotion) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder parent = b.object("Parent");
    parent.with<Body>({.gravityScale = 0, .velocity = {2, 0}}).with<Collider>();
    // The child has a Body of its own, so the parent's motion must not be added to it. Otherwise
    // it would end at x = 2 instead of 0. At a distance of 3 the two colliders do not touch.
    SceneObject& child = parent.child("Child", {.position = {0, 3}})
                             .with<Body>({.gravityScale = 0, .velocity = {0, 1}})
                             .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.2f});
    t.start(b);
    t.step(50, kStep);
    EXPECT_NEAR(pos(child).x, 0.0f, 1e-3f);
    EXPECT_NEAR(pos(child).y, 4.0f, 1e-3f);
}

TEST(Bodies, AnInactiveObjectsBodyStandsStillAndResumesWithItsVelocity) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Ball").with<Body>({.gravityScale = 0, .velocity = {1, 0}}).with<Collider>();
    t.start(b);
    t.step(10, kStep);
    o.deactivate();
    const Vec2 held = pos(o);
    t.step(10, kStep);
    // An exact comparison, since an inactive body must not be moved at all.
    EXPECT_EQ(pos(o), held);
    EXPECT_FALSE(o.get<Body>()->simulated());
    EXPECT_EQ(t.scene().physics().overlapPoint(held), nullptr);
    o.activate();
    t.step(10, kStep);
    // The speed of 1 is not written again, so the 0.2 units in ten steps come from the velocity
    // the body had before it was switched off.
    EXPECT_NEAR(pos(o).x, held.x + 0.2f, 1e-4f);
    EXPECT_TRUE(o.get<Body>()->simulated());
}

TEST(Bodies, ALoneColliderFollowsItsObjectWhenCodeMovesIt) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& wall = b.object("Wall").with<Collider>({.size = {1, 4}});
    t.start(b);
    t.step(1, kStep);
    wall.transform().setPosition({6, 0, 0});
    // No step runs after the move, so the query itself has to see the new place. The wall is 4
    // high, which puts y = 1.5 inside it.
    EXPECT_EQ(t.scene().physics().overlapPoint({6, 1.5f}), wall.get<Collider>());
    EXPECT_EQ(t.scene().physics().overlapPoint({0, 1.5f}), nullptr);
}

TEST(Bodies, APixelScaleSceneMovesAt1400UnitsPerSecond) {
    EngineSettings settings;
    // The settings go in through the engine's constructor, so they must be filled in first. At 100
    // units per metre, 981 is ordinary gravity.
    settings.physics.gravity = {0, -981};
    TestEngine t(settings);
    SceneBuilder b = t.builder();
    b.scene().physics().setUnitsPerMetre(100);
    SceneObject& panel =
        b.object("Panel").with<Body>({.gravityScale = 0}).with<Collider>({.size = {1280, 720}});
    SceneObject& drop =
        b.object("Drop", {.position = {0, 5000}}).with<Body>().with<Collider>({.size = {50, 50}});
    t.start(b);
    for (int i = 0; i < 50; ++i) {
        panel.get<Body>()->setVelocity({0, 1400});
        t.step(1, kStep);
    }
    // At 1400 units a second the panel covers 28 units a step, which the scale turns into 0.28
    // metres for Box2D.
    EXPECT_NEAR(pos(panel).y, 1400.0f, 0.5f);
    EXPECT_NEAR(panel.get<Body>()->velocity().y, 1400.0f, 0.01f);
    // Gravity is in world units per second squared: one second of fall from rest.
    EXPECT_NEAR(pos(drop).y, 5000.0f - 0.5f * 981.0f, 15.0f);
    // Speed is read back in world units too: one second at 981 units per second squared.
    EXPECT_NEAR(drop.get<Body>()->velocity().y, -981.0f, 0.5f);
    EXPECT_FLOAT_EQ(t.scene().physics().unitsPerMetre(), 100.0f);
}

TEST(Bodies, WithoutAScaleBox2DsStepLimitHoldsAPixelSpeedBack) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& panel =
        b.object("Panel").with<Body>({.gravityScale = 0}).with<Collider>({.size = {1280, 720}});
    t.start(b);
    for (int i = 0; i < 50; ++i) {
        // Set again before each step, so a panel that falls short was held back within the step
        // and did not lose its speed between frames.
        panel.get<Body>()->setVelocity({0, 1400});
        t.step(1, kStep);
    }
    // Full speed would reach 1400. The bound of 200 allows 4 units a step on average instead of
    // 28.
    EXPECT_LT(pos(panel).y, 200.0f);
}

TEST(Bodies, ChangingTheScaleOfARunningSceneKeepsMotion) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("Ball").with<Body>({.gravityScale = 0, .velocity = {3, 0}}).with<Collider>();
    t.start(b);
    t.step(10, kStep);
    // The scale changes how world units map to Box2D's metres, so velocities already in the
    // simulation must be converted as well. Seen from outside, the ball still moves at 3 and
    // covers 0.6 units in ten steps.
    t.scene().physics().setUnitsPerMetre(10);
    EXPECT_NEAR(o.get<Body>()->velocity().x, 3.0f, 1e-4f);
    const float x = pos(o).x;
    t.step(10, kStep);
    EXPECT_NEAR(pos(o).x, x + 0.6f, 1e-3f);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
