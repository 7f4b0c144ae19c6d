// Scene objects and their transforms.
//
// A SceneObject is owned by its Scene, has a stable address for the scene's whole life and is
// never destroyed early: "removing" an object means deactivating it. Positions are world units,
// rotations degrees counter-clockwise about z, y up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace trap {

class Scene;
class Behaviour;
template <class T>
void stampBehaviour(T& b);

// Local position, rotation and scale relative to the parent object. Every write bumps a change
// counter, which is how physics notices a teleport or a rescale made by code.
class Transform {
public:
    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    [[nodiscard]] float localRotation() const { return localRotation_; }
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(float degrees);
    void setLocalScale(Vec3 s);

    // World-space values, derived through the parent chain.
    [[nodiscard]] Vec3 position() const;
    void setPosition(Vec3 world);
    [[nodiscard]] float rotation() const;  // world rotation in degrees
    void setRotation(float worldDegrees);
    [[nodiscard]] Vec3 lossyScale() const;  // product of local scales up the chain
    // The local x axis in world space (unit length): the world rotation applied to (1, 0), turned
    // round when the world x scale is negative, so a mirrored object's right() points the way it
    // faces.
    [[nodiscard]] Vec2 right() const;

    [[nodiscard]] Vec2 transformPoint(Vec2 local) const;  // local -> world
    // transformPoint of each point, in place: the same values, each rotation worked out once for
    // all of them (a shape's corners).
    void transformPoints(std::span<Vec2> points) const;
    [[nodiscard]] Vec2 inverseTransformPoint(Vec2 world) const;  // world -> local

