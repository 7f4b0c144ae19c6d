// The reflection registry: what each behaviour class exposes to level files, overlay buttons,
// animation events, the state dump and `trapworks describe`.
//
// Every behaviour class lists its fields and public methods in one static function:
//
//   void Player::describe(TypeBuilder<Player>& t) {
//       t.field("Ground", &Player::Ground);
//       t.field("isJumpping", &Player::isJumpping, Access::Private);
//       t.link("Trigger", &FollowMain::Trigger, "Trigger");   // target must carry a Trigger
//       t.method("Jumping", &Player::Jumping);
//   }
//
// Authoring notes sit next to what they describe: `t.about("...")` gives the type's one-line
// meaning, `t.means("...")` the meaning of the field or method registered just before it,
// `t.needed()` marks the link just registered as one the behaviour uses at run time (`check`
// warns when a level leaves it empty), `t.needsTag("Player")` names a tag the behaviour looks up
// when it is created, `t.loadsOffset(2)` says the method just registered loads the scene that
// many places after the current one, and `t.loadsScenes(fn)` lists the offsets a configured
// behaviour will load. `trapworks describe` and docs/behaviours.md show them; a field or method
// without a meaning is listed there as a gap.
//   registry.add<Player>("Player");
//
// Field kinds follow the C++ type: bool, int, float, std::string, Vec2, Vec3, Color, LayerMask,
// HitRecord (dump only), SceneObject* (a link by id), a pointer to a component or behaviour type
// (a link by id to an object carrying one), and std::vector of any of these.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/animator.h"
#include "platform/behaviour.h"
#include "platform/joystick.h"
#include "platform/math.h"
#include "platform/overlay.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/sound.h"

namespace trap {

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, LayerMask, Hit, Object, Component };
enum class Access { Public, Private };

[[nodiscard]] const char* kindName(FieldKind k);

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool isArray = false;
    Access access = Access::Public;
    // For links: what the target object must carry ("" = any object): an engine component name
    // ("Body", "Collider", "Animator", ...) or a behaviour type name. Use Registry::targetOf(),
    // which also resolves links typed as behaviour pointers.
    std::string target;
    std::type_index targetType = typeid(void);
    // Address of the member (or of the std::vector for arrays) inside a behaviour.
    std::function<void*(Behaviour&)> address;
    // For links: stores `object`'s matching component into the slot at `slot` (the member, or a
    // new element appended to the vector). Returns false when the object lacks the target.
    std::function<bool(void* slot, SceneObject* object)> assignLink;
    // For links: the object a stored slot value refers to (nullptr when empty), for the dump.
    std::function<SceneObject*(const void* slot, std::size_t index)> linkedObject;
    std::function<std::size_t(const void* slot)> arraySize;
    // For arrays: empties the std::vector at `slot`, so a level file's link array replaces the
    // behaviour's starting contents instead of adding to them.
    std::function<void(void* slot)> clearArray;
    // One line for authors ("" = not written yet).
    std::string meaning;
    // A link the behaviour uses at run time: a level that leaves it empty gets a warning (only
    // for behaviours configured so that `neededWhen` holds, when set).
    bool needed = false;
    std::function<bool(const Behaviour&)> neededWhen;
};

enum class ArgKind { None, Bool, Int, Float, String };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Calls the method; `arg` is the argument as text (ignored for ArgKind::None).
    std::function<void(Behaviour&, const std::string& arg)> call;
    std::string meaning;  // one line for authors ("" = not written yet)
    // Set when the method loads the scene this many places after the current one (a button that
    // calls it must land inside the scene list).
    std::optional<int> sceneOffset;
};

