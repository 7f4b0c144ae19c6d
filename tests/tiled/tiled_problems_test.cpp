// Bad maps and the message each gives: the map's (or Tiled template's) file, the JSON pointer of
// the offending value in it and what was expected. A map with any problem is never built.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tiled/tiled_support.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using nlohmann::json;

// A row names one problem that must be among those its map gives. Keep the rest of the map sound,
// so that a change in the loader cannot hide the fault in question behind another one.
struct BadMap {
    const char* name;
    // Mostly built by mapOf, probe or mapWith, but any JSON value fits: the last row is a bare
    // string, to reach the message for a document that is no map at all.
    json map;
    // Text by path within the campaign, such as a Tiled template the map refers to. The row about
    // a missing template leaves this empty, so its reference leads nowhere.
    std::map<std::string, std::string> files;
    // The file that holds the bad value, which need not be the map: a width inherited from
    // templates/probe.tx is reported in the template, where it has to be corrected. The test puts
    // the campaign's folder in front.
    std::string file;  // relative to the campaign
    // Compared as a whole, so it has to name the exact value, property or object at fault. Indices
    // count from 0: the second object of the first layer is /layers/0/objects/1.
    std::string pointer;
    // Found anywhere in the message but matched letter for letter, so a row can quote just the
    // words that tell its problem from others and leave the remaining text free to change.
    std::string message;  // part of the message
};
void PrintTo(const BadMap& c, std::ostream* os) { *os << c.name; }

// The map for trying one field of the TiledProbe behaviour. Its members sit in a class property of
// object a, so a problem with the field flag is expected at kProp0 + "/value/flag". Object b is
// there to be linked to: it has id 2, a name and no components of its own, so a link that needs a
// Body can find it and still fail.
json probe(const json& members) {
    return mapOf({point(1, "a", 0, 0, "TiledProbe", prop("TiledProbe", "class", members, "TiledProbe")),
                  point(2, "b", 0, 0)});
}

// For faults in the map's own members: takes a map with no objects and sets one top-level key, so
// that the key is the only thing that can be wrong.
json mapWith(const std::string& key, const json& value) {
    json map = mapOf(json::array());
    // Replaces the key if mapOf has written it and adds it otherwise, so the pointer to expect is
    // a slash and the key, such as /tilewidth.
    map[key] = value;
    return map;
}

// The first property of the first object in the layer that mapOf makes. A row adds the part at
// fault: /name for a property nobody knows, /type for a kind that does not fit, /propertytype for
// an unknown class, /value for the content, with the member's name after it if the value is a
// class. It is defined above badMaps because the rows are built from it.
const std::string kProp0 = "/layers/0/objects/0/properties/0";

