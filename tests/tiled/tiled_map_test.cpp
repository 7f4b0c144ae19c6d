// Tiled maps as scenes: each kind of object and its collider, each kind of property, object
// references, parents, templates, tile layers merged into ground, the map's own properties, and
// the problems a map gives with the map's (or template's) file and pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sound.h"
#include "tiled/tiled_support.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using nlohmann::json;

// The reference is to a component of the object itself, so use it only while the loaded map is
// alive. Any count but one fails the case, so reading a collider through this also proves that the
// shape gave neither none nor several.
const Collider& onlyCollider(const SceneObject& o) {
    const auto colliders = o.getAll<Collider>();
    // A throw, because GoogleTest's ASSERT macros return without a value and cannot stand in a
    // function that returns something. GoogleTest reports the exception as a failure of the
    // running test, and the rest of the check is skipped.
    if (colliders.size() != 1)
        throw std::runtime_error(o.id() + " has " + std::to_string(colliders.size()) + " colliders");
    return *colliders.front();
}

// Compares the world position, so for a child the parent's transform is included; a check of the
// place within the parent has to read localPosition itself. The id goes into the message because
// the line GoogleTest reports is in this helper, not in the case.
void expectAt(const SceneObject& o, float x, float y) {
    EXPECT_FLOAT_EQ(o.transform().position().x, x) << o.id();
    EXPECT_FLOAT_EQ(o.transform().position().y, y) << o.id();
}

// The check runs only after the map has loaded without problems, so it may look up its objects
// straight away. It still has to assert sizes and pointers before it indexes or follows them.
struct MapCase {
    const char* name;
    json map;
    std::map<std::string, std::string> files;  // further files of the campaign
    std::function<void(const LoadedMap&)> check;
};

