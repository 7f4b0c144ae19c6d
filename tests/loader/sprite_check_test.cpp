// Sprites named by renderers: names stay inside sprites/; playing needs no sprite file, but check
// reports a named one that is missing and reads every sprite file of a campaign.
#include <gtest/gtest.h>

#include <algorithm>

#include "game.h"
#include "loader/loader_support.h"
#include "platform/render.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Checks how a renderer's sprite name is treated in two places: while a scene loads and while a
// whole campaign is checked. Each test but the last writes its files into its own ScratchCampaign,
// calls loadScene, checkCampaign or both, and compares the reported problems by file, JSON pointer
// and message. A name that breaks the rules fails the load, while a well-formed name with no file
// behind it comes up only in the check.
const char* const kSprite =
    R"({"size": [1, 1], "palette": {"x": "#ffffff"}, "frames": {"a": ["x"]}, "animations": [{"frames": ["a"]}]})";

// The sprite text goes into the JSON as it stands, so the caller brings the quotes:
// "\"ghost.json\"" makes a string, 3 makes a number. The slime is the second object, hence the
// pointer /objects/1/renderer/sprite in the tests.
std::string sceneNaming(const std::string& sprite) {
    return R"({"objects": [{"id": "a"}, {"id": "slime", "renderer": {"shape": "ellipse", "sprite": )" +
           sprite + "}}]}";
}

TEST(SpriteNames, ARendererKeepsTheSpriteItNames) {
    ScratchCampaign c;
    c.write("sprites/slime.json", kSprite);
    c.write("sprites/cast/boss.json", kSprite);
    for (const char* name : {"\"slime.json\"", "\"cast/boss.json\""}) {
        Loaded l = loadScene(c, sceneNaming(name));
        ASSERT_TRUE(l.ok()) << describe(l.build.problems);
        // desc.sprite holds the bare name, so the quotes are put back before it is compared with
        // the JSON text.
        EXPECT_EQ("\"" + l.object("slime").get<Renderer>()->desc.sprite + "\"", name);
    }
}

struct BadName {
    // Ends up in the test's name, so two rows must still differ once their other characters have
    // become '_'.
    const char* name;
    const char* sprite;  // as JSON
    const char* message;
};

const BadName kBadNames[] = {
    {"outside the sprite folder", R"("../scenes/s.json")",
     "under sprites/, got \"../scenes/s.json\", which leads out"},
    {"an absolute path", R"("/etc/passwd")", "got the absolute path"},
    {"not a string", "3", "expected a string"},
};

class SpriteNameErrors : public ::testing::TestWithParam<BadName> {};

TEST_P(SpriteNameErrors, FailTheSceneAtTheRenderersPointer) {
    ScratchCampaign c;
    c.write("sprites/slime.json", kSprite);
    Loaded l = loadScene(c, sceneNaming(GetParam().sprite));
    // A bad name costs the whole scene, not just the one renderer.
    EXPECT_EQ(l.build.scene, nullptr);
    const auto& problems = l.build.problems;
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const LoadProblem& p) {
        return p.file == c.path("scenes/s.json") && p.pointer == "/objects/1/renderer/sprite" &&
               p.message.find(GetParam().message) != std::string::npos;
    })) << describe(problems);
}

INSTANTIATE_TEST_SUITE_P(Table, SpriteNameErrors, ::testing::ValuesIn(kBadNames), [](const auto& info) {
    std::string n;
    // GoogleTest accepts only letters, digits and underscores here: "not a string" becomes
    // not_a_string. The cast matters because isalnum is undefined for a negative char.
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(SpriteNames, AMissingSpriteDoesNotStopPlayButCheckReportsIt) {
    ScratchCampaign c;
    Loaded l = loadScene(c, sceneNaming("\"ghost.json\""));
    EXPECT_TRUE(l.ok()) << describe(l.build.problems);
    const std::vector<LoadProblem> problems = checkCampaign(c.dir(), registerLoaderProbes);
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_EQ(problems[0].file, c.path("scenes/s.json"));
    EXPECT_EQ(problems[0].pointer, "/objects/1/renderer/sprite");
    EXPECT_EQ(problems[0].message, "no sprite file \"ghost.json\" under sprites/");
}

TEST(SpriteNames, CheckReportsMissingAndBrokenSpritesUsedOrNot) {
    ScratchCampaign c;
    c.writeCampaign();
    c.write("scenes/s.json", sceneNaming("\"ghost.json\""));
    c.write("sprites/good.json", kSprite);
    // No scene here names this file, so a report on it shows that check goes through the folder
    // itself. The row "." has one character where the size asks for 2.
    c.write("sprites/unused.json",
            R"({"size": [2, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}]})");
    // A link in sprites/ that leads out of it is refused, not read.
    std::filesystem::create_symlink(c.path("scenes/s.json"), c.path("sprites/link.json"));
    const std::vector<LoadProblem> problems = checkCampaign(c.dir(), registerLoaderProbes);
    auto has = [&](const std::string& file, const std::string& pointer, const std::string& part) {
        return std::any_of(problems.begin(), problems.end(), [&](const LoadProblem& p) {
            return p.file == file && p.pointer == pointer && p.message.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(has(c.path("scenes/s.json"), "/objects/1/renderer/sprite", "no sprite file \"ghost.json\""))
        << describe(problems);
    EXPECT_TRUE(has(c.path("sprites/unused.json"), "/frames/a/0", "expected a row of 2 characters"))
        << describe(problems);
    // The pointer is empty because the problem is with the file as a whole, not with a value
    // inside it.
    EXPECT_TRUE(has(c.path("sprites/link.json"), "", "leads out of it through a symbolic link"))
        << describe(problems);
    EXPECT_FALSE(std::any_of(problems.begin(), problems.end(), [&](const LoadProblem& p) {
        return p.file.find("good.json") != std::string::npos;
    }));
}

// The real levels need the game's own behaviours registered, not the loader probes the other tests
// use.
TEST(SpriteNames, TheDemoCampaignChecksClean) {
    const std::vector<LoadProblem> problems =
        checkCampaign(TRAP_SOURCE_DIR "/levels", registerGameBehaviours);
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
