// The scene's Box2D world: building and syncing bodies and fixtures, the step and its write-back,
// and the queries (contacts are in physics_contacts.cpp).
//
// Components register as they are attached, and Box2D objects are made from them lazily: sync()
// runs before each step and each query, and only when something it reads has changed since it
// last ran (a registration, a flag raised by a setter, a transform written by code). It then
// builds what is missing, applies activity, settings, teleports and rescales, and checks each
// collider's shape against what its fixtures were built from, rebuilding only on a difference.
// After the step the write-back copies the pose of every awake body to its transform, parents
// first, without counting as a write by code. Values outside PhysicsLimits never reach Box2D.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/physics_impl.h"
#include "platform/physics_internal.h"

namespace trap {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kPointProbe = 1.0e-4f;  // metres: half size of the box a point test searches

b2Vec2 toB2(Vec2 v, float upm) { return {v.x / upm, v.y / upm}; }
Vec2 fromB2(b2Vec2 v, float upm) { return {v.x * upm, v.y * upm}; }

// A pose Box2D can take: a position within range (in metres) and a finite angle.
std::string checkPose(const Transform& t, float upm) {
    if (!std::isfinite(t.rotation())) return "the rotation is not a finite number";
    return PhysicsLimits::checkDistance(t.position().xy() * (1.0f / upm));
}

b2BodyType b2TypeOf(BodyType t) {
    switch (t) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
    }
    return b2_dynamicBody;
}

int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p != nullptr; p = p->parent()) ++d;
    return d;
}

}  // namespace

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s), world(b2Vec2(0.0f, 0.0f)) {
    if (!PhysicsLimits::checkUnitsPerMetre(settings.unitsPerMetre).empty()) settings.unitsPerMetre = 1.0f;
    // The loader refuses such settings; code that builds a world by hand gets no gravity instead.
    if (!PhysicsLimits::checkAcceleration(settings.gravity * (1.0f / upm())).empty()) settings.gravity = {};
    world.SetGravity(toB2(settings.gravity, upm()));
    world.SetContactListener(this);
    world.SetContactFilter(this);
}

PhysicsWorld::Impl::~Impl() {
    // Components normally go first (the scene destroys its objects before its world); anything
    // still registered forgets the Box2D objects that die with the world.
    for (Body* b : bodies) {
        if (b == nullptr) continue;
        BodyImpl& bi = *b->impl();
        bi.world = nullptr;
        bi.body = bi.anchor = nullptr;
        bi.pin = nullptr;
    }
    for (Collider* c : colliders) {
        if (c == nullptr) continue;
        ColliderImpl& ci = *c->impl();
        ci.world = nullptr;
        ci.host = ci.ownStatic = nullptr;
        ci.fixtures.clear();
    }
    world.SetContactListener(nullptr);
}

// ---- helpers ----

void PhysicsWorld::Impl::logRefusal(const Component& c, bool& logged, const char* what,
                                    const std::string& why) const {
    if (logged) return;
    logged = true;
    c.object().engine().log().line("physics: object \"" + c.object().name() + "\": refused the " + what +
                                   " (" + why + "); it keeps its last value");
}

bool PhysicsWorld::Impl::layersCollide(int a, int b) const {
    const auto& m = settings.collides;
    if (a < 0 || b < 0 || a >= 32 || b >= 32) return true;
    const bool ab = static_cast<std::size_t>(a) >= m.size() || ((m[a] >> b) & 1u) != 0;
    const bool ba = static_cast<std::size_t>(b) >= m.size() || ((m[b] >> a) & 1u) != 0;
    return ab && ba;
}

bool PhysicsWorld::Impl::isLive(const Collider& c) { return c.enabled() && c.object().activeInHierarchy(); }

Collider* PhysicsWorld::Impl::colliderOf(b2Fixture* f) const {
    const std::uintptr_t id = f->GetUserData().pointer;
    return id < colliders.size() ? colliders[id] : nullptr;
}

Body* PhysicsWorld::Impl::bodyFor(const Collider& c) {
    for (const SceneObject* o = &c.object(); o != nullptr; o = o->parent())
        if (Body* b = o->get<Body>()) return b;
    return nullptr;
}

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const Collider* ca = colliderOf(a);
    const Collider* cb = colliderOf(b);
    if (ca == nullptr || cb == nullptr) return false;
    return layersCollide(ca->impl()->layer, cb->impl()->layer);
}

// ---- registration ----

void PhysicsWorld::Impl::addBody(Body& body) {
    BodyImpl& bi = *body.impl();
    bi.world = this;
    bi.id = static_cast<PhysicsId>(bodies.size());
    bodies.push_back(&body);
    structureDirty = true;
    orderDirty = true;
}

