// Writes that Box2D could not take (non-finite or far out of range) are refused on the engine
// side: the body or collider keeps what it had, one line goes to the debug log, and frames go on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "gadgets/movers.h"
#include "platform/log.h"
#include "support/engine_fixture.h"
#include "triggers/trigger.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Feeds the physics values that are not finite or far too large, and values at the very edge of
// what is allowed, and checks that the simulation goes on with finite numbers. A table of bad
// writes drives one parameterised test, which repeats a write between steps and then reads the log
// and the transforms. Separate tests cover a mover that writes a bad speed, queries with bad
// origins and bodies at the limits. Refusals are recognised by the text of their log lines, so the
// wording there is part of what is tested.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kStep = 0.02f;

// Counts lines holding the word, not occurrences, so each line adds at most 1. Any refusal counts,
// whatever object or value it concerns.
int refusals(const DebugLog& log) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.find("refused") != std::string::npos ? 1 : 0;
    return n;
}

TEST(PhysicsRange, AMoverGivenAnInfiniteSpeedKeepsItsLastVelocityAndTheFramesGoOn) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& sensor = b.object("Sensor").behaviour<Trigger>([](Trigger& tr) { tr.isTrigger = true; });
    SceneObject& mover = b.object("Mover", {.position = {0, 5}})
                             .with<Body>({.gravityScale = 0})
                             .with<Collider>({.size = {1, 1}, .friction = 0})
                             .behaviour<Move>([&sensor](Move& m) {
                                 m.Trigger = &sensor;
                                 m.SpeedX = 2.0f;
                             });
    t.start(b);
    t.step(3, kStep);
    // Stops the test here if the mover never got going, since later checks compare against this
    // speed of 2.
    ASSERT_FLOAT_EQ(mover.get<Body>()->velocity().x, 2.0f);

    // A partner's runaway arithmetic: the speed the mover writes every frame is no number.
    for (float bad : {kInf, kNaN, -kInf}) {
        // After each bad value the body must still have 2, the last good speed. NaN needs its own
        // turn, as it compares false with everything and slips past a plain greater-than check.
        mover.get<Move>()->SpeedX = bad;
        t.step(5, kStep);
        EXPECT_FLOAT_EQ(mover.get<Body>()->velocity().x, 2.0f);
        const Vec3 p = mover.transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    // Three bad values over five steps each make 15 frames, yet a single line is expected.
    EXPECT_EQ(refusals(t.log()), 1) << "logged once per body, not every frame";
    EXPECT_TRUE(t.log().contains("object \"Mover\": refused the velocity"));

    mover.get<Move>()->SpeedX = -1.0f;
    t.step(2, kStep);
    EXPECT_FLOAT_EQ(mover.get<Body>()->velocity().x, -1.0f) << "a finite speed is taken again";
}

// One row of the table. The name becomes the test's suffix, write is run on the box, and logged
// must appear in the log as a piece of a line.
struct BadWrite {
    const char* name;
    std::function<void(SceneObject&)> write;
    std::string logged;  // part of the log line
};
// GoogleTest finds this by argument type, so it must stay in the namespace of BadWrite. It makes a
// failure show the row's name instead of raw bytes.
void PrintTo(const BadWrite& c, std::ostream* os) { *os << c.name; }

// One row per way code can hand Box2D a value it would abort on.
const BadWrite kBadWrites[] = {
    {"NaNVelocity",
     [](SceneObject& o) {
         o.get<Body>()->setVelocity({kNaN, 0});
     },
     "refused the velocity"},
    {"HugeVelocityY", [](SceneObject& o) { o.get<Body>()->setVelocityY(3e38f); }, "refused the velocity"},
    {"InfiniteAngularVelocity", [](SceneObject& o) { o.get<Body>()->setAngularVelocity(kInf); },
     "refused the angular velocity"},
    {"HugeImpulse",
     [](SceneObject& o) {
         // 3e38 is still a finite float, just under the maximum of about 3.4e38, so a test for
         // finiteness alone would let it through.
         o.get<Body>()->addImpulse({0, 3e38f});
     },
     "refused the impulse"},
    {"NaNGravityScale", [](SceneObject& o) { o.get<Body>()->setGravityScale(kNaN); },
     "refused the gravity scale"},
    {"NaNPosition",
     [](SceneObject& o) {
         // The position rows go through the transform, not the body, so the refusal has to happen
         // where the transform is handed to the physics.
         o.transform().setPosition({kNaN, 0, 0});
     },
     "refused the position"},
    {"FarPosition",
     [](SceneObject& o) {
         o.transform().setPosition({3e38f, 0, 0});
     },
     "refused the position"},
    {"InfiniteRotation", [](SceneObject& o) { o.transform().setRotation(kInf); }, "refused the position"},
    {"HugeScale",
     [](SceneObject& o) {
         // The scale itself is a valid float. It is the 1-unit box stretched to 3e37 that is out
         // of range, hence a message about the shape.
         o.transform().setLocalScale({3e37f, 1, 1});
     },
     "refused the shape"},
    {"NaNFriction", [](SceneObject& o) { o.get<Collider>()->setFriction(kNaN); }, "refused the friction"},
    {"InfiniteBounciness", [](SceneObject& o) { o.get<Collider>()->setBounciness(kInf); },
     "refused the bounciness"},
};

