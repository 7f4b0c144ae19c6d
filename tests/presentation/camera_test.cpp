/*
 * Checks the conversion between screen pixels and world units, the end points of drawn lines and
 * the order of renderers. Each test builds a scene with the fixture's builder and queries the
 * components directly; the camera test alone starts its scene and also asks the engine, which
 * answers through the main camera. Screen y grows downward and world y upward, so expected values
 * flip between the two.
 */
#include <gtest/gtest.h>

#include "platform/render.h"
#include "presentation/probe.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// One tolerance serves both world units and pixels, because the camera test compares in both
// directions.
void expectNear(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

TEST(Camera, ScreenPixelsMapOntoTheViewAroundTheCamerasObject) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    SceneObject& cam = b.object("Main Camera", {.position = {10, 2, -10}}).with<Camera>({.halfHeight = 5});
    t.start(b);
    t.step();
    const Vec2 screen{1280, 720};  // aspect 16:9: half width 8.888...
    const Camera& c = *cam.get<Camera>();
    struct Case {
        const char* what;
        Vec2 pixel;
        Vec2 world;
    };
    // Pixel y 180 lies halfway from the centre to the top edge, so its world y is 2 + 5 * 180 /
    // 360 = 4.5.
    const Case cases[] = {
        {"centre", {640, 360}, {10, 2}},
        {"top left", {0, 0}, {10 - 5 * 16.0f / 9.0f, 7}},
        {"bottom right", {1280, 720}, {10 + 5 * 16.0f / 9.0f, -3}},
        {"a quarter down the middle", {640, 180}, {10, 4.5f}},
    };
    for (const Case& k : cases) {
        expectNear(c.screenToWorld(k.pixel, screen), k.world, k.what);
        expectNear(c.worldToScreen(k.world, screen), k.pixel, k.what);
        expectNear(t->screenToWorld(k.pixel), k.world, k.what);  // the main camera
    }

    // No step follows the move, so the view has to come from the transform at the time of the
    // call, not from a copy made once per frame.
    cam.transform().setPosition({0, 0, -10});  // the view follows the object
    expectNear(t->screenToWorld({640, 360}), {0, 0}, "moved");
}

TEST(LineDrawer, LocalPointsGoThroughTheObjectsTransform) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    // Scale applies before position: the local end x of 1 becomes 1 * 2 + 5 = 7, and y stays at 1.
    SceneObject& laser = b.object("Laser", {.position = {5, 1}, .scale = {2, 1, 1}})
                             .with<LineDrawer>({.start = {0, 0}, .end = {1, 0}, .worldSpace = false});
    SceneObject& beam = b.object("Beam").with<LineDrawer>({.start = {1, 2}, .end = {3, 4}});
    const auto [a, z] = laser.get<LineDrawer>()->worldPoints();
    expectNear(a, {5, 1}, "local start");
    expectNear(z, {7, 1}, "local end, scaled");
    const auto [c, d] = beam.get<LineDrawer>()->worldPoints();
    expectNear(c, {1, 2}, "world start");
    expectNear(d, {3, 4}, "world end");
}

TEST(Renderer, DrawOrderFollowsSortingOrderThenLoadOrderAndSkipsHidden) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    // The final comparison is by address, so these references must stay valid while further
    // objects are added.
    Renderer& front = b.object("Front").with<Renderer>({.sortingOrder = 3}).get<Renderer>();
    Renderer& back = b.object("Back").with<Renderer>({.sortingOrder = -1}).get<Renderer>();
    Renderer& mid1 = b.object("Mid1").with<Renderer>().get<Renderer>();
    Renderer& mid2 = b.object("Mid2").with<Renderer>().get<Renderer>();
    b.object("Hidden").with<Renderer>({.visible = false});
    b.object("Off", {.active = false}).with<Renderer>();
    const auto order = renderersInDrawOrder(b.scene());
    EXPECT_EQ(order, (std::vector<Renderer*>{&back, &mid1, &mid2, &front}));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
