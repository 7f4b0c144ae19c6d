// 2D physics components and queries, on Box2D (never visible here).
//
// Units: world units and seconds, y up. Each scene has a world-units-per-metre scale (campaign or
// scene setting `unitsPerMetre`, default 1) that the physics layer divides by before talking to
// Box2D, so a scene measured in pixels moves correctly under Box2D's per-step speed limit.
//
// Contacts need at least one dynamic body in the pair (a sensor that must see a kinematic or
// static object needs a dynamic body with gravity scale 0). Contact events are queued during the
// step and dispatched after it, so hooks may change bodies, colliders and activity freely.
// Box2D objects are built lazily, before the next step or query, from whatever was registered,
// in any order; docs/physics.md has the rules a level author needs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace trap {

class PhysicsWorld;
class Collider;
struct BodyImpl;
struct ColliderImpl;

// Room for a component's Box2D side (platform/physics_impl.h) inside the component itself, so a
// body or a collider is one heap block, not two. physics.cpp makes the value in it and checks
// that it fits.
template <std::size_t Size>
struct alignas(8) ImplRoom {
    std::byte bytes[Size];
};

// What Box2D is given stays inside these bounds, measured after the division by unitsPerMetre:
// Box2D asserts (and the process aborts) on values past what its float arithmetic survives. The
// level loader refuses level data outside them (naming file and pointer); a write by code outside
// them is refused, logged once per object, and the body or collider keeps what it had.
struct PhysicsLimits {
    static constexpr float distance = 1.0e6f;      // metres from the origin: positions, shape points
    static constexpr float speed = 1.0e6f;         // metres (or radians) per second
    static constexpr float acceleration = 1.0e6f;  // metres per second squared: gravity
    static constexpr float factor = 1.0e6f;        // gravity scale, friction, bounciness, damping
    static constexpr float minMass = 1.0e-6f;      // kg
    static constexpr float maxMass = 1.0e9f;
    static constexpr float minUnitsPerMetre = 1.0e-4f;
    static constexpr float maxUnitsPerMetre = 1.0e6f;
    // Each returns "" when the value is fine, else what is wrong in words, for problems and logs.
    [[nodiscard]] static std::string checkDistance(Vec2 metres);
    [[nodiscard]] static std::string checkSpeed(Vec2 metresPerSecond);
    [[nodiscard]] static std::string checkAcceleration(Vec2 metresPerSecondSquared);
    [[nodiscard]] static std::string checkFactor(float f);  // 0 to `factor` (gravity scale: either sign)
    [[nodiscard]] static std::string checkMass(float kg);
    [[nodiscard]] static std::string checkUnitsPerMetre(float u);
};

enum class BodyType { Dynamic, Kinematic, Static };
// FreezeAll holds the position with a joint to a fixtureless static anchor and fixes rotation.
enum class Constraints { None, FreezeRotation, FreezeAll };

// The rigid body of an object. Default: dynamic, gravity scale 1, no constraints. A transform
// written by code teleports the body at the next step (velocity kept); after each step the
// simulated pose is written back to the transform of kinematic and dynamic bodies. An inactive
// object's body, or a disabled Body, is out of the simulation and keeps its velocity.
class Body : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Body;
    struct Desc {
        BodyType type = BodyType::Dynamic;
        float gravityScale = 1.0f;
        Constraints constraints = Constraints::None;
        Vec2 velocity{};
        float mass = 1.0f;  // kg; spread over the fixtures as density
        float linearDamping = 0.0f;
    };
    Body();
    explicit Body(const Desc& desc);
    ~Body() override;

    // World units per second. setVelocityX/Y replace one component and keep the other.
    [[nodiscard]] Vec2 velocity() const;
    void setVelocity(Vec2 v);
    void setVelocityX(float vx);
    void setVelocityY(float vy);
    // Degrees per second, counter-clockwise. Ignored (kept 0) while rotation is frozen.
    [[nodiscard]] float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    // An instantaneous change of momentum (world units, kg): velocity += impulse / mass.
    void addImpulse(Vec2 impulse);

    [[nodiscard]] float gravityScale() const;
    void setGravityScale(float g);
    [[nodiscard]] BodyType bodyType() const;
    void setBodyType(BodyType t);
    [[nodiscard]] Constraints constraints() const;
    void setConstraints(Constraints c);
    [[nodiscard]] float mass() const;
    // In the simulation now: built, enabled and on an object active in the hierarchy.
    [[nodiscard]] bool simulated() const;

    [[nodiscard]] const Desc& desc() const { return desc_; }
    void onActivityChanged() override;

