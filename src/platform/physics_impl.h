// Internals of the physics layer: the Box2D side of bodies, colliders and the world. Included only
// by the physics*.cpp files; game code never sees it.
//
// Everything Box2D holds is built lazily from the components: a sync pass before each step and
// before each query creates or rebuilds what changed (registration, activity, shape, scale, pose
// written by code, body settings). Nothing here touches Box2D while the world steps.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/physics_internal.h"

namespace trap {

class Transform;

using PhysicsId = std::uint32_t;

// A collider pair's key: the lower id in the high half, so each pair has one key and keys sort
// by their first collider.
inline std::uint64_t pairKey(PhysicsId a, PhysicsId b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}
inline PhysicsId firstOf(std::uint64_t key) { return static_cast<PhysicsId>(key >> 32); }
inline PhysicsId secondOf(std::uint64_t key) { return static_cast<PhysicsId>(key & 0xffffffffu); }

// A vector of plain values that holds its first N in itself: what a collider keeps of its shape
// and fixtures and a body's list of riders fit there for the common one-part shape, so making a
// scene of thousands of boxes takes no heap block for them. Like std::vector, clearing keeps the
// capacity, so a list given room once never allocates again.
template <class T, std::size_t N>
class InlineVector {
    static_assert(std::is_trivially_copyable_v<T> && N > 0);

public:
    InlineVector() = default;
    InlineVector(const InlineVector& other) { *this = other; }
    InlineVector& operator=(const InlineVector& other) {
        if (this == &other) return *this;
        size_ = 0;
        reserve(other.size_);
        std::memcpy(data_, other.data_, other.size_ * sizeof(T));
        size_ = other.size_;
        return *this;
    }
    ~InlineVector() { release(); }

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t capacity() const { return capacity_; }
    [[nodiscard]] T* data() { return data_; }
    [[nodiscard]] const T* data() const { return data_; }
    [[nodiscard]] T* begin() { return data_; }
    [[nodiscard]] T* end() { return data_ + size_; }
    [[nodiscard]] const T* begin() const { return data_; }
    [[nodiscard]] const T* end() const { return data_ + size_; }
    [[nodiscard]] T& operator[](std::size_t i) { return data_[i]; }
    [[nodiscard]] const T& operator[](std::size_t i) const { return data_[i]; }
    [[nodiscard]] const T& back() const { return data_[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == capacity_) reserve(2 * capacity_);
        data_[size_++] = value;
    }
    void clear() { size_ = 0; }
    // Shrinks only (dropping a polygon being built).
    void shrinkTo(std::size_t n) { size_ = std::min(size_, n); }
    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        T* bigger = std::allocator<T>().allocate(n);
        std::memcpy(bigger, data_, size_ * sizeof(T));
        release();
        data_ = bigger;
        capacity_ = n;
    }

private:
    void release() {
        if (data_ != inline_) std::allocator<T>().deallocate(data_, capacity_);
    }
    T inline_[N];
    T* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = N;
};

// A collider's shape as plain geometry in one frame (the world, or the frame of the body that
// carries it). Polygons are convex and counter-clockwise once prepared.
struct ShapeGeometry {
    struct Circle {
        Vec2 centre;
        float radius = 0.0f;
    };
    // Polygons one after another in one array of points: clearing keeps the capacity, so the same
    // geometry worked out again allocates nothing. Each polygon reads as a span of its points.
    class Polygons {
    public:
        class Iterator {
        public:
            Iterator(const Polygons* list, std::size_t i) : list_(list), i_(i) {}
            std::span<const Vec2> operator*() const { return (*list_)[i_]; }
            Iterator& operator++() {
                ++i_;
                return *this;
            }
            bool operator!=(const Iterator& o) const { return i_ != o.i_; }

        private:
            const Polygons* list_;
            std::size_t i_;
        };
        [[nodiscard]] std::size_t size() const { return ends_.size(); }
        [[nodiscard]] bool empty() const { return ends_.empty(); }
        [[nodiscard]] std::span<const Vec2> operator[](std::size_t i) const {
            const std::size_t from = i == 0 ? 0 : ends_[i - 1];
            return {points_.data() + from, ends_[i] - from};
        }
        [[nodiscard]] Iterator begin() const { return {this, 0}; }
        [[nodiscard]] Iterator end() const { return {this, ends_.size()}; }
        void clear() {
            points_.clear();
            ends_.clear();
        }
        // Building a polygon: push its points, then close it (or drop them).
        void push(Vec2 p) { points_.push_back(p); }
        [[nodiscard]] std::span<const Vec2> open() const {
            const std::size_t from = ends_.empty() ? 0 : ends_.back();
            return {points_.data() + from, points_.size() - from};
        }
        void close() { ends_.push_back(points_.size()); }
        void drop() { points_.shrinkTo(ends_.empty() ? 0 : ends_.back()); }
        void reserve(std::size_t points, std::size_t polygons) {
            points_.reserve(points);
            ends_.reserve(polygons);
        }

