// Base of everything that can be attached to a scene object: engine components (body, collider,
// renderer, animator, sound source, overlay parts, line drawer, camera, joystick) and the game's
// behaviours. A component belongs to exactly one object and lives exactly as long as its scene.
#pragma once

#include <memory>
#include <typeinfo>

namespace trap {

class SceneObject;
class Engine;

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

    // Called by the engine when the enabled flag or the object's activity in the hierarchy
    // changes (physics uses it to end contacts). Not for game code.
    virtual void onActivityChanged() {}

private:
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
};

// The component as a T when it is exactly a T, else nullptr. For engine component types only
// (they are never subclassed; behaviours are, so use SceneObject::get for them): an exact type
// test is far cheaper than dynamic_cast where every component of a scene is looked at each frame.
template <class T>
[[nodiscard]] T* exactly(const std::unique_ptr<Component>& c) {
    return typeid(*c) == typeid(T) ? static_cast<T*>(c.get()) : nullptr;
}

}  // namespace trap
