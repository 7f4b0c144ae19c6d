// Level 1 drawn in Tiled (levels/scenes/level01.tmj) is the same scene as its level file: played
// with the level's walkthrough, both scenes dump the same state all the way to the next level,
// and the continue point's scene (the campaign's overrides on the same file) starts the same.
// `check` reads maps like level files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/headless.h"
#include "game.h"
#include "platform/loader.h"
#include "tiled/tiled_support.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;
using nlohmann::json;

// A copy of the demo campaign whose level 1 scenes are built from the map.
class TwinCampaign {
public:
    TwinCampaign() {
        // TiledCampaign has already written its own campaign.json into the folder, so without
        // overwrite_existing the copy would fail on that file.
        fs::copy(fs::path(TRAP_SOURCE_DIR) / "levels", scratch_.dir(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const fs::path file = fs::path(scratch_.dir()) / "campaign.json";
        json campaign = json::parse(std::ifstream(file));
        int swapped = 0;
        // Only the scene's file name is swapped; other keys of the entry, such as overrides, stay
        // and so apply to the map as they did to the level file.
        for (auto& entry : campaign["scenes"])
            if (entry["file"] == "scenes/level01.json") {
                entry["file"] = "scenes/level01.tmj";
                ++swapped;
            }
        // Guards the comparison itself: if no entry matched, both runs would read the same level
        // file and agree without testing the map.
        EXPECT_EQ(swapped, 2) << "Level1 and Level1b";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything loads the campaign.
        std::ofstream(file, std::ios::trunc) << campaign.dump(1);
    }
    [[nodiscard]] const std::string& dir() const { return scratch_.dir(); }

private:
    TiledCampaign scratch_;
};

HeadlessResult play(const std::string& campaign, const std::string& scene, int frames,
                    const std::string& script) {
    HeadlessOptions o;
    o.campaignDir = campaign;
    o.scene = scene;
    o.frames = frames;
    // Replays are read from the source tree, not the campaign folder, so both runs get identical
    // input. An empty script leaves the input file unset.
    if (!script.empty()) o.inputFile = std::string(TRAP_SOURCE_DIR) + "/tests/player/replays/" + script;
    o.dumpEvery = 10;
    return runHeadless(o);
}

// Compares from coarse to fine: exit codes first, then the number of dumps, which makes indexing
// both lists with one counter valid, then each dump. Stopping at the first differing dump shows
// where the runs part; later ones would mostly repeat it. The printed diff is the patch that turns
// the level file's state into the map's. An ASSERT here leaves this helper, not the calling test.
void expectSameRun(const HeadlessResult& map, const HeadlessResult& file) {
    ASSERT_EQ(map.exitCode, 0) << (map.messages.empty() ? "" : map.messages.front());
    ASSERT_EQ(file.exitCode, 0);
    ASSERT_EQ(map.dumps.size(), file.dumps.size());
    for (std::size_t i = 0; i < map.dumps.size(); ++i)
        ASSERT_EQ(map.dumps[i], file.dumps[i]) << "the dumps part at dump " << i << ":\n"
                                               << json::diff(file.dumps[i], map.dumps[i]).dump(1);
    EXPECT_EQ(map.dump, file.dump);
    EXPECT_EQ(map.scenesVisited, file.scenesVisited);
}

TEST(TiledTwin, Level1PlaysTheSameFromTheMapAsFromItsFile) {
    TwinCampaign twin;
    const HeadlessResult map = play(twin.dir(), "Level1", 660, "level01_walkthrough.json");
    const HeadlessResult file =
        play(std::string(TRAP_SOURCE_DIR) + "/levels", "Level1", 660, "level01_walkthrough.json");
    expectSameRun(map, file);
    // Equal runs alone could both be stuck in Level1; this pins down that the walkthrough really
    // reaches Level2.
    EXPECT_EQ(map.scenesVisited, (std::vector<std::string>{"Level1", "Level2"}));
}

TEST(TiledTwin, TheContinueSceneStartsTheSameFromTheMap) {
    TwinCampaign twin;
    expectSameRun(play(twin.dir(), "Level1b", 60, "level01_pit.json"),
                  play(std::string(TRAP_SOURCE_DIR) + "/levels", "Level1b", 60, "level01_pit.json"));
}

TEST(TiledTwin, CheckReadsTheMapWithoutProblems) {
    TwinCampaign twin;
    const CampaignCheck check = checkCampaignFully(twin.dir(), registerGameBehaviours);
    EXPECT_TRUE(check.problems.empty()) << describe(check.problems);
    const CampaignCheck original =
        checkCampaignFully(std::string(TRAP_SOURCE_DIR) + "/levels", registerGameBehaviours);
    // Warnings are compared by count with the untouched campaign, so ones the demo levels already
    // carry do not fail the test.
    EXPECT_EQ(check.warnings.size(), original.warnings.size());
}

TEST(TiledTwin, CheckReportsAMapsProblemsAtTheirPointers) {
    TiledCampaign c;
    // The map holds two mistakes: Trigger refers to object 7, which does not exist, and the second
    // object repeats the name "a". It is written directly because the check reads the folder
    // itself, with no scene built first.
    c.write("scenes/s.tmj",
            mapOf({point(1, "a", 0, 0, "TriggerSetActive",
                         prop("TriggerSetActive", "class", {{"Trigger", 7}}, "TriggerSetActive")),
                   point(2, "a", 0, 0)})
                .dump());
    const CampaignCheck check = checkCampaignFully(c.dir(), registerGameBehaviours);
    std::vector<std::string> lines;
    // Cuts the scratch folder and the slash after it, whose name differs from run to run, leaving
    // "scenes/s.tmj:" and the pointer.
    for (const auto& p : check.problems) lines.push_back(p.file.substr(c.dir().size() + 1) + ":" + p.pointer);
    EXPECT_EQ(lines, (std::vector<std::string>{"scenes/s.tmj:/layers/0/objects/0/properties/0/value/Trigger",
                                               "scenes/s.tmj:/layers/0/objects/1/name"}))
        << describe(check.problems);
}

TEST(TiledTwin, CheckReadsEveryTiledTemplateUsedOrNot) {
    TiledCampaign c;
    c.write("scenes/s.tmj", mapOf(json::array()).dump());
    // The JSON breaks off inside "object", and the map has no object that could use the template,
    // so the problem can only come from reading the templates folder itself.
    c.write("templates/spare.tx", "{\"type\": \"template\", \"object\": {");
    const CampaignCheck check = checkCampaignFully(c.dir(), registerGameBehaviours);
    // ASSERT, since the lines below index the first problem.
    ASSERT_EQ(check.problems.size(), 1u) << describe(check.problems);
    EXPECT_EQ(check.problems[0].file, c.dir() + "/templates/spare.tx");
    EXPECT_NE(check.problems[0].message.find("malformed JSON"), std::string::npos)
        << check.problems[0].message;
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