void PhysicsWorld::Impl::addCollider(Collider& collider) {
    ColliderImpl& ci = *collider.impl();
    ci.world = this;
    ci.id = static_cast<PhysicsId>(colliders.size());
    ci.layer = collider.object().layer();
    colliders.push_back(&collider);
    structureDirty = true;
    geometryScratch.reserveFor(collider.desc().points.size());
    ci.built.reserveFor(collider.desc());
    const ShapeKind shape = collider.desc().shape;
    ci.fixtures.reserve(shape == ShapeKind::Capsule ? 3
                        : shape == ShapeKind::Polygon || shape == ShapeKind::Edge
                            ? collider.desc().points.size()
                            : 1);
    reserveForColliders();
}

// A collider touches one or two others at a time: room for a pair each covers the levels with
// plenty to spare, and anything beyond simply grows.
void PhysicsWorld::Impl::reserveForColliders() {
    const std::size_t want = colliders.size();
    if (want <= stayKeys.capacity()) return;
    const std::size_t room = 2 * want;  // doubling: a load of many colliders reserves a few times only
    pairs.reserve(room);
    for (auto* v : {&endingKeys, &changedPairs, &stayKeys}) v->reserve(room);
    events.reserve(room);
}

void PhysicsWorld::Impl::forgetBody(Body& body) {
    BodyImpl& bi = *body.impl();
    if (closing) {
        // Its riders are going too and touch nothing of it (see forgetCollider).
        bi.riders.clear();
        bi.pin = nullptr;
        bi.anchor = bi.body = nullptr;
        bodies[bi.id] = nullptr;
        bi.world = nullptr;
        return;
    }
    for (const PhysicsId id : bi.riders) {
        Collider* c = colliders[id];
        if (c == nullptr) continue;
        ColliderImpl& ci = *c->impl();
        ci.fixtures.clear();  // they die with the Box2D body
        ci.host = nullptr;
        ci.attached = nullptr;
        ci.isBuilt = false;
        structureDirty = true;
    }
    bi.riders.clear();
    if (!stepping) {
        if (bi.pin != nullptr) world.DestroyJoint(bi.pin);
        if (bi.anchor != nullptr) world.DestroyBody(bi.anchor);
        if (bi.body != nullptr) world.DestroyBody(bi.body);
    }
    bi.pin = nullptr;
    bi.anchor = bi.body = nullptr;
    bodies[bi.id] = nullptr;
    // Not searched out of writeOrder (a scene tears down thousands of bodies at once): the order
    // is rebuilt by the sync that precedes its next use.
    orderDirty = true;
    bi.world = nullptr;
}

// Its pairs are not searched out here (a scene tears down thousands of colliders at once):
// destroying the fixtures ends their Box2D contacts, and the pairs and events left behind name
// an id that no longer resolves, which every reader skips.
void PhysicsWorld::Impl::forgetCollider(Collider& collider) {
    ColliderImpl& ci = *collider.impl();
    if (closing) {
        // The body it rides on may be gone already: it is not told.
        ci.attached = nullptr;
        ci.ownStatic = ci.host = nullptr;
        ci.fixtures.clear();
        colliders[ci.id] = nullptr;
        ci.world = nullptr;
        return;
    }
    syncWanted = true;  // the body it rode on has its mass to redo
    if (!stepping) {
        dropFixtures(ci);
        if (ci.ownStatic != nullptr) world.DestroyBody(ci.ownStatic);
    }
    setAttached(ci, nullptr);
    ci.ownStatic = ci.host = nullptr;
    ci.fixtures.clear();
    colliders[ci.id] = nullptr;
    ci.world = nullptr;
}

void PhysicsWorld::Impl::setAttached(ColliderImpl& ci, Body* body) {
    if (ci.attached == body) return;
    if (ci.attached != nullptr) {
        auto& riders = ci.attached->impl()->riders;
        // Rider ids are unique; the others keep their order.
        if (auto* at = std::find(riders.begin(), riders.end(), ci.id); at != riders.end()) {
            std::copy(at + 1, riders.end(), at);
            riders.shrinkTo(riders.size() - 1);
        }
    }
    ci.attached = body;
    if (body != nullptr) body->impl()->riders.push_back(ci.id);
}

// ---- changes made by code ----

void PhysicsWorld::Impl::bodyActivityChanged(Body& body) {
    body.impl()->activityDirty = true;
    syncWanted = true;
    if (body.enabled() && body.object().activeInHierarchy()) return;
    for (const PhysicsId id : body.impl()->riders) endContactsOf(id);
}

