// Base of everything that can be attached to a scene object: engine components (body, collider,
// renderer, animator, sound source, overlay parts, line drawer, camera, joystick) and the game's
// behaviours. A component belongs to exactly one object and lives exactly as long as its scene.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>

namespace trap {

class SceneObject;
class Engine;

// What a component is, stamped by its constructor: the engine's own component types (never
// subclassed), a behaviour, or anything else. Lets the engine sort and look up components by a
// byte compare instead of a run-time type test.
enum class ComponentKind : std::uint8_t {
    Other,
    Behaviour,
    Body,
    Collider,
    SoundSource,
    Renderer,
    LineDrawer,
    Camera,
    Joystick,
    OverlayRect,
    OverlayText,
    OverlayButton,
    Animator,
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    [[nodiscard]] SceneObject& object() const { return *object_; }
    [[nodiscard]] Engine& engine() const;

    // Disabled components do nothing: a disabled behaviour gets no hooks, a disabled collider
    // has no contacts, a disabled renderer is not drawn. Enabling is effective at once.
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    [[nodiscard]] ComponentKind kind() const { return kind_; }
    // Its object's activeInHierarchy(), kept by the object as it changes, so the hook loops read
    // it without leaving the component.
    [[nodiscard]] bool objectActive() const { return objectActive_; }

protected:
    explicit Component(ComponentKind kind) : kind_(kind) {}

private:
    friend class SceneObject;
    // Called when the enabled flag or the object's activity in the hierarchy changes (physics
    // uses it to end contacts). Engine components override it; setEnabled and SceneObject call
    // it, nothing else does.
    virtual void onActivityChanged() {}

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool objectActive_ = false;
    ComponentKind kind_ = ComponentKind::Other;
};

// Whether T is one of the engine's own component types (it declares its kind as kKind).
template <class T>
concept EngineComponent = requires {
    { T::kKind } -> std::convertible_to<ComponentKind>;
};

// The component as a T when it is exactly a T, else nullptr. For engine component types only
// (they are never subclassed; behaviours are, so use SceneObject::get for them).
template <EngineComponent T>
[[nodiscard]] T* exactly(const std::unique_ptr<Component>& c) {
    return c->kind() == T::kKind ? static_cast<T*>(c.get()) : nullptr;
}

}  // namespace trap