// A scene a configured behaviour will load: `offset` places after the current one, because of
// the field named `field`.
struct SceneJump {
    int offset = 0;
    std::string field;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;  // declaration order
    std::vector<MethodInfo> methods;
    std::uint32_t hooks = 0;
    std::string meaning;  // one line for authors ("" = not written yet)
    std::string group;    // the subsystem that registered it ("player", "flow", ...)
    // Tags it looks up in its scene when created; `when` (null: always) says whether a configured
    // behaviour needs it.
    struct TagNeed {
        std::string tag;
        std::function<bool(const Behaviour&)> when;
    };
    std::vector<TagNeed> tagsNeeded;
    // The scenes this behaviour, as configured, will load (null: none).
    std::function<std::vector<SceneJump>(const Behaviour&)> scenesLoaded;

    [[nodiscard]] const FieldInfo* field(std::string_view n) const;
    [[nodiscard]] const MethodInfo* method(std::string_view n) const;
};

// Names of engine component types, as the level format and the `target` of links spell them.
// clang-format off
template <class T>
constexpr const char* componentTypeName() {
    if constexpr (std::is_same_v<T, Body>) return "Body";
    else if constexpr (std::is_same_v<T, Collider>) return "Collider";
    else if constexpr (std::is_same_v<T, Animator>) return "Animator";
    else if constexpr (std::is_same_v<T, SoundSource>) return "SoundSource";
    else if constexpr (std::is_same_v<T, Renderer>) return "Renderer";
    else if constexpr (std::is_same_v<T, LineDrawer>) return "LineDrawer";
    else if constexpr (std::is_same_v<T, Camera>) return "Camera";
    else if constexpr (std::is_same_v<T, OverlayRect>) return "OverlayRect";
    else if constexpr (std::is_same_v<T, OverlayText>) return "OverlayText";
    else if constexpr (std::is_same_v<T, OverlayButton>) return "OverlayButton";
    else if constexpr (std::is_same_v<T, Joystick>) return "Joystick";
    else return nullptr;
}

// clang-format on

namespace detail {
// clang-format off
template <class T>
struct FieldTraits;
template <> struct FieldTraits<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <> struct FieldTraits<int> { static constexpr FieldKind kind = FieldKind::Int; };
template <> struct FieldTraits<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <> struct FieldTraits<std::string> { static constexpr FieldKind kind = FieldKind::String; };
template <> struct FieldTraits<Vec2> { static constexpr FieldKind kind = FieldKind::Vec2; };
template <> struct FieldTraits<Vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <> struct FieldTraits<Color> { static constexpr FieldKind kind = FieldKind::Color; };
template <> struct FieldTraits<LayerMask> { static constexpr FieldKind kind = FieldKind::LayerMask; };
template <> struct FieldTraits<HitRecord> { static constexpr FieldKind kind = FieldKind::Hit; };
template <> struct FieldTraits<SceneObject*> { static constexpr FieldKind kind = FieldKind::Object; };
template <class C>
    requires std::is_base_of_v<Component, C>
struct FieldTraits<C*> {
    static constexpr FieldKind kind = FieldKind::Component;
};
// clang-format on

template <class T>
struct IsVector : std::false_type {
    using element = T;
};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using element = T;
};

template <class E>
SceneObject* objectOf(E value) {
    if constexpr (std::is_same_v<E, SceneObject*>) return value;
    else if constexpr (std::is_pointer_v<E>) return value ? &value->object() : nullptr;
    else return nullptr;
}