// clang-format off
const std::vector<BadMap>& badMaps() {
    // Rows that push a layer of their own expect it at /layers/1, as the object layer of mapOf is
    // /layers/0. Tile data must hold exactly width x height numbers, so 3 numbers for 4 x 2 fail
    // and so do 2 for 1 x 1; a chunk is counted by its own size. The nine corners lie on a circle
    // at steps of 0.7 radians, the last at 5.6 and so short of a full turn: that polygon is convex
    // and only its count is wrong. The concave one has 6 points, within 3 to 8, so only its shape
    // is.
    static const std::vector<BadMap> cases = {
        {"a bool field given text", probe({{"flag", "yes"}}), {}, "scenes/s.tmj", kProp0 + "/value/flag", "expected true or false for \"flag\", got the string \"yes\""},
        {"an int field given a fraction", mapOf({point(1, "a", 0, 0, "TiledProbe", prop("count", "float", 1.5))}), {}, "scenes/s.tmj", kProp0 + "/value", "expected an integer"},
        {"an object reference for a number field", mapOf({point(1, "a", 0, 0, "TiledProbe", prop("count", "object", 2)), point(2, "b", 0, 0)}), {}, "scenes/s.tmj", kProp0 + "/type", "for \"count\" (it is not a link), got an object reference"},
        {"an object reference for an object setting", mapOf({point(1, "a", 0, 0, "", prop("z", "object", 1))}), {}, "scenes/s.tmj", kProp0 + "/type", "for \"z\" (it is not a link), got an object reference"},
        {"a vector member that is not a number", probe({{"v2", {{"x", "left"}}}}), {}, "scenes/s.tmj", kProp0 + "/value/v2/x", "expected a number"},
        {"a colour that is not one", probe({{"tint", "red"}}), {}, "scenes/s.tmj", kProp0 + "/value/tint", "expected a colour"},
        {"array text that is not JSON", probe({{"names", "[x, y"}}), {}, "scenes/s.tmj", kProp0 + "/value/names", "expected level-file JSON text"},
        {"a reference to a missing object", probe({{"target", 99}}), {}, "scenes/s.tmj", kProp0 + "/value/target", "reference to object 99 for \"target\", but the map has no object with that id"},
        {"a reference to an unnamed object", mapOf({point(1, "a", 0, 0, "TiledProbe", prop("target", "object", 2)), point(2, "", 0, 0)}), {}, "scenes/s.tmj", kProp0 + "/value", "which has no name"},
        {"a written id that is missing", probe({{"target", "nobody"}}), {}, "scenes/s.tmj", kProp0 + "/value/target", "link to a missing id \"nobody\""},
        {"a link to an object without what the field needs", probe({{"body", 2}}), {}, "scenes/s.tmj", kProp0 + "/value/body", "object \"b\" has no Body"},
        {"a private field", probe({{"secret", 1}}), {}, "scenes/s.tmj", kProp0 + "/value/secret", "unknown member \"secret\" of TiledProbe"},
        {"an unknown property", mapOf({point(1, "a", 0, 0, "Trigger", prop("speed", "float", 2))}), {}, "scenes/s.tmj", kProp0 + "/name", "unknown property \"speed\""},
        {"a field two listed behaviours have", mapOf({point(1, "a", 0, 0, "TriggerSetActive, TriggerOnTrigger", prop("Trigger", "object", 1))}), {}, "scenes/s.tmj", kProp0 + "/name", "is a field of several of the object's behaviours; write Type.Field"},
        {"Type.Field of a behaviour the class does not list", mapOf({point(1, "a", 0, 0, "Trigger", prop("TiledProbe.count", "int", 2))}), {}, "scenes/s.tmj", kProp0 + "/name", "which the object's class does not list"},
        {"an unknown behaviour in the class", mapOf({point(1, "a", 0, 0, "Trigger, Triger")}), {}, "scenes/s.tmj", "/layers/0/objects/0/type", "unknown behaviour type \"Triger\""},
        {"an unknown class property", mapOf({point(1, "a", 0, 0, "", prop("looks", "class", json::object(), "look"))}), {}, "scenes/s.tmj", kProp0 + "/propertytype", "unknown class \"look\""},
        {"a class property saved without its class", mapOf({rect(1, "a", 0, 0, 16, 16, "", json::array({{{"name", "renderer"}, {"type", "class"}, {"value", {{"order", 2}}}}}))}), {}, "scenes/s.tmj", kProp0, "a class property without its class (\"propertytype\")"},
        {"an unknown member of a component", mapOf({rect(1, "a", 0, 0, 16, 16, "", prop("renderer", "class", {{"colour", "#ff000000"}}, "renderer"))}), {}, "scenes/s.tmj", kProp0 + "/value/colour", "unknown member \"colour\" of renderer (did you mean \"color\"?)"},
        {"a word not in a component's enum", mapOf({rect(1, "a", 0, 0, 16, 16, "", prop("body", "class", {{"type", "floating"}}, "body"))}), {}, "scenes/s.tmj", kProp0 + "/value/type", "expected one of dynamic, kinematic, static"},
        {"an unknown layer name", mapOf({point(1, "a", 0, 0, "", prop("layer", "string", "Grond", "layer"))}), {}, "scenes/s.tmj", kProp0 + "/value", "unknown layer name \"Grond\""},
        {"a collider on a point", mapOf({point(1, "a", 0, 0, "", prop("collider", "class", {{"sensor", true}}, "collider"))}), {}, "scenes/s.tmj", kProp0, "without a shape"},
        {"two objects of one name", mapOf({point(1, "a", 0, 0), point(2, "a", 0, 0)}), {}, "scenes/s.tmj", "/layers/0/objects/1/name", "duplicate id \"a\""},
        {"a name with a slash", mapOf({point(1, "a/b", 0, 0)}), {}, "scenes/s.tmj", "/layers/0/objects/0/name", "without '/' or ':'"},
        {"an object that is its own ancestor", mapOf({point(1, "a", 0, 0, "", prop("parent", "object", 2)), point(2, "b", 0, 0, "", prop("parent", "object", 1))}), {}, "scenes/s.tmj", kProp0 + "/value", "its own ancestor"},
        {"parents nested too deep",
         [] {
             // A chain in which each object is the parent of the next. It is generated because the
             // limit is 100 and the chain has to pass it.
             json objects = json::array();
             // Ids count from 1 and pointers from 0, so object 101 is at /objects/100. It has 100
             // ancestors, which makes it the 101st level and the first past the limit, and the row
             // expects the problem there. Object 102 lies deeper still. The first object has no
             // parent and gets an empty property list; for the others the parent is property 0, as
             // the pointer says.
             for (int i = 1; i <= 102; ++i) objects.push_back(point(i, "o" + std::to_string(i), 0, 0, "", i > 1 ? json::array({prop("parent", "object", i - 1)}) : json::array()));
             return mapOf(objects);
         }(),
         {}, "scenes/s.tmj", "/layers/0/objects/100/properties/0/value", "nested more than 100 deep"},
        {"a position written as text", mapOf({with(point(1, "a", 0, 0), "x", "10")}), {}, "scenes/s.tmj", "/layers/0/objects/0/x", "expected a number for \"x\", got the string \"10\""},
        {"a rotation written as text", mapOf(with(rect(1, "a", 0, 0, 16, 16), "rotation", "45")), {}, "scenes/s.tmj", "/layers/0/objects/0/rotation", "expected a number for \"rotation\""},
        {"a class that is not text", mapOf({with(point(1, "a", 0, 0), "type", 5)}), {}, "scenes/s.tmj", "/layers/0/objects/0/type", "expected a string for \"type\", got the integer 5"},
        {"an ellipse flag that is not true or false", mapOf(with(rect(1, "a", 0, 0, 16, 16), "ellipse", "yes")), {}, "scenes/s.tmj", "/layers/0/objects/0/ellipse", "expected true or false for \"ellipse\""},
        {"a bad size inherited from a Tiled template points into the template",
         mapOf({{{"id", 1}, {"template", "../templates/probe.tx"}, {"name", "a"}, {"x", 0}, {"y", 0}}}),
         {{"templates/probe.tx", json{{"type", "template"}, {"object", {{"width", "wide"}, {"height", 16}}}}.dump()}},
         "templates/probe.tx", "/object/width", "expected a number for \"width\""},
        {"a rectangle without a height", mapOf(rect(1, "a", 0, 0, 16, 0)), {}, "scenes/s.tmj", "/layers/0/objects/0/height", "expected a size with both sides greater than 0"},
        {"an ellipse of negative width", mapOf(with(rect(1, "a", 0, 0, -16, 16), "ellipse", true)), {}, "scenes/s.tmj", "/layers/0/objects/0/width", "expected a size with both sides greater than 0"},
        {"a polygon of nine corners",
         mapOf(with(rect(1, "a", 0, 0, 0, 0), "polygon", [] { json pts = json::array(); for (int i = 0; i < 9; ++i) pts.push_back({{"x", 16 * std::cos(i * 0.7)}, {"y", 16 * std::sin(i * 0.7)}}); return pts; }())),
         {}, "scenes/s.tmj", "/layers/0/objects/0/polygon", "expected 3 to 8 points for a polygon, got 9"},
        {"a concave polygon",
         mapOf(with(rect(1, "a", 0, 0, 0, 0), "polygon", json::array({{{"x", 0}, {"y", 0}}, {{"x", 64}, {"y", 0}}, {{"x", 64}, {"y", 32}}, {{"x", 32}, {"y", 32}}, {{"x", 32}, {"y", 64}}, {{"x", 0}, {"y", 64}}}))),
         {}, "scenes/s.tmj", "/layers/0/objects/0/polygon", "expected a convex polygon"},
        {"a polyline of one point", mapOf(with(rect(1, "a", 0, 0, 0, 0), "polyline", json::array({{{"x", 0}, {"y", 0}}}))), {}, "scenes/s.tmj", "/layers/0/objects/0/polyline", "expected at least 2 points for an edge, got 1"},
        {"a negative friction", mapOf(rect(1, "a", 0, 0, 16, 16, "", prop("collider", "class", {{"friction", -1}}, "collider"))), {}, "scenes/s.tmj", kProp0 + "/value/friction", "expected a number of at least 0, got -1"},
        {"a text object", mapOf({with(point(1, "a", 0, 0), "text", {{"text", "hello"}})}), {}, "scenes/s.tmj", "/layers/0/objects/0/text", "a text object is not part of a scene"},
        {"a Tiled template outside templates/", mapOf({{{"id", 1}, {"template", "probe.tx"}, {"x", 0}, {"y", 0}}}), {{"scenes/probe.tx", "{}"}}, "scenes/s.tmj", "/layers/0/objects/0/template", "expected a Tiled template under the campaign's templates/"},
        {"a missing Tiled template", mapOf({{{"id", 1}, {"template", "../templates/none.tx"}, {"x", 0}, {"y", 0}}}), {}, "scenes/s.tmj", "/layers/0/objects/0/template", "template not found"},
        {"a Tiled template saved as XML", mapOf({{{"id", 1}, {"template", "../templates/probe.tx"}, {"x", 0}, {"y", 0}}}),
         {{"templates/probe.tx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n <object width=\"16\" height=\"16\"/>\n</template>\n"}},
         "templates/probe.tx", "", "this Tiled template is saved as XML"},
        {"a bad value inside a Tiled template points into the template",
         mapOf({{{"id", 1}, {"template", "../templates/probe.tx"}, {"name", "a"}, {"x", 0}, {"y", 0}}}),
         {{"templates/probe.tx", json{{"type", "template"}, {"object", {{"type", "TiledProbe"}, {"properties", {prop("TiledProbe", "class", {{"flag", 1}}, "TiledProbe")}}}}}.dump()}},
         "templates/probe.tx", "/object/properties/0/value/flag", "expected true or false"},
        {"a renderer image outside the campaign", mapOf({rect(1, "a", 0, 0, 16, 16, "", prop("renderer", "class", {{"shape", "image"}, {"image", "../../outside.png"}}, "renderer"))}), {}, "scenes/s.tmj", kProp0 + "/value/image", "outside"},
        {"our template missing", mapOf({point(1, "a", 0, 0, "nothing.json")}), {}, "scenes/s.tmj", "/layers/0/objects/0/type", "template not found"},
        {"a compressed tile layer", [] { json m = mapOf(json::array()); m["layers"].push_back({{"type", "tilelayer"}, {"name", "g"}, {"width", 1}, {"height", 1}, {"encoding", "base64"}, {"compression", "zlib"}, {"data", "eJw="}}); return m; }(),
         {}, "scenes/s.tmj", "/layers/1/compression", "save the map with the tile layer format CSV"},
        {"a tile number that is not one", [] { json m = mapOf(json::array()); m["layers"].push_back({{"type", "tilelayer"}, {"name", "g"}, {"width", 2}, {"height", 1}, {"data", {1, -4}}}); return m; }(),
         {}, "scenes/s.tmj", "/layers/1/data/1", "expected a tile number"},
        {"a tile layer with fewer tiles than its size", [] { json m = mapOf(json::array()); m["layers"].push_back({{"type", "tilelayer"}, {"name", "g"}, {"width", 4}, {"height", 2}, {"data", {1, 1, 1}}}); return m; }(),
         {}, "scenes/s.tmj", "/layers/1/data", "expected 4 x 2 tile numbers (the \"width\" and \"height\" in tiles), got 3"},
        {"a tile layer with more rows than its height", [] { json m = mapOf(json::array()); m["layers"].push_back({{"type", "tilelayer"}, {"name", "g"}, {"width", 1}, {"height", 1}, {"data", {1, 1}}}); return m; }(),
         {}, "scenes/s.tmj", "/layers/1/data", "expected 1 x 1 tile numbers"},
        {"a tile layer of negative width", [] { json m = mapOf(json::array()); m["layers"].push_back({{"type", "tilelayer"}, {"name", "g"}, {"width", -1}, {"height", 1}, {"data", {1}}}); return m; }(),
         {}, "scenes/s.tmj", "/layers/1/data", "expected -1 x 1 tile numbers"},
        {"Base64 tile data shorter than the layer", [] { json m = mapOf(json::array()); m["layers"].push_back({{"type", "tilelayer"}, {"name", "g"}, {"width", 2}, {"height", 1}, {"encoding", "base64"}, {"data", "AQAAAA=="}}); return m; }(),
         {}, "scenes/s.tmj", "/layers/1/data", "expected 2 x 1 tile numbers"},
        {"a chunk shorter than its size",
         [] { json m = mapOf(json::array()); m["infinite"] = true; m["layers"].push_back({{"type", "tilelayer"}, {"name", "g"}, {"chunks", {{{"x", 0}, {"y", 0}, {"width", 16}, {"height", 16}, {"data", {1}}}}}}); return m; }(),
         {}, "scenes/s.tmj", "/layers/1/chunks/0/data", "expected 16 x 16 tile numbers"},
        {"an image layer", [] { json m = mapOf(json::array()); m["layers"].push_back({{"type", "imagelayer"}, {"name", "sky"}}); return m; }(), {}, "scenes/s.tmj", "/layers/1/type", "is not part of a scene"},
        {"an isometric map", mapWith("orientation", "isometric"), {}, "scenes/s.tmj", "/orientation", "expected an orthogonal map"},
        {"a map without a tile size", mapWith("tilewidth", 0), {}, "scenes/s.tmj", "/tilewidth", "expected the map's \"tilewidth\""},
        {"an unknown map property", mapOf(json::array(), prop("gravity", "float", 3)), {}, "scenes/s.tmj", "/properties/0/name", "unknown map property \"gravity\""},
        {"a scale the physics cannot take", mapOf(json::array(), prop("unitsPerMetre", "float", -1)), {}, "scenes/s.tmj", "/properties/0/value", "expected a number greater than 0, got -1"},
        {"a file that is not JSON", json("not a map"), {}, "scenes/s.tmj", "", "expected a Tiled map"},
    };
    // The vector lives until the program ends, so the reference outlives the call.
    return cases;
}
// clang-format on

