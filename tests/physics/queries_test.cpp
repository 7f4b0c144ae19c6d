// Queries (rays, points, touching) and collider shapes under scale.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Checks what physics queries return and how collider shapes follow their object's scale, edits
// and body. Tests build a small scene through a SceneBuilder, start the engine, then query the
// world from physics(). Many change the scene between two queries without stepping, so the second
// answer must reflect the change by itself. Touch tests do step, because contacts come out of a
// step. Row supplies a shared line of colliders, and expected distances are worked out from box
// faces, not centres.
constexpr float kStep = 0.02f;

PhysicsWorld& physics(TestEngine& t) { return t.scene().physics(); }

// Three unit boxes on the x axis at x = 2 (layer 3), 4 (layer 4) and 6 (layer 5), and a sensor
// at x = 1 (layer 0); rays come from the origin going right.
struct Row {
    // Takes settings by value so a test can alter them before the engine exists. The pointers are
    // filled in while building and are not owned, so they are good only as long as this Row and
    // its engine live.
    explicit Row(EngineSettings settings = {}) : t(settings) {
        SceneBuilder b = t.builder();
        near = &b.object("Near", {.layer = 3, .position = {2, 0}}).with<Collider>().get<Collider>();
        mid = &b.object("Mid", {.layer = 4, .position = {4, 0}}).with<Collider>().get<Collider>();
        far = &b.object("Far", {.layer = 5, .position = {6, 0}}).with<Collider>().get<Collider>();
        // No layer is given, so it lands on layer 0. Half a unit wide, it spans x 0.75 to 1.25 and
        // is the first thing a ray from the origin meets when the mask lets layer 0 through.
        sensor = &b.object("Sensor", {.position = {1, 0}})
                      .with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true})
                      .get<Collider>();
        t.start(b);
    }
    TestEngine t;
    Collider* near = nullptr;
    Collider* mid = nullptr;
    Collider* far = nullptr;
    Collider* sensor = nullptr;
};

// Sets one bit per layer number, so {3, 4} gives 8 | 16 = 24 and order or repeats make no
// difference. Numbers must lie in 0 to 31, since a wider shift of 1u is undefined.
LayerMask layers(std::initializer_list<int> ls) {
    LayerMask m;
    for (int l : ls) m.bits |= 1u << l;
    return m;
}

TEST(Raycast, HitsTheClosestColliderOnTheMask) {
    Row r;
    struct Case {
        LayerMask mask;
        Collider* want;
        float distance;
    };
    // A unit box centred on x = 2 has its near face at 1.5, hence 1.5, 3.5 and 5.5 for the three
    // boxes. No row includes layer 0, which keeps the sensor out. Layer 7 holds nothing and stands
    // for the miss.
    for (const Case& c : {Case{layers({3, 4, 5}), r.near, 1.5f}, Case{layers({4, 5}), r.mid, 3.5f},
                          Case{layers({5}), r.far, 5.5f}, Case{layers({5, 3}), r.near, 1.5f},
                          Case{layers({7}), nullptr, 0.0f}}) {
        const HitRecord hit = physics(r.t).raycast({0, 0}, {1, 0}, 100.0f, c.mask);
        EXPECT_EQ(hit.collider, c.want);
        EXPECT_EQ(hit.hit, c.want != nullptr);
        // On a miss only the null collider and the false flag are checked; distance and point are
        // not.
        if (c.want == nullptr) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.x, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    }
}

TEST(Raycast, StopsAtItsLength) {
    Row r;
    const LayerMask solid = layers({3, 4, 5});
    // The face is at 1.5, so 1.49 falls just short and 1.51 just reaches it.
    EXPECT_FALSE(physics(r.t).raycast({0, 0}, {1, 0}, 1.49f, solid));
    EXPECT_TRUE(physics(r.t).raycast({0, 0}, {1, 0}, 1.51f, solid));
    // The direction's length does not matter.
    const HitRecord hit = physics(r.t).raycast({0, 0}, {0.01f, 0}, 1.51f, solid);
    // If the length were scaled by the direction, this ray would end at 0.0151 and miss.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
}