private:
    friend class PhysicsWorld;
    // The physics layer's files reach the Box2D side through PhysicsInternal
    // (platform/physics_internal.h).
    friend class PhysicsInternal;
    [[nodiscard]] BodyImpl* impl() const { return impl_; }
    void settingsChanged();
    // Logs (once per body) a write outside PhysicsLimits that was refused; returns false.
    bool refuse(const char* what, const std::string& why);
    Desc desc_;
    ImplRoom<96> implRoom_;
    BodyImpl* impl_;  // made in implRoom_
};

enum class ShapeKind { Box, Circle, Capsule, Polygon, Edge };

// A collision shape. Attached to the body of its own object, else of the nearest ancestor with
// one, else to a static body of its own (which follows its object when code moves it). Sizes are
// in the object's local units and follow the world scale (a scale change rebuilds the fixture;
// negative scales mirror offset and points). A capsule's long axis is its longer scaled side. An
// edge is two-sided. Polygons use their convex hull. A shape too small for Box2D (under about
// 5 mm after the units-per-metre division) is left out rather than built.
// Disabling a collider, or deactivating its object, ends its contacts: the partners get the exit.
class Collider : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Collider;
    struct Desc {
        ShapeKind shape = ShapeKind::Box;
        Vec2 offset{};
        Vec2 size{1.0f, 1.0f};     // box and capsule: full width and height
        float radius = 0.5f;       // circle
        std::vector<Vec2> points;  // polygon (convex, up to 8) or edge chain
        bool isSensor = false;     // a "trigger": reports enter/stay/exit, no collision response
        float friction = 0.4f;
        float bounciness = 0.0f;
    };
    Collider();
    explicit Collider(const Desc& desc);
    ~Collider() override;

    [[nodiscard]] const Desc& desc() const { return desc_; }
    [[nodiscard]] bool isSensor() const { return desc_.isSensor; }
    // Toggling the sensor flag ends the collider's contacts and lets them begin again.
    void setSensor(bool sensor);
    void setFriction(float f);
    void setBounciness(float b);
    // Replaces the shape (rebuilds the fixture).
    void setShape(const Desc& desc);

    // The tag of the object that carries this collider.
    [[nodiscard]] const std::string& tag() const;
    [[nodiscard]] bool compareTag(std::string_view t) const;
    // The body the collider is attached to (own, ancestor's, or nullptr for a static collider
    // without a Body component).
    [[nodiscard]] Body* attachedBody() const;
    // Does this collider touch (overlap or contact) any enabled collider on a layer of the mask?
    // Sensors count. Read from the contacts of the last step, so a pair without a dynamic body
    // never touches.
    [[nodiscard]] bool isTouchingLayers(LayerMask mask) const;
    // World-space bounds, for drawing and queries.
    struct Bounds {
        Vec2 min, max;
    };
    [[nodiscard]] Bounds bounds() const;

    void onActivityChanged() override;

private:
    friend class PhysicsWorld;
    friend class PhysicsInternal;  // the Box2D side, for the physics layer's files
    [[nodiscard]] ColliderImpl* impl() const { return impl_; }
    bool refuse(const char* what, const std::string& why);
    Desc desc_;
    ImplRoom<232> implRoom_;
    ColliderImpl* impl_;  // made in implRoom_
};

// The length of the "unlimited" ray, in world units.
inline constexpr float kUnlimitedRayLength = 1.0e5f;

// The result of one ray cast. `distance` is in world units from the origin.
struct HitRecord {
    bool hit = false;
    Collider* collider = nullptr;
    Vec2 point{};
    float distance = 0.0f;
    explicit operator bool() const { return hit; }
};

