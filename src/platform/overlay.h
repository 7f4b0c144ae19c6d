// The overlay: screen-space panels, texts and buttons drawn over the world.
//
// Coordinates are screen pixels of the campaign's reference resolution, origin top left, y down.
// An element is placed by anchors relative to the screen edges: `anchor` is a point of the screen
// in 0..1 (0,0 top left, 1,1 bottom right), `offset` the element centre's distance from it in
// pixels, `size` its size. So a layout survives a window resize. Elements are ordered by
// `order` then load order; a higher order is on top. The pointer is routed to the topmost
// element under it before the world.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace trap {

class OverlayRect : public Component {
public:
    struct Desc {
        Vec2 anchor{0.5f, 0.5f};
        Vec2 offset{};
        Vec2 size{100.0f, 40.0f};
        Color color{0.0f, 0.0f, 0.0f, 0.0f};  // transparent: nothing drawn, still hit-testable
        int order = 0;
        bool blocksPointer = true;  // a press on it does not reach the world
    };
    OverlayRect() = default;
    explicit OverlayRect(Desc d) : desc(d) {}
    struct Box {
        Vec2 min, max;
        [[nodiscard]] bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    };
    // Where the element is on a screen of the given size. Anchors place it relative to the
    // screen; the reference resolution scales pixels (see Engine::screen()).
    [[nodiscard]] Box box(Vec2 screenSize, Vec2 referenceSize) const;
    Desc desc;
};

// UTF-8 text drawn inside the object's OverlayRect (or at its anchor when it has none).
class OverlayText : public Component {
public:
    struct Desc {
        std::string text;
        float fontSize = 24.0f;
        Color color{};
        int align = 0;  // -1 left, 0 centre, 1 right
    };
    OverlayText() = default;
    explicit OverlayText(Desc d) : desc(std::move(d)) {}
    [[nodiscard]] const std::string& text() const { return desc.text; }
    void setText(std::string t) { desc.text = std::move(t); }
    Desc desc;
};

// A button: a click (press and release on it) calls `object / behaviour / method` from level data.
// An unpressable ("interactable" false) or disabled button ignores the pointer but still draws.
class OverlayButton : public Component {
public:
    struct Binding {
        SceneObject* target = nullptr;  // the object whose behaviour is called
        std::string behaviour;          // registered type name
        std::string method;             // public method name
        std::string arg;                // optional argument, as written in the level file
        bool hasArg = false;
    };
    struct Desc {
        bool interactable = true;
        bool onPress = false;  // fire at pointer down instead of at the click
        std::vector<Binding> onClick;
        Color pressedTint{0.8f, 0.8f, 0.8f, 1.0f};
    };
    OverlayButton() = default;
    explicit OverlayButton(Desc d) : desc(std::move(d)) {}
    [[nodiscard]] bool interactable() const { return desc.interactable; }
    void setInteractable(bool on) { desc.interactable = on; }
    // Runs the bindings now (engine side; tests and the headless "click" use it too). Does
    // nothing when the button is unpressable, disabled or inactive.
    void click();
    [[nodiscard]] bool pressed() const { return pressed_; }
    void setPressed(bool p) { pressed_ = p; }
    Desc desc;

private:
    bool pressed_ = false;
};

}  // namespace trap
