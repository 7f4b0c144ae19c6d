// The physics components and the world's public face. The Box2D side is in physics_world.cpp.
#include "platform/physics.h"

#include <cmath>
#include <cstdio>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/physics_impl.h"

namespace trap {

namespace {

// The Box2D body that setters may write to, or null when there is no world, no body yet, or a step
// is running. On null the setters keep the value in the component instead. Getters read impl->body
// directly, so they still see the body during a step.
b2Body* liveBody(const BodyImpl* impl) {
    return impl->world != nullptr && !impl->world->stepping ? impl->body : nullptr;
}

// World units per metre. Without a world the factor is 1, so values are then checked as if units
// were metres.
float unitsOf(const BodyImpl& impl) { return impl.world != nullptr ? impl.world->upm() : 1.0f; }

std::string number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

std::string vector(Vec2 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%g, %g]", static_cast<double>(v.x), static_cast<double>(v.y));
    return buf;
}

// Returns an empty string when the value is accepted, otherwise the reason for refusing it. The
// limit applies to each axis separately, not to the length, so a vector at the limit on both axes
// passes.
std::string checkVector(Vec2 v, float limit, const char* unit) {
    // Must come before the range test: a NaN compares false with everything and would slip through
    // it.
    if (!std::isfinite(v.x) || !std::isfinite(v.y))
        return "the value " + vector(v) + " is not a finite number";
    if (std::fabs(v.x) > limit || std::fabs(v.y) > limit)
        return vector(v) + " " + unit + " is beyond the physics range of " + number(limit) + " " + unit;
    return {};
}

}  // namespace

// ---- PhysicsLimits ----

std::string PhysicsLimits::checkDistance(Vec2 metres) { return checkVector(metres, distance, "metres"); }

std::string PhysicsLimits::checkSpeed(Vec2 metresPerSecond) {
    return checkVector(metresPerSecond, speed, "metres per second");
}

std::string PhysicsLimits::checkAcceleration(Vec2 a) { return checkVector(a, acceleration, "m/s²"); }

std::string PhysicsLimits::checkFactor(float f) {
    if (!std::isfinite(f)) return "the value " + number(f) + " is not a finite number";
    // Bounds the magnitude only, so a negative factor, such as a gravity scale of -1 that makes a
    // body rise, is accepted.
    if (std::fabs(f) > factor) return number(f) + " is beyond the physics range of " + number(factor);
    return {};
}

std::string PhysicsLimits::checkMass(float kg) {
    // The explicit isfinite catches NaN, for which both range comparisons are false. Both ends of
    // the range are allowed.
    if (!std::isfinite(kg) || kg < minMass || kg > maxMass)
        return "a mass of " + number(kg) + " kg is outside the physics range of " + number(minMass) + " to " +
               number(maxMass) + " kg";
    return {};
}

std::string PhysicsLimits::checkUnitsPerMetre(float u) {
    if (!std::isfinite(u) || u < minUnitsPerMetre || u > maxUnitsPerMetre)
        return "a scale of " + number(u) + " units per metre is outside the physics range of " +
               number(minUnitsPerMetre) + " to " + number(maxUnitsPerMetre);
    return {};
}

namespace {

// Builds the Box2D side inside the component's own buffer, so it needs no separate heap
// allocation. The buffer does not destroy its content: whoever calls this must pair it with
// destroy_at, as the Body and Collider destructors do.
template <class Impl, std::size_t Size>
Impl* makeIn(ImplRoom<Size>& room) {
    static_assert(sizeof(Impl) <= Size && alignof(Impl) <= alignof(ImplRoom<Size>),
                  "the component's ImplRoom is too small for its Box2D side");
    return std::construct_at(reinterpret_cast<Impl*>(room.bytes));
}

}  // namespace

// ---- Body ----

Body::Body() : Component(kKind), impl_(makeIn<BodyImpl>(implRoom_)) {}

Body::Body(const Desc& desc) : Component(kKind), desc_(desc), impl_(makeIn<BodyImpl>(implRoom_)) {}

Body::~Body() {
    // The world has to forget the body while impl_ is still alive; after destroy_at its fields may
    // no longer be read.
    if (impl_->world != nullptr) impl_->world->forgetBody(*this);
    std::destroy_at(impl_);
}