// Project-wide physics settings, from campaign.json.
struct PhysicsSettings {
    Vec2 gravity{0.0f, -9.81f};            // world units per second squared
    float fixedStep = 0.02f;               // seconds of game time per physics step
    int maxStepsPerFrame = 5;              // steps a frame at most; game time beyond them is dropped
    float unitsPerMetre = 1.0f;            // a scene may override it
    bool queriesHitTriggers = true;        // rays and overlapPoint see sensors
    bool queriesStartInColliders = false;  // a ray starting inside a collider hits it
    std::vector<std::string> layerNames = std::vector<std::string>(32);  // "" for unnamed layers
    // collides[a] has bit b set when layers a and b collide; a pair collides only when both
    // entries agree. Default: everything collides.
    std::vector<std::uint32_t> collides = std::vector<std::uint32_t>(32, 0xffffffffu);
};

// The scene's physics world. Game code uses only the queries. A query first brings Box2D up to
// date with what code changed since the last query or step (a pass over the world, skipped when
// nothing changed), so it sees every change at once; contacts wait for the next step.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Closest hit along `direction` (need not be unit length) from `origin`, up to `length`,
    // against colliders on layers of `mask`. A zero length or zero direction gives no hit.
    // Sensors are hit only with settings().queriesHitTriggers. A collider containing the origin
    // is hit (distance 0, point = origin) only with settings().queriesStartInColliders;
    // otherwise the ray passes out of it unseen.
    [[nodiscard]] HitRecord raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask) const;
    // "Unlimited" ray (kUnlimitedRayLength) against every layer except layer 2 ("ignore raycast").
    [[nodiscard]] HitRecord raycast(Vec2 origin, Vec2 direction) const;
    // The enabled collider containing the point (the first registered when several do; sensors
    // only with queriesHitTriggers), or nullptr.
    [[nodiscard]] Collider* overlapPoint(Vec2 point, LayerMask mask = LayerMask::all()) const;

    [[nodiscard]] const PhysicsSettings& settings() const;
    [[nodiscard]] float unitsPerMetre() const;
    // Sets the scene's scale (inside PhysicsLimits, with the gravity in range too; other values
    // are ignored). Best set while the scene is built; a later change rebuilds every Box2D
    // object, keeping velocities.
    void setUnitsPerMetre(float u);

    // What of this world's bodies and colliders lies outside PhysicsLimits, as they stand now
    // (for the level loader, before the first step). A shape names the collider; the rest name
    // the body and the field ("position", "rotation", "velocity", "gravityScale", "mass",
    // "linearDamping", "friction", "bounciness").
    struct RangeProblem {
        const Component* component = nullptr;
        std::string field;
        std::string message;
    };
    [[nodiscard]] std::vector<RangeProblem> rangeProblems() const;

    // Number of bodies Box2D holds (with the static bodies of lone colliders and the anchors of
    // frozen bodies), for benchmarks and tests.
    [[nodiscard]] int bodyCount() const;

    struct Impl;  // the Box2D side (platform/physics_impl.h)

private:
    // The engine (the frame's steps), scene objects (registration, layers, transform writes) and
    // the physics layer's files reach these through PhysicsInternal (platform/physics_internal.h).
    friend class PhysicsInternal;
    // Runs one fixed step: pushes code-written transforms, steps Box2D, pulls poses back and
    // queues the contact events; dispatchContacts() then delivers them to the behaviours.
    void step(float dt);
    void dispatchContacts();
    // Called when components are attached to objects of a live scene, or after loading.
    void registerBody(Body& body);
    void registerCollider(Collider& collider);
    void layerChanged(SceneObject& object);
    // Called by Transform for every write made by code (the next step or query pushes it).
    void transformWritten();
    // The scene is going with all its objects: components that go from now on leave their Box2D
    // objects to die with the world instead of destroying them one by one.
    void close();
    [[nodiscard]] Impl& impl() const { return *impl_; }

    std::unique_ptr<Impl> impl_;
};

}  // namespace trap
