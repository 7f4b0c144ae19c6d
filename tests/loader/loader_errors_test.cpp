// Bad level files and the message each must give: the file, the JSON pointer of the offending
// value and what was expected. A scene with any problem is never built.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "loader/loader_support.h"
#include "platform/scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

struct BadScene {
    const char* name;
    std::string scene;                          // scenes/s.json
    std::map<std::string, std::string> others;  // further files (templates)
    std::string file;                           // expected file, relative to the campaign
    std::string pointer;
    std::string message;  // expected to be part of the message
};

// A one-object scene around the given behaviour entry.
std::string withBehaviour(const std::string& fields, const std::string& extraObjects = "") {
    // The argument is raw JSON text, braces included, pasted in as the fields of the first
    // behaviour of the first object. A fault in count is therefore expected at
    // /objects/0/behaviours/0/fields/count. The object's id "a" and its sound "jump" give the link
    // rows a real target, as in "a:jump" and "a:land". Text for extraObjects has to start with a
    // comma, because it follows the first object inside the array.
    return R"({"objects": [
      {"id": "a", "sounds": [{"name": "jump", "clip": "preset:jump"}],
       "behaviours": [{"type": "Everything", "fields": )" +
           fields + "}]}" + extraObjects + "]}";
}

// One row per case: a table reads better unwrapped.
// clang-format off
const BadScene kBadScenes[] = {
    {"malformed JSON gives line and column", "{\"objects\": [\n  {\"id\": \"a\",,}\n]}", {}, "scenes/s.json", "",
     "malformed JSON at line 2, column 14"},
    {"a number too large for any number type", R"({"objects": [{"id": "a", "position": [1e999, 0]}]})", {},
     "scenes/s.json", "", "malformed JSON: number overflow parsing '1e999'"},
    {"a number too large for a float", R"({"objects": [{"id": "a", "position": [1e300, 0]}]})", {}, "scenes/s.json",
     "/objects/0/position/0", "expected a number that fits a float"},
    {"a scene that is not an object", "[1, 2]", {}, "scenes/s.json", "", "expected a scene object"},
    {"objects missing", "{}", {}, "scenes/s.json", "", "expected \"objects\""},
    {"unknown key in an object", R"({"objects": [{"id": "a", "colour": "#ffffff"}]})", {}, "scenes/s.json",
     "/objects/0/colour", "unknown key \"colour\" in an object"},
    {"unknown behaviour type", R"({"objects": [{"id": "a", "behaviours": [{"type": "Nope"}]}]})", {}, "scenes/s.json",
     "/objects/0/behaviours/0/type", "unknown behaviour type \"Nope\""},
    {"behaviour without a type", R"({"objects": [{"id": "a", "behaviours": [{"fields": {}}]}]})", {}, "scenes/s.json",
     "/objects/0/behaviours/0", "expected a \"type\""},
    {"unknown field", withBehaviour(R"({"nope": 1})"), {}, "scenes/s.json", "/objects/0/behaviours/0/fields/nope",
     "unknown field \"nope\" of Everything"},
    {"private field", withBehaviour(R"({"secret": 1})"), {}, "scenes/s.json", "/objects/0/behaviours/0/fields/secret",
     "field \"secret\" of Everything is private"},
    {"int given a string", withBehaviour(R"({"count": "three"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/count", "expected a 32-bit integer, got the string \"three\""},
    {"int given a fraction", withBehaviour(R"({"count": 1.5})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/count", "expected a 32-bit integer, got the number 1.5"},
    {"bool given a number", withBehaviour(R"({"flag": 1})"), {}, "scenes/s.json", "/objects/0/behaviours/0/fields/flag",
     "expected true or false, got the integer 1"},
    {"float given a string", withBehaviour(R"({"speed": "fast"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/speed", "expected a number"},
    {"vector of the wrong length", withBehaviour(R"({"v2": [1, 2, 3]})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/v2", "expected [x, y]"},
    {"colour channel out of range", withBehaviour(R"({"tint": [1, 2, 0]})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/tint/1", "expected a colour channel in 0..1"},
    {"colour that is not hex", withBehaviour(R"({"tint": "#12345g"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/tint", "expected a colour"},
    {"array element of the wrong kind", withBehaviour(R"({"ints": [1, "x"]})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/ints/1", "expected a 32-bit integer"},
    {"array field given one value", withBehaviour(R"({"ints": 3})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/ints", "expected an array"},
    {"layer mask with an unknown layer", withBehaviour(R"({"mask": ["Ground", "Lava"]})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/mask/1", "unknown layer name \"Lava\""},
    {"hit records are not level data", withBehaviour(R"({"hit": {}})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/hit", "ray-cast hit record"},
    {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "b", "children": [{"id": "a"}]}]})", {}, "scenes/s.json",
     "/objects/1/children/0/id", "duplicate id \"a\""},
    {"id with a slash", R"({"objects": [{"id": "a/b"}]})", {}, "scenes/s.json", "/objects/0/id",
     "expected an id without '/' or ':'"},
    {"link to a missing id", withBehaviour(R"({"target": "ghost"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/target", "link to a missing id \"ghost\""},
    {"link in an array to a missing id", withBehaviour(R"({"targets": ["a", "ghost"]})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/targets/1", "link to a missing id \"ghost\""},
    {"link that is not an id", withBehaviour(R"({"target": 5})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/target", "expected a link"},
    {"link to an object without the component", withBehaviour(R"({"body": "a"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/body", "object \"a\" has no Body, which field \"body\" of Everything needs"},
    {"object link whose target lacks the named behaviour", withBehaviour(R"({"marked": "a"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/marked", "object \"a\" has no Marker"},
    {"behaviour link to an object without it", withBehaviour(R"({"partner": "a"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/partner", "object \"a\" has no Marker"},
    {"named sound that the object lacks", withBehaviour(R"({"sound": "a:land"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/sound", "object \"a\" has no sound source named \"land\" (its sources: \"jump\")"},
    {"named sound on a field that is not a sound", withBehaviour(R"({"target": "a:jump"})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/target", "names a sound source"},
    {"template not found", R"({"objects": [{"id": "a", "template": "missing.json"}]})", {}, "scenes/s.json",
     "/objects/0/template", "template not found"},
    {"template outside the templates folder", R"({"objects": [{"id": "a", "template": "../campaign.json"}]})", {},
     "scenes/s.json", "/objects/0/template", "expected a template file under templates/"},
    {"template without an id", R"({"objects": [{"template": "t.json"}]})", {{"templates/t.json", "{}"}},
     "scenes/s.json", "/objects/0", "an object made from a template needs one"},
    {"malformed template", R"({"objects": [{"id": "a", "template": "t.json"}]})", {{"templates/t.json", "{\"name\": }"}},
     "templates/t.json", "", "malformed JSON at line 1"},
    {"template cycle", R"({"objects": [{"id": "a", "template": "x.json"}]})",
     {{"templates/x.json", R"({"template": "y.json"})"}, {"templates/y.json", R"({"template": "x.json"})"}},
     "templates/y.json", "/template", "template cycle: "},
    {"problem inside a template names the template", R"({"objects": [{"id": "a", "template": "t.json"}]})",
     {{"templates/t.json", R"({"behaviours": [{"type": "Everything", "fields": {"count": true}}]})"}},
     "templates/t.json", "/behaviours/0/fields/count", "expected a 32-bit integer"},
    {"a block merged from a template names the template for the template's key",
     R"({"objects": [{"id": "a", "template": "t.json", "body": {"gravityScale": 2}}]})",
     {{"templates/t.json", R"({"body": {"type": "static", "mass": -1}})"}},
     "templates/t.json", "/body/mass", "expected a number greater than 0, got -1"},
    {"a block merged from a template names the scene for the instance's key",
     R"({"objects": [{"id": "a", "template": "t.json", "renderer": {"shape": "image"}}]})",
     {{"templates/t.json", R"({"renderer": {"color": "#ffffff", "size": [1, 1]}})"}},
     "scenes/s.json", "/objects/0/renderer/shape", "expected an \"image\" file for a renderer of shape \"image\""},
    {"bad layer name", R"({"objects": [{"id": "a", "layer": "Nowhere"}]})", {}, "scenes/s.json", "/objects/0/layer",
     "unknown layer name \"Nowhere\" (campaign layers: 0 \"Default\""},
    {"layer number out of range", R"({"objects": [{"id": "a", "layer": 32}]})", {}, "scenes/s.json", "/objects/0/layer",
     "expected a layer number 0..31"},
    {"unknown body type", R"({"objects": [{"id": "a", "body": {"type": "floating"}}]})", {}, "scenes/s.json",
     "/objects/0/body/type", "expected one of \"dynamic\", \"kinematic\", \"static\""},
    {"negative radius", R"({"objects": [{"id": "a", "colliders": [{"shape": "circle", "radius": -1}]}]})", {},
     "scenes/s.json", "/objects/0/colliders/0/radius", "expected a number greater than 0"},
    {"polygon with two points", R"({"objects": [{"id": "a", "colliders": [{"shape": "polygon", "points": [[0,0],[1,0]]}]}]})",
     {}, "scenes/s.json", "/objects/0/colliders/0/points", "expected 3 to 8 points for a polygon, got 2"},
    {"unknown collider key", R"({"objects": [{"id": "a", "colliders": [{"shape": "box", "trigger": true}]}]})", {},
     "scenes/s.json", "/objects/0/colliders/0/trigger", "unknown key \"trigger\" in collider"},
    {"renderer size below zero", R"({"objects": [{"id": "a", "renderer": {"size": [1, -1]}}]})", {}, "scenes/s.json",
     "/objects/0/renderer/size", "no negative part"},
    {"sound without a name", R"({"objects": [{"id": "a", "sounds": [{"clip": "x"}]}]})", {}, "scenes/s.json",
     "/objects/0/sounds/0", "expected a sound source"},
    {"two sounds of one name", R"({"objects": [{"id": "a", "sounds": [{"name": "x"}, {"name": "x"}]}]})", {},
     "scenes/s.json", "/objects/0/sounds/1/name", "duplicate sound source name \"x\""},
    {"text align that is not known", R"({"objects": [{"id": "a", "text": {"align": "middle"}}]})", {}, "scenes/s.json",
     "/objects/0/text/align", "expected one of \"left\", \"center\", \"right\""},
    {"button bound to a missing method",
     R"({"objects": [{"id": "a", "behaviours": [{"type": "Marker"}],
                      "button": {"onClick": [{"object": "a", "behaviour": "Marker", "method": "Jump"}]}}]})",
     {}, "scenes/s.json", "/objects/0/button/onClick/0/method", "Marker has no public method \"Jump\""},
    {"button bound to an object without the behaviour",
     R"({"objects": [{"id": "a", "button": {"onClick": [{"object": "a", "behaviour": "Marker", "method": "X"}]}}]})", {},
     "scenes/s.json", "/objects/0/button/onClick/0/behaviour", "object \"a\" has no Marker"},
    {"button bound to a missing object",
     R"({"objects": [{"id": "a", "button": {"onClick": [{"object": "b", "behaviour": "Marker", "method": "X"}]}}]})", {},
     "scenes/s.json", "/objects/0/button/onClick/0/object", "link to a missing id \"b\""},
    {"button argument of the wrong kind",
     R"({"objects": [{"id": "a", "behaviours": [{"type": "Everything"}],
                      "button": {"onClick": [{"object": "a", "behaviour": "Everything", "method": "Add", "arg": "two"}]}}]})",
     {}, "scenes/s.json", "/objects/0/button/onClick/0/arg", "expected an integer argument for method \"Add\""},
    {"button argument missing",
     R"({"objects": [{"id": "a", "behaviours": [{"type": "Everything"}],
                      "button": {"onClick": [{"object": "a", "behaviour": "Everything", "method": "Add"}]}}]})",
     {}, "scenes/s.json", "/objects/0/button/onClick/0", "method \"Add\" takes an integer argument"},
    {"animator problems come with the object's pointer",
     R"({"objects": [{"id": "a", "animator": {"states": [{"name": "A", "duration": "long"}]}}]})", {}, "scenes/s.json",
     "/objects/0/animator/states/0/duration", "expected a number"},
    {"a key written twice in an object", R"({"objects": [{"id": "a", "position": [1, 0], "position": [2, 0]}]})", {},
     "scenes/s.json", "/objects/0/position", "duplicate key \"position\""},
    {"a field written twice", withBehaviour(R"({"count": 1, "label": "x", "count": 2})"), {}, "scenes/s.json",
     "/objects/0/behaviours/0/fields/count", "duplicate key \"count\" (a key may appear only once in an object)"},
    {"a key written twice at the top of the file", R"({"objects": [], "objects": []})", {}, "scenes/s.json",
     "/objects", "duplicate key \"objects\""},
    {"a key written twice in a template", R"({"objects": [{"id": "a", "template": "t.json"}]})",
     {{"templates/t.json", R"({"children": [{"id": "x"}, {"id": "y", "tag": "A", "tag": "B"}]})"}}, "templates/t.json",
     "/children/1/tag", "duplicate key \"tag\""},
    {"scene settings with a zero scale", R"({"settings": {"unitsPerMetre": 0}, "objects": []})", {}, "scenes/s.json",
     "/settings/unitsPerMetre", "expected a number greater than 0"},
};
// clang-format on

void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }

// The empty fixture ties the BadScene rows to TEST_P, and GetParam returns the row of the current
// run.
class LoaderErrors : public ::testing::TestWithParam<BadScene> {};

// Runs one row: its extra files and its scene are written to a scratch campaign, the scene is
// loaded, and the wanted problem is looked for among those reported.
TEST_P(LoaderErrors, NamesFilePointerAndExpectation) {
    const BadScene& c = GetParam();
    ScratchCampaign campaign;
    // Templates must exist before the scene loads, since the load reads them. In the cycle row, a
    // names x.json, x names y.json and y names x.json again; the problem is expected in y.json at
    // /template, the link that closes the circle.
    for (const auto& [file, text] : c.others) campaign.write(file, text);
    Loaded loaded = loadScene(campaign, c.scene);
    // Checked apart from the message, so a row also fails if the right problem is reported but a
    // scene still comes out.
    EXPECT_EQ(loaded.build.scene, nullptr) << "a scene with problems must not be built";
    // Reported problems carry the path inside the scratch folder, so the row's relative name is
    // resolved the same way before comparing. The file matters most for merged blocks: with mass
    // -1 in the template and gravityScale in the scene, the fault is expected in templates/t.json,
    // whereas a shape written by the instance is blamed on scenes/s.json.
    const std::string file = campaign.path(c.file);
    bool found = false;
    // One matching problem is enough, and others beside it don't fail the row. File, pointer and
    // message must all match on the same problem, so a right message at a wrong place doesn't
    // count. An empty pointer stands for the whole document, as in the malformed JSON rows.
    for (const auto& p : loaded.build.problems)
        found = found ||
                (p.file == file && p.pointer == c.pointer && p.message.find(c.message) != std::string::npos);
    // On failure the output shows the wanted place and message next to everything that was
    // reported, so a changed wording can be told from a missing problem.
    EXPECT_TRUE(found) << "expected " << file << ":" << c.pointer << ": ..." << c.message << "...\ngot:\n"
                       << describe(loaded.build.problems);
}

// The prefix makes the full suite name Table/LoaderErrors, which keeps these runs apart from the
// plain LoaderErrors tests below. Each run is named after its row: "int given a fraction" becomes
// int_given_a_fraction. Two rows whose names differ only in punctuation or spaces would collide.
INSTANTIATE_TEST_SUITE_P(Table, LoaderErrors, ::testing::ValuesIn(kBadScenes), [](const auto& info) {
    std::string n;
    // The cast to unsigned char is required because std::isalnum is undefined for negative values,
    // which a plain char can hold.
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// The faults are spread over two objects and over different kinds of check, so stopping at the
// first bad object, or at the first bad field, would lower the count.
TEST(LoaderErrors, EveryProblemOfAFileIsReportedNotJustTheFirst) {
    ScratchCampaign campaign;
    Loaded loaded = loadScene(campaign, R"({"objects": [
        {"id": "a", "layer": "Nowhere", "behaviours": [{"type": "Nope"}]},
        {"id": "b", "behaviours": [{"type": "Everything", "fields": {"count": "x", "target": "ghost"}}]}]})");
    EXPECT_EQ(loaded.build.scene, nullptr);
    // The four are the unknown layer and the unknown type in "a", then the string given to count
    // and the link to "ghost" in "b". The missing link has to be reported even though other values
    // in the scene are already bad.
    EXPECT_EQ(loaded.build.problems.size(), 4u) << describe(loaded.build.problems);
}

// A block is checked whole: first every key it may not have (in key order), then every value in
// the order the block's reader takes them, so a long block with many faults lists each of them.
TEST(LoaderErrors, EveryProblemOfABlockComesInTheReadersOrder) {
    ScratchCampaign campaign;
    // Every key here is faulty except shape. The unknown keys are written as zeta, alpha, mid, and
    // points stands before offset, so the written order differs from the expected one and can't
    // pass by chance.
    Loaded loaded = loadScene(campaign, R"({"objects": [{"id": "a", "colliders": [{
        "shape": "circle", "size": [1, -1], "radius": 0, "points": 5, "offset": [1], "sensor": 1,
        "friction": -1, "bounciness": "x", "enabled": "no", "zeta": 1, "alpha": 2, "mid": 3}]}]})");
    EXPECT_EQ(loaded.build.scene, nullptr);
    // The tail shared by the three unknown-key messages lists the accepted keys. A new collider
    // key, or a change in their order, has to be made here too.
    const std::string keys =
        " in collider (expected one of: shape, size, radius, points, offset, sensor, friction, "
        "bounciness, enabled)";
    // Each pair holds the key, which is the last part of the pointer, and the full message. The
    // unknown keys come first, sorted as alpha, mid, zeta. The values follow in reading order,
    // with points last although the scene writes it fourth. Both size and points are checked even
    // though the shape is a circle.
    const std::pair<std::string, std::string> expected[] = {
        {"alpha", "unknown key \"alpha\"" + keys},
        {"mid", "unknown key \"mid\"" + keys},
        {"zeta", "unknown key \"zeta\"" + keys},
        {"size", "expected a size with no negative part, got [1,-1]"},
        {"radius", "expected a number greater than 0, got 0"},
        {"offset", "expected [x, y], got an array of 1"},
        {"sensor", "expected true or false, got the integer 1"},
        {"friction", "expected a number of at least 0, got -1"},
        {"bounciness", "expected a number, got the string \"x\""},
        {"enabled", "expected true or false, got the string \"no\""},
        {"points", "expected a list of points [[x, y], ...], got the integer 5"},
    };
    // The counts must agree before the loop, which uses the same index for both lists. A missing
    // problem would otherwise lead to a read past the end of the reported ones.
    ASSERT_EQ(loaded.build.problems.size(), std::size(expected)) << describe(loaded.build.problems);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const LoadProblem& p = loaded.build.problems[i];
        EXPECT_EQ(p.file, campaign.path("scenes/s.json"));
        // The pointer stops at the key even when the value is an array: size [1, -1] is reported
        // at .../size and not at .../size/1, because the message is about the pair as a whole.
        EXPECT_EQ(p.pointer, "/objects/0/colliders/0/" + expected[i].first);
        // Messages are compared whole here, unlike in the table, so any change in wording shows
        // up.
        EXPECT_EQ(p.message, expected[i].second);
    }
}