void PhysicsWorld::Impl::colliderActivityChanged(Collider& collider) {
    collider.impl()->activityDirty = true;
    syncWanted = true;
    if (!isLive(collider)) endContactsOf(collider.impl()->id);
}

void PhysicsWorld::Impl::sensorChanged(Collider& collider) {
    // Box2D keeps a contact whose sensor flag flips: the contacts end here and the rebuilt
    // fixture begins them again with the new kind.
    if (isLive(collider)) endContactsOf(collider.impl()->id);
    shapeChanged(collider);
}

void PhysicsWorld::Impl::bodySettingsChanged(Body& body) {
    BodyImpl& bi = *body.impl();
    bi.settingsDirty = true;
    syncWanted = true;
    // Applied at once where possible, so a velocity written right after a type change sticks.
    if (stepping || bi.body == nullptr) return;
    applySettings(body);
    applyMass(body);
}

void PhysicsWorld::Impl::shapeChanged(Collider& collider) {
    geometryScratch.reserveFor(collider.desc().points.size());
    collider.impl()->built.reserveFor(collider.desc());
    collider.impl()->mustRebuild = true;
    syncWanted = true;
}

void PhysicsWorld::Impl::transformWritten() { syncWanted = true; }

void PhysicsWorld::Impl::materialChanged(Collider& collider) {
    const ColliderImpl& ci = *collider.impl();
    for (b2Fixture* f : ci.fixtures) {
        f->SetFriction(std::clamp(collider.desc().friction, 0.0f, PhysicsLimits::factor));
        f->SetRestitution(std::clamp(collider.desc().bounciness, 0.0f, PhysicsLimits::factor));
        for (b2ContactEdge* ce = f->GetBody()->GetContactList(); ce != nullptr; ce = ce->next) {
            b2Contact* k = ce->contact;
            if (k->GetFixtureA() != f && k->GetFixtureB() != f) continue;
            k->ResetFriction();
            k->ResetRestitution();
        }
    }
}

void PhysicsWorld::Impl::layerChanged(SceneObject& object) {
    object.forEach<Collider>([&](Collider& collider) {
        Collider* c = &collider;
        ColliderImpl& ci = *c->impl();
        if (ci.world != this) return;
        ci.layer = object.layer();
        // Pairs the new layer no longer allows end now, not at the next step, in key order.
        pairs.sortedKeys(
            [&](std::uint64_t key, const Pair& p) {
                if (!p.reported || (firstOf(key) != ci.id && secondOf(key) != ci.id)) return false;
                const PhysicsId other = firstOf(key) == ci.id ? secondOf(key) : firstOf(key);
                const Collider* oc = colliders[other];
                return oc == nullptr || !layersCollide(ci.layer, oc->impl()->layer);
            },
            endingKeys);
        for (const std::uint64_t key : endingKeys) endPair(key, *pairs.find(key));
        // Rebuilt rather than refiltered: Box2D looks for the new pairs a refilter allows only
        // after a further step, a new fixture's at the next one.
        ci.mustRebuild = true;
        syncWanted = true;
    });
}

void PhysicsWorld::Impl::setUnitsPerMetre(float u) {
    if (!PhysicsLimits::checkUnitsPerMetre(u).empty() || u == settings.unitsPerMetre || stepping) return;
    if (!PhysicsLimits::checkAcceleration(settings.gravity * (1.0f / u)).empty()) return;
    resetBox2D();
    settings.unitsPerMetre = u;
    world.SetGravity(toB2(settings.gravity, upm()));
}

// Drops every Box2D object; the next sync builds them again from the components. Velocities are
// kept; contacts continue without events where they still touch after the rebuild.
void PhysicsWorld::Impl::resetBox2D() {
    for (Body* b : bodies) {
        if (b == nullptr) continue;
        BodyImpl& bi = *b->impl();
        if (bi.body == nullptr) continue;
        const Vec2 v = b->velocity();
        const float av = b->angularVelocity();
        if (bi.pin != nullptr) world.DestroyJoint(bi.pin);
        if (bi.anchor != nullptr) world.DestroyBody(bi.anchor);
        world.DestroyBody(bi.body);
        bi.pin = nullptr;
        bi.anchor = bi.body = nullptr;
        b->setVelocity(v);
        b->setAngularVelocity(av);
    }
    for (Collider* c : colliders) {
        if (c == nullptr) continue;
        ColliderImpl& ci = *c->impl();
        if (ci.ownStatic != nullptr) world.DestroyBody(ci.ownStatic);
        ci.ownStatic = ci.host = nullptr;
        ci.fixtures.clear();
        ci.isBuilt = false;
    }
    structureDirty = true;
}

// ---- sync ----