// Once a Box2D body exists it is the source of truth, converted from metres to units: 3 m/s at 100
// units per metre reads as 300. Before that the stored velocity answers, except that a static body
// reports zero whatever was stored.
Vec2 Body::velocity() const {
    if (const b2Body* b = impl_->body) {
        const b2Vec2 v = b->GetLinearVelocity();
        const float u = unitsOf(*impl_);
        return {v.x * u, v.y * u};
    }
    return desc_.type == BodyType::Static ? Vec2{} : desc_.velocity;
}

// Reports a rejected value through the world's log; without a world the rejection is silent. The
// callers return straight after it, so the previous value stays in force.
bool Body::refuse(const char* what, const std::string& why) {
    if (impl_->world != nullptr) impl_->world->logRefusal(*this, impl_->refusalLogged, what, why);
    return false;
}

void Body::setVelocity(Vec2 v) {
    const float u = unitsOf(*impl_);
    // The limit is in metres per second, so the value is converted first: 500 units per second at
    // 100 units per metre is checked as 5. One bad axis refuses the whole vector.
    if (auto why = PhysicsLimits::checkSpeed(v * (1.0f / u)); !why.empty()) {
        refuse("velocity", why);
        return;
    }
    if (b2Body* b = liveBody(impl_)) {
        b->SetLinearVelocity(b2Vec2(v.x / u, v.y / u));
        return;
    }
    desc_.velocity = v;
}

void Body::setVelocityX(float vx) {
    const float u = unitsOf(*impl_);
    // Only the axis being set is checked; the zero stands in for the other one.
    if (auto why = PhysicsLimits::checkSpeed({vx / u, 0.0f}); !why.empty()) {
        refuse("velocity", why);
        return;
    }
    if (b2Body* b = liveBody(impl_)) {
        // The other axis is read from Box2D, because desc_.velocity is not updated when a live
        // body takes the velocity and may be out of date.
        b->SetLinearVelocity(b2Vec2(vx / u, b->GetLinearVelocity().y));
        return;
    }
    desc_.velocity.x = vx;
}

void Body::setVelocityY(float vy) {
    const float u = unitsOf(*impl_);
    if (auto why = PhysicsLimits::checkSpeed({0.0f, vy / u}); !why.empty()) {
        refuse("velocity", why);
        return;
    }
    if (b2Body* b = liveBody(impl_)) {
        b->SetLinearVelocity(b2Vec2(b->GetLinearVelocity().x, vy / u));
        return;
    }
    desc_.velocity.y = vy;
}

float Body::angularVelocity() const {
    // Box2D works in radians per second and this interface in degrees, hence the division.
    if (const b2Body* b = impl_->body) return b->GetAngularVelocity() / kDegToRad;
    return desc_.type == BodyType::Static ? 0.0f : impl_->pendingAngular;
}

void Body::setAngularVelocity(float degreesPerSecond) {
    // The speed limit is applied to the radians: 180 degrees per second is checked as about 3.14.
    // This runs before the freeze below, so a non-finite value is refused even on a constrained
    // body.
    if (auto why = PhysicsLimits::checkSpeed({degreesPerSecond * kDegToRad, 0.0f}); !why.empty()) {
        refuse("angular velocity", why);
        return;
    }
    // Box2D turns a fixed-rotation body that is given an angular velocity; frozen means frozen.
    if (desc_.constraints != Constraints::None) degreesPerSecond = 0.0f;
    if (b2Body* b = liveBody(impl_)) {
        b->SetAngularVelocity(degreesPerSecond * kDegToRad);
        return;
    }
    impl_->pendingAngular = degreesPerSecond;
}