// Colliders lie along the ray in every case, so a miss can come only from the zero or negative
// length or the zero direction. The last call also runs the default length and mask with no
// direction.
TEST(Raycast, ZeroLengthOrDirectionHitsNothing) {
    Row r;
    EXPECT_FALSE(physics(r.t).raycast({0, 0}, {1, 0}, 0.0f, LayerMask::all()));
    EXPECT_FALSE(physics(r.t).raycast({0, 0}, {0, 0}, 10.0f, LayerMask::all()));
    EXPECT_FALSE(physics(r.t).raycast({0, 0}, {1, 0}, -1.0f, LayerMask::all()));
    EXPECT_FALSE(physics(r.t).raycast({0, 0}, {0, 0}));
}

TEST(Raycast, SeesSensorsOnlyWhenTheSettingSaysSo) {
    Row hits;
    // Under the default settings the sensor is hit ahead of the near box.
    EXPECT_EQ(physics(hits.t).raycast({0, 0}, {1, 0}, 10.0f, LayerMask::all()).collider, hits.sensor);

    EngineSettings settings;
    settings.physics.queriesHitTriggers = false;
    Row misses(settings);
    EXPECT_EQ(physics(misses.t).raycast({0, 0}, {1, 0}, 10.0f, LayerMask::all()).collider, misses.near);
    // The same setting governs point queries: (1, 0) is the centre of the sensor, yet nothing is
    // found.
    EXPECT_EQ(physics(misses.t).overlapPoint({1, 0}), nullptr);
}

TEST(Raycast, ARayStartingInsideAColliderHitsItOnlyWhenTheSettingSaysSo) {
    Row passes;
    // The origin is the centre of the near box, so the next face to the right is that of the mid
    // box.
    HitRecord hit = physics(passes.t).raycast({2, 0}, {1, 0}, 10.0f, LayerMask::all());
    EXPECT_EQ(hit.collider, passes.mid) << "the box holding the origin is not seen";

    EngineSettings settings;
    settings.physics.queriesStartInColliders = true;
    Row inside(settings);
    // The near box spans x 1.5 to 2.5 and y -0.5 to 0.5, so this origin is inside it but off
    // centre. The hit is then reported at the origin itself with distance 0, not at a face.
    hit = physics(inside.t).raycast({2.1f, 0.2f}, {1, 0}, 10.0f, LayerMask::all());
    EXPECT_EQ(hit.collider, inside.near);
    EXPECT_FLOAT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, (Vec2{2.1f, 0.2f}));
    // The mask still applies.
    EXPECT_EQ(physics(inside.t).raycast({2, 0}, {1, 0}, 10.0f, layers({4})).collider, inside.mid);
}

TEST(Raycast, TheUnlimitedRayIgnoresLayerTwoAndReachesFar) {
    TestEngine t;
    SceneBuilder b = t.builder();
    b.object("Hidden", {.layer = kIgnoreRaycastLayer, .position = {5, 0}}).with<Collider>();
    // Its left face is at 5000 - 0.5 = 4999.5. The looser tolerance below leaves room for float
    // rounding at that size.
    SceneObject& wall = b.object("Wall", {.position = {5000, 0}}).with<Collider>({.size = {1, 10}});
    t.start(b);
    // Neither length nor mask is passed, so this tests the defaults: the box at x = 5 is skipped
    // through its layer alone.
    const HitRecord hit = physics(t).raycast({0, 0}, {1, 0});
    EXPECT_EQ(hit.collider, wall.get<Collider>());
    EXPECT_NEAR(hit.distance, 4999.5f, 0.05f);
}

TEST(Raycast, SeesTheLayerAnObjectWasJustGiven) {
    Row r;
    // No step follows, so the query has to use the new layer at once. The near box must also stop
    // answering to layer 3, which is why the second ray goes on to the mid box.
    r.near->object().setLayer(8);
    EXPECT_EQ(physics(r.t).raycast({0, 0}, {1, 0}, 10.0f, layers({8})).collider, r.near);
    EXPECT_EQ(physics(r.t).raycast({0, 0}, {1, 0}, 10.0f, layers({3, 4})).collider, r.mid);
}

TEST(Raycast, IgnoresDisabledCollidersAndInactiveObjects) {
    Row r;
    // Two ways out of the queries are covered: the near collider is switched off by itself, the
    // mid one through its object. Enabling the first again brings it back without a step.
    r.near->setEnabled(false);
    r.mid->object().deactivate();
    EXPECT_EQ(physics(r.t).raycast({0, 0}, {1, 0}, 10.0f, layers({3, 4, 5})).collider, r.far);
    r.near->setEnabled(true);
    EXPECT_EQ(physics(r.t).raycast({0, 0}, {1, 0}, 10.0f, layers({3, 4, 5})).collider, r.near);
}

