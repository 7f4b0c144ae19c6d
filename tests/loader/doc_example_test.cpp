// The complete example of docs/level-format.md loads as it stands: its files are taken from the
// document itself, so the document and the loader cannot drift apart.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/headless.h"
#include "game.h"
#include "loader/loader_support.h"
#include "platform/scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The fenced blocks that follow "<!-- example-file: NAME -->" markers, by NAME.
std::vector<std::pair<std::string, std::string>> exampleFiles(const std::string& markdown) {
    // Entries keep the order of the document, and a name that is used twice gives two entries.
    std::vector<std::pair<std::string, std::string>> files;
    const std::string marker = "<!-- example-file: ";
    // Searching on from at + 1 steps past the marker just handled. Searching from at would find
    // the same one for ever.
    for (std::size_t at = markdown.find(marker); at != std::string::npos;
         at = markdown.find(marker, at + 1)) {
        const std::size_t nameStart = at + marker.size();
        const std::string name = markdown.substr(nameStart, markdown.find(" -->", nameStart) - nameStart);
        const std::size_t open = markdown.find("```json\n", nameStart);
        // 8 is the length of the opening fence: three backticks, the four letters of json and the
        // line break.
        const std::size_t body = open + 8;
        const std::size_t close = markdown.find("\n```", body);
        // The + 1 keeps the line break before the closing fence, so the file ends with a newline.
        // For a body of {} the fence is found at offset 2, and three characters are taken.
        files.emplace_back(name, markdown.substr(body, close - body + 1));
    }
    return files;
}

// If the document cannot be opened the text is empty and so is the list, which the count of four
// in the first test then reports.
std::vector<std::pair<std::string, std::string>> exampleFiles() {
    std::ifstream in(std::string(TRAP_SOURCE_DIR) + "/docs/level-format.md");
    std::stringstream text;
    text << in.rdbuf();
    return exampleFiles(text.str());
}

TEST(DocExample, TheLevelFormatExampleLoadsAndResumesAtTheContinuePoint) {
    const auto files = exampleFiles();
    // Stops at once if a marker was added, lost or misspelt, as the checks below rely on the
    // complete set.
    ASSERT_EQ(files.size(), 4u) << "campaign.json, one template, the level and where its exit leads";

    ScratchCampaign c;
    for (const auto& [name, body] : files) c.write(name, body);
    // The full check must find neither problems nor warnings, so an example that loads but draws a
    // warning fails as well.
    const CampaignCheck check = checkCampaignFully(c.dir(), registerGameBehaviours);
    EXPECT_TRUE(check.problems.empty()) << describe(check.problems);
    EXPECT_TRUE(check.warnings.empty()) << describe(check.warnings);

    CampaignLoad load = loadCampaign(c.dir());
    ASSERT_TRUE(load.ok()) << describe(load.problems);
    auto engine = std::make_unique<Engine>(load.campaign.settings);
    // The game is installed and the scene list set before a scene is loaded, because the level
    // needs the game's behaviours and the index below refers to that list.
    installGame(*engine);
    engine->setSceneList(load.campaign.scenes);
    // Index 1 is the resume scene, Level1b. The call returns its problems, so an empty result
    // means that it loaded.
    ASSERT_TRUE(engine->loadSceneNow(1).empty());
    SceneObject* player = engine->scene().findById("player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->transform().position(), (Vec3{2, 1, 0}));
    // In the resume scene the player already stands at the continue point's place, and the point
    // itself is switched off.
    EXPECT_FALSE(engine->scene().findById("continue_point")->activeSelf());
    // A child is looked up by its parent's id, a slash and its own id. The parent check then shows
    // that it is really attached and not merely named so.
    ASSERT_NE(engine->scene().findById("player/hit_area"), nullptr);
    EXPECT_EQ(engine->scene().findById("player/hit_area")->parent(), player);
    // Half a second of play at 60 frames a second. Still being in Level1b shows that resuming does
    // not lead straight out of the scene.
    for (int i = 0; i < 30; ++i) engine->frame(1.0f / 60.0f);
    EXPECT_EQ(engine->sceneName(), "Level1b");
}

// Played as an author would try it: walking on into the spikes ends in a game over; jumping
// them passes the continue point and reaches the exit, which (past the continue point) leads two
// scenes on, to Level2.
struct ExamplePlay {
    const char* name;
    const char* script;
    // When true, the test also looks for the menu and the stopped clock in the final dump.
    bool gameOver;
    std::vector<std::string> scenes;
};
void PrintTo(const ExamplePlay& p, std::ostream* os) { *os << p.name; }

class DocExamplePlay : public ::testing::TestWithParam<ExamplePlay> {};

TEST_P(DocExamplePlay, EndsAsTheLevelIsMeantTo) {
    const ExamplePlay& play = GetParam();
    ScratchCampaign c;
    // Each play writes the files afresh into its own scratch campaign, so the plays share nothing.
    for (const auto& [name, body] : exampleFiles()) c.write(name, body);
    HeadlessOptions o;
    o.campaignDir = c.dir();
    // The scene is given by its index as text. 0 is the first scene of the campaign, Level1, which
    // heads both expected lists.
    o.scene = "0";
    o.frames = 240;
    o.inputText = play.script;
    const HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0) << ::testing::PrintToString(r.messages);
    EXPECT_EQ(r.scenesVisited, play.scenes);
    if (play.gameOver) {
        // Starts false, so a dump without a game_over_menu object fails just as a hidden menu
        // does.
        bool menuShown = false;
        for (const auto& object : r.dump["objects"])
            if (object["id"] == "game_over_menu") menuShown = object["activeSelf"].get<bool>();
        EXPECT_TRUE(menuShown) << "the spikes' game over shows the menu";
        EXPECT_EQ(r.dump["timeScale"], 0.0) << "and stops time";
    }
}

// Both plays hold right from frame 1 and differ only in the tap at frame 116, so the different
// endings come from that jump. The second list goes from Level1 straight to Level2, without the
// resume scene between them.
const ExamplePlay kPlays[] = {
    {"WalkingIntoTheSpikes",
     R"({"events": [{"frame": 1, "axis": "Horizontal", "value": 1}]})",
     true,
     {"Level1"}},
    {"JumpingTheSpikesReachesTheExit",
     R"({"events": [{"frame": 1, "axis": "Horizontal", "value": 1}, {"frame": 116, "tap": "Space"}]})",
     false,
     {"Level1", "Level2"}},
};
// The names in the table become parts of the test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Table, DocExamplePlay, ::testing::ValuesIn(kPlays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