    private:
        // Room for one box in place.
        InlineVector<Vec2, 4> points_;
        InlineVector<std::size_t, 1> ends_;
    };
    Polygons polygons;
    std::vector<Circle> circles;
    std::vector<std::pair<Vec2, Vec2>> edges;

    [[nodiscard]] bool empty() const { return polygons.empty() && circles.empty() && edges.empty(); }
    void clear() {
        polygons.clear();
        circles.clear();
        edges.clear();
    }
    // Room for the geometry of a shape with `points` points (worldGeometry or frameGeometry of
    // it), so working it out again allocates nothing.
    void reserveFor(std::size_t points) {
        const std::size_t n = std::max<std::size_t>(points, 4);
        polygons.reserve(2 * n + 8, n);
        circles.reserve(2);
        edges.reserve(n);
    }
    // Room for this one shape's geometry only (what a collider keeps of its fixtures).
    void reserveFor(const Collider::Desc& d) {
        const std::size_t n = d.points.size();
        switch (d.shape) {
            case ShapeKind::Box:
                polygons.reserve(4, 1);
                break;
            case ShapeKind::Circle:
                circles.reserve(1);
                break;
            case ShapeKind::Capsule:
                polygons.reserve(4, 1);
                circles.reserve(2);
                break;
            case ShapeKind::Polygon:
                polygons.reserve(2 * n + 8, n);
                break;
            case ShapeKind::Edge:
                edges.reserve(n);
                break;
        }
    }
};

// Working space for frameGeometry, kept by the world so a shape check allocates nothing.
struct GeometryScratch {
    std::vector<Vec2> points;
    std::vector<Vec2> welded;
    std::vector<Vec2> hull;
    ShapeGeometry world;
    ShapeGeometry frame;
    // Room for a shape of `points` points; the world calls it as colliders are registered, so
    // play allocates nothing here.
    void reserveFor(std::size_t points) {
        const std::size_t n = std::max<std::size_t>(points, 4);
        if (n <= room) return;  // the common case: one more collider of a size seen before
        room = n;
        for (auto* v : {&this->points, &welded, &hull}) v->reserve(n);
        world.reserveFor(n);
        frame.reserveFor(n);
    }
    std::size_t room = 0;  // the largest shape reserveFor has made room for
};

// The collider's shape in world units and world space: offset, size and points pass through the
// object's transform, so scale (negative included) and rotation are applied.
[[nodiscard]] ShapeGeometry worldGeometry(const Collider::Desc& desc, const Transform& transform);
void worldGeometry(const Collider::Desc& desc, const Transform& transform, ShapeGeometry& out);
// Moves world geometry into the frame at `origin` turned by `degrees` and divides by
// `unitsPerMetre`; polygons become convex counter-clockwise pieces of at most
// b2_maxPolygonVertices. Parts too small for Box2D are dropped (it asserts on them), and so are
// parts with a point outside PhysicsLimits::distance, which also sets `outOfRange`.
[[nodiscard]] ShapeGeometry frameGeometry(const ShapeGeometry& world, Vec2 origin, float degrees,
                                          float unitsPerMetre, bool* outOfRange = nullptr);
// The same into `out` (cleared first), with the scratch's working space.
void frameGeometry(const ShapeGeometry& world, Vec2 origin, float degrees, float unitsPerMetre,
                   ShapeGeometry& out, GeometryScratch& scratch, bool* outOfRange = nullptr);
// Whether every point of the geometry, divided by `unitsPerMetre`, is within PhysicsLimits.
[[nodiscard]] bool geometryInRange(const ShapeGeometry& world, float unitsPerMetre);
[[nodiscard]] bool sameGeometry(const ShapeGeometry& a, const ShapeGeometry& b);

struct BodyImpl {
    PhysicsWorld::Impl* world = nullptr;
    PhysicsId id = 0;
    b2Body* body = nullptr;
    b2Body* anchor = nullptr;  // FreezeAll: the fixtureless static body the pin joins it to
    b2Joint* pin = nullptr;
    InlineVector<PhysicsId, 1> riders;  // ids of the colliders attached to this body
    float pendingAngular = 0.0f;        // degrees per second, set before the Box2D body exists
    unsigned poseVersion = 0;
    unsigned scaleVersion = 0;
    int depth = 0;
    bool settingsDirty = true;  // type, gravity scale, damping or constraints changed
    bool activityDirty = true;
    bool massDirty = true;
    bool live = false;           // enabled and active in the hierarchy, as applied to Box2D
    bool moving = true;          // awake at the last write-back
    bool refusalLogged = false;  // a write outside PhysicsLimits has been logged for this body
};

