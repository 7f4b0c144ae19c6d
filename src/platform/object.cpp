/*
 * Works out world poses on demand by walking the parent chain, and passes changes made to objects
 * on to the scene's indexes, physics and the engine. Transform setters store local values, then
 * bump change counters down the subtree, while poses coming back from physics bypass those
 * counters. A change of activity runs in two passes over the affected subtree: one flags the
 * components, the next notifies them. Attaching links a component to its object first and only
 * then registers it.
 */
#include "platform/object.h"

#include <cassert>
#include <cmath>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"
#include "platform/scene.h"
#include "platform/sound.h"

namespace trap {

namespace {

// A scale of 0 has no inverse, so the answer is 0 instead of infinity or NaN, which would spread
// into stored local positions.
float divided(float v, float by) { return by == 0.0f ? 0.0f : v / by; }

constexpr std::size_t kComponentRoom = 4;

}  // namespace

// ---- Transform ----

void Transform::touchedPose() {
    ++poseVersion_;
    // Without an owner there is no scene to tell and there are no children to visit; only this
    // counter moves.
    if (owner_ == nullptr) return;
    PhysicsInternal::transformWritten(owner_->scene().physics());
    for (auto* child : owner_->children()) child->transform().touchedPose();
}

void Transform::touchedScale() {
    ++scaleVersion_;
    if (owner_ == nullptr) return;
    PhysicsInternal::transformWritten(owner_->scene().physics());
    for (auto* child : owner_->children()) child->transform().touchedScale();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touchedPose();
}

void Transform::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    touchedPose();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    touchedScale();
}

namespace {
const Transform* parentTransform(const SceneObject* owner) {
    return owner != nullptr && owner->parent() != nullptr ? &owner->parent()->transform() : nullptr;
}
}  // namespace

Vec3 Transform::position() const {
    const Transform* p = parentTransform(owner_);
    if (p == nullptr) return localPosition_;
    const Vec2 xy = p->transformPoint(localPosition_.xy());
    // Rotation is about z, so z only scales and shifts: parent z 1, parent scale 2 and local z 3
    // give 7.
    return {xy.x, xy.y, p->position().z + localPosition_.z * p->lossyScale().z};
}

void Transform::setPosition(Vec3 world) {
    const Transform* p = parentTransform(owner_);
    if (p == nullptr) {
        localPosition_ = world;
    } else {
        const Vec2 xy = p->inverseTransformPoint(world.xy());
        // Undoes the z formula of position(): world 7 under parent z 1 and scale 2 is stored as 3.
        localPosition_ = {xy.x, xy.y, divided(world.z - p->position().z, p->lossyScale().z)};
    }
    touchedPose();
}

float Transform::rotation() const {
    const Transform* p = parentTransform(owner_);
    return p == nullptr ? localRotation_ : p->rotation() + localRotation_;
}

void Transform::setRotation(float worldDegrees) {
    const Transform* p = parentTransform(owner_);
    // Rotations add up along the chain, so world 90 under a parent at 30 is stored as 60.
    localRotation_ = p == nullptr ? worldDegrees : worldDegrees - p->rotation();
    touchedPose();
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parentTransform(owner_);
    if (p == nullptr) return localScale_;
    const Vec3 ps = p->lossyScale();
    return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

Vec2 Transform::right() const {
    const Vec2 axis = rotated({1.0f, 0.0f}, rotation());
    return lossyScale().x < 0.0f ? axis * -1.0f : axis;
}

Vec2 Transform::transformPoint(Vec2 local) const {
    // The parameter is a copy, so it can be overwritten in place and returned.
    transformPoints(std::span<Vec2>(&local, 1));
    return local;
}

// Level by level, each level's rotation worked out once for all the points.
void Transform::transformPoints(std::span<Vec2> points) const {
    const float r = localRotation_ * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    // The order is scale, rotate, translate: (1, 0) with scale 2, rotation 90 and position (5, 0)
    // becomes (2, 0), then (0, 2), then (5, 2).
    for (Vec2& p : points)
        p = rotatedBy({p.x * localScale_.x, p.y * localScale_.y}, c, s) + localPosition_.xy();
    if (const Transform* parent = parentTransform(owner_)) parent->transformPoints(points);
}

Vec2 Transform::inverseTransformPoint(Vec2 world) const {
    const Transform* p = parentTransform(owner_);
    // The outermost ancestor is undone first, then each level reverses transformPoints: (5, 2)
    // there goes back through (0, 2) and (2, 0) to (1, 0).
    const Vec2 inParent = p == nullptr ? world : p->inverseTransformPoint(world);
    const Vec2 unrotated = rotated(inParent - localPosition_.xy(), -localRotation_);
    return {divided(unrotated.x, localScale_.x), divided(unrotated.y, localScale_.y)};
}

void Transform::rotateAround(Vec3 pivot, float degrees) {
    const Vec3 p = position();
    // A quarter turn about (1, 0) takes an object at (3, 0) to (1, 2); z stays as it was.
    const Vec2 moved = pivot.xy() + rotated(p.xy() - pivot.xy(), degrees);
    const float newRotation = rotation() + degrees;
    setPosition({moved.x, moved.y, p.z});
    setRotation(newRotation);
}

void Transform::setWorldPoseFromPhysics(Vec2 worldPos, float worldDegrees) {
    const Transform* p = parentTransform(owner_);
    if (p == nullptr) {
        localPosition_.x = worldPos.x;
        localPosition_.y = worldPos.y;
        localRotation_ = worldDegrees;
    } else {
        // This reads the parent's present pose, so a parent written afterwards would carry the
        // child away from the pose given here. Local z is left alone.
        const Vec2 xy = p->inverseTransformPoint(worldPos);
        localPosition_.x = xy.x;
        localPosition_.y = xy.y;
        localRotation_ = worldDegrees - p->rotation();
    }
}

// ---- SceneObject ----

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    transform_.owner_ = this;
}