TEST(Raycast, WorksInAPixelScaleScene) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // Inputs and results stay in scene units whatever this factor is. The floor's top is at -300 +
    // 20 = -280, so a ray from y = 0 must report 280, not 2.8.
    b.scene().physics().setUnitsPerMetre(100);
    SceneObject& floor = b.object("Floor", {.position = {0, -300}}).with<Collider>({.size = {2000, 40}});
    t.start(b);
    const HitRecord hit = physics(t).raycast({100, 0}, {0, -1}, 500.0f, LayerMask::all());
    EXPECT_EQ(hit.collider, floor.get<Collider>());
    EXPECT_NEAR(hit.distance, 280.0f, 0.01f);
    EXPECT_NEAR(hit.point.y, -280.0f, 0.01f);
}

TEST(OverlapPoint, FindsTheColliderUnderAPoint) {
    Row r;
    EXPECT_EQ(physics(r.t).overlapPoint({4.2f, -0.3f}), r.mid);
    // x = 3 lies in the gap between the near box, which ends at 2.5, and the mid box, which starts
    // at 3.5.
    EXPECT_EQ(physics(r.t).overlapPoint({3, 0}), nullptr);
    EXPECT_EQ(physics(r.t).overlapPoint({4, 0}, layers({3})), nullptr);
}

// The engine is stepped once, before the first query. Everything after that is changed by code
// alone, so a query that relied on a step to refresh the world would return stale answers.
TEST(OverlapPoint, EachQuerySeesWhatCodeChangedSinceTheQueryBefore) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder holder = b.object("Holder");
    SceneObject& box = holder.child("Box").with<Collider>();
    // Without gravity the ball stays at y = 5 through the step, where the later queries look for
    // it.
    SceneObject& ball = b.object("Ball", {.position = {0, 5}})
                            .with<Body>({.gravityScale = 0})
                            .with<Collider>({.shape = ShapeKind::Circle});
    t.start(b);
    t.step(1, kStep);
    EXPECT_EQ(physics(t).overlapPoint({0, 0}), box.get<Collider>());
    holder->transform().setPosition({3, 0, 0});
    EXPECT_EQ(physics(t).overlapPoint({0, 0}), nullptr) << "moved with its parent";
    EXPECT_EQ(physics(t).overlapPoint({3, 0}), box.get<Collider>());
    box.get<Collider>()->setShape({.size = {4, 1}});
    // The box is now centred on x = 3 and 4 wide, so it spans 1 to 5. At its old width it ended at
    // 3.5 and this point was outside.
    EXPECT_EQ(physics(t).overlapPoint({4.8f, 0}), box.get<Collider>());
    EXPECT_EQ(physics(t).overlapPoint({0, 5}), ball.get<Collider>());
    // Disabling the body, not the collider, is enough to take the collider out of queries.
    ball.get<Body>()->setEnabled(false);
    EXPECT_EQ(physics(t).overlapPoint({0, 5}), nullptr);
}

TEST(Shapes, ADoubledScaleDoublesTheCollider) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& box = b.object("Box", {.scale = {2, 2, 1}}).with<Collider>();
    SceneObject& ball = b.object("Ball", {.position = {10, 0}, .scale = {2, 2, 1}})
                            .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.5f});
    t.start(b);
    // Scaled by 2, the box reaches from -1 to 1, so the ray from -5 travels 4. The ball's radius
    // grows from 0.5 to 1, which gives the same distance from above.
    EXPECT_NEAR(physics(t).raycast({-5, 0}, {1, 0}, 10.0f, LayerMask::all()).distance, 4.0f, 1e-4f);
    EXPECT_NEAR(physics(t).raycast({10, 5}, {0, -1}, 10.0f, LayerMask::all()).distance, 4.0f, 1e-4f);
    // Bounds must include the scale too: the corners are at 1, not at the unscaled 0.5.
    const Collider::Bounds bounds = box.get<Collider>()->bounds();
    EXPECT_EQ(bounds.min, (Vec2{-1, -1}));
    EXPECT_EQ(bounds.max, (Vec2{1, 1}));
    (void)ball;
}

