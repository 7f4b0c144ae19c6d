// Tiled maps as scenes: the value of each property kind as a behaviour field, object references
// as links, Tiled templates (.tx) under their instances, our templates named as a class, and tile
// layers merged into as few ground boxes as cover them.
#include <gtest/gtest.h>

#include <algorithm>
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

TiledProbe& probeOf(const LoadedMap& m, const std::string& id) {
    TiledProbe* p = m.object(id).get<TiledProbe>();
    // Throws so that the checks can use a reference without testing for null; the message names
    // the object that lacks the behaviour.
    if (p == nullptr) throw std::runtime_error(id + " has no TiledProbe");
    return *p;
}

// The ground boxes of a tile layer: objects named after the layer, as (x, y, w, h) in world units.
std::vector<std::array<float, 4>> groundBoxes(const LoadedMap& m, const std::string& layer) {
    // Position is the box's centre, not its corner: a 4 by 2 box resting on the origin's right
    // side gives {2, 1, 4, 2}. Objects with the layer's name but no collider are passed over.
    std::vector<std::array<float, 4>> out;
    for (const SceneObject* o : m.scene().objects()) {
        if (o->name() != layer) continue;
        const Collider* c = o->get<Collider>();
        if (c == nullptr) continue;
        out.push_back(
            {o->transform().position().x, o->transform().position().y, c->desc().size.x, c->desc().size.y});
    }
    // Arrays compare element by element, so boxes are ordered by x, then y, and expected lists do
    // not depend on the order in which the loader creates them. In the merging case below, the 3x2
    // box at x 1.5 therefore falls between the single tiles at 0.5 and 3.5, although it covers the
    // upper rows.
    std::sort(out.begin(), out.end());
    return out;
}

// `data` is the list of tile numbers row by row from the top, 0 meaning no tile; it should hold
// width times height entries. As in rect, a lone property is wrapped into an array and an empty
// list leaves the key out.
json tileLayer(const std::string& name, int width, int height, const json& data,
               const json& properties = json::array()) {
    json layer = {{"type", "tilelayer"}, {"name", name},     {"x", 0},      {"y", 0},
                  {"width", width},      {"height", height}, {"data", data}};
    if (!properties.empty())
        layer["properties"] = properties.is_array() ? properties : json::array({properties});
    return layer;
}

// Takes the map by value, so the caller's JSON stays unchanged. The new layer goes after the
// object layer mapOf made, which is why some checks find the ground at the back of the scene's
// object list.
json withLayer(json map, json layer) {
    map["layers"].push_back(std::move(layer));
    return map;
}

// One row of the table: `files` maps campaign-relative paths to extra files that have to exist
// before the map loads, and `check` inspects the scene afterwards. `name` doubles as the test's
// name, so it must stay unique once testName has replaced its punctuation.
struct ValueCase {
    const char* name;
    json map;
    std::map<std::string, std::string> files;
    std::function<void(const LoadedMap&)> check;
};
// gtest finds this by argument lookup and prints the case's name in failures in place of a dump of
// the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// The target of the references below. Maps refer to it by its Tiled id 9, while the checks look it
// up by "b", the name that becomes its scene id. The empty "body" class is enough to give it a
// Body with default values, which the component link needs.
const json kTarget = point(9, "b", 0, 0, "", prop("body", "class", json::object(), "body"));

// A probe object "a" whose class property TiledProbe has `members`, and the object "b" with a body.
json probeMap(const json& members, const std::string& cls = "TiledProbe") {
    // The property is both named and typed TiledProbe. Passing another `cls` changes the object's
    // class but leaves that property in place.
    return mapOf({point(1, "a", 0, 0, cls, prop("TiledProbe", "class", members, "TiledProbe")), kTarget});
}