// Guards the depth limit: input nested far beyond it must end in an ordinary problem instead of
// exhausting the stack.
TEST(LoaderErrors, ARunawayNestingIsAProblemNotACrash) {
    std::string nested = R"({"id": "leaf"})";
    // Each pass wraps the text so far in one more parent, so the leaf ends up below 5000 objects,
    // against a limit of 100. The wrappers have no id, which must not add problems of its own.
    for (int i = 0; i < 5000; ++i) nested = R"({"children": [)" + nested + "]}";
    ScratchCampaign campaign;
    Loaded loaded = loadScene(campaign, R"({"objects": [)" + nested + "]}");
    EXPECT_EQ(loaded.build.scene, nullptr);
    // Exactly one problem is expected, so the descent has to end at the limit and not report again
    // for each deeper level.
    ASSERT_EQ(loaded.build.problems.size(), 1u) << describe(loaded.build.problems);
    EXPECT_EQ(loaded.build.problems[0].message, "objects and templates nested more than 100 deep");
}

// Loads a good scene and then a bad one through the engine, to show that a failed load doesn't
// disturb what is running.
TEST(LoaderErrors, AFailingSceneLeavesTheCurrentSceneInPlace) {
    ScratchCampaign campaign;
    // The argument is pasted after the campaign's own scene entry, hence the leading comma. That
    // entry "S" keeps index 0 and "Broken" gets index 1, the numbers passed to loadSceneNow below.
    campaign.writeCampaign(R"(, {"name": "Broken", "file": "scenes/broken.json"})");
    campaign.write("scenes/s.json", R"({"objects": [{"id": "keeper"}]})");
    campaign.write("scenes/broken.json", R"({"objects": [{"id": "x", "behaviours": [{"type": "Nope"}]}]})");
    CampaignLoad load = loadCampaign(campaign.dir());
    // The campaign loads without problems although scenes/broken.json names an unknown type: scene
    // contents are judged when a scene is loaded, not together with the campaign.
    ASSERT_TRUE(load.ok()) << describe(load.problems);
    auto engine = engineFor(load.campaign);
    // The list must be set before loadSceneNow, whose argument is an index into it.
    engine->setSceneList(load.campaign.scenes);
    // An empty list of problems means success. Without this check, the later ones could fail
    // because "S" had never loaded.
    ASSERT_TRUE(engine->loadSceneNow(0).empty());
    const std::vector<LoadProblem> problems = engine->loadSceneNow(1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].pointer, "/objects/0/behaviours/0/type");
    // Both the name and the objects must still be those of "S". That holds only if the new scene
    // is fully built, or refused, before the old one is given up.
    EXPECT_EQ(engine->sceneName(), "S");
    EXPECT_NE(engine->scene().findById("keeper"), nullptr);
}

