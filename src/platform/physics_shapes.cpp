// Collider shapes as geometry: from a collider description through its object's transform into
// world space, then into a body's frame in metres, in pieces Box2D accepts.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "platform/object.h"
#include "platform/physics_impl.h"

namespace trap {

namespace {

// Below these sizes Box2D asserts or welds points away (polygons, edges); the shape part is
// dropped instead.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
constexpr float kMinEdgeLength = b2_linearSlop;
constexpr float kMinRadius = 0.5f * b2_linearSlop;
// In square metres, tested on each piece of a fan and not on the whole hull.
constexpr float kMinArea = 1.0e-6f;
// Metres, per coordinate. Recomputing an unchanged shape from world space gives slightly different
// floats, and this slack keeps rebuild() from replacing fixtures over rounding.
constexpr float kSameGeometry = 1.0e-5f;

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the line from o
// to a, zero when the three are collinear. For (0,0), (1,0), (0,1) it is 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float distanceSquared(Vec2 a, Vec2 b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

// Convex hull, counter-clockwise, collinear points removed (monotone chain), into `hull` (empty
// when there is none). The hull fixes the winding of mirrored shapes and of points given in
// either order.
void convexHull(std::span<const Vec2> pts, std::vector<Vec2>& welded, std::vector<Vec2>& hull) {
    welded.clear();
    hull.clear();
    for (Vec2 p : pts) {
        // Both outputs are already cleared, so one bad point leaves an empty hull and the whole
        // polygon is dropped.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        // Compared with the points kept so far, so the first point of a cluster stands for it.
        const bool near = std::any_of(welded.begin(), welded.end(), [&](Vec2 q) {
            return distanceSquared(p, q) < kWeldDistance * kWeldDistance;
        });
        if (!near) welded.push_back(p);
    }
    if (welded.size() < 3) return;
    // The two passes below need the points from left to right, ties from the bottom up.
    std::sort(welded.begin(), welded.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Room for the worst case before trimming: the lower pass holds at most n points and the upper
    // pass adds at most n - 1.
    hull.resize(2 * welded.size());
    std::size_t k = 0;
    for (Vec2 p : welded) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    // The upper chain walks back from the second last point, as the last one already ends the
    // lower chain. Setting the floor at k + 1 stops the popping from eating into that lower chain.
    for (std::size_t i = welded.size() - 1, lower = k + 1; i > 0; --i) {
        const Vec2 p = welded[i - 1];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    // The walk ends by pushing the starting point again, so the last entry goes. Collinear input
    // leaves two points here, which addConvexPieces refuses.
    hull.resize(k - 1);
}

float area(std::span<const Vec2> poly) {
    float a = 0.0f;
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) a += cross(poly[0], poly[i], poly[i + 1]);
    return 0.5f * a;
}

// A convex polygon in pieces of at most b2_maxPolygonVertices, fanned from its first vertex.
void addConvexPieces(const std::vector<Vec2>& hull, ShapeGeometry::Polygons& out) {
    if (hull.size() < 3) return;
    constexpr std::size_t kMax = b2_maxPolygonVertices;
    std::size_t i = 1;
    while (i + 1 < hull.size()) {
        // The first vertex takes one place, leaving kMax - 1 for i to end. With a limit of 8, a
        // hull of 12 gives vertices 0, 1 to 7 and then 0, 7 to 11.
        const std::size_t end = std::min(i + kMax - 2, hull.size() - 1);
        out.push(hull[0]);
        for (std::size_t j = i; j <= end; ++j) out.push(hull[j]);
        if (area(out.open()) > kMinArea) out.close();
        else out.drop();
        // The next piece starts on the vertex this one ended on: they share the edge from there to
        // hull[0], so no gap opens between them.
        i = end;
    }
}

void addBox(const Transform& t, Vec2 centre, Vec2 half, ShapeGeometry& g) {
    std::array<Vec2, 4> corners{centre + Vec2{-half.x, -half.y}, centre + Vec2{half.x, -half.y},
                                centre + Vec2{half.x, half.y}, centre + Vec2{-half.x, half.y}};
    t.transformPoints(corners);
    for (Vec2 p : corners) g.polygons.push(p);
    g.polygons.close();
}

// A capsule is a box with a circle on each end. Its long axis is the longer side after scaling,
// and its radius is half the scaled short side.
void addCapsule(const Collider::Desc& d, const Transform& t, Vec3 scale, ShapeGeometry& g) {
    const float sx = std::fabs(scale.x);
    const float sy = std::fabs(scale.y);
    const float w = std::fabs(d.size.x) * sx;
    const float h = std::fabs(d.size.y) * sy;
    const bool vertical = h >= w;
    const float radius = 0.5f * (vertical ? w : h);
    // A size of 1 by 2 under a scale of (1, 2) measures 1 by 4 in the world: radius 0.5, and 1.5
    // from the middle to each circle's centre.
    const float straight = 0.5f * (vertical ? h : w) - radius;  // world half length between centres
    // A square or fully flattened capsule has no straight part and becomes one circle. Leaving
    // here also keeps a zero scale out of the division below.
    if (straight <= 0.0f || (vertical ? sy : sx) == 0.0f) {
        g.circles.push_back({t.transformPoint(d.offset), radius});
        return;
    }
    // Back to local units, because transformPoint applies the scale again: in the example above
    // 1.5 / 2 = 0.75.
    const Vec2 axis = vertical ? Vec2{0.0f, straight / sy} : Vec2{straight / sx, 0.0f};
    g.circles.push_back({t.transformPoint(d.offset + axis), radius});
    g.circles.push_back({t.transformPoint(d.offset - axis), radius});
    // Also local: full width across, but along the axis the box stops at the circle centres.
    const Vec2 half =
        vertical ? Vec2{0.5f * std::fabs(d.size.x), axis.y} : Vec2{axis.x, 0.5f * std::fabs(d.size.y)};
    addBox(t, d.offset, half, g);
}

}  // namespace

ShapeGeometry worldGeometry(const Collider::Desc& d, const Transform& t) {
    ShapeGeometry g;
    worldGeometry(d, t, g);
    return g;
}

// Refills g instead of returning a new one, so a caller such as rebuild() can reuse its storage.
void worldGeometry(const Collider::Desc& d, const Transform& t, ShapeGeometry& g) {
    g.clear();
    const Vec3 scale = t.lossyScale();
    switch (d.shape) {
        case ShapeKind::Box:
            addBox(t, d.offset, {0.5f * std::fabs(d.size.x), 0.5f * std::fabs(d.size.y)}, g);
            break;
        case ShapeKind::Circle:
            // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 under
            // (2, 3) gives 1.5.
            g.circles.push_back({t.transformPoint(d.offset),
                                 std::fabs(d.radius) * std::max(std::fabs(scale.x), std::fabs(scale.y))});
            break;
        case ShapeKind::Capsule:
            addCapsule(d, t, scale, g);
            break;
        case ShapeKind::Polygon: {
            // Points go in as given; frameGeometry takes their hull later, which fills in any
            // concave outline.
            for (Vec2 p : d.points) g.polygons.push(t.transformPoint(d.offset + p));
            g.polygons.close();
            break;
        }
        case ShapeKind::Edge:
            // An open chain: n points make n - 1 edges, and the last is not joined to the first.
            // Writing i + 1 keeps an empty list from wrapping the unsigned size.
            for (std::size_t i = 0; i + 1 < d.points.size(); ++i)
                g.edges.emplace_back(t.transformPoint(d.offset + d.points[i]),
                                     t.transformPoint(d.offset + d.points[i + 1]));
            break;
    }
}

namespace {

// The limit holds per axis, so the allowed region is a square around the origin.
bool inRange(Vec2 metres) {
    return std::isfinite(metres.x) && std::isfinite(metres.y) &&
           std::fabs(metres.x) <= PhysicsLimits::distance && std::fabs(metres.y) <= PhysicsLimits::distance;
}

bool inRange(float metres) { return std::isfinite(metres) && std::fabs(metres) <= PhysicsLimits::distance; }

}  // namespace

bool geometryInRange(const ShapeGeometry& world, float unitsPerMetre) {
    const float inv = 1.0f / unitsPerMetre;
    for (const auto& poly : world.polygons)
        for (Vec2 p : poly)
            if (!inRange(p * inv)) return false;
    // Two opposite corners of the bounding square are enough, since the range is checked on each
    // axis separately.
    for (const auto& c : world.circles)
        if (!inRange(c.centre * inv) || !inRange(c.radius * inv) ||
            !inRange(c.centre * inv + Vec2{c.radius * inv, c.radius * inv}) ||
            !inRange(c.centre * inv - Vec2{c.radius * inv, c.radius * inv}))
            return false;
    for (const auto& [a, b] : world.edges)
        if (!inRange(a * inv) || !inRange(b * inv)) return false;
    return true;
}

ShapeGeometry frameGeometry(const ShapeGeometry& world, Vec2 origin, float degrees, float unitsPerMetre,
                            bool* outOfRange) {
    ShapeGeometry g;
    GeometryScratch scratch;
    frameGeometry(world, origin, degrees, unitsPerMetre, g, scratch, outOfRange);
    return g;
}

void frameGeometry(const ShapeGeometry& world, Vec2 origin, float degrees, float unitsPerMetre,
                   ShapeGeometry& g, GeometryScratch& scratch, bool* outOfRange) {
    const float inv = 1.0f / unitsPerMetre;
    // Undoes only the frame's position and rotation; scale is already part of the world points.
    // With origin (10, 0), 90 degrees and 2 units per metre, (10, 4) becomes (2, 0).
    auto local = [&](Vec2 w) { return rotated(w - origin, -degrees) * inv; };
    bool refused = false;
    g.clear();
    for (const auto poly : world.polygons) {
        std::vector<Vec2>& pts = scratch.points;
        pts.clear();
        bool ok = true;
        for (Vec2 p : poly) {
            pts.push_back(local(p));
            // Both places must be in range: a point close to its body can still be far from the
            // world's origin.
            ok = ok && inRange(pts.back()) && inRange(p * inv);
        }
        if (!ok) {
            refused = true;
            continue;
        }
        // Hulled only after the conversion, because the weld distance and minimum area are in
        // metres.
        convexHull(pts, scratch.welded, scratch.hull);
        addConvexPieces(scratch.hull, g.polygons);
    }
    for (const auto& c : world.circles) {
        const float r = c.radius * inv;
        const Vec2 centre = local(c.centre);
        if (!inRange(centre) || !inRange(r) || !inRange(centre + Vec2{r, r}) ||
            !inRange(centre - Vec2{r, r}) || !inRange(c.centre * inv)) {
            refused = true;
            continue;
        }
        // A circle too small for Box2D is left out without counting as refused, so outOfRange
        // reports distance alone; short edges below are treated the same way.
        if (r >= kMinRadius) g.circles.push_back({centre, r});
    }
    for (const auto& [a, b] : world.edges) {
        const Vec2 la = local(a);
        const Vec2 lb = local(b);
        if (!inRange(la) || !inRange(lb) || !inRange(a * inv) || !inRange(b * inv)) {
            refused = true;
            continue;
        }
        const float d2 = distanceSquared(la, lb);
        if (std::isfinite(d2) && d2 >= kMinEdgeLength * kMinEdgeLength) g.edges.emplace_back(la, lb);
    }
    // Written on success too, so the caller's flag never keeps an old value.
    if (outOfRange != nullptr) *outOfRange = refused;
}

// Compares piece by piece in stored order, so the same shape listed in another order counts as
// different. That costs a needless rebuild, never a missed one.
bool sameGeometry(const ShapeGeometry& a, const ShapeGeometry& b) {
    auto near = [](Vec2 p, Vec2 q) {
        return std::fabs(p.x - q.x) <= kSameGeometry && std::fabs(p.y - q.y) <= kSameGeometry;
    };
    if (a.polygons.size() != b.polygons.size() || a.circles.size() != b.circles.size() ||
        a.edges.size() != b.edges.size())
        return false;
    for (std::size_t i = 0; i < a.polygons.size(); ++i) {
        if (a.polygons[i].size() != b.polygons[i].size()) return false;
        for (std::size_t j = 0; j < a.polygons[i].size(); ++j)
            if (!near(a.polygons[i][j], b.polygons[i][j])) return false;
    }
    for (std::size_t i = 0; i < a.circles.size(); ++i)
        if (!near(a.circles[i].centre, b.circles[i].centre) ||
            std::fabs(a.circles[i].radius - b.circles[i].radius) > kSameGeometry)
            return false;
    for (std::size_t i = 0; i < a.edges.size(); ++i)
        if (!near(a.edges[i].first, b.edges[i].first) || !near(a.edges[i].second, b.edges[i].second))
            return false;
    return true;
}

}  // namespace trap
