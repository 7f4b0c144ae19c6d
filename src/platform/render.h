// Things that are drawn: renderers, line drawers, and the camera that views the world.
// Drawing itself happens in the window front end; these components only hold what to draw.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace trap {

class Scene;

enum class RenderShape { Rect, Ellipse, Image };

// A sprite stand-in: a rectangle, an ellipse or an image file, centred on the object, scaled by
// its world scale and turned by its rotation. Higher sorting orders draw on top.
class Renderer : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Renderer;
    struct Desc {
        RenderShape shape = RenderShape::Rect;
        Color color{};
        Vec2 size{1.0f, 1.0f};
        Vec2 offset{};
        int sortingOrder = 0;
        std::string image;  // file under the campaign folder, for RenderShape::Image
        // A sprite file under sprites/ that the window draws in place of the shape, its frame
        // picked by the object's animator (platform/sprite.h); headless runs ignore it.
        std::string sprite;
        bool visible = true;
    };
    Renderer() : Component(kKind) {}
    explicit Renderer(Desc d) : Component(kKind), desc(std::move(d)) {}
    // Drawn at all: enabled, visible and on an object active in the hierarchy.
    [[nodiscard]] bool drawn() const;
    // What the game's "enable the renderer" means: enabled, and visible too, since level data may
    // hide a renderer by either.
    void show() {
        setEnabled(true);
        desc.visible = true;
    }
    Desc desc;
};

// The renderers of a scene that are drawn, back to front: by sorting order, then load order.
[[nodiscard]] std::vector<Renderer*> renderersInDrawOrder(const Scene& scene);

// A two-point line. In world space the points are world coordinates; else the object's local.
class LineDrawer : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::LineDrawer;
    struct Desc {
        Vec3 start{};
        Vec3 end{};
        bool worldSpace = true;
        Color color = Color::red();
        float width = 0.05f;
    };
    LineDrawer() : Component(kKind) {}
    explicit LineDrawer(Desc d) : Component(kKind), desc(std::move(d)) {}
    void setPositions(Vec3 start, Vec3 end) {
        desc.start = start;
        desc.end = end;
    }
    // The two points in world coordinates (local ones go through the object's transform).
    [[nodiscard]] std::pair<Vec2, Vec2> worldPoints() const;
    Desc desc;
};

// An orthographic camera on its object: it looks at the object's world position and shows
// `halfHeight` world units above and below the centre; the width follows the screen's aspect
// (half width = halfHeight x width / height). The camera's rotation and scale are ignored. The
// first enabled camera in the scene is the main camera. A screen of zero size maps every pixel
// to the centre.
class Camera : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Camera;
    struct Desc {
        float halfHeight = 5.0f;
        Color background{0.1f, 0.12f, 0.16f, 1.0f};
    };
    Camera() : Component(kKind) {}
    explicit Camera(Desc d) : Component(kKind), desc(d) {}
    // Screen pixels (origin top left, y down) of a screen of the given size to world units.
    [[nodiscard]] Vec2 screenToWorld(Vec2 pixel, Vec2 screenSize) const;
    [[nodiscard]] Vec2 worldToScreen(Vec2 world, Vec2 screenSize) const;
    Desc desc;
};

}  // namespace trap