// Nothing it reads changes but through the calls that raise a flag (or a transform's write, which
// raises syncWanted), so a query after a query, or a step after a query, costs nothing here
// instead of a pass over every body and collider.
void PhysicsWorld::Impl::sync() {
    if (stepping || !(syncWanted || structureDirty || orderDirty)) return;
    syncWanted = false;
    if (structureDirty) {
        structureDirty = false;
        for (Collider* c : colliders) {
            if (c == nullptr) continue;
            Body* want = bodyFor(*c);
            if (want != nullptr && want->impl()->world != this) want = nullptr;
            if (want != c->impl()->attached) {
                setAttached(*c->impl(), want);
                c->impl()->mustRebuild = true;
            }
        }
        orderDirty = true;
    }
    for (Body* b : bodies)
        if (b != nullptr) syncBody(*b);
    for (Collider* c : colliders)
        if (c != nullptr) syncCollider(*c);
    for (Body* b : bodies)
        if (b != nullptr && b->impl()->massDirty) applyMass(*b);
    if (orderDirty) rebuildOrder();
}

void PhysicsWorld::Impl::syncBody(Body& body) {
    BodyImpl& bi = *body.impl();
    SceneObject& o = body.object();
    const Transform& t = o.transform();
    if (bi.body == nullptr) {
        // Out of the world until its object stands somewhere Box2D can hold it.
        if (auto why = checkPose(t, upm()); !why.empty()) {
            logRefusal(body, bi.refusalLogged, "position", why);
            return;
        }
        const Body::Desc& d = body.desc();
        b2BodyDef def;
        def.type = b2TypeOf(d.type);
        def.position = toB2(t.position().xy(), upm());
        def.angle = t.rotation() * kDegToRad;
        if (d.type != BodyType::Static) {
            def.linearVelocity = toB2(d.velocity, upm());
            def.angularVelocity = bi.pendingAngular * kDegToRad;
        }
        def.gravityScale = d.gravityScale;
        def.linearDamping = std::max(0.0f, d.linearDamping);
        def.fixedRotation = d.constraints != Constraints::None;
        def.enabled = false;
        def.userData.pointer = bi.id;
        bi.body = world.CreateBody(&def);
        bi.live = false;
        bi.activityDirty = true;
        bi.settingsDirty = true;
        bi.moving = true;
        bi.poseVersion = PhysicsInternal::poseVersion(t);
        bi.scaleVersion = PhysicsInternal::scaleVersion(t) - 1;  // computes the depth below
    }
    if (bi.activityDirty) {
        bi.activityDirty = false;
        const bool live = body.enabled() && o.activeInHierarchy();
        if (live != bi.live) {
            bi.live = live;
            bi.body->SetEnabled(live);
            if (live) {
                bi.moving = true;
                if (bi.body->GetType() == b2_dynamicBody) bi.body->SetAwake(true);
                else
                    for (b2Fixture* f = bi.body->GetFixtureList(); f != nullptr; f = f->GetNext())
                        wakeOverlapping(f);
            }
        }
    }
    if (PhysicsInternal::poseVersion(t) != bi.poseVersion) {
        bi.poseVersion = PhysicsInternal::poseVersion(t);
        teleport(body);
    }
    if (PhysicsInternal::scaleVersion(t) != bi.scaleVersion) {
        // A re-parent bumps the scale version: the body's place in the write-back order may move.
        bi.scaleVersion = PhysicsInternal::scaleVersion(t);
        const int depth = depthOf(o);
        if (depth != bi.depth) orderDirty = true;
        bi.depth = depth;
    }
    if (bi.settingsDirty) applySettings(body);
}

void PhysicsWorld::Impl::teleport(Body& body) {
    BodyImpl& bi = *body.impl();
    Transform& t = body.object().transform();
    if (auto why = checkPose(t, upm()); !why.empty()) {
        // The object goes back to where the body is, so the two stay one.
        logRefusal(body, bi.refusalLogged, "position", why);
        PhysicsInternal::setWorldPoseFromPhysics(t, fromB2(bi.body->GetPosition(), upm()),
                                                 bi.body->GetAngle() / kDegToRad);
        return;
    }
    const b2Vec2 p = toB2(t.position().xy(), upm());
    bi.body->SetTransform(p, t.rotation() * kDegToRad);
    if (bi.anchor != nullptr) bi.anchor->SetTransform(p, 0.0f);
    bi.moving = true;
    if (bi.body->GetType() == b2_dynamicBody) {
        bi.body->SetAwake(true);
        return;
    }
    // Sleeping bodies would not notice a static or kinematic body arriving or leaving.
    wakeTouching(bi.body);
    for (b2Fixture* f = bi.body->GetFixtureList(); f != nullptr; f = f->GetNext()) wakeOverlapping(f);
}