// Changes the velocity by impulse / mass: mass 2, velocity (3, 0) and impulse (10, 0) give (8, 0).
// A mass of zero or less counts as 1 here.
void Body::addImpulse(Vec2 impulse) {
    if (desc_.type == BodyType::Dynamic) {
        const float m = desc_.mass > 0.0f ? desc_.mass : 1.0f;
        const Vec2 after = velocity() + impulse * (1.0f / m);
        // The resulting velocity is checked, not the impulse, since a modest impulse on a light or
        // already fast body can still exceed the limit.
        if (auto why = PhysicsLimits::checkSpeed(after * (1.0f / unitsOf(*impl_))); !why.empty()) {
            refuse("impulse", "the velocity after it: " + why);
            return;
        }
    }
    if (b2Body* b = liveBody(impl_)) {
        const float u = unitsOf(*impl_);
        // Only the length unit is converted; mass stays in kilograms. The true wakes a sleeping
        // body, which would otherwise ignore the impulse.
        b->ApplyLinearImpulseToCenter(b2Vec2(impulse.x / u, impulse.y / u), true);
        return;
    }
    // Static and kinematic bodies do not respond to impulses, in Box2D or here, so their stored
    // velocity is left alone.
    if (desc_.type != BodyType::Dynamic) return;
    const float m = desc_.mass > 0.0f ? desc_.mass : 1.0f;
    desc_.velocity = desc_.velocity + impulse * (1.0f / m);
}

float Body::gravityScale() const { return desc_.gravityScale; }

void Body::setGravityScale(float g) {
    if (auto why = PhysicsLimits::checkFactor(g); !why.empty()) {
        refuse("gravity scale", why);
        return;
    }
    desc_.gravityScale = g;
    settingsChanged();
}

BodyType Body::bodyType() const { return desc_.type; }

void Body::setBodyType(BodyType t) {
    // Setting the type it already has stops here and never reaches the world.
    if (t == desc_.type) return;
    desc_.type = t;
    settingsChanged();
}

Constraints Body::constraints() const { return desc_.constraints; }

void Body::setConstraints(Constraints c) {
    if (c == desc_.constraints) return;
    desc_.constraints = c;
    // Drops a spin stored before the body was constrained, which angularVelocity() would otherwise
    // go on reporting while there is no Box2D body. It mirrors the zeroing in
    // setAngularVelocity().
    if (c != Constraints::None) impl_->pendingAngular = 0.0f;
    settingsChanged();
}

float Body::mass() const { return desc_.mass; }

// Shared end of the gravity scale, type and constraint setters, called after desc_ holds the new
// value. With a world the change is passed on at once; without one it is only marked in
// settingsDirty.
void Body::settingsChanged() {
    if (impl_->world != nullptr) impl_->world->bodySettingsChanged(*this);
    else impl_->settingsDirty = true;
}

// Having a Box2D body is not enough: the live flag must be set as well.
bool Body::simulated() const { return impl_->body != nullptr && impl_->live; }

void Body::onActivityChanged() {
    if (impl_->world != nullptr) impl_->world->bodyActivityChanged(*this);
}

// ---- Collider ----

Collider::Collider() : Component(kKind), impl_(makeIn<ColliderImpl>(implRoom_)) {}

Collider::Collider(const Desc& desc)
    : Component(kKind), desc_(desc), impl_(makeIn<ColliderImpl>(implRoom_)) {}

Collider::~Collider() {
    // Same order as in ~Body: the world lets go first, then the Box2D side is destroyed.
    if (impl_->world != nullptr) impl_->world->forgetCollider(*this);
    std::destroy_at(impl_);
}

void Collider::setSensor(bool sensor) {
    if (sensor == desc_.isSensor) return;
    desc_.isSensor = sensor;
    if (impl_->world != nullptr) impl_->world->sensorChanged(*this);
}

bool Collider::refuse(const char* what, const std::string& why) {
    if (impl_->world != nullptr) impl_->world->logRefusal(*this, impl_->refusalLogged, what, why);
    return false;
}

void Collider::setFriction(float f) {
    if (auto why = PhysicsLimits::checkFactor(f); !why.empty()) {
        refuse("friction", why);
        return;
    }
    desc_.friction = f;
    // The stored value changes in any case; the world is told only outside a step.
    if (impl_->world != nullptr && !impl_->world->stepping) impl_->world->materialChanged(*this);
}

void Collider::setBounciness(float b) {
    if (auto why = PhysicsLimits::checkFactor(b); !why.empty()) {
        refuse("bounciness", why);
        return;
    }
    desc_.bounciness = b;
    if (impl_->world != nullptr && !impl_->world->stepping) impl_->world->materialChanged(*this);
}

