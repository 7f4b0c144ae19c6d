/*
 * Turns component data into what painting a frame needs: a filtered, sorted renderer list, line
 * ends in world coordinates, and mappings between pixels and world units. Both camera mappings
 * start from the same view rectangle, so they undo each other, up to rounding, while the screen
 * size and half height are positive.
 */
#include "platform/render.h"

#include <algorithm>
#include <memory>

#include "platform/object.h"
#include "platform/scene.h"

namespace trap {

bool Renderer::drawn() const { return enabled() && desc.visible && object().activeInHierarchy(); }

std::vector<Renderer*> renderersInDrawOrder(const Scene& scene) {
    std::vector<Renderer*> out;
    for (Renderer* r : scene.renderers())
        if (r->drawn()) out.push_back(r);
    // Stable, so equal sorting orders keep the order of the scene's list.
    std::stable_sort(out.begin(), out.end(), [](const Renderer* a, const Renderer* b) {
        return a->desc.sortingOrder < b->desc.sortingOrder;
    });
    return out;
}

std::pair<Vec2, Vec2> LineDrawer::worldPoints() const {
    if (desc.worldSpace) return {desc.start.xy(), desc.end.xy()};
    const Transform& t = object().transform();
    return {t.transformPoint(desc.start.xy()), t.transformPoint(desc.end.xy())};
}

namespace {

struct View {
    Vec2 centre;
    float halfWidth;
    float halfHeight;
};

View viewOf(const Camera& camera, Vec2 screen) {
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    return {camera.object().transform().position().xy(), camera.desc.halfHeight * aspect,
            camera.desc.halfHeight};
}

}  // namespace

Vec2 Camera::screenToWorld(Vec2 pixel, Vec2 screen) const {
    const View v = viewOf(*this, screen);
    if (screen.x <= 0.0f || screen.y <= 0.0f) return v.centre;
    // Pixel y grows downward, so only y is flipped: on a 200 x 100 screen with halfHeight 5, pixel
    // (200, 0) becomes (1, 1), which is the centre plus (10, 5).
    const float nx = pixel.x / screen.x * 2.0f - 1.0f;
    const float ny = 1.0f - pixel.y / screen.y * 2.0f;
    return {v.centre.x + nx * v.halfWidth, v.centre.y + ny * v.halfHeight};
}

Vec2 Camera::worldToScreen(Vec2 world, Vec2 screen) const {
    const View v = viewOf(*this, screen);
    // A zero extent would divide by zero below.
    if (v.halfWidth <= 0.0f || v.halfHeight <= 0.0f) return {screen.x * 0.5f, screen.y * 0.5f};
    const float nx = (world.x - v.centre.x) / v.halfWidth;
    const float ny = (world.y - v.centre.y) / v.halfHeight;
    return {(nx + 1.0f) * 0.5f * screen.x, (1.0f - ny) * 0.5f * screen.y};
}

}  // namespace trap
