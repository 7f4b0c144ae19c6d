// The complete example of docs/level-format.md loads as it stands: its files are taken from the
// document itself, so the document and the loader cannot drift apart.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game.h"
#include "loader/loader_support.h"
#include "platform/scene.h"

namespace trap::test {
namespace {

// The fenced blocks that follow "<!-- example-file: NAME -->" markers, by NAME.
std::vector<std::pair<std::string, std::string>> exampleFiles(const std::string& markdown) {
    std::vector<std::pair<std::string, std::string>> files;
    const std::string marker = "<!-- example-file: ";
    for (std::size_t at = markdown.find(marker); at != std::string::npos;
         at = markdown.find(marker, at + 1)) {
        const std::size_t nameStart = at + marker.size();
        const std::string name = markdown.substr(nameStart, markdown.find(" -->", nameStart) - nameStart);
        const std::size_t open = markdown.find("```json\n", nameStart);
        const std::size_t body = open + 8;
        const std::size_t close = markdown.find("\n```", body);
        files.emplace_back(name, markdown.substr(body, close - body + 1));
    }
    return files;
}

TEST(DocExample, TheLevelFormatExampleLoadsAndResumesAtTheContinuePoint) {
    std::ifstream in(std::string(TRAP_SOURCE_DIR) + "/docs/level-format.md");
    ASSERT_TRUE(in) << "docs/level-format.md is missing";
    std::stringstream text;
    text << in.rdbuf();
    const auto files = exampleFiles(text.str());
    ASSERT_EQ(files.size(), 3u) << "campaign.json, one template and one scene";

    ScratchCampaign c;
    for (const auto& [name, body] : files) c.write(name, body);
    const std::vector<LoadProblem> problems = checkCampaign(c.dir(), registerGameBehaviours);
    EXPECT_TRUE(problems.empty()) << describe(problems);

    CampaignLoad load = loadCampaign(c.dir());
    ASSERT_TRUE(load.ok()) << describe(load.problems);
    auto engine = std::make_unique<Engine>(load.campaign.settings);
    installGame(*engine);
    engine->setSceneList(load.campaign.scenes);
    ASSERT_TRUE(engine->loadSceneNow(1).empty());
    SceneObject* player = engine->scene().findById("player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->transform().position(), (Vec3{2, 1, 0}));
    EXPECT_FALSE(engine->scene().findById("continue_point")->activeSelf());
    ASSERT_NE(engine->scene().findById("player/hit_area"), nullptr);
    EXPECT_EQ(engine->scene().findById("player/hit_area")->parent(), player);
    for (int i = 0; i < 30; ++i) engine->frame(1.0f / 60.0f);
    EXPECT_EQ(engine->sceneName(), "Level1b");
}

}  // namespace
}  // namespace trap::test