class BadMaps : public ::testing::TestWithParam<BadMap> {};

// Writes the row's files, loads its map and then checks two things: that no scene came out, and
// that one of the problems has the expected file, pointer and words. Further problems are allowed,
// since one fault can give several, as when two objects are each other's parent.
TEST_P(BadMaps, ReportTheFileAndPointer) {
    const BadMap& b = GetParam();
    TiledCampaign c;
    // Written before the load, because a template that is not there yet would be reported as not
    // found instead of giving the problem the row is about.
    for (const auto& [file, text] : b.files) c.write(file, text);
    LoadedMap m = loadMap(c, b.map);
    // An EXPECT and not an ASSERT, so that the problems are still compared and printed if a scene
    // was built after all.
    EXPECT_EQ(m.build.scene, nullptr) << "a map with a problem must not be built";
    bool found = false;
    // File, pointer and text must match in the same problem; the right pointer in one and the
    // right words in another do not count. The file is compared with the campaign's folder in
    // front, so scenes/s.tmj becomes c.dir() + "/scenes/s.tmj".
    for (const auto& p : m.build.problems)
        found = found || (p.file == c.dir() + "/" + b.file && p.pointer == b.pointer &&
                          p.message.find(b.message) != std::string::npos);
    // Prints the whole list on failure, since a bare false would not show whether the file, the
    // pointer or the wording was off.
    EXPECT_TRUE(found) << "expected " << b.file << ":" << b.pointer << ": ..." << b.message << "...\ngot:\n"
                       << describe(m.build.problems);
}

// The names of the rows become test names, which GoogleTest wants unique, so a new row needs a
// sentence that no other row has.
INSTANTIATE_TEST_SUITE_P(Tiled, BadMaps, ::testing::ValuesIn(badMaps()),
                         [](const auto& info) { return testName(info.param.name); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
