// The overlay: screen-space panels, texts and buttons drawn over the world.
//
// Coordinates are screen pixels, origin top left, y down (the same space as
// Input::pointerPosition). Level data places an element by anchors relative to the screen edges:
// `anchor` is a point of the screen in 0..1 (0,0 top left, 1,1 bottom right), `offset` the
// element centre's distance from it and `size` its size, both in pixels of the campaign's
// reference resolution. On the actual screen those pixels are scaled uniformly by
// min(screen.w / ref.w, screen.h / ref.h), so a layout survives a window resize: an element
// anchored to a corner stays in that corner, one anchored to the centre stays centred, and
// nothing is stretched. (A front end that letterboxes passes the letterboxed view as the screen.)
//
// The element's object transform holds its centre in screen pixels: layoutOverlay writes it from
// the anchors (on the scene's first frame and again after a resize), and code may move it (a
// dragged element); a move is kept across a resize, rescaled. The size also follows the object's
// scale. Elements are ordered by `order` then load order; a higher order is on top. The pointer
// is routed to the topmost element under it before the world.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace trap {

class Scene;

class OverlayRect : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::OverlayRect;
    struct Desc {
        Vec2 anchor{0.5f, 0.5f};
        Vec2 offset{};
        Vec2 size{100.0f, 40.0f};
        Color color{0.0f, 0.0f, 0.0f, 0.0f};  // transparent: nothing drawn, still hit-testable
        int order = 0;
        bool blocksPointer = true;  // a press on it does not reach the world; false: the pointer
                                    // passes through it as if it were not there
    };
    OverlayRect() : Component(kKind) {}
    explicit OverlayRect(Desc d) : Component(kKind), desc(d) {}
    struct Box {
        Vec2 min, max;
        [[nodiscard]] bool contains(Vec2 p) const {
            return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
        }
    };
    // Where the element is on a screen of the given size (see the file comment). Valid whether or
    // not layoutOverlay has run for this screen size.
    [[nodiscard]] Box box(Vec2 screenSize, Vec2 referenceSize) const;
    // The reference-pixel scale for a screen: min of the two ratios (1 without a reference size).
    [[nodiscard]] static float scaleFor(Vec2 screenSize, Vec2 referenceSize);
    // Drawn and hit-testable: enabled and on an object active in the hierarchy.
    [[nodiscard]] bool live() const;
    Desc desc;

private:
    // The layout (engine side) places the elements.
    friend void layoutOverlay(Scene& scene, Vec2 screenSize, Vec2 referenceSize);
    // Where the anchors alone put the element's centre.
    [[nodiscard]] Vec2 anchoredCentre(Vec2 screenSize, Vec2 referenceSize) const;
    // Writes the element's centre into its transform for this screen size (see layoutOverlay).
    void place(Vec2 screenSize, Vec2 referenceSize);
    // The two halves of place(), so a whole layout can be worked out before anything moves.
    struct Placement {
        Vec2 centre;
        Vec2 carried;
        float scale;
    };
    [[nodiscard]] Placement placement(Vec2 screenSize, Vec2 referenceSize) const;
    void commit(const Placement& p, Vec2 screenSize);
    [[nodiscard]] bool placedFor(Vec2 screenSize) const;
    [[nodiscard]] Vec2 centre(Vec2 screenSize, Vec2 referenceSize) const;
    [[nodiscard]] Vec2 displacement() const;
    bool placed_ = false;
    Vec2 carried_{};    // the element's move away from its anchors at the last placement
    Vec2 placedFor_{};  // the screen size of the last placement
    Vec2 placedAt_{};   // the centre written then
    float placedScale_ = 1.0f;
};

// The live overlay elements, back to front (order, then load order).
[[nodiscard]] std::vector<OverlayRect*> overlayInDrawOrder(const Scene& scene);
// The topmost live element under the pixel that blocks the pointer, or nullptr.
[[nodiscard]] OverlayRect* overlayAt(const Scene& scene, Vec2 pixel, Vec2 screenSize, Vec2 referenceSize);

// UTF-8 text drawn inside the object's OverlayRect (or at its transform when it has none).
class OverlayText : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::OverlayText;
    struct Desc {
        std::string text;
        float fontSize = 24.0f;  // reference pixels
        Color color{};
        int align = 0;  // -1 left, 0 centre, 1 right
    };
    OverlayText() : Component(kKind) {}
    explicit OverlayText(Desc d) : Component(kKind), desc(std::move(d)) {}
    [[nodiscard]] const std::string& text() const { return desc.text; }
    void setText(std::string t) { desc.text = std::move(t); }
    Desc desc;
};

// A button: a click (press and release on it) calls `object / behaviour / method` from level data.
// An unpressable ("interactable" false) or disabled button ignores the pointer but still draws.
class OverlayButton : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::OverlayButton;
    struct Binding {
        SceneObject* target = nullptr;  // the object whose behaviour is called; null: the button's own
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
    OverlayButton() : Component(kKind) {}
    explicit OverlayButton(Desc d) : Component(kKind), desc(std::move(d)) {}
    [[nodiscard]] bool interactable() const { return desc.interactable; }
    void setInteractable(bool on) { desc.interactable = on; }
    // Whether a pointer may press it now: interactable, enabled and active in the hierarchy.
    [[nodiscard]] bool pressable() const;
    // Runs the bindings now, in order (engine side; tests and the headless "click" use it too).
    // Each binding calls the method on the first behaviour of the named type on its target,
    // whether or not that behaviour is enabled, as a call from code would; a missing behaviour or
    // method is noted once in the debug log. Does nothing when the button is not pressable.
    void click();
    [[nodiscard]] bool pressed() const { return pressed_; }
    Desc desc;

private:
    friend class Engine;  // the pointer routing presses and releases
    void onActivityChanged() override;
    void setPressed(bool p) { pressed_ = p; }
    bool pressed_ = false;
    bool warned_ = false;
};

}  // namespace trap