void PhysicsWorld::Impl::applySettings(Body& body) {
    BodyImpl& bi = *body.impl();
    const Body::Desc& d = body.desc();
    b2Body* b = bi.body;
    bi.settingsDirty = false;
    if (b->GetType() != b2TypeOf(d.type)) b->SetType(b2TypeOf(d.type));
    b->SetGravityScale(d.gravityScale);
    b->SetLinearDamping(std::max(0.0f, d.linearDamping));
    b->SetFixedRotation(d.constraints != Constraints::None);
    const bool wantPin = d.constraints == Constraints::FreezeAll && d.type == BodyType::Dynamic;
    if (wantPin && bi.pin == nullptr) {
        b2BodyDef anchorDef;
        anchorDef.type = b2_staticBody;
        anchorDef.position = b->GetPosition();
        bi.anchor = world.CreateBody(&anchorDef);
        b2RevoluteJointDef jd;
        jd.Initialize(bi.anchor, b, b->GetPosition());
        bi.pin = world.CreateJoint(&jd);
        b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        b->SetAngularVelocity(0.0f);
    } else if (!wantPin && bi.pin != nullptr) {
        world.DestroyJoint(bi.pin);
        world.DestroyBody(bi.anchor);
        bi.pin = nullptr;
        bi.anchor = nullptr;
    }
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    bi.moving = true;
    bi.massDirty = true;  // SetType and SetFixedRotation reset Box2D's mass data
}

// The body's mass is the Desc's, whatever its fixtures; their shapes give the centre and the
// rotational inertia (sensors count for neither).
void PhysicsWorld::Impl::applyMass(Body& body) {
    BodyImpl& bi = *body.impl();
    bi.massDirty = false;
    b2Body* b = bi.body;
    if (b == nullptr || b->GetType() != b2_dynamicBody) return;
    const float mass = body.desc().mass > 0.0f && std::isfinite(body.desc().mass) ? body.desc().mass : 1.0f;
    float shapeMass = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    float inertia = 0.0f;
    for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        if (f->GetDensity() <= 0.0f) continue;
        b2MassData md;
        f->GetMassData(&md);
        shapeMass += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    }
    b2MassData out;
    out.mass = mass;
    out.center.SetZero();
    out.I = 0.0f;
    if (shapeMass > 0.0f) {
        centre *= 1.0f / shapeMass;
        const float aboutCentre = (inertia - shapeMass * b2Dot(centre, centre)) * (mass / shapeMass);
        out.center = centre;
        out.I = aboutCentre + mass * b2Dot(centre, centre);
        // Box2D asserts that the inertia about the centre stays positive.
        if (!(aboutCentre > 0.0f) || !(out.I - mass * b2Dot(centre, centre) > 0.0f)) out.I = 0.0f;
    }
    b->SetMassData(&out);
}

void PhysicsWorld::Impl::syncCollider(Collider& collider) {
    ColliderImpl& ci = *collider.impl();
    SceneObject& o = collider.object();
    const Transform& t = o.transform();
    if (ci.activityDirty) {
        ci.activityDirty = false;
        const bool live = isLive(collider);
        if (live && !ci.live) ci.mustRebuild = true;
        ci.live = live;
    }
    if (!ci.live) {
        dropFixtures(ci);
        return;
    }
    bool checkShape = !ci.isBuilt;
    if (PhysicsInternal::scaleVersion(t) != ci.scaleVersion) {
        // A scale change, or a re-parent (which also bumps it): the shape and maybe the body.
        ci.scaleVersion = PhysicsInternal::scaleVersion(t);
        Body* want = bodyFor(collider);
        if (want != nullptr && want->impl()->world != this) want = nullptr;
        if (want != ci.attached) {
            setAttached(ci, want);
            ci.mustRebuild = true;
        }
        checkShape = true;
    }
    b2Body* host = nullptr;
    if (ci.attached != nullptr) {
        host = ci.attached->impl()->body;
        if (ci.ownStatic != nullptr) {
            if (ci.host == ci.ownStatic) ci.fixtures.clear();  // destroyed with the body
            world.DestroyBody(ci.ownStatic);
            if (ci.host == ci.ownStatic) ci.host = nullptr;
            ci.ownStatic = nullptr;
        }
        if (&ci.attached->object() != &o && PhysicsInternal::poseVersion(t) != ci.poseVersion) {
            ci.poseVersion = PhysicsInternal::poseVersion(t);
            checkShape = true;
        }
    } else {
        if (auto why = checkPose(t, upm()); !why.empty()) {
            // Left where it was (or out of the world) until its object is back in range.
            logRefusal(collider, ci.refusalLogged, "position", why);
            ci.poseVersion = PhysicsInternal::poseVersion(t);
            return;
        }
        if (ci.ownStatic == nullptr) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = toB2(t.position().xy(), upm());
            def.angle = t.rotation() * kDegToRad;
            ci.ownStatic = world.CreateBody(&def);
            ci.poseVersion = PhysicsInternal::poseVersion(t);
        }
        host = ci.ownStatic;
        if (PhysicsInternal::poseVersion(t) != ci.poseVersion) {
            ci.poseVersion = PhysicsInternal::poseVersion(t);
            ci.ownStatic->SetTransform(toB2(t.position().xy(), upm()), t.rotation() * kDegToRad);
            wakeTouching(ci.ownStatic);
            for (b2Fixture* f : ci.fixtures) wakeOverlapping(f);
        }
    }
    if (host == nullptr) return;
    if (host != ci.host) ci.mustRebuild = true;
    if (ci.mustRebuild || checkShape) rebuild(collider, host);
}