// One row of the campaign table. It has no file field because each problem is expected in
// campaign.json. In the malformed row, {"scenes": [ takes up columns 1 to 12, so the stray brace
// is at column 13.
struct BadCampaign {
    const char* name;
    std::string text;
    std::string pointer;
    std::string message;
};

// clang-format off
const BadCampaign kBadCampaigns[] = {
    {"malformed", "{\"scenes\": [}", "", "malformed JSON at line 1, column 13"},
    {"no scenes", R"({"title": "x"})", "", "expected \"scenes\""},
    {"unknown key", R"({"scenes": [{"name": "S", "file": "s.json"}], "gravity": [0, -9]})", "/gravity",
     "unknown key \"gravity\" in the campaign"},
    {"scene without a file", R"({"scenes": [{"name": "S"}]})", "/scenes/0", "expected a scene \"file\""},
    {"duplicate scene name", R"({"scenes": [{"name": "S", "file": "a.json"}, {"name": "S", "file": "b.json"}]})",
     "/scenes/1/name", "duplicate scene name \"S\""},
    {"layer key out of range", R"({"layers": {"40": "Far"}, "scenes": [{"name": "S", "file": "s.json"}]})", "/layers/40",
     "expected a layer number 0..31 as the key"},
    {"duplicate layer name", R"({"layers": {"8": "Ground", "9": "Ground"}, "scenes": [{"name": "S", "file": "s.json"}]})",
     "/layers/9", "duplicate layer name \"Ground\""},
    {"collision pair with an unknown layer",
     R"({"collisions": {"ignore": [["Default", "Lava"]]}, "scenes": [{"name": "S", "file": "s.json"}]})",
     "/collisions/ignore/0/1", "unknown layer name \"Lava\""},
    {"negative fixed step", R"({"physics": {"fixedStep": -0.02}, "scenes": [{"name": "S", "file": "s.json"}]})",
     "/physics/fixedStep", "expected a number greater than 0"},
    {"start scene by an unknown name", R"({"startScene": "Menu", "scenes": [{"name": "S", "file": "s.json"}]})",
     "/startScene", "no scene named \"Menu\""},
    {"start scene index out of range", R"({"startScene": 3, "scenes": [{"name": "S", "file": "s.json"}]})",
     "/startScene", "expected a build index 0..0"},
    {"overrides with a bad position",
     R"({"scenes": [{"name": "S", "file": "s.json", "overrides": {"place": {"player": [1]}}}]})",
     "/scenes/0/overrides/place/player", "expected [x, y] or [x, y, z]"},
    {"a key written twice", R"({"title": "a", "scenes": [{"name": "S", "file": "s.json", "name": "T"}]})",
     "/scenes/0/name", "duplicate key \"name\""},
    {"overrides with an unknown key",
     R"({"scenes": [{"name": "S", "file": "s.json", "overrides": {"remove": ["x"]}}]})", "/scenes/0/overrides/remove",
     "unknown key \"remove\" in scene overrides"},
};
// clang-format on

