#include "platform/physics.h"

#include "platform/object.h"

namespace trap {

struct BodyImpl {};
struct ColliderImpl {};
struct PhysicsWorld::Impl {
    PhysicsSettings settings;
};

Body::Body() = default;
Body::Body(const Desc& desc) : desc_(desc) {}
Body::~Body() = default;
Vec2 Body::velocity() const { return desc_.velocity; }
void Body::setVelocity(Vec2 v) { desc_.velocity = v; }
void Body::setVelocityX(float vx) { desc_.velocity.x = vx; }
void Body::setVelocityY(float vy) { desc_.velocity.y = vy; }
float Body::angularVelocity() const { return 0.0f; }
void Body::setAngularVelocity(float) {}
void Body::addImpulse(Vec2 impulse) { desc_.velocity = desc_.velocity + impulse * (1.0f / desc_.mass); }
float Body::gravityScale() const { return desc_.gravityScale; }
void Body::setGravityScale(float g) { desc_.gravityScale = g; }
BodyType Body::bodyType() const { return desc_.type; }
void Body::setBodyType(BodyType t) { desc_.type = t; }
Constraints Body::constraints() const { return desc_.constraints; }
void Body::setConstraints(Constraints c) { desc_.constraints = c; }
float Body::mass() const { return desc_.mass; }
void Body::onActivityChanged() {}

Collider::Collider() = default;
Collider::Collider(const Desc& desc) : desc_(desc) {}
Collider::~Collider() = default;
void Collider::setSensor(bool sensor) { desc_.isSensor = sensor; }
void Collider::setFriction(float f) { desc_.friction = f; }
void Collider::setBounciness(float b) { desc_.bounciness = b; }
void Collider::setShape(const Desc& desc) { desc_ = desc; }
const std::string& Collider::tag() const { return object().tag(); }
bool Collider::compareTag(std::string_view t) const { return object().compareTag(t); }
Body* Collider::attachedBody() const { return nullptr; }
bool Collider::isTouchingLayers(LayerMask) const { return false; }
Collider::Bounds Collider::bounds() const { return {}; }
void Collider::onActivityChanged() {}

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = settings;
}
PhysicsWorld::~PhysicsWorld() = default;
HitRecord PhysicsWorld::raycast(Vec2, Vec2, float, LayerMask) const { return {}; }
HitRecord PhysicsWorld::raycast(Vec2, Vec2) const { return {}; }
Collider* PhysicsWorld::overlapPoint(Vec2, LayerMask) const { return nullptr; }
const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }
float PhysicsWorld::unitsPerMetre() const { return impl_->settings.unitsPerMetre; }
void PhysicsWorld::setUnitsPerMetre(float u) { impl_->settings.unitsPerMetre = u; }
void PhysicsWorld::step(float) {}
void PhysicsWorld::dispatchContacts() {}
void PhysicsWorld::registerBody(Body&) {}
void PhysicsWorld::registerCollider(Collider&) {}
void PhysicsWorld::layerChanged(SceneObject&) {}
int PhysicsWorld::bodyCount() const { return 0; }

}  // namespace trap