void PhysicsWorld::Impl::rebuild(Collider& collider, b2Body* host) {
    ColliderImpl& ci = *collider.impl();
    const Collider::Desc& d = collider.desc();
    const Transform& frame =
        ci.attached != nullptr ? ci.attached->object().transform() : collider.object().transform();
    bool outOfRange = false;
    GeometryScratch& scratch = geometryScratch;
    worldGeometry(d, collider.object().transform(), scratch.world);
    ShapeGeometry& g = scratch.frame;
    frameGeometry(scratch.world, frame.position().xy(), frame.rotation(), upm(), g, scratch, &outOfRange);
    if (outOfRange)
        logRefusal(collider, ci.refusalLogged, "shape",
                   "a part of it lies beyond the physics range of " +
                       std::to_string(static_cast<long>(PhysicsLimits::distance)) +
                       " metres; it is left out");
    if (!ci.mustRebuild && ci.isBuilt && host == ci.host && sameGeometry(g, ci.built)) return;
    dropFixtures(ci);
    b2FixtureDef fd;
    fd.friction = std::clamp(d.friction, 0.0f, PhysicsLimits::factor);
    fd.restitution = std::clamp(d.bounciness, 0.0f, PhysicsLimits::factor);
    fd.isSensor = d.isSensor;
    fd.density = d.isSensor ? 0.0f : 1.0f;
    fd.userData.pointer = ci.id;
    for (const auto& poly : g.polygons) {
        b2Vec2 pts[b2_maxPolygonVertices];
        const int n = static_cast<int>(std::min<std::size_t>(poly.size(), b2_maxPolygonVertices));
        for (int i = 0; i < n; ++i) pts[i].Set(poly[i].x, poly[i].y);
        fd.shape = &polygonShape(pts, n);
        ci.fixtures.push_back(host->CreateFixture(&fd));
    }
    for (const auto& c : g.circles) {
        b2CircleShape s;
        s.m_p.Set(c.centre.x, c.centre.y);
        s.m_radius = c.radius;
        fd.shape = &s;
        ci.fixtures.push_back(host->CreateFixture(&fd));
    }
    for (const auto& [a, b] : g.edges) {
        b2EdgeShape s;
        s.SetTwoSided(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y));
        fd.shape = &s;
        ci.fixtures.push_back(host->CreateFixture(&fd));
    }
    ci.built = g;  // copied into the room it was given at registration: no allocation
    ci.host = host;
    ci.isBuilt = true;
    ci.mustRebuild = false;
    if (ci.attached != nullptr) ci.attached->impl()->massDirty = true;
    if (host->GetType() == b2_dynamicBody) {
        if (host->IsEnabled()) host->SetAwake(true);
    } else {
        for (b2Fixture* f : ci.fixtures) wakeOverlapping(f);
    }
}

const b2PolygonShape& PhysicsWorld::Impl::polygonShape(const b2Vec2* points, int count) {
    LastPolygon& last = lastPolygon;
    // Compared bit for bit: the same bits make the same shape.
    if (count != last.count ||
        std::memcmp(points, last.points, sizeof(b2Vec2) * static_cast<std::size_t>(count)) != 0) {
        std::memcpy(last.points, points, sizeof(b2Vec2) * static_cast<std::size_t>(count));
        last.count = count;
        last.shape.Set(points, count);
    }
    return last.shape;
}

void PhysicsWorld::Impl::dropFixtures(ColliderImpl& ci) {
    if (ci.fixtures.empty()) {
        ci.isBuilt = false;
        return;
    }
    for (b2Fixture* f : ci.fixtures) ci.host->DestroyFixture(f);
    ci.fixtures.clear();
    ci.isBuilt = false;
    if (ci.attached != nullptr) ci.attached->impl()->massDirty = true;
}

