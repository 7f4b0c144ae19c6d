// The physics components and the world's public face. The Box2D side is in physics_world.cpp.
#include "platform/physics.h"

#include <cmath>

#include "platform/object.h"
#include "platform/physics_impl.h"

namespace trap {

namespace {

b2Body* liveBody(const std::unique_ptr<BodyImpl>& impl) {
    return impl->world != nullptr && !impl->world->stepping ? impl->body : nullptr;
}

float unitsOf(const BodyImpl& impl) { return impl.world != nullptr ? impl.world->upm() : 1.0f; }

}  // namespace

// ---- Body ----

Body::Body() : impl_(std::make_unique<BodyImpl>()) {}

Body::Body(const Desc& desc) : desc_(desc), impl_(std::make_unique<BodyImpl>()) {}

Body::~Body() {
    if (impl_->world != nullptr) impl_->world->forgetBody(*this);
}

Vec2 Body::velocity() const {
    if (const b2Body* b = impl_->body) {
        const b2Vec2 v = b->GetLinearVelocity();
        const float u = unitsOf(*impl_);
        return {v.x * u, v.y * u};
    }
    return desc_.type == BodyType::Static ? Vec2{} : desc_.velocity;
}

void Body::setVelocity(Vec2 v) {
    if (b2Body* b = liveBody(impl_)) {
        const float u = unitsOf(*impl_);
        b->SetLinearVelocity(b2Vec2(v.x / u, v.y / u));
        return;
    }
    desc_.velocity = v;
}

void Body::setVelocityX(float vx) {
    if (b2Body* b = liveBody(impl_)) {
        b->SetLinearVelocity(b2Vec2(vx / unitsOf(*impl_), b->GetLinearVelocity().y));
        return;
    }
    desc_.velocity.x = vx;
}

void Body::setVelocityY(float vy) {
    if (b2Body* b = liveBody(impl_)) {
        b->SetLinearVelocity(b2Vec2(b->GetLinearVelocity().x, vy / unitsOf(*impl_)));
        return;
    }
    desc_.velocity.y = vy;
}

float Body::angularVelocity() const {
    if (const b2Body* b = impl_->body) return b->GetAngularVelocity() / kDegToRad;
    return desc_.type == BodyType::Static ? 0.0f : impl_->pendingAngular;
}

void Body::setAngularVelocity(float degreesPerSecond) {
    // Box2D turns a fixed-rotation body that is given an angular velocity; frozen means frozen.
    if (desc_.constraints != Constraints::None) degreesPerSecond = 0.0f;
    if (b2Body* b = liveBody(impl_)) {
        b->SetAngularVelocity(degreesPerSecond * kDegToRad);
        return;
    }
    impl_->pendingAngular = degreesPerSecond;
}

void Body::addImpulse(Vec2 impulse) {
    if (b2Body* b = liveBody(impl_)) {
        const float u = unitsOf(*impl_);
        b->ApplyLinearImpulseToCenter(b2Vec2(impulse.x / u, impulse.y / u), true);
        return;
    }
    if (desc_.type != BodyType::Dynamic) return;
    const float m = desc_.mass > 0.0f ? desc_.mass : 1.0f;
    desc_.velocity = desc_.velocity + impulse * (1.0f / m);
}

float Body::gravityScale() const { return desc_.gravityScale; }

void Body::setGravityScale(float g) {
    desc_.gravityScale = g;
    settingsChanged();
}

BodyType Body::bodyType() const { return desc_.type; }

void Body::setBodyType(BodyType t) {
    if (t == desc_.type) return;
    desc_.type = t;
    settingsChanged();
}

Constraints Body::constraints() const { return desc_.constraints; }

void Body::setConstraints(Constraints c) {
    if (c == desc_.constraints) return;
    desc_.constraints = c;
    if (c != Constraints::None) impl_->pendingAngular = 0.0f;
    settingsChanged();
}

float Body::mass() const { return desc_.mass; }

void Body::settingsChanged() {
    if (impl_->world != nullptr) impl_->world->bodySettingsChanged(*this);
    else impl_->settingsDirty = true;
}

bool Body::simulated() const { return impl_->body != nullptr && impl_->live; }

void Body::onActivityChanged() {
    if (impl_->world != nullptr) impl_->world->bodyActivityChanged(*this);
}

// ---- Collider ----

Collider::Collider() : impl_(std::make_unique<ColliderImpl>()) {}

Collider::Collider(const Desc& desc) : desc_(desc), impl_(std::make_unique<ColliderImpl>()) {}

Collider::~Collider() {
    if (impl_->world != nullptr) impl_->world->forgetCollider(*this);
}

void Collider::setSensor(bool sensor) {
    if (sensor == desc_.isSensor) return;
    desc_.isSensor = sensor;
    if (impl_->world != nullptr) impl_->world->sensorChanged(*this);
}

void Collider::setFriction(float f) {
    desc_.friction = f;
    if (impl_->world != nullptr && !impl_->world->stepping) impl_->world->materialChanged(*this);
}

void Collider::setBounciness(float b) {
    desc_.bounciness = b;
    if (impl_->world != nullptr && !impl_->world->stepping) impl_->world->materialChanged(*this);
}

void Collider::setShape(const Desc& desc) {
    const bool sensorFlips = desc.isSensor != desc_.isSensor;
    desc_ = desc;
    if (impl_->world == nullptr) return;
    if (sensorFlips) impl_->world->sensorChanged(*this);
    else impl_->world->shapeChanged(*this);
}

const std::string& Collider::tag() const { return object().tag(); }

bool Collider::compareTag(std::string_view t) const { return object().compareTag(t); }

Body* Collider::attachedBody() const {
    if (impl_->world == nullptr) return nullptr;
    return PhysicsWorld::Impl::bodyFor(*this);
}

bool Collider::isTouchingLayers(LayerMask mask) const {
    if (impl_->world == nullptr) return false;
    return impl_->world->isTouchingLayers(*this, mask);
}

Collider::Bounds Collider::bounds() const {
    const Transform& t = object().transform();
    const ShapeGeometry g = worldGeometry(desc_, t);
    const Vec2 p = t.position().xy();
    Bounds b{p, p};
    bool first = true;
    auto add = [&](Vec2 q) {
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

PhysicsWorld::~PhysicsWorld() = default;

HitRecord PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask) const {
    return impl_->raycast(origin, direction, length, mask);
}

HitRecord PhysicsWorld::raycast(Vec2 origin, Vec2 direction) const {
    LayerMask mask = LayerMask::all();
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

void PhysicsWorld::dispatchContacts() { impl_->dispatchContacts(); }

void PhysicsWorld::registerBody(Body& body) {
    if (body.impl()->world == nullptr) impl_->addBody(body);
}

void PhysicsWorld::registerCollider(Collider& collider) {
    if (collider.impl()->world == nullptr) impl_->addCollider(collider);
}

void PhysicsWorld::layerChanged(SceneObject& object) { impl_->layerChanged(object); }

void PhysicsWorld::transformWritten() { impl_->transformWritten(); }

int PhysicsWorld::bodyCount() const {
    impl_->sync();
    return impl_->world.GetBodyCount();
}

}  // namespace trap