TEST(Shapes, AScaleChangeRebuildsTheShape) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& box = b.object("Box").with<Collider>();
    t.start(b);
    t.step(1, kStep);
    EXPECT_NEAR(physics(t).raycast({-5, 0}, {1, 0}, 10.0f, LayerMask::all()).distance, 4.5f, 1e-4f);
    // The half width goes from 0.5 to 1.5, so the distance drops from 4.5 to 3.5 with no step
    // between.
    box.transform().setLocalScale({3, 1, 1});
    EXPECT_NEAR(physics(t).raycast({-5, 0}, {1, 0}, 10.0f, LayerMask::all()).distance, 3.5f, 1e-4f);
}

TEST(Shapes, AParentsScaleReachesTheCollider) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder parent = b.object("Parent", {.scale = {2, 2, 1}});
    parent.child("Child").with<Collider>();
    t.start(b);
    EXPECT_NEAR(physics(t).raycast({-5, 0}, {1, 0}, 10.0f, LayerMask::all()).distance, 4.0f, 1e-4f);
    // The child's own scale is untouched. Its half width is 1 under the first parent scale and 2
    // under this one, so the distance goes from 4 to 3.
    parent->transform().setLocalScale({4, 4, 1});
    EXPECT_NEAR(physics(t).raycast({-5, 0}, {1, 0}, 10.0f, LayerMask::all()).distance, 3.0f, 1e-4f);
}

// One shape for the mirror test. Each desc must cover (2, 0), leave (-2, 0) free and start at x =
// 1.5, because the test checks those places. The name becomes part of the test name, so it must be
// unique and hold only letters, digits or underscores.
struct MirrorCase {
    const char* name;
    Collider::Desc desc;
};

class Mirror : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(Mirror, ANegativeScaleMirrorsTheOffsetAndTheShapeStillWorks) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // Gravity is off so that stepping does not carry the shape away from the points being checked.
    SceneObject& o = b.object("Thing").with<Body>({.gravityScale = 0}).with<Collider>(GetParam().desc);
    t.start(b);
    t.step(1, kStep);
    Collider* c = o.get<Collider>();
    EXPECT_EQ(physics(t).overlapPoint({2, 0}), c);
    EXPECT_EQ(physics(t).overlapPoint({-2, 0}), nullptr);
    // Negating x moves the span 1.5 to 2.5 onto -2.5 to -1.5. It also reverses a polygon's
    // winding, so the counter-clockwise case turns clockwise and the clockwise one the other way;
    // both must still give a usable shape.
    o.transform().setLocalScale({-1, 1, 1});
    EXPECT_EQ(physics(t).overlapPoint({-2, 0}), c);
    EXPECT_EQ(physics(t).overlapPoint({2, 0}), nullptr);
    // Rays see the mirrored shape from outside on both sides.
    EXPECT_NEAR(physics(t).raycast({-5, 0}, {1, 0}, 10.0f, LayerMask::all()).point.x, -2.5f, 0.01f);
    EXPECT_TRUE(physics(t).raycast({-2, 5}, {0, -1}, 10.0f, LayerMask::all()));
    t.step(5, kStep);
    EXPECT_EQ(physics(t).overlapPoint({-2, 0}), c) << "still there after stepping";
}