void Collider::setShape(const Desc& desc) {
    // Has to be compared before desc_ is overwritten, or the flip could no longer be detected.
    const bool sensorFlips = desc.isSensor != desc_.isSensor;
    desc_ = desc;
    if (impl_->world == nullptr) return;
    // The world gets exactly one notice per call: a sensor flip goes through sensorChanged even
    // when the geometry changed too.
    if (sensorFlips) impl_->world->sensorChanged(*this);
    else impl_->world->shapeChanged(*this);
}

const std::string& Collider::tag() const { return object().tag(); }

bool Collider::compareTag(std::string_view t) const { return object().compareTag(t); }

// Null until the collider is registered with a world, even if its object already has a Body.
Body* Collider::attachedBody() const {
    if (impl_->world == nullptr) return nullptr;
    return PhysicsWorld::Impl::bodyFor(*this);
}

bool Collider::isTouchingLayers(LayerMask mask) const {
    if (impl_->world == nullptr) return false;
    return impl_->world->isTouchingLayers(*this, mask);
}

// The axis-aligned box around the shape in world units, computed from the description and the
// current transform rather than from Box2D, so it also works without a world.
Collider::Bounds Collider::bounds() const {
    const Transform& t = object().transform();
    const ShapeGeometry g = worldGeometry(desc_, t);
    const Vec2 p = t.position().xy();
    // The fallback for a shape that yields no geometry: a box of zero size at the object's
    // position.
    Bounds b{p, p};
    bool first = true;
    auto add = [&](Vec2 q) {
        // The first point replaces the fallback instead of extending it. A circle of radius 1
        // centred at (10, 0) on an object at the origin gives (9, -1) to (11, 1), not a box
        // stretched back to x = 0.
        if (first) {
            b = {q, q};
            first = false;
            return;
        }
        b.min = {std::fmin(b.min.x, q.x), std::fmin(b.min.y, q.y)};
        b.max = {std::fmax(b.max.x, q.x), std::fmax(b.max.y, q.y)};
    };
    for (const auto& poly : g.polygons)
        for (Vec2 q : poly) add(q);
    for (const auto& c : g.circles) {
        // Two opposite corners of the circle's bounding square are enough to cover it.
        add(c.centre - Vec2{c.radius, c.radius});
        add(c.centre + Vec2{c.radius, c.radius});
    }
    for (const auto& [a, e] : g.edges) {
        add(a);
        add(e);
    }
    return b;
}

void Collider::onActivityChanged() {
    if (impl_->world != nullptr) impl_->world->colliderActivityChanged(*this);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

HitRecord PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask) const {
    return impl_->raycast(origin, direction, length, mask);
}

HitRecord PhysicsWorld::raycast(Vec2 origin, Vec2 direction) const {
    LayerMask mask = LayerMask::all();
    // Clears one bit, so this shorter form skips objects on the ignore-raycast layer. The overload
    // above uses the caller's mask as given and can hit them.
    mask.bits &= ~(1u << kIgnoreRaycastLayer);
    return impl_->raycast(origin, direction, kUnlimitedRayLength, mask);
}

Collider* PhysicsWorld::overlapPoint(Vec2 point, LayerMask mask) const {
    return impl_->overlapPoint(point, mask);
}

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

float PhysicsWorld::unitsPerMetre() const { return impl_->upm(); }

void PhysicsWorld::setUnitsPerMetre(float u) { impl_->setUnitsPerMetre(u); }

void PhysicsWorld::step(float dt) { impl_->step(dt); }

// Only raises a flag; the Impl itself lives until the destructor runs.
void PhysicsWorld::close() { impl_->closing = true; }

void PhysicsWorld::dispatchContacts() { impl_->dispatchContacts(); }

void PhysicsWorld::registerBody(Body& body) {
    // A body that already belongs to a world is left alone, so registering it again does nothing.
    // registerCollider() keeps the same rule.
    if (body.impl()->world == nullptr) impl_->addBody(body);
}

void PhysicsWorld::registerCollider(Collider& collider) {
    if (collider.impl()->world == nullptr) impl_->addCollider(collider);
}

void PhysicsWorld::layerChanged(SceneObject& object) { impl_->layerChanged(object); }

void PhysicsWorld::transformWritten() { impl_->transformWritten(); }

int PhysicsWorld::bodyCount() const {
    // Runs before the count is read, so this getter can do work in the world although it is const.
    impl_->sync();
    return impl_->world.GetBodyCount();
}

}  // namespace trap