void PhysicsWorld::Impl::wakeOverlapping(b2Fixture* fixture) {
    if (!fixture->GetBody()->IsEnabled()) return;
    struct Waker final : b2QueryCallback {
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetBody()->GetType() == b2_dynamicBody) f->GetBody()->SetAwake(true);
            return true;
        }
    } waker;
    for (int i = 0; i < fixture->GetShape()->GetChildCount(); ++i)
        world.QueryAABB(&waker, fixture->GetAABB(i));
}

void PhysicsWorld::Impl::wakeTouching(b2Body* body) {
    for (b2ContactEdge* ce = body->GetContactList(); ce != nullptr; ce = ce->next) ce->other->SetAwake(true);
}

void PhysicsWorld::Impl::rebuildOrder() {
    orderDirty = false;
    writeOrder.clear();
    for (Body* b : bodies)
        if (b != nullptr) writeOrder.push_back({b->impl(), &b->object().transform()});
    auto shallower = [](const WriteEntry& a, const WriteEntry& b) { return a.impl->depth < b.impl->depth; };
    // Usually in order already (bodies of root objects, or children made after their parents).
    if (!std::is_sorted(writeOrder.begin(), writeOrder.end(), shallower))
        std::stable_sort(writeOrder.begin(), writeOrder.end(), shallower);
}

// ---- the step ----

void PhysicsWorld::Impl::step(float dt) {
    if (!(dt > 0.0f) || stepping) return;
    sync();
    // Events still queued now were caused by code since the last dispatch: they go out first.
    for (Event& e : events) e.early = true;
    stepping = true;
    world.Step(dt, kVelocityIterations, kPositionIterations);
    stepping = false;
    writeBack();
    resolvePairs();
}

// Parents first, so a child body's local pose is computed against its parent's new one.
// The pass reads the Box2D side and the transform of each body straight from its list entry.
void PhysicsWorld::Impl::writeBack() {
    const float u = upm();
    const std::size_t n = writeOrder.size();
    for (std::size_t i = 0; i < n; ++i) {
        BodyImpl& bi = *writeOrder[i].impl;
        if (bi.body == nullptr || !bi.live || bi.body->GetType() == b2_staticBody) continue;
        const bool awake = bi.body->IsAwake();
        if (!awake && !bi.moving) continue;
        bi.moving = awake;
        PhysicsInternal::setWorldPoseFromPhysics(*writeOrder[i].transform, fromB2(bi.body->GetPosition(), u),
                                                 bi.body->GetAngle() / kDegToRad);
        if (bi.pin != nullptr) {
            // A frozen body reads as still; the pin holds it whatever was written.
            bi.body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            bi.body->SetAngularVelocity(0.0f);
        }
    }
}

// ---- queries ----

namespace {

struct PointProbe final : b2QueryCallback {
    const PhysicsWorld::Impl* world = nullptr;
    b2Vec2 point;
    LayerMask mask;
    Collider* best = nullptr;
    PhysicsId bestId = 0;

    bool ReportFixture(b2Fixture* f) override {
        Collider* c = world->colliderOf(f);
        if (c == nullptr || !mask.has(c->object().layer())) return true;
        if (c->isSensor() && !world->settings.queriesHitTriggers) return true;
        if (!f->TestPoint(point)) return true;
        // The lowest id wins, so the answer does not depend on Box2D's tree order.
        if (best == nullptr || PhysicsInternal::impl(*c)->id < bestId) {
            best = c;
            bestId = PhysicsInternal::impl(*c)->id;
        }
        return true;
    }
};

Collider* colliderAt(const PhysicsWorld::Impl& impl, b2World& world, Vec2 point, LayerMask mask) {
    PointProbe probe;
    probe.world = &impl;
    probe.point = toB2(point, impl.upm());
    probe.mask = mask;
    b2AABB box;
    box.lowerBound = probe.point - b2Vec2(kPointProbe, kPointProbe);
    box.upperBound = probe.point + b2Vec2(kPointProbe, kPointProbe);
    world.QueryAABB(&probe, box);
    return probe.best;
}

struct ClosestHit final : b2RayCastCallback {
    const PhysicsWorld::Impl* world = nullptr;
    LayerMask mask;
    Collider* best = nullptr;
    b2Vec2 point;
    float fraction = 1.0f;

    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float frac) override {
        Collider* c = world->colliderOf(f);
        if (c == nullptr || !mask.has(c->object().layer())) return -1.0f;
        if (c->isSensor() && !world->settings.queriesHitTriggers) return -1.0f;
        // Box2D reports in no particular order; clipping the ray to each hit keeps the closest.
        if (best == nullptr || frac < fraction) {
            best = c;
            point = p;
            fraction = frac;
        }
        return frac;
    }
};

}  // namespace