// The polygon cases carry the shift of 2 in their points, the others in the offset. The two
// polygons list the same square in opposite windings.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Mirror,
    ::testing::Values(MirrorCase{"Box", {.shape = ShapeKind::Box, .offset = {2, 0}}},
                      MirrorCase{"Circle", {.shape = ShapeKind::Circle, .offset = {2, 0}, .radius = 0.5f}},
                      MirrorCase{"Capsule", {.shape = ShapeKind::Capsule, .offset = {2, 0}, .size = {1, 2}}},
                      MirrorCase{"Polygon",
                                 {.shape = ShapeKind::Polygon,
                                  .points = {{1.5f, -0.5f}, {2.5f, -0.5f}, {2.5f, 0.5f}, {1.5f, 0.5f}}}},
                      MirrorCase{"ClockwisePolygon",
                                 {.shape = ShapeKind::Polygon,
                                  .points = {{1.5f, 0.5f}, {2.5f, 0.5f}, {2.5f, -0.5f}, {1.5f, -0.5f}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shapes, ACapsuleHasRoundEnds) {
    TestEngine t;
    SceneBuilder b = t.builder();
    b.object("Pill").with<Collider>({.shape = ShapeKind::Capsule, .size = {1, 3}});
    t.start(b);
    // The pill is 1 wide and 3 tall, so its top is at 1.5 and the ray from 5 travels 3.5.
    EXPECT_NEAR(physics(t).raycast({0, 5}, {0, -1}, 10.0f, LayerMask::all()).distance, 3.5f, 1e-3f);
    // Near the side of the top end the round cap is lower than a box corner would be.
    const HitRecord corner = physics(t).raycast({0.45f, 5}, {0, -1}, 10.0f, LayerMask::all());
    // The cap has radius 0.5 around (0, 1). At x = 0.45 its surface is at 1 + sqrt(0.25 - 0.2025),
    // about 1.218, so the distance is about 3.78, where a box would give 3.5.
    EXPECT_GT(corner.distance, 3.5f + 0.25f);
    EXPECT_EQ(physics(t).overlapPoint({0.45f, 1.45f}), nullptr);
    // y = 0.9 is below the cap's centre, on the straight part, where the full half width of 0.5
    // applies.
    EXPECT_NE(physics(t).overlapPoint({0.45f, 0.9f}), nullptr);
}

TEST(Shapes, AnEdgeChainStopsAFallingBodyFromEitherSide) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // The chain is flat from x = -5 to 0 and then climbs to (5, 1). Both balls meet the flat part
    // at x = -2.
    b.object("Line").with<Collider>({.shape = ShapeKind::Edge, .points = {{-5, 0}, {0, 0}, {5, 1}}});
    SceneObject& above = b.object("Above", {.position = {-2, 2}})
                             .with<Body>()
                             .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.25f});
    // Negative gravity makes this ball fall upward, so it reaches the line from below and rests
    // one radius under it.
    SceneObject& below = b.object("Below", {.position = {-2, -2}})
                             .with<Body>({.gravityScale = -1})
                             .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.25f});
    t.start(b);
    t.step(100, kStep);
    EXPECT_NEAR(above.transform().position().y, 0.25f, 0.05f);
    EXPECT_NEAR(below.transform().position().y, -0.25f, 0.05f);
    // Checks the second segment, which neither ball touches; at x = 2.5 it is at y = 0.5.
    EXPECT_TRUE(physics(t).raycast({2.5f, 5}, {0, -1}, 10.0f, LayerMask::all()));
}

// The shapes are, in turn, a box scaled to no width, collinear points, an edge of no length, too
// few points and a tiny radius. Getting through start and the steps is the main check.
TEST(Shapes, ADegenerateShapeIsLeftOutInsteadOfAborting) {
    TestEngine t;
    SceneBuilder b = t.builder();
    b.object("Flat", {.scale = {0, 1, 1}}).with<Body>().with<Collider>();
    b.object("Line").with<Collider>({.shape = ShapeKind::Polygon, .points = {{0, 0}, {1, 1}, {2, 2}}});
    b.object("Dot").with<Collider>({.shape = ShapeKind::Edge, .points = {{0, 0}, {0, 0}}});
    b.object("Few").with<Collider>({.shape = ShapeKind::Polygon, .points = {{0, 0}, {1, 0}}});
    b.object("Tiny").with<Collider>({.shape = ShapeKind::Circle, .radius = 1e-5f});
    t.start(b);
    t.step(5, kStep);
    // This ray would cross the collinear polygon at (0.5, 0.5) if it had been given a shape.
    EXPECT_FALSE(physics(t).raycast({-5, 0.5f}, {1, 0}, 10.0f, LayerMask::all()));
}

TEST(Shapes, AManySidedPolygonIsSplitIntoPiecesBox2DAccepts) {
    TestEngine t;
    SceneBuilder b = t.builder();
    std::vector<Vec2> circle;
    for (int i = 0; i < 20; ++i) {
        // Corners are 18 degrees apart on a circle of radius 2. That is more than the 8 vertices
        // Box2D allows per polygon by default.
        const float a = static_cast<float>(i) * 2.0f * 3.14159265f / 20.0f;
        circle.push_back({2.0f * std::cos(a), 2.0f * std::sin(a)});
    }
    b.object("Round").with<Collider>({.shape = ShapeKind::Polygon, .points = circle});
    t.start(b);
    // The points run from bottom to top through the polygon, so a lost piece or a gap between
    // pieces is likely to show.
    for (float y : {-1.5f, -0.5f, 0.0f, 0.7f, 1.6f})
        EXPECT_NE(physics(t).overlapPoint({0.3f, y}), nullptr) << y;
    // Corner 10 is at (-2, 0), so the ray from -5 travels 3.
    EXPECT_NEAR(physics(t).raycast({-5, 0}, {1, 0}, 10.0f, LayerMask::all()).distance, 3.0f, 1e-3f);
}