SceneObject::~SceneObject() {
    // Components go in reverse order of attachment, so a collider goes before the body it used.
    while (!components_.empty()) components_.pop_back();
}

Engine& SceneObject::engine() const { return scene_->engine(); }

void SceneObject::setId(std::string id) {
    if (id == id_) return;
    // The object already carries the new id when the index is updated, so the old one is kept to
    // identify the outdated entry.
    const std::string oldId = std::exchange(id_, std::move(id));
    SceneInternal::reindexId(*scene_, *this, oldId);
}

void SceneObject::setName(std::string name) {
    if (name == name_) return;
    const std::string oldName = std::exchange(name_, std::move(name));
    // The call takes the former tag and name; the tag has not changed here, so the current one
    // serves.
    SceneInternal::reindex(*scene_, *this, tag_, oldName);
}

void SceneObject::setTag(std::string tag) {
    if (tag == tag_) return;
    const std::string oldTag = std::exchange(tag_, std::move(tag));
    SceneInternal::reindex(*scene_, *this, oldTag, name_);
}

void SceneObject::setLayer(int layer) {
    assert(layer >= 0 && layer < 32);
    // Repeats the range check because assert vanishes under NDEBUG; an invalid layer is then
    // ignored and the old one stays.
    if (layer < 0 || layer > 31 || layer == layer_) return;
    layer_ = layer;
    PhysicsInternal::layerChanged(scene_->physics(), *this);
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    const bool before = activeInHierarchy();
    activeSelf_ = on;
    // Under an inactive ancestor only the object's own flag changes: nobody is notified, and the
    // flag counts once the ancestors are active.
    if (activeInHierarchy() == before) return;
    markActive(!before);
    activityChanged();
}

// Every component of this object and of its descendants that are active themselves learns the
// new activity in the hierarchy, before any of them is told it changed.
void SceneObject::markActive(bool active) {
    for (const auto& c : components_) c->objectActive_ = active;
    // A child switched off itself was inactive in the hierarchy before and still is, so its whole
    // branch is skipped.
    for (SceneObject* child : children_)
        if (child->activeSelf_) child->markActive(active);
}

// This object's activity in the hierarchy changed: so did that of every descendant that is
// active itself.
void SceneObject::activityChanged() {
    // Goes by index and rereads the size, so a hook that attaches a component, and so may
    // reallocate the vector, does not invalidate the loop.
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->onActivityChanged();
    EngineInternal::activityChanged(engine(), *this);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->activeSelf_) children_[i]->activityChanged();
}

void SceneObject::setParent(SceneObject* parent) {
    if (parent == parent_) return;
    assert(parent == nullptr || &parent->scene() == scene_);
    const bool before = activeInHierarchy();
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    // The local values stay, so the world pose and scale may both differ under the new parent.
    transform_.touchedPose();
    transform_.touchedScale();
    // Moving between an active and an inactive parent switches the subtree just as setActive
    // would.
    if (activeInHierarchy() == before) return;
    markActive(!before);
    activityChanged();
}

SoundSource* SceneObject::sound(std::string_view name) const {
    for (const auto& c : components_)
        if (auto* s = as<SoundSource>(*c); s != nullptr && s->desc().name == name) return s;
    return nullptr;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    assert(component != nullptr && component->object_ == nullptr);
    Component& c = *component;
    c.object_ = this;
    // markActive reaches only components already in the list, so a newcomer takes the current
    // activity here.
    c.objectActive_ = activeInHierarchy();
    // A behaviour that already has its type keeps it; otherwise the registry supplies it before
    // the scene and engine hear of the component.
    if (auto* b = as<Behaviour>(c); b != nullptr && b->type_ == nullptr)
        b->type_ = engine().registry().of(*b);
    // Room for a few at once: most objects carry a body, a collider and a behaviour or two.
    if (components_.empty()) components_.reserve(kComponentRoom);
    // Moving the pointer does not move the component, so the reference c stays valid below.
    components_.push_back(std::move(component));
    lookups_ = {};  // an answer "none" may be wrong now
    if (auto* body = as<Body>(c)) PhysicsInternal::registerBody(scene_->physics(), *body);
    if (auto* collider = as<Collider>(c)) PhysicsInternal::registerCollider(scene_->physics(), *collider);
    SceneInternal::componentAdded(*scene_, c);
    EngineInternal::componentAttached(engine(), c);
}

}  // namespace trap