    // Turns the object by `degrees` about an axis along z through the world point `pivot`:
    // its position moves on the circle and its rotation grows by `degrees`.
    void rotateAround(Vec3 pivot, float degrees);

private:
    friend class SceneObject;
    friend class PhysicsInternal;  // the bookkeeping below
    // Physics bookkeeping: counters of code writes to position/rotation and to scale. A write
    // bumps the counters of the object and of all its descendants (their world pose moved too).
    [[nodiscard]] unsigned poseVersion() const { return poseVersion_; }
    [[nodiscard]] unsigned scaleVersion() const { return scaleVersion_; }
    // Physics writing simulated poses back without counting as a code write (a pose written this
    // way never reaches Box2D).
    void setWorldPoseFromPhysics(Vec2 worldPos, float worldDegrees);
    void touchedPose();
    void touchedScale();
    SceneObject* owner_ = nullptr;
    Vec3 localPosition_{};
    float localRotation_ = 0.0f;
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    unsigned poseVersion_ = 0;
    unsigned scaleVersion_ = 0;
};

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    [[nodiscard]] Scene& scene() const { return *scene_; }
    [[nodiscard]] Engine& engine() const;

    // The level file's id of this object ("" for objects made in code).
    [[nodiscard]] const std::string& id() const { return id_; }
    void setId(std::string id);  // keeps the scene's id index current

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name);
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31; takes effect in physics at once

    // Activity. Deactivating ends the object's contacts and stops its routines; reactivating
    // an object whose behaviours were never created creates them at the start of the next frame.
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const {
        for (const SceneObject* o = this; o != nullptr; o = o->parent_)
            if (!o->activeSelf_) return false;
        return true;
    }
    void setActive(bool on);
    void activate() { setActive(true); }
    void deactivate() { setActive(false); }

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }

    [[nodiscard]] SceneObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<SceneObject*>& children() const { return children_; }
    // Re-parents keeping the local transform. Build time only.
    void setParent(SceneObject* parent);
    // Position in the scene's load order (0 for the first object created).
    [[nodiscard]] std::size_t loadIndex() const { return loadIndex_; }

    // Components and behaviours in the order they were added.
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first component or behaviour of type T on this object, or nullptr. An engine component
    // is told by its kind; for a behaviour class the object remembers its last few answers
    // (components are never removed, so an answer holds until the next one is attached), and only
    // a class asked for the first time is looked for by casting.
    template <class T>
    [[nodiscard]] T* get() const {
        if constexpr (EngineComponent<T> || std::is_same_v<T, Behaviour> || std::is_same_v<T, Component>) {
            for (const auto& c : components_)
                if (T* t = as<T>(*c)) return t;
            return nullptr;
        } else {
            const void* key = &kLookupKey<T>;
            for (const Lookup& l : lookups_)
                if (l.type == key) return static_cast<T*>(l.found);
            T* found = nullptr;
            for (const auto& c : components_)
                if ((found = as<T>(*c)) != nullptr) break;
            lookups_[nextLookup_] = {key, found};
            nextLookup_ = (nextLookup_ + 1) % lookups_.size();
            return found;
        }
    }
    // All components of type T on this object, in order.
    template <class T>
    [[nodiscard]] std::vector<T*> getAll() const {
        std::vector<T*> out;
        forEach<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // The first component of type T on this object for which pred(const T&) holds, or nullptr.
    template <class T, class P>
    [[nodiscard]] T* firstWhere(P&& pred) const {
        for (const auto& c : components_)
            if (T* t = as<T>(*c); t != nullptr && pred(static_cast<const T&>(*t))) return t;
        return nullptr;
    }
    // Calls f(T&) for every component of type T on this object, in order, without collecting
    // them first (for hooks: nothing is allocated).
    template <class T, class F>
    void forEach(F&& f) const {
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (T* t = as<T>(*components_[i])) f(*t);
    }
    // The component as a T (itself or a subclass), else nullptr. Engine component types and
    // Behaviour itself are told by their kind; other classes are cast, engine components skipped.
    template <class T>
    [[nodiscard]] static T* as(Component& c) {
        if constexpr (EngineComponent<T>) {
            return c.kind() == T::kKind ? static_cast<T*>(&c) : nullptr;
        } else if constexpr (std::is_same_v<T, Behaviour>) {
            return c.kind() == ComponentKind::Behaviour ? static_cast<T*>(&c) : nullptr;
        } else if constexpr (std::is_same_v<T, Component>) {
            return &c;
        } else {
            const ComponentKind k = c.kind();
            return k == ComponentKind::Behaviour || k == ComponentKind::Other ? dynamic_cast<T*>(&c)
                                                                              : nullptr;
        }
    }
    // This object first, then its children depth first in order. Like the engines this is
    // modelled on, inactive children are skipped unless includeInactive is set.
    template <class T>
    [[nodiscard]] T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = get<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> getAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // A sound source is looked up by its name among this object's sources.
    [[nodiscard]] class SoundSource* sound(std::string_view name) const;

    // Attaches a new component or behaviour. Build time (loader, SceneBuilder) or code; a
    // behaviour added to a live scene is created at the start of the next frame. Components are
    // never removed: they live as long as the scene.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        if constexpr (std::is_base_of_v<Behaviour, T>) stampBehaviour(ref);
        attach(std::move(owned));
        return ref;
    }
    // Takes a component made elsewhere; it must not belong to an object yet. A behaviour must come
    // from add<T>() or a registry factory (TypeInfo::create), which stamp its hook mask: one made
    // with a bare make_unique gets no hooks at all.
    void attach(std::unique_ptr<Component> component);

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : getAll<T>()) out.push_back(t);
        for (auto* child : children_) child->collectInChildren<T>(out, includeInactive);
    }
    void activityChanged();
    void markActive(bool active);

    Scene* scene_;
    std::size_t loadIndex_ = 0;
    std::string id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // get<T>()'s remembered answers for behaviour classes, keyed by kLookupKey<T>'s address;
    // cleared by attach.
    struct Lookup {
        const void* type = nullptr;
        void* found = nullptr;  // the T*, or nullptr: the object has none
    };
    template <class T>
    static constexpr char kLookupKey = 0;
    mutable std::array<Lookup, 4> lookups_{};
    mutable std::uint8_t nextLookup_ = 0;
};

}  // namespace trap
