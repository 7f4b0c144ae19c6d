// Scenes handed to the shared passes by a front end other than the scene-file reader: objects
// assembled from spots of a map file that are not where the keys would sit in a scene file. What
// is built must not depend on the front end, and every problem must point at the spot the front
// end gave, in the file the author wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader/loader_support.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/scene_description.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using nlohmann::json;

// The tests never write this file. It serves as the name that places carry, so a problem that
// reports it must have taken it from the description.
const std::string kMap = "maps/room.tmj";

// The value is parsed as JSON, so a string needs its own quotes inside the raw literal, as in
// R"("crate")".
struct MapKey {
    std::string key;
    std::string value;    // JSON text
    std::string pointer;  // where the map file holds it
};

// One object of the map, each key placed at its own spot; the object itself sits at `pointer`.
SourceValue mapObject(SceneDescription& d, const std::string& pointer, const std::vector<MapKey>& keys) {
    json object = json::object();
    for (const MapKey& k : keys) object[k.key] = json::parse(k.value);
    // keep moves the JSON into the description and returns a reference to it there, so the values
    // described below do not come from a local that ends with this function.
    const json& kept = d.keep(std::move(object));
    SourceValue out = describeValue(kept, JsonPlace{kMap, pointer});
    // The call above placed the keys under the object's own pointer. This loop describes each one
    // again at its given spot, and deeper values follow from it: a count inside "/o/properties" is
    // reported at "/o/properties/0/fields/count".
    for (auto& [key, member] : out.members())
        for (const MapKey& k : keys)
            if (k.key == key) member = describeValue(kept[key], JsonPlace{kMap, k.pointer});
    return out;
}

// Members are destroyed in reverse order, so the build and its scene go before the engine that
// they were built with.
struct Built {
    std::unique_ptr<Engine> engine;
    SceneBuild build;
};

// The campaign is written for its settings and layers. Its scenes/s.json is not written, since the
// scene comes from the description.
Built buildDescription(const ScratchCampaign& c, const SceneDescription& d) {
    c.writeCampaign();
    CampaignLoad load = loadCampaign(c.dir());
    EXPECT_TRUE(load.ok()) << describe(load.problems);
    Built out;
    out.engine = engineFor(load.campaign);
    out.build = buildScene(*out.engine, c.dir(), d, nullptr, "S", 0);
    return out;
}