void PrintTo(const BadCampaign& c, std::ostream* os) { *os << c.name; }

// A fixture of its own, because a parameterised suite has a single parameter type and these rows
// are BadCampaign.
class CampaignErrors : public ::testing::TestWithParam<BadCampaign> {};

// Runs one row through loadCampaign alone, without an engine or a scene build. The scene files the
// rows mention, such as s.json, are not written, so the expected problem has to come from the
// campaign text itself.
TEST_P(CampaignErrors, NamePointerAndExpectation) {
    const BadCampaign& c = GetParam();
    ScratchCampaign campaign;
    campaign.write("campaign.json", c.text);
    CampaignLoad load = loadCampaign(campaign.dir());
    bool found = false;
    // As with the scenes, one problem must match in file, pointer and part of the message, and
    // further problems are allowed. For startScene 3 with a single scene the expected range reads
    // 0..0, since the last valid index is the number of scenes less one.
    for (const auto& p : load.problems)
        found = found || (p.file == campaign.path("campaign.json") && p.pointer == c.pointer &&
                          p.message.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << "expected :" << c.pointer << ": ..." << c.message << "...\ngot:\n"
                       << describe(load.problems);
}

// Turns row names into valid gtest names as above, so "start scene index out of range" becomes
// start_scene_index_out_of_range.
INSTANTIATE_TEST_SUITE_P(Table, CampaignErrors, ::testing::ValuesIn(kBadCampaigns), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Nothing is written to the scratch folder, so the load must report the file it couldn't read, by
// its full path, instead of returning an empty campaign.
TEST(CampaignErrors, MissingCampaignFileIsReported) {
    ScratchCampaign campaign;
    CampaignLoad load = loadCampaign(campaign.dir());
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_EQ(load.problems[0].file, campaign.path("campaign.json"));
    EXPECT_NE(load.problems[0].message.find("cannot read the file"), std::string::npos);
}

// Covers a fault that lies in the campaign file but can be found only against the scene's objects:
// the ids under overrides must exist in the scene they alter.
TEST(CampaignErrors, OverrideNamingAMissingObjectFailsTheSceneAtTheCampaignEntry) {
    ScratchCampaign campaign;
    campaign.write("campaign.json", R"({"scenes": [
        {"name": "S", "file": "scenes/s.json", "overrides": {"place": {"player": [1, 2]}, "deactivate": ["door"]}}]})");
    campaign.write("scenes/s.json", R"({"objects": [{"id": "player"}]})");
    CampaignLoad load = loadCampaign(campaign.dir());
    // Loading succeeds even though "door" exists nowhere, because the ids are compared with the
    // scene when its entry is built.
    ASSERT_TRUE(load.ok()) << describe(load.problems);
    auto engine = engineFor(load.campaign);
    SceneBuild build = load.campaign.scenes[0].build(*engine, 0);
    EXPECT_EQ(build.scene, nullptr);
    // The place override for "player" is valid and must add no problem, which leaves the one for
    // "door".
    ASSERT_EQ(build.problems.size(), 1u) << describe(build.problems);
    // The blame goes to campaign.json, where the id was written, and not to scenes/s.json. The
    // final 0 of the pointer is the position of "door" in the deactivate list.
    EXPECT_EQ(build.problems[0].file, campaign.path("campaign.json"));
    EXPECT_EQ(build.problems[0].pointer, "/scenes/0/overrides/deactivate/0");
    EXPECT_EQ(build.problems[0].message, "no object with id \"door\" in the scene");
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