struct ColliderImpl {
    PhysicsWorld::Impl* world = nullptr;
    PhysicsId id = 0;
    Body* attached = nullptr;     // the Body it rides on (own or an ancestor's), or nullptr
    b2Body* host = nullptr;       // the Box2D body holding the fixtures
    b2Body* ownStatic = nullptr;  // a static body of its own, when no Body is attached
    InlineVector<b2Fixture*, 1> fixtures;
    ShapeGeometry built;  // what the fixtures were made from, in the host frame, metres
    unsigned poseVersion = 0;
    unsigned scaleVersion = 0;
    int layer = 0;
    bool isBuilt = false;     // fixtures match the collider (possibly none, for a degenerate shape)
    bool mustRebuild = true;  // shape or sensor flag replaced: rebuild even if the geometry matches
    bool activityDirty = true;
    bool live = false;  // enabled and active in the hierarchy, as applied to Box2D
    bool refusalLogged = false;
};

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
    explicit Impl(const PhysicsSettings& s);
    ~Impl() override;

    // ---- Box2D callbacks (during the step: bookkeeping only) ----
    void BeginContact(b2Contact* contact) override { contactChanged(contact, +1); }
    void EndContact(b2Contact* contact) override { contactChanged(contact, -1); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    // ---- registration ----
    void addBody(Body& body);
    void addCollider(Collider& collider);
    void forgetBody(Body& body);
    void forgetCollider(Collider& collider);

    // ---- changes made by code ----
    void bodyActivityChanged(Body& body);
    void colliderActivityChanged(Collider& collider);
    void sensorChanged(Collider& collider);
    void bodySettingsChanged(Body& body);
    void shapeChanged(Collider& collider);
    void materialChanged(Collider& collider);
    void layerChanged(SceneObject& object);
    void transformWritten();
    void setUnitsPerMetre(float u);

    // ---- the step ----
    void sync();
    void step(float dt);
    void dispatchContacts();

    // ---- queries ----
    [[nodiscard]] HitRecord raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask);
    [[nodiscard]] Collider* overlapPoint(Vec2 point, LayerMask mask);
    [[nodiscard]] bool isTouchingLayers(const Collider& collider, LayerMask mask);

    [[nodiscard]] float upm() const { return settings.unitsPerMetre; }
    // Logs a refused write once per body or collider (the flag is theirs).
    void logRefusal(const Component& c, bool& logged, const char* what, const std::string& why) const;
    [[nodiscard]] bool layersCollide(int a, int b) const;
    [[nodiscard]] static bool isLive(const Collider& c);
    [[nodiscard]] Collider* colliderOf(b2Fixture* f) const;
    // The Body a collider rides on: its own object's, else the nearest ancestor's.
    [[nodiscard]] static Body* bodyFor(const Collider& c);

    PhysicsSettings settings;
    b2World world;
    std::vector<Body*> bodies;         // by id; nullptr once destroyed
    std::vector<Collider*> colliders;  // by id; nullptr once destroyed
    // The write-back's list, parents before children: each body's Box2D side and the transform
    // it writes, so the pass reads no component on the way.
    struct WriteEntry {
        BodyImpl* impl;
        Transform* transform;
    };
    std::vector<WriteEntry> writeOrder;
    bool structureDirty = true;
    bool orderDirty = true;
    bool syncWanted = true;  // something sync() reads has changed since it last ran
    bool stepping = false;
    // The scene is being torn down: no step, sync or query comes any more, so forgetting a
    // component only unregisters it (its Box2D objects go with the world, contacts and all).
    bool closing = false;

    // Touching collider pairs, keyed by their ids. `count` is Box2D's truth (touching fixture
    // contacts); `reported` is what the behaviours were told (an enter without its exit yet).
    struct Pair {
        int count = 0;
        bool reported = false;
        bool trigger = false;
        bool changed = false;
    };
    // An open-addressing hash table (linear probing, deletion by backward shift): a new pair
    // takes a slot, not a node of its own, so steady play allocates nothing here, and a lookup
    // costs the same however many pairs touch. It has no order: whatever must go in key order
    // (stays, a collider's ended contacts) collects its keys and sorts them.
    class PairTable {
    public:
        [[nodiscard]] Pair* find(std::uint64_t key) {
            if (slots_.empty()) return nullptr;
            for (std::size_t i = home(key);; i = (i + 1) & mask()) {
                Slot& s = slots_[i];
                if (!s.used) return nullptr;
                if (s.key == key) return &s.pair;
            }
        }
        Pair& operator[](std::uint64_t key) {
            if ((size_ + 1) * 2 > slots_.size()) grow();
            for (std::size_t i = home(key);; i = (i + 1) & mask()) {
                Slot& s = slots_[i];
                if (!s.used) {
                    s = Slot{key, Pair{}, true};
                    ++size_;
                    return s.pair;
                }
                if (s.key == key) return s.pair;
            }
        }
        void erase(std::uint64_t key) {
            if (slots_.empty()) return;
            std::size_t i = home(key);
            while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask();
            if (!slots_[i].used) return;
            // Backward shift: later entries of the run move up into the hole when their home
            // allows, so lookups never meet a gap inside a run.
            for (std::size_t j = (i + 1) & mask(); slots_[j].used; j = (j + 1) & mask()) {
                const std::size_t h = home(slots_[j].key);
                const bool movable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
                if (!movable) continue;
                slots_[i] = slots_[j];
                i = j;
            }
            slots_[i].used = false;
            --size_;
        }
        // Room for `n` pairs without growing.
        void reserve(std::size_t n) {
            while (n * 2 > slots_.size()) grow();
        }
        // Calls f(key, pair) for every pair, in no particular order; f must not add or erase.
        template <class F>
        void forEach(F&& f) {
            for (Slot& s : slots_)
                if (s.used) f(s.key, s.pair);
        }
        // The keys of the pairs for which pred(key, pair) holds, in key order, into `out`.
        template <class P>
        void sortedKeys(P&& pred, std::vector<std::uint64_t>& out) {
            out.clear();
            forEach([&](std::uint64_t key, const Pair& p) {
                if (pred(key, p)) out.push_back(key);
            });
            std::sort(out.begin(), out.end());
        }

    private:
        struct Slot {
            std::uint64_t key = 0;
            Pair pair{};
            bool used = false;
        };
        [[nodiscard]] std::size_t mask() const { return slots_.size() - 1; }
        [[nodiscard]] std::size_t home(std::uint64_t key) const {
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask();
        }
        void grow() {
            std::vector<Slot> old = std::move(slots_);
            slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
            size_ = 0;
            for (const Slot& s : old)
                if (s.used) (*this)[s.key] = s.pair;
        }
        std::vector<Slot> slots_;
        std::size_t size_ = 0;
    };
    PairTable pairs;
    std::vector<std::uint64_t> endingKeys;  // endContactsOf's and layerChanged's working list
    std::vector<std::uint64_t> changedPairs;

    enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };
    struct Event {
        EventKind kind;
        PhysicsId a;
        PhysicsId b;
        bool done = false;
        bool early = false;  // queued before the last step (by code), delivered before its events
    };
    std::vector<Event> events;
    std::vector<std::uint64_t> stayKeys;  // deliverStays' working list
    GeometryScratch geometryScratch;      // rebuild's shape check
    // The last polygon rebuild handed to Box2D (its points in the body's frame) and the shape Box2D
    // made of it: the many equal boxes of a level skip Box2D's hull and centre work, and get the
    // very shape they would have got.
    struct LastPolygon {
        int count = 0;
        b2Vec2 points[b2_maxPolygonVertices];
        b2PolygonShape shape;
    };
    LastPolygon lastPolygon;
    const b2PolygonShape& polygonShape(const b2Vec2* points, int count);
    // Grows the working lists above with the number of colliders, at registration (load time),
    // so a step in play allocates nothing for them.
    void reserveForColliders();

private:
    void contactChanged(b2Contact* contact, int delta);
    void markChanged(std::uint64_t key, Pair& p);
    void resolvePairs();
    void endContactsOf(PhysicsId id);
    void endPair(std::uint64_t key, Pair& p);
    void deliver(Event& e);
    void deliverPhase(EventKind kind);
    void deliverStays();

    void setAttached(ColliderImpl& ci, Body* body);
    void syncBody(Body& body);
    void syncCollider(Collider& collider);
    void applySettings(Body& body);
    void applyMass(Body& body);
    void teleport(Body& body);
    void rebuild(Collider& collider, b2Body* host);
    void dropFixtures(ColliderImpl& ci);
    void wakeOverlapping(b2Fixture* fixture);
    void wakeTouching(b2Body* body);
    void writeBack();
    void rebuildOrder();
    void resetBox2D();
};

}  // namespace trap