class BadWrites : public ::testing::TestWithParam<BadWrite> {};

TEST_P(BadWrites, AreRefusedLoggedOnceAndThePhysicsRunsOn) {
    const BadWrite& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    b.object("Ground", {.position = {0, -1}}).with<Collider>({.size = {40, 1}});
    SceneObject& box = b.object("Box", {.position = {0, 1}})
                           .with<Body>({.velocity = {1, 0}})
                           .with<Collider>({.size = {1, 1}});
    // A bystander that is never written to; it shows that one object's bad value does not disturb
    // the others.
    SceneObject& ball =
        b.object("Ball", {.position = {3, 4}}).with<Body>().with<Collider>({.shape = ShapeKind::Circle});
    t.start(b);
    t.step(5, kStep);
    // The write is repeated with steps between, so both a repeated refusal and a bad value that
    // lingers from frame to frame would add log lines.
    for (int i = 0; i < 3; ++i) {
        c.write(box);
        t.step(10, kStep);
    }
    EXPECT_EQ(refusals(t.log()), 1) << ::testing::PrintToString(t.log().lines());
    EXPECT_TRUE(t.log().contains(c.logged)) << ::testing::PrintToString(t.log().lines());
    for (const SceneObject* o : {&box, &ball}) {
        // Read from the transform, so a refused position must not remain there either.
        const Vec3 p = o->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << o->name();
        const Vec2 v = o->get<Body>()->velocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << o->name();
    }
    EXPECT_LT(ball.transform().position().y, 4.0f) << "the rest of the world still falls";
    // The ground spans x from -20 to 20, so a ray down at x = 3 has something to hit wherever the
    // ball is by now. A miss would mean queries no longer work.
    EXPECT_NE(t->scene().physics().raycast({3, 10}, {0, -1}, 20, LayerMask::all()).collider, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, BadWrites, ::testing::ValuesIn(kBadWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsRange, QueriesFromBeyondTheRangeFindNothingAndAnUnlimitedRayInATinyScaleStillHits) {
    TestEngine t;
    SceneBuilder b = t.builder();
    b.object("Wall", {.position = {5, 0}}).with<Collider>({.size = {1, 10}});
    t.start(b);
    // Changed after the start, so the wall already has a shape. At the smallest factor an
    // unlimited ray is at its longest in metres, which is where its end could leave the range.
    t.scene().physics().setUnitsPerMetre(PhysicsLimits::minUnitsPerMetre);
    t.step(1, kStep);
    PhysicsWorld& w = t.scene().physics();
    EXPECT_FALSE(w.raycast({3e38f, 0}, {-1, 0}, 10, LayerMask::all()));
    EXPECT_FALSE(w.raycast({kNaN, 0}, {1, 0}, 10, LayerMask::all()));
    EXPECT_EQ(w.overlapPoint({kInf, 0}), nullptr);
    const HitRecord hit = w.raycast({0, 0}, {1, 0});
    ASSERT_TRUE(hit);
    // The wall's near face is at 5 - 0.5 = 4.5, in scene units in spite of the factor.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST(PhysicsRange, BodiesAtTheEdgesOfTheRangeRunWithoutAborting) {
    // The extremes the loader lets through, all at once: the far corner, the top speed, the
    // lightest and heaviest masses and the strongest factors.
    TestEngine t;
    SceneBuilder b = t.builder();
    // Just inside the limit, so positions are accepted at the start and bodies soon move towards
    // or past the edge.
    const float far = PhysicsLimits::distance * 0.999f;
    b.object("FarGround", {.position = {far, -far}}).with<Collider>({.size = {10, 1}});
    b.object("Fast", {.position = {far, -far + 2}})
        .with<Body>({.gravityScale = PhysicsLimits::factor,
                     .velocity = {PhysicsLimits::speed, -PhysicsLimits::speed},
                     .mass = PhysicsLimits::minMass,
                     .linearDamping = PhysicsLimits::factor})
        .with<Collider>(
            {.size = {1, 1}, .friction = PhysicsLimits::factor, .bounciness = PhysicsLimits::factor});
    // With negative gravity this body speeds upward from the top edge, away from the range.
    b.object("Heavy", {.position = {-far, far}})
        .with<Body>({.gravityScale = -PhysicsLimits::factor, .mass = PhysicsLimits::maxMass})
        .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.01f});
    // Starts at top speed towards the wall 10 units to its left, which is 1 thick and tall enough
    // that a small drop does not carry the body past it.
    b.object("Hit", {.position = {0, 0}})
        .with<Body>({.velocity = {-PhysicsLimits::speed, 0}})
        .with<Collider>({.size = {1, 1}});
    b.object("Wall", {.position = {-10, 0}}).with<Collider>({.size = {1, 1000}});
    t.start(b);
    t.step(200, kStep);
    for (const SceneObject* o : t.scene().objects()) {
        const Vec3 p = o->transform().position();
        // Where the bodies end up is left open; each position just has to be a finite number.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << o->name();
    }
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