template <class E>
bool assignOne(E& slot, SceneObject* object) {
    if constexpr (std::is_same_v<E, SceneObject*>) {
        slot = object;
        return true;
    } else {
        using C = std::remove_pointer_t<E>;
        slot = object ? object->get<C>() : nullptr;
        return slot != nullptr || object == nullptr;
    }
}
}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A field; the kind follows the member's type. `target` names what a link's object must carry
    // (a behaviour type name or engine component name); for component pointers it defaults to
    // that component's name.
    template <class M>
    TypeBuilder& field(std::string name, M T::*member, Access access = Access::Public,
                       std::string target = {}) {
        FieldInfo f;
        f.name = std::move(name);
        f.access = access;
        using V = std::remove_cv_t<M>;
        using E = typename detail::IsVector<V>::element;
        f.isArray = detail::IsVector<V>::value;
        f.kind = detail::FieldTraits<E>::kind;
        f.address = [member](Behaviour& b) -> void* { return &(static_cast<T&>(b).*member); };
        if constexpr (std::is_pointer_v<E>) {
            using C = std::remove_pointer_t<E>;
            if constexpr (!std::is_same_v<C, SceneObject>) f.targetType = typeid(C);
            if (target.empty() && componentTypeName<C>()) target = componentTypeName<C>();
            f.target = std::move(target);
            if constexpr (detail::IsVector<V>::value) {
                f.assignLink = [](void* slot, SceneObject* o) {
                    auto& vec = *static_cast<V*>(slot);
                    E e{};
                    bool ok = detail::assignOne(e, o);
                    vec.push_back(e);
                    return ok;
                };
                f.linkedObject = [](const void* slot, std::size_t i) {
                    auto& vec = *static_cast<const V*>(slot);
                    return i < vec.size() ? detail::objectOf(vec[i]) : nullptr;
                };
                f.arraySize = [](const void* slot) { return static_cast<const V*>(slot)->size(); };
                f.clearArray = [](void* slot) { static_cast<V*>(slot)->clear(); };
            } else {
                f.assignLink = [](void* slot, SceneObject* o) {
                    return detail::assignOne(*static_cast<E*>(slot), o);
                };
                f.linkedObject = [](const void* slot, std::size_t) {
                    return detail::objectOf(*static_cast<const E*>(slot));
                };
            }
        } else if constexpr (detail::IsVector<V>::value) {
            f.arraySize = [](const void* slot) { return static_cast<const V*>(slot)->size(); };
            f.clearArray = [](void* slot) { static_cast<V*>(slot)->clear(); };
        }
        info_.fields.push_back(std::move(f));
        lastIsMethod_ = false;
        return *this;
    }
    // A link to an object that must carry `target` (a behaviour type name or component name).
    template <class M>
    TypeBuilder& link(std::string name, M T::*member, std::string target, Access access = Access::Public) {
        return field(std::move(name), member, access, std::move(target));
    }

    // The type's one-line meaning.
    TypeBuilder& about(std::string text) {
        info_.meaning = std::move(text);
        return *this;
    }
    // The meaning of the field or method registered just before.
    TypeBuilder& means(std::string text) {
        if (lastIsMethod_ && !info_.methods.empty()) info_.methods.back().meaning = std::move(text);
        else if (!lastIsMethod_ && !info_.fields.empty()) info_.fields.back().meaning = std::move(text);
        return *this;
    }
    // The link registered just before is used at run time and should not be left empty.
    TypeBuilder& needed() {
        if (!lastIsMethod_ && !info_.fields.empty() && info_.fields.back().linkedObject)
            info_.fields.back().needed = true;
        return *this;
    }
    // The same, only for behaviours configured so that `when` holds.
    TypeBuilder& needed(std::function<bool(const T&)> when) {
        needed();
        if (!lastIsMethod_ && !info_.fields.empty())
            info_.fields.back().neededWhen = [when = std::move(when)](const Behaviour& b) {
                return when(static_cast<const T&>(b));
            };
        return *this;
    }
    // A tag the behaviour looks up in its scene when it is created.
    TypeBuilder& needsTag(std::string tag) {
        info_.tagsNeeded.push_back({std::move(tag), nullptr});
        return *this;
    }
    // The same, only for behaviours configured so that `when` holds.
    TypeBuilder& needsTag(std::string tag, std::function<bool(const T&)> when) {
        info_.tagsNeeded.push_back({std::move(tag), [when = std::move(when)](const Behaviour& b) {
                                        return when(static_cast<const T&>(b));
                                    }});
        return *this;
    }
    // The method registered just before loads the scene `offset` places after the current one.
    TypeBuilder& loadsOffset(int offset) {
        if (lastIsMethod_ && !info_.methods.empty()) info_.methods.back().sceneOffset = offset;
        return *this;
    }
    // The scenes a configured behaviour will load.
    TypeBuilder& loadsScenes(std::function<std::vector<SceneJump>(const T&)> fn) {
        info_.scenesLoaded = [fn = std::move(fn)](const Behaviour& b) {
            return fn(static_cast<const T&>(b));
        };
        return *this;
    }

    TypeBuilder& method(std::string name, void (T::*fn)()) {
        info_.methods.push_back({std::move(name), ArgKind::None,
                                 [fn](Behaviour& b, const std::string&) { (static_cast<T&>(b).*fn)(); }});
        lastIsMethod_ = true;
        return *this;
    }
    TypeBuilder& method(std::string name, void (T::*fn)(int)) {
        info_.methods.push_back({std::move(name), ArgKind::Int, [fn](Behaviour& b, const std::string& a) {
                                     (static_cast<T&>(b).*fn)(parseInt(a));
                                 }});
        lastIsMethod_ = true;
        return *this;
    }
    TypeBuilder& method(std::string name, void (T::*fn)(float)) {
        info_.methods.push_back({std::move(name), ArgKind::Float, [fn](Behaviour& b, const std::string& a) {
                                     (static_cast<T&>(b).*fn)(parseFloat(a));
                                 }});
        lastIsMethod_ = true;
        return *this;
    }
    TypeBuilder& method(std::string name, void (T::*fn)(bool)) {
        info_.methods.push_back({std::move(name), ArgKind::Bool, [fn](Behaviour& b, const std::string& a) {
                                     (static_cast<T&>(b).*fn)(a == "true" || a == "1");
                                 }});
        lastIsMethod_ = true;
        return *this;
    }
    TypeBuilder& method(std::string name, void (T::*fn)(std::string)) {
        info_.methods.push_back({std::move(name), ArgKind::String,
                                 [fn](Behaviour& b, const std::string& a) { (static_cast<T&>(b).*fn)(a); }});
        lastIsMethod_ = true;
        return *this;
    }

