// `trapworks tiled-project DIR` writes the campaign's Tiled project: read back as JSON it holds
// every behaviour as a class with its public fields (kinds and starting values from the
// registry), the component blocks, the vectors and the campaign's layers; the project committed
// with the demo campaign is the one the program writes today.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/cli.h"
#include "app/tiled_cli.h"
#include "game.h"
#include "platform/dump.h"
#include "platform/engine.h"
#include "player/player.h"
#include "tiled/tiled_support.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using nlohmann::json;

// Runs the command in-process and reads back the file it wrote. If a failure is expected there is
// nothing to read and the result is a null JSON value, which the caller should ignore.
json runProject(const std::string& dir, int expectedCode = 0) {
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"tiled-project", dir}, out, err, {}), expectedCode) << err.str();
    if (expectedCode != 0) return nullptr;
    std::ifstream file(dir + "/" + kTiledProjectFile);
    EXPECT_TRUE(file.good());
    // The EXPECT above does not stop the function, so if the file is not there the parse throws,
    // and GoogleTest reports that as a failure too.
    return json::parse(file);
}

// Returns a reference into the project, so the caller has to keep the project in a variable. An
// unknown name throws, as there is nothing to refer to.
const json& typeNamed(const json& project, const std::string& name) {
    for (const auto& t : project["propertyTypes"])
        if (t["name"] == name) return t;
    throw std::runtime_error("the project has no custom type " + name);
}

const json& memberNamed(const json& type, const std::string& name) {
    for (const auto& m : type["members"])
        if (m["name"] == name) return m;
    throw std::runtime_error(type["name"].get<std::string>() + " has no member " + name);
}

TEST(TiledProject, HoldsEveryBehaviourWithItsPublicFields) {
    TiledCampaign c;
    const json project = runProject(c.dir());
    ASSERT_TRUE(project.contains("propertyTypes"));
    EXPECT_EQ(project["folders"], json::array({"."}));
    Engine engine;
    registerGameBehaviours(engine.registry());
    std::set<int> ids;
    std::set<std::string> names;
    for (const auto& t : project["propertyTypes"]) {
        // The second member of what insert returns is false if the value was already in the set,
        // which is how a duplicate shows.
        EXPECT_TRUE(ids.insert(t["id"].get<int>()).second) << "ids are unique";
        EXPECT_TRUE(names.insert(t["name"].get<std::string>()).second) << "names are unique: " << t["name"];
    }
    for (const auto& name : engine.registry().names()) {
        const TypeInfo& type = *engine.registry().find(name);
        const json& cls = typeNamed(project, name);
        EXPECT_EQ(cls["type"], "class");
        std::size_t settable = 0;
        for (const auto& f : type.fields)
            if (f.access == Access::Public && f.kind != FieldKind::Hit) {
                EXPECT_NO_THROW((void)memberNamed(cls, f.name)) << name;
                ++settable;
            }
        // Each settable field has been found above, so an equal count leaves no room for a member
        // that is not one of them.
        EXPECT_EQ(cls["members"].size(), settable) << name << ": its public fields and no others";
    }
}

TEST(TiledProject, FieldsHaveTheirKindsAndStartingValues) {
    TiledCampaign c;
    const json project = runProject(c.dir());
    Engine engine;
    registerGameBehaviours(engine.registry());
    // Starting values are compared with those of a newly made Player and not with written numbers,
    // so tuning the game does not break the test.
    Player fresh;
    const json& player = typeNamed(project, "Player");
    EXPECT_EQ(memberNamed(player, "Speed")["type"], "float");
    EXPECT_FLOAT_EQ(memberNamed(player, "Speed")["value"].get<float>(), fresh.Speed);
    EXPECT_EQ(memberNamed(player, "Computer")["type"], "bool");
    EXPECT_EQ(memberNamed(player, "Computer")["value"], fresh.Computer);
    EXPECT_EQ(memberNamed(player, "Ground")["propertyType"], "layermask");
    EXPECT_EQ(memberNamed(player, "rb")["type"], "object");
    // In Tiled 0 is the object reference that points to nothing.
    EXPECT_EQ(memberNamed(player, "rb")["value"], 0);
    const json& layers = typeNamed(project, "layer");
    EXPECT_EQ(layers["type"], "enum");
    EXPECT_EQ(layers["values"], json::array({"Default", "Ignore Raycast", "Ground", "Player"}));
    EXPECT_EQ(typeNamed(project, "layermask")["valuesAsFlags"], true);
    const json& renderer = typeNamed(project, "renderer");
    EXPECT_EQ(memberNamed(renderer, "color")["value"], "#ffffffff");
    EXPECT_EQ(memberNamed(renderer, "size")["propertyType"], "vec2");
    EXPECT_EQ(memberNamed(renderer, "size")["value"], (json{{"x", 1}, {"y", 1}}));
    EXPECT_EQ(memberNamed(typeNamed(project, "body"), "type")["propertyType"], "bodyType");
}

TEST(TiledProject, ACampaignThatDoesNotLoadWritesNothing) {
    TiledCampaign c;
    // Replaces the campaign's good file with one whose scenes are a number, so loading fails
    // before a project can be written.
    c.write("campaign.json", "{\"scenes\": 3}");
    runProject(c.dir(), 1);
    EXPECT_FALSE(std::filesystem::exists(c.dir() + "/" + kTiledProjectFile));
}

TEST(TiledProject, NeedsExactlyOneFolder) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"tiled-project"}, std::vector<std::string>{"tiled-project", "a", "b"},
          std::vector<std::string>{"tiled-project", "--all"}}) {
        std::ostringstream out, err;
        // Wrong arguments give 2, while a campaign that does not load gives 1. An option such as
        // --all does not count as the folder.
        EXPECT_EQ(runCli(args, out, err, {}), 2) << args.size();
        EXPECT_NE(err.str().find("tiled-project needs one campaign folder"), std::string::npos) << err.str();
    }
}

TEST(TiledProject, TheDemoCampaignsProjectIsCurrent) {
    TiledCampaign c;
    // The project is written from a copy in the test's own folder, so the committed one is
    // compared and never overwritten.
    std::filesystem::copy_file(std::string(TRAP_SOURCE_DIR) + "/levels/campaign.json",
                               c.dir() + "/campaign.json", std::filesystem::copy_options::overwrite_existing);
    const json written = runProject(c.dir());
    std::ifstream committed(std::string(TRAP_SOURCE_DIR) + "/levels/" + kTiledProjectFile);
    ASSERT_TRUE(committed.good());
    // Both sides are parsed, so spacing and the order of keys do not matter; the order within
    // arrays does.
    EXPECT_EQ(json::parse(committed), written)
        << "levels/campaign.tiled-project is out of date: run `trapworks tiled-project levels`";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
