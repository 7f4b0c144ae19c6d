// The physics layer's side door: what the engine's own parts call on the physics world and its
// components. Those members are private, so physics.h shows game code only the components'
// settings and the queries; PhysicsWorld, Body and Collider befriend this class, whose static
// functions take the object first and forward.
//
// Only files under src/platform/ include this header (and the physics benchmark, which steps a
// world on its own). Game code never does.
#pragma once

#include "platform/physics.h"

namespace trap {

class PhysicsInternal {
public:
    // Engine::frame, once per fixed step: the step, then its contact events to the behaviours.
    static void step(PhysicsWorld& w, float dt) { w.step(dt); }
    static void dispatchContacts(PhysicsWorld& w) { w.dispatchContacts(); }
    // SceneObject::attach, for a body or collider.
    static void registerBody(PhysicsWorld& w, Body& body) { w.registerBody(body); }
    static void registerCollider(PhysicsWorld& w, Collider& collider) { w.registerCollider(collider); }
    // SceneObject::setLayer.
    static void layerChanged(PhysicsWorld& w, SceneObject& object) { w.layerChanged(object); }
    // Scene's destructor, before its objects go.
    static void close(PhysicsWorld& w) { w.close(); }
    // Transform, for every write made by code.
    static void transformWritten(PhysicsWorld& w) { w.transformWritten(); }
    // A transform's counters of code writes, and the write-back of a simulated pose.
    [[nodiscard]] static unsigned poseVersion(const Transform& t) { return t.poseVersion(); }
    [[nodiscard]] static unsigned scaleVersion(const Transform& t) { return t.scaleVersion(); }
    static void setWorldPoseFromPhysics(Transform& t, Vec2 worldPos, float worldDegrees) {
        t.setWorldPoseFromPhysics(worldPos, worldDegrees);
    }
    // The Box2D side of the world, a body and a collider (platform/physics_impl.h).
    [[nodiscard]] static PhysicsWorld::Impl& impl(const PhysicsWorld& w) { return w.impl(); }
    [[nodiscard]] static BodyImpl* impl(const Body& b) { return b.impl(); }
    [[nodiscard]] static ColliderImpl* impl(const Collider& c) { return c.impl(); }
};

}  // namespace trap