TEST(Touching, SeesContactsOnTheMaskSensorsIncluded) {
    TestEngine t;
    SceneBuilder b = t.builder();
    b.object("Ground", {.layer = 6}).with<Collider>({.size = {10, 1}});
    b.object("Zone", {.layer = 7, .position = {0, 1}}).with<Collider>({.size = {2, 2}, .isSensor = true});
    // The box's underside is at 1 - 0.5 = 0.5, exactly the ground's top, and it lies within the
    // zone, so it touches both from the start.
    SceneObject& box = b.object("Box", {.position = {0, 1}}).with<Body>().with<Collider>();
    t.start(b);
    Collider& c = *box.get<Collider>();
    EXPECT_FALSE(c.isTouchingLayers(LayerMask::all())) << "no step yet";
    t.step(20, kStep);
    EXPECT_TRUE(c.isTouchingLayers(layers({6})));
    EXPECT_TRUE(c.isTouchingLayers(layers({7})));
    // The box itself is on layer 0, so this also shows that it does not count as touching itself.
    EXPECT_FALSE(c.isTouchingLayers(layers({0, 8})));
    box.transform().setPosition({20, 20, 0});
    t.step(1, kStep);
    EXPECT_FALSE(c.isTouchingLayers(LayerMask::all()));
}

TEST(Touching, ADisabledPartnerIsNotTouched) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& zone = b.object("Zone").with<Collider>({.size = {2, 2}, .isSensor = true});
    SceneObject& box = b.object("Box").with<Body>({.gravityScale = 0}).with<Collider>();
    t.start(b);
    t.step(2, kStep);
    EXPECT_TRUE(box.get<Collider>()->isTouchingLayers(LayerMask::all()));
    // No step follows: the earlier contact must stop counting as soon as the partner is disabled.
    zone.get<Collider>()->setEnabled(false);
    EXPECT_FALSE(box.get<Collider>()->isTouchingLayers(LayerMask::all()));
}

TEST(Structure, CollidersFindTheirBodyWhateverTheOrderOfRegistration) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // The child comes first in load order, so the scene also tears down its collider after the
    // body it rides on.
    SceneObject& child = b.object("Child");
    child.add<Collider>();
    SceneObject& root = b.object("Root", {.position = {0, 10}});
    child.setParent(&root);        // re-parented after its collider was attached
    root.add<Body>(Body::Desc{});  // the Body comes last
    b.object("Lone", {.position = {5, 0}}).with<Collider>();
    t.start(b);
    t.step(10, kStep);
    // The collider was added before it had a parent and before any Body existed, so the link must
    // be found from the final hierarchy.
    EXPECT_EQ(child.get<Collider>()->attachedBody(), root.get<Body>());
    EXPECT_LT(child.transform().position().y, 9.9f) << "the child's collider rides on the root's body";
    EXPECT_EQ(physics(t).bodyCount(), 2) << "the root's body and the lone collider's static body";
}

TEST(Structure, ABodyAddedWhileRunningTakesOverTheCollidersBelowIt) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder crate = b.object("Crate", {.position = {0, 5}});
    // The lid sits at world y = 5 + 0.5 = 5.5. Its object has no Body, and neither has the crate
    // yet.
    SceneObject& lid = crate.child("Lid", {.position = {0, 0.5f}}).with<Collider>({.size = {1, 0.2f}});
    t.start(b);
    t.step(5, kStep);
    EXPECT_EQ(physics(t).overlapPoint({0, 5.5f}), lid.get<Collider>())
        << "standing still on a static body of its own";
    // The Body goes on the parent, not on the lid, so the running world has to move the lid's
    // collider over to it. The lid then falls with the crate.
    crate->add<Body>(Body::Desc{});
    t.step(10, kStep);
    EXPECT_EQ(lid.get<Collider>()->attachedBody(), crate->get<Body>());
    EXPECT_LT(lid.transform().position().y, 5.4f);
    EXPECT_EQ(physics(t).bodyCount(), 1) << "the lone static body went away";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