// 16-pixel tiles, 10 tiles high.
// clang-format off
const std::vector<ValueCase>& valueCases() {
    // Built once on first call and kept for the program's life, so the returned reference stays
    // valid. Each check may dereference what it looks up, because the test body has already
    // asserted that the map loaded without problems.
    static const std::vector<ValueCase> cases = {
        {"numbers, truth and text", probeMap({{"flag", true}, {"count", -3}, {"speed", 2.5}, {"label", "金币"}}), {}, [](const LoadedMap& m) {
             const TiledProbe& p = probeOf(m, "a");
             EXPECT_TRUE(p.flag);
             EXPECT_EQ(p.count, -3);
             EXPECT_FLOAT_EQ(p.speed, 2.5f);
             EXPECT_EQ(p.label, "金币");
         }},
        {"vectors are vec2 and vec3 classes; a member left out is 0",
         probeMap({{"v2", {{"x", 1.5}, {"y", -2}}}, {"v3", {{"y", 4}}}}), {}, [](const LoadedMap& m) {
             const TiledProbe& p = probeOf(m, "a");
             EXPECT_FLOAT_EQ(p.v2.x, 1.5f);
             EXPECT_FLOAT_EQ(p.v2.y, -2);
             // x and z were not in the map, so the vector starts from 0 and takes just the members
             // given.
             EXPECT_FLOAT_EQ(p.v3.x, 0);
             EXPECT_FLOAT_EQ(p.v3.y, 4);
             EXPECT_FLOAT_EQ(p.v3.z, 0);
         }},
        {"a Tiled colour is alpha first", probeMap({{"tint", "#80ff4000"}}), {}, [](const LoadedMap& m) {
             // Read as ARGB, "#80ff4000" gives alpha 0x80 = 128, red 0xff = 255, green 0x40 = 64
             // and blue 0. Read as RGBA, red would come out as 128/255 and alpha as 0, so the four
             // values tell the two orders apart.
             const Color c = probeOf(m, "a").tint;
             EXPECT_FLOAT_EQ(c.r, 1);
             EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
             EXPECT_FLOAT_EQ(c.b, 0);
             EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
         }},
        {"a colour 8 bits cannot hold is written as level-file text", probeMap({{"tint", "[0.5, 0.25, 1, 0.2]"}}), {}, [](const LoadedMap& m) {
             // 0.5 would need the 8-bit step 127.5, so it survives exactly only through the text
             // form. In this form alpha comes last, unlike in the hex colour above.
             const Color c = probeOf(m, "a").tint;
             EXPECT_FLOAT_EQ(c.r, 0.5f);
             EXPECT_FLOAT_EQ(c.a, 0.2f);
         }},
        {"a layer mask is the flags of the layer enum", probeMap({{"mask", "Ground,Player"}}), {}, [](const LoadedMap& m) {
             // The names come from the scratch campaign's layer table: Ground is 9 and Player 10,
             // so the mask is 512 + 1024 = 1536.
             EXPECT_EQ(probeOf(m, "a").mask.bits, (1u << 9) | (1u << 10));
         }},
        {"a layer mask may be a bit mask", probeMap({{"mask", 5}}), {}, [](const LoadedMap& m) {
             // A number is taken as the bits themselves, not as a layer index: 5 sets bits 0 and
             // 2, where an index would give 1 << 5 = 32.
             EXPECT_EQ(probeOf(m, "a").mask.bits, 5u);
         }},
        {"object references are links to objects, components and sounds",
         mapOf({point(1, "a", 0, 0, "TiledProbe", prop("TiledProbe", "class", {{"target", 9}, {"body", 9}, {"sound", "s:hum"}}, "TiledProbe")),
                kTarget, point(3, "s", 0, 0, "", prop("sounds", "string", R"([{"name": "hum", "clip": "preset:jump"}])"))}),
         {}, [](const LoadedMap& m) {
             // `target` and `body` hold the same id 9; the type of the field decides whether the
             // link is to the object or to its Body. A sound is named as object, colon, sound
             // name, because one object may carry several.
             const TiledProbe& p = probeOf(m, "a");
             EXPECT_EQ(p.target, &m.object("b"));
             EXPECT_EQ(p.body, m.object("b").get<Body>());
             // Without this, a link left null would equal a failed lookup by name and the next
             // line would pass for the wrong reason.
             ASSERT_NE(p.sound, nullptr);
             EXPECT_EQ(p.sound, m.object("s").sound("hum"));
         }},
        {"a reference to no object (0) is an empty link", probeMap({{"target", 0}}), {}, [](const LoadedMap& m) {
             EXPECT_EQ(probeOf(m, "a").target, nullptr);
         }},
        {"arrays are level-file JSON text", probeMap({{"names", R"(["x", "y"])"}, {"targets", R"(["b", null, "a"])"}}), {}, [](const LoadedMap& m) {
             const TiledProbe& p = probeOf(m, "a");
             EXPECT_EQ(p.names, (std::vector<std::string>{"x", "y"}));
             // The null entry keeps its place, so the list has three elements and "a" stays at
             // index 2. The last entry also shows that an object can link to itself. Here objects
             // are named by scene id, as in level files, not by Tiled's numbers.
             ASSERT_EQ(p.targets.size(), 3u);
             EXPECT_EQ(p.targets[0], &m.object("b"));
             EXPECT_EQ(p.targets[1], nullptr);
             EXPECT_EQ(p.targets[2], &m.object("a"));
         }},
        {"plain properties set the field of the one behaviour that has it, or Type.Field",
         mapOf({point(1, "a", 0, 0, "TiledProbe, Trigger", {prop("count", "int", 4), prop("TiledProbe.speed", "float", 3), prop("target", "object", 9),
                                                              prop("usefal", "bool", true)}), kTarget}),
         {}, [](const LoadedMap& m) {
             // `count` and `target` carry no type and are matched by field name, while `speed` is
             // addressed as TiledProbe.speed. "usefal" is not a TiledProbe field, yet the load
             // must report no problem, so it has to find its place on the other behaviour.
             const TiledProbe& p = probeOf(m, "a");
             EXPECT_EQ(p.count, 4);
             EXPECT_FLOAT_EQ(p.speed, 3);
             EXPECT_EQ(p.target, &m.object("b"));
             // Plain properties fill behaviours the class already lists; a third one here would
             // mean a property had created its own.
             ASSERT_EQ(m.object("a").getAll<Behaviour>().size(), 2u);
         }},
        {"the class lists behaviours in order; class properties fill them and add the rest",
         mapOf({point(1, "a", 0, 0, "Trigger, TiledProbe, TiledProbe",
                      {prop("first", "class", {{"count", 1}}, "TiledProbe"), prop("second", "class", {{"count", 2}}, "TiledProbe"),
                       prop("third", "class", {{"count", 3}}, "TiledProbe")})}),
         {}, [](const LoadedMap& m) {
             // The class lists two probes but three properties have that type. The first two fill
             // the listed probes in order, the third finds none left and adds a new one, so with
             // the Trigger there are four behaviours. The property names "first" to "third" play
             // no part in the matching.
             const auto probes = m.object("a").getAll<TiledProbe>();
             ASSERT_EQ(probes.size(), 3u);
             EXPECT_EQ(probes[0]->count, 1);
             EXPECT_EQ(probes[1]->count, 2);
             EXPECT_EQ(probes[2]->count, 3);
             EXPECT_EQ(m.object("a").getAll<Behaviour>().size(), 4u);
         }},
        {"a Tiled template lies under its instances: shape, class and properties, member by member",
         mapOf({{{"id", 1}, {"template", "../templates/probe.tx"}, {"name", "a"}, {"x", 32}, {"y", 32},
                 {"properties", {prop("TiledProbe", "class", {{"count", 9}}, "TiledProbe")}}},
                {{"id", 2}, {"template", "../templates/probe.tx"}, {"name", "c"}, {"x", 64}, {"y", 32}, {"width", 64}}}),
         {{"templates/probe.tx", json{{"type", "template"},
                                      {"object", {{"name", "unnamed"}, {"type", "TiledProbe"}, {"width", 32}, {"height", 16}, {"ellipse", true},
                                                  {"properties", {prop("tag", "string", "Probe"),
                                                                  prop("TiledProbe", "class", {{"count", 1}, {"label", "from the template"}}, "TiledProbe")}}}}}.dump()}},
         [](const LoadedMap& m) {
             // The instance sets only `count`, so 9 replaces the template's 1 while `label` comes
             // through from the template. Replacing the whole class property would have lost the
             // label.
             const TiledProbe& a = probeOf(m, "a");
             EXPECT_EQ(a.count, 9);
             EXPECT_EQ(a.label, "from the template");
             EXPECT_EQ(m.object("a").tag(), "Probe");
             // Shape comes from the template too: its ellipse is 32 by 16 pixels, so its sides
             // differ and it becomes a capsule.
             EXPECT_EQ(m.object("a").get<Collider>()->desc().shape, ShapeKind::Capsule);
             // The instance gives the left edge, 32, and the template the width, 32: the centre is
             // (32 + 16) / 16 = 3.
             EXPECT_FLOAT_EQ(m.object("a").transform().position().x, 3);
             EXPECT_EQ(probeOf(m, "c").count, 1);
             // This instance overrides the width alone: 64 pixels / 16 = 4 units.
             EXPECT_FLOAT_EQ(m.object("c").get<Collider>()->desc().size.x, 4);
         }},
        {"a class naming one of our templates builds it; the instance's values lie over it",
         mapOf({point(1, "t", 16, 16, "probe.json", prop("TiledProbe.count", "int", 5)), kTarget}),
         {{"templates/probe.json", R"({"id": "root", "tag": "FromTemplate", "behaviours": [{"type": "TiledProbe", "fields": {"label": "t", "target": "inner"}}],
                                       "children": [{"id": "inner", "name": "Inner"}]})"}},
         [](const LoadedMap& m) {
             // `count` comes from the instance and `label` from the template file, so both sources
             // end up in one probe.
             const TiledProbe& p = probeOf(m, "t");
             EXPECT_EQ(p.count, 5);
             EXPECT_EQ(p.label, "t");
             // Ids inside a template are local. "inner" resolves within this instance and becomes
             // "t/inner" in the scene, so two instances of a template would not link to each
             // other's children. The template's own root id gives way to the instance's name.
             EXPECT_EQ(p.target, &m.object("t/inner"));
             EXPECT_EQ(m.object("t").tag(), "FromTemplate");
             EXPECT_FLOAT_EQ(m.object("t").transform().position().x, 1);
         }},
        {"files are written relative to the map and read relative to the campaign (sprites to sprites/)",
         mapOf(rect(1, "a", 0, 0, 16, 16, "",
                    prop("renderer", "class", {{"shape", "image"}, {"image", "../pics/a.png"}, {"sprite", "../sprites/hero.json"}},
                         "renderer"))),
         {},
         [](const LoadedMap& m) {
             // The map lies in scenes/, so "../pics/a.png" is pics/a.png from the campaign's root.
             // Sprites are looked up from sprites/, which is why only "hero.json" remains of that
             // path.
             const Renderer* r = m.object("a").get<Renderer>();
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->desc.image, "pics/a.png");
             EXPECT_EQ(r->desc.sprite, "hero.json");
         }},
        {"a solid block of tiles is one box",
         withLayer(mapOf(json::array()), tileLayer("ground", 4, 10, [] { json d = json::array(); for (int i = 0; i < 40; ++i) d.push_back(i >= 32 ? 1 : 0); return d; }())),
         {}, [](const LoadedMap& m) {
             // Cells 32 to 39 of a layer 4 wide are rows 8 and 9, the bottom two of 10. They cover
             // x 0 to 4 and world y 0 to 2, hence the centre (2, 1) and the size 4 by 2.
             const auto boxes = groundBoxes(m, "ground");
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0], (std::array<float, 4>{2, 1, 4, 2}));
             // The object layer is empty, so the last object is the ground. With no properties on
             // the layer it gets the defaults checked below, and a renderer as wide as its
             // collider.
             const SceneObject* o = m.scene().objects().back();
             EXPECT_EQ(o->tag(), "Ground");
             EXPECT_EQ(o->layer(), 9);
             ASSERT_NE(o->get<Renderer>(), nullptr);
             EXPECT_FLOAT_EQ(o->get<Renderer>()->desc.size.x, 4);
         }},
        {"tile runs merge downwards into as few boxes as cover them",
         withLayer(mapOf(json::array()), tileLayer("ground", 4, 3, {1, 2, 3, 0,
                                                                    1, 1, 0x80000001u, 0,
                                                                    1, 0, 0, 5})),
         {}, [](const LoadedMap& m) {
             // Rows 0 and 1 are 3 wide: one 3x2 box; then two single tiles in row 2.
             EXPECT_EQ(groundBoxes(m, "ground"), (std::vector<std::array<float, 4>>{{0.5f, 7.5f, 1, 1}, {1.5f, 9, 3, 2}, {3.5f, 7.5f, 1, 1}}));
         }},
        {"Base64 tile data and an infinite map's chunks",
         [] {
             json map = mapOf(json::array());
             // Tile positions are then given per chunk and may be negative, so the layer has no
             // width or height of its own.
             map["infinite"] = true;
             // Two chunks of 2x1: tiles at (-2, 0), (-1, 0) and (0, 0), (1, 0): one row of four.
             map["layers"].push_back({{"type", "tilelayer"}, {"name", "ground"}, {"encoding", "base64"},
                                      {"chunks", {{{"x", -2}, {"y", 0}, {"width", 2}, {"height", 1}, {"data", "AQAAAAEAAAA="}},
                                                  {{"x", 0}, {"y", 0}, {"width", 2}, {"height", 1}, {"data", "AQAAAAEAAAA="}}}}});
             return map;
         }(),
         {}, [](const LoadedMap& m) {
             // The two chunks meet at x 0 and merge across the seam: x -2 to 2, centre 0, width 4.
             // Row 0 lies from y 0 down to -1, centred at -0.5, where a fixed map of 10 rows would
             // place it at 9.5.
             EXPECT_EQ(groundBoxes(m, "ground"), (std::vector<std::array<float, 4>>{{0, -0.5f, 4, 1}}));
         }},
        {"a tile layer's properties set its ground's name, tag, layer, collider and look",
         withLayer(mapOf(json::array()), tileLayer("ice", 1, 1, {7}, {prop("tag", "string", "Ice"), prop("layer", "string", "Default", "layer"),
                                                                       prop("collider", "class", {{"friction", 0}}, "collider"),
                                                                       prop("renderer", "class", {{"color", "#ff00ffff"}, {"order", 2}}, "renderer")})),
         {}, [](const LoadedMap& m) {
             // The object takes the tag and layer set here, not the Ground and 9 of a plain tile
             // layer; "Default" is layer 0.
             const SceneObject* o = m.scene().objects().back();
             EXPECT_EQ(o->tag(), "Ice");
             EXPECT_EQ(o->layer(), 0);
             EXPECT_FLOAT_EQ(o->get<Collider>()->desc().friction, 0);
             EXPECT_EQ(o->get<Renderer>()->desc.sortingOrder, 2);
             // Red is the second byte of "#ff00ffff", 00; if the first byte were taken as red,
             // this would be 1.
             EXPECT_FLOAT_EQ(o->get<Renderer>()->desc.color.r, 0);
         }},
    };
    return cases;
}
// clang-format on

class MapValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(MapValues, LoadAsExpected) {
    TiledCampaign c;
    // Templates have to be on disk before loadMap, which writes the map and builds the scene in
    // the same call.
    for (const auto& [file, text] : GetParam().files) c.write(file, text);
    LoadedMap m = loadMap(c, GetParam().map);
    // Stops here on a problem, because the checks dereference components and read scene() without
    // testing for null.
    ASSERT_TRUE(m.ok()) << describe(m.build.problems);
    GetParam().check(m);
}

// gtest accepts only letters, digits and underscores in these names, so the descriptive titles
// pass through testName.
INSTANTIATE_TEST_SUITE_P(Tiled, MapValues, ::testing::ValuesIn(valueCases()),
                         [](const auto& info) { return testName(info.param.name); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