TEST(SceneDescription, BuildsTheSameSceneAsAFileWould) {
    ScratchCampaign campaign;
    SceneDescription d;
    d.place = {kMap, ""};
    // objects starts without a value, and emplace gives it an empty list that can be filled.
    d.objects.emplace();
    d.objects->push_back(mapObject(d, "/layers/0/objects/0",
                                   {{"id", R"("crate")", "/layers/0/objects/0/name"},
                                    {"position", "[3, 4]", "/layers/0/objects/0/x"},
                                    {"behaviours", R"([{"type": "Marker", "fields": {"value": 5}}])",
                                     "/layers/0/objects/0/properties"}}));
    d.objects->push_back(
        mapObject(d, "/layers/0/objects/1",
                  {{"id", R"("watcher")", "/layers/0/objects/1/name"},
                   {"behaviours", R"([{"type": "Everything", "fields": {"marked": "crate"}}])",
                    "/layers/0/objects/1/properties"}}));
    Built built = buildDescription(campaign, d);
    ASSERT_NE(built.build.scene, nullptr) << describe(built.build.problems);
    SceneObject* crate = built.build.scene->findById("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->transform().position(), (Vec3{3, 4, 0}));
    ASSERT_NE(crate->get<Marker>(), nullptr);
    EXPECT_EQ(crate->get<Marker>()->value, 5);
    SceneObject* watcher = built.build.scene->findById("watcher");
    ASSERT_NE(watcher, nullptr);
    ASSERT_NE(watcher->get<Everything>(), nullptr);
    // The link names the object by the id that came from the map and has to reach the same object
    // that findById returns.
    EXPECT_EQ(watcher->get<Everything>()->marked, crate);
}

// Every row holds a single fault, because the test expects exactly one problem. The places share
// no layout with a scene file, so a pointer worked out from the key names would not match.
struct MisplacedCase {
    const char* name;
    std::vector<MapKey> keys;
    std::string pointer;  // of the problem, in the map file
    std::string message;  // part of it
};

// clang-format off
const MisplacedCase kMisplaced[] = {
    {"a value of the wrong form", {{"id", R"("a")", "/o/name"}, {"position", "[1]", "/o/x"}},
     "/o/x", "expected"},
    {"an unknown key", {{"id", R"("a")", "/o/name"}, {"colour", "1", "/o/properties/2"}},
     "/o/properties/2", "unknown key \"colour\" in an object"},
    {"a bad field below the described part", {{"id", R"("a")", "/o/name"},
      {"behaviours", R"([{"type": "Everything", "fields": {"count": "x"}}])", "/o/properties"}},
     "/o/properties/0/fields/count", "expected a 32-bit integer"},
    {"a link to a missing id", {{"id", R"("a")", "/o/name"},
      {"behaviours", R"([{"type": "Everything", "fields": {"target": "ghost"}}])", "/o/properties"}},
     "/o/properties/0/fields/target", "link to a missing id \"ghost\""},
    {"a template that is not there", {{"id", R"("a")", "/o/name"}, {"template", R"("nope.json")", "/o/template"}},
     "/o/template", "template not found"},
};
// clang-format on

class SceneDescriptionProblems : public ::testing::TestWithParam<MisplacedCase> {};

// The faults are met at different stages, from the form of a value to links and templates, and
// each has to carry the given place through to the report.
TEST_P(SceneDescriptionProblems, PointAtTheSpotTheFrontEndGave) {
    const MisplacedCase& c = GetParam();
    ScratchCampaign campaign;
    SceneDescription d;
    d.place = {kMap, ""};
    d.objects.emplace();
    d.objects->push_back(mapObject(d, "/o", c.keys));
    Built built = buildDescription(campaign, d);
    EXPECT_EQ(built.build.scene, nullptr);
    // A fatal check, because the lines below read the first problem and would run past the end of
    // an empty list.
    ASSERT_EQ(built.build.problems.size(), 1u) << describe(built.build.problems);
    EXPECT_EQ(built.build.problems[0].file, kMap);
    EXPECT_EQ(built.build.problems[0].pointer, c.pointer);
    EXPECT_NE(built.build.problems[0].message.find(c.message), std::string::npos)
        << built.build.problems[0].message;
}

INSTANTIATE_TEST_SUITE_P(Table, SceneDescriptionProblems, ::testing::ValuesIn(kMisplaced),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "an unknown key" becomes an_unknown_key. The results must also
                             // stay distinct from one another.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// The object "a" is sound, so the missing scene is due to the two problems alone. One is handed in
// by the front end and the other is found by the shared passes.
TEST(SceneDescription, TheFrontEndsProblemsComeFirstAndNothingIsBuilt) {
    ScratchCampaign campaign;
    SceneDescription d;
    d.place = {kMap, ""};
    d.problems.push_back({kMap, "/layers/3", "expected an object layer"});
    // Zero is a number but not a usable scale. Its report shows that the passes still check the
    // description when it already carries a problem, and add theirs after it.
    d.unitsPerMetre = describeValue(d.keep(json(0)), JsonPlace{kMap, "/properties/0/value"});
    d.objects.emplace();
    d.objects->push_back(mapObject(d, "/o", {{"id", R"("a")", "/o/name"}}));
    Built built = buildDescription(campaign, d);
    EXPECT_EQ(built.build.scene, nullptr);
    ASSERT_EQ(built.build.problems.size(), 2u) << describe(built.build.problems);
    EXPECT_EQ(built.build.problems[0].pointer, "/layers/3");
    EXPECT_EQ(built.build.problems[1].pointer, "/properties/0/value");
    EXPECT_NE(built.build.problems[1].message.find("expected a number greater than 0"), std::string::npos);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