// GoogleTest finds this through the argument's type when it prints a parameter; without it a
// failing test would show the raw bytes of the struct.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// 16-pixel tiles, 10 tiles high: a pixel (px, py) is the world point (px / 16, (160 - py) / 16).
// One row per case: a table reads better unwrapped.
// clang-format off
const std::vector<MapCase>& objectCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. An ASSERT in a row's lambda leaves that lambda alone, which is enough because the
    // check is the last step of the test.
    static const std::vector<MapCase> cases = {
        {"a rectangle is a box centred on the object", mapOf({rect(1, "a", 32, 48, 64, 32)}), {}, [](const LoadedMap& m) {
             const SceneObject& a = m.object("a");
             // The object's middle is pixel (32 + 64 / 2, 48 + 32 / 2) = (64, 64), so x is 64 / 16
             // = 4 and y is (160 - 64) / 16 = 6. Sizes are only divided by 16: 64 x 32 pixels
             // become 4 x 2.
             expectAt(a, 4, 6);
             const Collider& c = onlyCollider(a);
             EXPECT_EQ(c.desc().shape, ShapeKind::Box);
             EXPECT_FLOAT_EQ(c.desc().size.x, 4);
             EXPECT_FLOAT_EQ(c.desc().size.y, 2);
             EXPECT_EQ(a.name(), "a");
         }},
        {"a round ellipse is a circle", mapOf({with(rect(1, "a", 16, 16, 32, 32), "ellipse", true)}), {}, [](const LoadedMap& m) {
             expectAt(m.object("a"), 2, 8);
             const Collider& c = onlyCollider(m.object("a"));
             EXPECT_EQ(c.desc().shape, ShapeKind::Circle);
             // 32 pixels are 2 units across, and the radius is half of that. Equal sides are what
             // make it a circle; the next case has unequal ones.
             EXPECT_FLOAT_EQ(c.desc().radius, 1);
         }},
        {"a long ellipse is a capsule of its size", mapOf({with(rect(1, "a", 0, 0, 64, 32), "ellipse", true)}), {}, [](const LoadedMap& m) {
             const Collider& c = onlyCollider(m.object("a"));
             EXPECT_EQ(c.desc().shape, ShapeKind::Capsule);
             EXPECT_FLOAT_EQ(c.desc().size.x, 4);
             EXPECT_FLOAT_EQ(c.desc().size.y, 2);
         }},
        {"a polygon keeps its points, y up, around its first point",
         mapOf({with(rect(1, "a", 32, 32, 0, 0), "polygon", json::array({{{"x", 0}, {"y", 0}}, {{"x", 32}, {"y", 0}}, {{"x", 0}, {"y", 32}}}))}), {},
         [](const LoadedMap& m) {
             // The position is that of the polygon's origin, pixel (32, 32), not the middle of its
             // points. The points stay relative to it with y turned over, so the pixel offset (0,
             // 32), which is downwards in Tiled, becomes (0, -2).
             expectAt(m.object("a"), 2, 8);
             const Collider& c = onlyCollider(m.object("a"));
             ASSERT_EQ(c.desc().shape, ShapeKind::Polygon);
             ASSERT_EQ(c.desc().points.size(), 3u);
             EXPECT_FLOAT_EQ(c.desc().points[1].x, 2);
             EXPECT_FLOAT_EQ(c.desc().points[2].y, -2);
         }},
        {"a convex polygon drawn either way round, with a straight corner, keeps every point",
         mapOf({with(rect(1, "a", 32, 32, 0, 0), "polygon", json::array({{{"x", 0}, {"y", 0}}, {{"x", 0}, {"y", 32}}, {{"x", 16}, {"y", 32}}, {{"x", 32}, {"y", 32}}, {{"x", 32}, {"y", 0}}}))}), {},
         [](const LoadedMap& m) {
             const Collider& c = onlyCollider(m.object("a"));
             ASSERT_EQ(c.desc().shape, ShapeKind::Polygon);
             // These points run the opposite way round to those of the case above, and (16, 32)
             // lies on the straight line between its neighbours. It must be neither dropped nor
             // moved: it is still the third point, at (1, -2).
             ASSERT_EQ(c.desc().points.size(), 5u);
             EXPECT_FLOAT_EQ(c.desc().points[2].x, 1);
             EXPECT_FLOAT_EQ(c.desc().points[2].y, -2);
         }},
        {"a polyline is an edge chain",
         mapOf({with(rect(1, "a", 0, 160, 0, 0), "polyline", json::array({{{"x", 0}, {"y", 0}}, {{"x", 16}, {"y", -16}}, {{"x", 48}, {"y", -16}}}))}), {},
         [](const LoadedMap& m) {
             const Collider& c = onlyCollider(m.object("a"));
             ASSERT_EQ(c.desc().shape, ShapeKind::Edge);
             ASSERT_EQ(c.desc().points.size(), 3u);
             // The object sits on the map's bottom edge, pixel y 160. The last offset (48, -16)
             // goes up in Tiled because its y is negative, and so becomes (3, 1).
             EXPECT_FLOAT_EQ(c.desc().points[2].x, 3);
             EXPECT_FLOAT_EQ(c.desc().points[2].y, 1);
         }},
        {"a point places an object without a collider", mapOf({point(1, "a", 40, 80)}), {}, [](const LoadedMap& m) {
             expectAt(m.object("a"), 2.5f, 5);
             EXPECT_TRUE(m.object("a").getAll<Collider>().empty());
         }},
        {"a rectangle drawn without a size is a point", mapOf({rect(1, "a", 40, 80, 0, 0)}), {}, [](const LoadedMap& m) {
             expectAt(m.object("a"), 2.5f, 5);
             EXPECT_TRUE(m.object("a").getAll<Collider>().empty());
         }},
        {"a tile object stands on its bottom left corner", mapOf({with(rect(1, "a", 32, 64, 32, 32), "gid", 3)}), {}, [](const LoadedMap& m) {
             // For a tile object y is the bottom edge, so the middle is pixel (32 + 16, 64 - 16) =
             // (48, 48), the world point (3, 7). Taken as a top left corner, the same numbers
             // would give (3, 5).
             expectAt(m.object("a"), 3, 7);
             EXPECT_FLOAT_EQ(onlyCollider(m.object("a")).desc().size.x, 2);
         }},
        {"a turned rectangle turns about its corner in Tiled, about its centre here",
         mapOf({with(rect(1, "a", 0, 0, 32, 16), "rotation", 90)}), {}, [](const LoadedMap& m) {
             // Unturned, the middle is (16, 8) pixels from the corner. A quarter turn clockwise
             // about the corner takes that to (-8, 16), the world point (-0.5, 9). The angle
             // changes sign because Tiled counts clockwise and the scene counter-clockwise.
             expectAt(m.object("a"), -0.5f, 9);
             EXPECT_FLOAT_EQ(m.object("a").transform().localRotation(), -90);
         }},
        {"the class may be written as later Tiled versions write it",
         mapOf({[] { json o = point(1, "a", 0, 0); o.erase("type"); o["class"] = "Trigger, TriggerOnTrigger"; return o; }()}), {},
         [](const LoadedMap& m) { EXPECT_EQ(m.object("a").getAll<Behaviour>().size(), 2u); }},
        {"an unnamed object has no id and is called Object", mapOf({rect(1, "", 0, 0, 16, 16)}), {}, [](const LoadedMap& m) {
             // Without an id there is nothing to look the object up by, so it is taken from the
             // scene's list; the size has to be asserted before front() is used.
             ASSERT_EQ(m.scene().objects().size(), 1u);
             EXPECT_EQ(m.scene().objects().front()->id(), "");
             EXPECT_EQ(m.scene().objects().front()->name(), "Object");
         }},
        {"object settings: name, tag, layer, active, depth, scale",
         mapOf({rect(1, "a", 0, 0, 16, 16, "", {prop("name", "string", "Crate"), prop("tag", "string", "Box"),
                                                prop("layer", "string", "Ground", "layer"), prop("active", "bool", false),
                                                prop("z", "float", -2), prop("scale", "class", {{"x", -1}, {"y", 2}}, "vec2")})}), {},
         [](const LoadedMap& m) {
             const SceneObject& a = m.object("a");
             EXPECT_EQ(a.name(), "Crate");
             EXPECT_EQ(a.tag(), "Box");
             // The property gives the layer by name, and the object holds the number the campaign
             // gives that name.
             EXPECT_EQ(a.layer(), 9);
             EXPECT_FALSE(a.activeSelf());
             EXPECT_FLOAT_EQ(a.transform().localPosition().z, -2);
             EXPECT_FLOAT_EQ(a.transform().localScale().x, -1);
             EXPECT_FLOAT_EQ(a.transform().localScale().y, 2);
         }},
        {"component blocks; a renderer takes its shape's size unless it says otherwise",
         mapOf({with(rect(1, "a", 0, 0, 32, 16), "ellipse", true),
                rect(2, "b", 0, 0, 32, 16, "", {prop("renderer", "class", {{"size", {{"x", 5}}}, {"order", 3}, {"color", "#80ff0000"}}, "renderer"),
                                                 prop("body", "class", {{"type", "kinematic"}, {"mass", 3}}, "body"),
                                                 prop("collider", "class", {{"sensor", true}, {"friction", 0}}, "collider")})}), {},
         [](const LoadedMap& m) {
             // A shape alone draws nothing: object a has an ellipse but no renderer property, so
             // it gets no Renderer.
             EXPECT_EQ(m.object("a").get<Renderer>(), nullptr);
             const Renderer* r = m.object("b").get<Renderer>();
             ASSERT_NE(r, nullptr);
             EXPECT_FLOAT_EQ(r->desc.size.x, 5);
             // Giving only x replaces the whole size: y is 0 and does not fall back to the shape's
             // height of 1.
             EXPECT_FLOAT_EQ(r->desc.size.y, 0);
             EXPECT_EQ(r->desc.sortingOrder, 3);
             EXPECT_FLOAT_EQ(r->desc.color.r, 1);
             // Tiled writes the alpha first, so in #80ff0000 the 80 (128 of 255) is the alpha and
             // the ff after it is the red.
             EXPECT_NEAR(r->desc.color.a, 128 / 255.0f, 1e-6);
             ASSERT_NE(m.object("b").get<Body>(), nullptr);
             EXPECT_EQ(m.object("b").get<Body>()->desc().type, BodyType::Kinematic);
             EXPECT_TRUE(onlyCollider(m.object("b")).isSensor());
             EXPECT_FLOAT_EQ(onlyCollider(m.object("b")).desc().friction, 0);
         }},
        {"an ellipse's renderer is an ellipse of its size",
         mapOf({with(rect(1, "a", 0, 0, 32, 16, "", {prop("renderer", "class", json::object(), "renderer")}), "ellipse", true)}), {},
         [](const LoadedMap& m) {
             const Renderer* r = m.object("a").get<Renderer>();
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->desc.shape, RenderShape::Ellipse);
             EXPECT_FLOAT_EQ(r->desc.size.x, 2);
             EXPECT_FLOAT_EQ(r->desc.size.y, 1);
         }},
        {"a parent's children sit where they are drawn, in its frame",
         mapOf({rect(1, "p", 32, 32, 32, 32), point(2, "c", 64, 16, "", {prop("parent", "object", 1)}),
                with(rect(3, "q", 0, 0, 32, 32), "rotation", 90), point(4, "d", -16, 32, "", {prop("parent", "object", 3)})}), {},
         [](const LoadedMap& m) {
             const SceneObject& c = m.object("c");
             ASSERT_EQ(c.parent(), &m.object("p"));
             // The middle of p is (3, 7) and c is drawn at (4, 9), so c is at (1, 2) in p's frame.
             // Map coordinates are not relative to the parent; the load has to convert them.
             EXPECT_FLOAT_EQ(c.transform().localPosition().x, 1);
             EXPECT_FLOAT_EQ(c.transform().localPosition().y, 2);
             expectAt(c, 4, 9);
             // q's centre is (-1, 9), turned a quarter clockwise: d, one unit below it in the world, is one unit along its x.
             expectAt(m.object("d"), -1, 8);
             // A quarter turn in floating point can leave a tiny remainder, and EXPECT_FLOAT_EQ
             // against 0 accepts next to nothing but 0 itself, so a tolerance is used.
             EXPECT_NEAR(m.object("d").transform().localPosition().x, 1, 1e-5);
             EXPECT_NEAR(m.object("d").transform().localPosition().y, 0, 1e-5);
         }},
        {"overlay objects take no position from the map",
         {{"type", "map"}, {"orientation", "orthogonal"}, {"width", 4}, {"height", 4}, {"tilewidth", 16}, {"tileheight", 16},
          {"layers", {{{"type", "objectgroup"}, {"name", "hud"}, {"properties", {prop("overlay", "bool", true)}},
                       {"objects", {point(1, "label", 30, 30, "", {prop("rect", "class", {{"anchor", {{"x", 0}, {"y", 0}}}}, "rect")})}}}}}},
         {}, [](const LoadedMap& m) {
             // By the usual rule pixel (30, 30) of this map, 64 pixels high, would be (1.875,
             // 2.125); on an overlay layer it is dropped and the rect property places the object.
             expectAt(m.object("label"), 0, 0);
             ASSERT_NE(m.object("label").get<OverlayRect>(), nullptr);
             EXPECT_FLOAT_EQ(m.object("label").get<OverlayRect>()->desc.anchor.x, 0);
         }},
        {"the map's origin is the world point of its bottom left corner, unitsPerMetre its scale",
         mapOf({rect(1, "a", 0, 144, 16, 16)}, {prop("origin", "class", {{"x", 10}, {"y", -5}}, "vec2"), prop("unitsPerMetre", "float", 2),
                                              prop("comment", "string", "notes are ignored")}),
         {}, [](const LoadedMap& m) {
             // The middle is half a unit in from the bottom left corner both ways, so the origin
             // gives (10 + 0.5, -5 + 0.5). The unitsPerMetre of 2 goes to the physics and leaves
             // positions alone.
             expectAt(m.object("a"), 10.5f, -4.5f);
             EXPECT_FLOAT_EQ(m.scene().physics().unitsPerMetre(), 2);
         }},
    };
    return cases;
}
// clang-format on

class MapObjects : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapObjects, LoadAsExpected) {
    TiledCampaign c;
    // The further files have to be on disk before the map that may refer to them is loaded.
    for (const auto& [file, text] : GetParam().files) c.write(file, text);
    LoadedMap m = loadMap(c, GetParam().map);
    // Has to stop the test here: the check looks up objects in a scene, and a map with problems
    // has none.
    ASSERT_TRUE(m.ok()) << describe(m.build.problems);
    GetParam().check(m);
}

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores, so
// two cases must still differ once testName has turned their sentences into names.
INSTANTIATE_TEST_SUITE_P(Tiled, MapObjects, ::testing::ValuesIn(objectCases()),
                         [](const auto& info) { return testName(info.param.name); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
