// Behaviours: the game's classes attached to scene objects.
//
// Override only the hooks you use; the engine keeps one list per hook of the behaviours that
// override it. Construction-time values are member initialisers; level data is applied after
// construction and before onCreate. onCreate runs once, before the behaviour's first other hook.
// Inactive objects and disabled behaviours receive no hooks at all.
//
// A hook reaches its partners through the need() helpers. A missing partner throws HookAborted,
// which the engine catches around every hook call: the steps done so far stand, the hook runs
// again at its next call, and the first abort per behaviour and field goes to the debug log.
// Nothing else may be thrown inside a hook.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace trap {

class Collider;
struct TypeInfo;

// Thrown by need(); `what` names the missing partner (a field name or a description).
struct HookAborted {
    std::string what;
};

enum Hook : std::uint32_t {
    kHookCreate = 1u << 0,
    kHookFrame = 1u << 1,
    kHookAfterFrame = 1u << 2,
    kHookPhysicsStep = 1u << 3,
    kHookTriggerEnter = 1u << 4,
    kHookTriggerStay = 1u << 5,
    kHookTriggerExit = 1u << 6,
    kHookCollisionEnter = 1u << 7,
    kHookPress = 1u << 8,
    kHookRelease = 1u << 9,
};

class Behaviour : public Component {
public:
    Behaviour() : Component(ComponentKind::Behaviour) {}
    virtual void onCreate() {}
    virtual void onFrame() {}
    virtual void onAfterFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionEnter(Collider& other) {}
    // The pointer went down / up on this object's collider or overlay element.
    virtual void onPress() {}
    virtual void onRelease() {}

    // Which hooks this class overrides (filled when attached; see hooksOf<T>()).
    [[nodiscard]] std::uint32_t hooks() const { return hooks_; }
    // Registry entry of the concrete class, or nullptr for classes nobody registered.
    [[nodiscard]] const TypeInfo* type() const { return type_; }
    [[nodiscard]] bool created() const { return created_; }
    // Whether the engine may call a hook now: created, enabled and on an object active in the
    // hierarchy. Everything that delivers hooks (frame loop, contacts, presses) checks this right
    // before each call, so a behaviour disabled earlier in the same frame gets nothing more.
    [[nodiscard]] bool receivesHooks() const { return created_ && enabled() && objectActive(); }

    // Starts a routine owned by this behaviour: it runs to its first wait now, then resumes in
    // the frame pipeline once its game-time wait has elapsed. It stops when the object is
    // deactivated or the scene unloads.
    void startRoutine(Routine routine);
    void stopRoutines();

protected:
    // Convenience accessors for hooks.
    [[nodiscard]] Transform& transform() const { return object().transform(); }

private:
    friend class Engine;
    friend class Scene;
    friend class SceneObject;
    template <class T>
    friend void stampBehaviour(T& b);
    std::uint32_t hooks_ = 0;
    const TypeInfo* type_ = nullptr;
    bool created_ = false;
};

// Computes the hook mask of a behaviour class at compile time: a hook counts as overridden when
// &T::hook no longer names the Behaviour member.
template <class T>
constexpr std::uint32_t hooksOf() {
    std::uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::onCreate), decltype(&Behaviour::onCreate)>) m |= kHookCreate;
    if constexpr (!std::is_same_v<decltype(&T::onFrame), decltype(&Behaviour::onFrame)>) m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::onAfterFrame), decltype(&Behaviour::onAfterFrame)>)
        m |= kHookAfterFrame;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Behaviour::onPhysicsStep)>)
        m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), decltype(&Behaviour::onTriggerEnter)>)
        m |= kHookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerStay), decltype(&Behaviour::onTriggerStay)>)
        m |= kHookTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerExit), decltype(&Behaviour::onTriggerExit)>)
        m |= kHookTriggerExit;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), decltype(&Behaviour::onCollisionEnter)>)
        m |= kHookCollisionEnter;
    if constexpr (!std::is_same_v<decltype(&T::onPress), decltype(&Behaviour::onPress)>) m |= kHookPress;
    if constexpr (!std::is_same_v<decltype(&T::onRelease), decltype(&Behaviour::onRelease)>)
        m |= kHookRelease;
    return m;
}

// Stamps the hook mask (and registry type, when registered) on a new behaviour. Called by
// SceneObject::add and by the registry's factories.
template <class T>
void stampBehaviour(T& b) {
    b.hooks_ = hooksOf<T>();
}

// ---- the need() helpers: the one way a hook reaches a partner ----

// A pointer that must be set: returns it, or aborts the hook naming `what`.
template <class T>
T& need(T* ptr, std::string_view what = "link") {
    if (ptr == nullptr) throw HookAborted{std::string(what)};
    return *ptr;
}

// The behaviour or component T on the linked object: aborts when the object is missing or
// lacks a T.
template <class T>
T& need(SceneObject* object, std::string_view what = "link") {
    if (object == nullptr) throw HookAborted{std::string(what)};
    T* t = object->get<T>();
    if (t == nullptr) throw HookAborted{std::string(what)};
    return *t;
}

}  // namespace trap