HitRecord PhysicsWorld::Impl::raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask) {
    const float dirLength = direction.length();
    if (stepping || !(length > 0.0f) || !std::isfinite(length) || !(dirLength > 0.0f) ||
        !std::isfinite(dirLength) || !PhysicsLimits::checkDistance(origin * (1.0f / upm())).empty())
        return {};
    // Box2D's ray arithmetic overflows on a far end; nothing lies beyond the range anyway.
    length = std::min(length, 2.0f * PhysicsLimits::distance * upm());
    sync();
    if (settings.queriesStartInColliders)
        if (Collider* inside = colliderAt(*this, world, origin, mask)) return {true, inside, origin, 0.0f};
    const Vec2 end = origin + direction * (length / dirLength);
    const b2Vec2 p1 = toB2(origin, upm());
    const b2Vec2 p2 = toB2(end, upm());
    const b2Vec2 r = p2 - p1;
    // Box2D asserts on a zero-length ray.
    if (!(r.LengthSquared() > 0.0f) || !std::isfinite(r.LengthSquared())) return {};
    ClosestHit hit;
    hit.world = this;
    hit.mask = mask;
    world.RayCast(&hit, p1, p2);
    if (hit.best == nullptr) return {};
    return {true, hit.best, fromB2(hit.point, upm()), hit.fraction * length};
}

Collider* PhysicsWorld::Impl::overlapPoint(Vec2 point, LayerMask mask) {
    if (stepping || !PhysicsLimits::checkDistance(point * (1.0f / upm())).empty()) return nullptr;
    sync();
    return colliderAt(*this, world, point, mask);
}

bool PhysicsWorld::Impl::isTouchingLayers(const Collider& collider, LayerMask mask) {
    if (stepping) return false;
    sync();
    const ColliderImpl& ci = *collider.impl();
    if (!ci.live) return false;
    for (b2Fixture* f : ci.fixtures) {
        for (b2ContactEdge* ce = f->GetBody()->GetContactList(); ce != nullptr; ce = ce->next) {
            b2Contact* k = ce->contact;
            if (!k->IsTouching()) continue;
            b2Fixture* other = k->GetFixtureA() == f   ? k->GetFixtureB()
                               : k->GetFixtureB() == f ? k->GetFixtureA()
                                                       : nullptr;
            if (other == nullptr) continue;
            const Collider* oc = colliderOf(other);
            if (oc != nullptr && isLive(*oc) && mask.has(oc->object().layer()) &&
                layersCollide(ci.layer, oc->impl()->layer))
                return true;
        }
    }
    return false;
}

}  // namespace trap

namespace trap {

std::vector<PhysicsWorld::RangeProblem> PhysicsWorld::rangeProblems() const {
    const Impl& w = *impl_;
    const float u = w.upm();
    std::vector<RangeProblem> out;
    auto add = [&](const Component& c, const char* field, std::string why) {
        if (!why.empty()) out.push_back({&c, field, std::move(why)});
    };
    for (const Body* b : w.bodies) {
        if (b == nullptr) continue;
        const Body::Desc& d = b->desc();
        add(*b, "position", checkPose(b->object().transform(), u));
        add(*b, "velocity", PhysicsLimits::checkSpeed(d.velocity * (1.0f / u)));
        add(*b, "gravityScale", PhysicsLimits::checkFactor(d.gravityScale));
        add(*b, "mass", PhysicsLimits::checkMass(d.mass));
        add(*b, "linearDamping", PhysicsLimits::checkFactor(d.linearDamping));
    }
    for (const Collider* c : w.colliders) {
        if (c == nullptr) continue;
        const Transform& t = c->object().transform();
        // A collider out of place is reported once, by its body when they share the object.
        const Body* body = Impl::bodyFor(*c);
        if (std::string pose = checkPose(t, u); !pose.empty()) {
            if (body == nullptr || &body->object() != &c->object()) add(*c, "position", std::move(pose));
        } else if (!geometryInRange(worldGeometry(c->desc(), t), u))
            add(*c, "shape",
                "a point of the shape lies beyond the physics range of " +
                    std::to_string(static_cast<long>(PhysicsLimits::distance)) + " metres from the origin");
        add(*c, "friction", PhysicsLimits::checkFactor(c->desc().friction));
        add(*c, "bounciness", PhysicsLimits::checkFactor(c->desc().bounciness));
    }
    return out;
}

}  // namespace trap