private:
    static int parseInt(const std::string& s);
    static float parseFloat(const std::string& s);
    TypeInfo& info_;
    bool lastIsMethod_ = false;
};

// Maps behaviour type names to their TypeInfo. The engine owns one; the game fills it once.
class Registry {
public:
    template <class T>
    void add(std::string name) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = typeid(T);
        info->hooks = hooksOf<T>();
        info->group = group_;
        TypeInfo* raw = info.get();
        info->create = [raw]() -> std::unique_ptr<Behaviour> {
            auto b = std::make_unique<T>();
            stampBehaviour(*b);
            return b;
        };
        byType_[info->type] = raw;
        byName_[name] = raw;
        order_.push_back(std::move(info));
        TypeBuilder<T> builder(*raw);
        T::describe(builder);
    }
    // The subsystem the types added from now on belong to (for the behaviour reference).
    void setGroup(std::string group) { group_ = std::move(group); }
    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index type) const;
    [[nodiscard]] const TypeInfo* of(const Behaviour& b) const { return find(std::type_index(typeid(b))); }
    // What a link field's target must carry: its explicit target, else the registered name of
    // the behaviour type it points to ("" = any object).
    [[nodiscard]] std::string targetOf(const FieldInfo& f) const;
    // Registered names in registration order.
    [[nodiscard]] std::vector<std::string> names() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> order_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::string group_;
};

// The closest of `candidates` to `name` when it is close enough to be a likely slip (a few
// letters wrong, case ignored); "" when none is.
[[nodiscard]] std::string closestName(std::string_view name, const std::vector<std::string>& candidates);
// " (did you mean \"X\"?)" for the closest candidate, or "" when none is close.
[[nodiscard]] std::string didYouMean(std::string_view name, const std::vector<std::string>& candidates);

template <class T>
int TypeBuilder<T>::parseInt(const std::string& s) {
    try {
        return std::stoi(s);
    } catch (...) {
        return 0;
    }
}
template <class T>
float TypeBuilder<T>::parseFloat(const std::string& s) {
    try {
        return std::stof(s);
    } catch (...) {
        return 0.0f;
    }
}

}  // namespace trap
