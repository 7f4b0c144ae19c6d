// The whole game played as a person would, headless and in-process: the start menu's Start, the
// opening, every level from its start to its exit fed with that level's own walkthrough (found by
// file name anywhere under tests/, its events counted from the frame the level loaded, at the
// frame time the walkthrough declares), one death on the way that goes on from a continue point,
// the ending and its epilogue, and back at the start menu the level select and the achievements
// screen. One store carries the progress through the whole run, as on a phone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "flow/game_manager.h"
#include "game.h"
#include "platform/loader.h"
#include "platform/overlay.h"
#include "platform/scene.h"
#include "platform/sound.h"
#include "platform/store.h"
#include "player/player_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;

// Each level's start scene and the input script it is played with. Level 25 is played with its
// trap replay: the bribe burns the player, R goes on from the continue point, and that script
// carries on through Level25b to the ending.
struct Leg {
    std::string scene;
    std::string file;
};

std::vector<Leg> legs() {
    std::vector<Leg> out;
    for (int n = 1; n <= 25; ++n) {
        const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
        out.push_back({"Level" + std::to_string(n),
                       n == 25 ? "level25_bribe.json" : "level" + nn + "_walkthrough.json"});
    }
    return out;
}

// The script named `file` anywhere under tests/, or "" when no folder has it yet.
std::string findScript(const std::string& file) {
    for (const auto& e : fs::recursive_directory_iterator(TRAP_SOURCE_DIR "/tests"))
        if (e.is_regular_file() && e.path().filename() == file) return e.path().string();
    return {};
}

InputScript scriptFrom(const std::string& text, const std::string& name) {
    std::vector<LoadProblem> problems;
    std::optional<InputScript> s = parseInputScript(text, name, problems);
    if (!s)
        throw std::runtime_error(name + ": " + (problems.empty() ? "bad script" : problems.front().text()));
    return *s;
}

// What the player does outside the levels, per scene, from the frame it loaded.
const std::map<std::string, std::string>& menuScripts() {
    static const std::map<std::string, std::string> scripts = {
        {"MeanMune", R"({"events": [ {"frame": 10, "click": "start_button"} ]})"},
        {"Opening", R"({"events": [ {"frame": 20, "tap": "Space"}, {"frame": 200, "tap": "Space"},
                                    {"frame": 380, "tap": "Space"}, {"frame": 560, "tap": "Space"},
                                    {"frame": 700, "tap": "Space"}, {"frame": 820, "click": "level1_button"} ]})"},
        {"Ending", R"({"events": [ {"frame": 150, "tap": "Space"}, {"frame": 300, "tap": "Space"},
                                   {"frame": 330, "click": "end_next"} ]})"},
        {"Story48", R"({"events": [ {"frame": 30, "click": "valley_next"} ]})"},
        {"Story49", R"({"events": [ {"frame": 30, "click": "workshop_next"} ]})"},
        {"Story50", R"({"events": [ {"frame": 30, "click": "slimes_next"} ]})"},
        {"Story51", R"({"events": [ {"frame": 30, "click": "old_man_next"} ]})"},
        {"Story52", R"({"events": [ {"frame": 30, "click": "giant_next"} ]})"},
        {"Story53", R"({"events": [ {"frame": 30, "click": "boy_next"} ]})"},
        {"Story54", R"({"events": [ {"frame": 30, "click": "apprentice_menu"} ]})"},
    };
    return scripts;
}

struct GameRun {
    std::unique_ptr<Engine> engine;
    std::vector<std::string> visited;
    std::vector<std::string> problems;
    int deaths = 0;
    int frames = 0;
};

constexpr int kLegFrames = 3000;  // a leg that has not left its scene by then is lost

GameRun playTheGame() {
    GameRun run;
    CampaignLoad load = loadCampaign(TRAP_SOURCE_DIR "/levels");
    if (!load.ok()) {
        run.problems.push_back(load.problems.front().text());
        return run;
    }
    run.engine = std::make_unique<Engine>(load.campaign.settings, std::make_unique<MemoryStore>(),
                                          std::make_unique<RecordingSoundBackend>());
    Engine& e = *run.engine;
    installGame(e);
    e.setSceneList(load.campaign.scenes);
    if (!e.loadSceneNow(load.campaign.startScene).empty()) {
        run.problems.push_back("the start scene does not load");
        return run;
    }

    std::map<std::string, std::string> levelScripts;
    for (const Leg& leg : legs()) {
        const std::string path = findScript(leg.file);
        if (path.empty()) run.problems.push_back(leg.scene + " has no " + leg.file + " under tests/");
        levelScripts[leg.scene] = path;
    }
    if (!run.problems.empty()) return run;

    std::optional<ScriptPlayer> player;
    float dt = 1.0f / 60.0f;
    std::string leg;
    int legStart = 0;
    int loads = -1;
    bool wasDead = false;
    const std::set<std::string> continuing = {"Level25b"};  // the death leg goes on in its own script
    while (run.problems.empty()) {
        if (e.scenesLoaded() != loads) {
            loads = e.scenesLoaded();
            const std::string scene = e.sceneName();
            run.visited.push_back(scene);
            if (scene == "MeanMune" && run.visited.size() > 1) break;  // back at the start menu
            if (!continuing.count(scene)) {
                e.input().releaseAll();
                leg = scene;
                legStart = run.frames;
                if (auto it = levelScripts.find(scene); it != levelScripts.end()) {
                    std::vector<LoadProblem> problems;
                    std::optional<InputScript> s = loadInputScript(it->second, problems);
                    if (!s) {
                        run.problems.push_back(it->second + " does not load");
                        break;
                    }
                    dt = s->dt.value_or(1.0f / 60.0f);
                    player.emplace(std::move(*s));
                } else if (auto m = menuScripts().find(scene); m != menuScripts().end()) {
                    dt = 1.0f / 60.0f;
                    player.emplace(scriptFrom(m->second, scene));
                } else {
                    run.problems.push_back("the run reached " + scene + ", which it has no input for");
                    break;
                }
            }
        }
        if (run.frames - legStart > kLegFrames) {
            run.problems.push_back(leg + " was not left within " + std::to_string(kLegFrames) +
                                   " frames (in " + e.sceneName() + ")");
            break;
        }
        if (auto error = player->feed(e, run.frames - legStart)) {
            run.problems.push_back(leg + ": " + *error);
            break;
        }
        e.frame(dt);
        ++run.frames;
        if (e.scenesLoaded() != loads) wasDead = false;
        if (SceneObject* gc = e.scene().findByTag("GameControler")) {
            if (auto* manager = gc->get<GameManager>()) {
                const bool dead = fieldOf<bool>(e, *manager, "gameOver");
                if (dead && !wasDead) ++run.deaths;
                wasDead = dead;
            }
        }
        if (e.quitRequested()) run.problems.push_back("the game quit in " + e.sceneName());
    }
    return run;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Clicks the button of the object with `id` and runs frames until `scene` is current.
void clickInto(Engine& e, const std::string& id, const std::string& scene) {
    SceneObject* o = e.scene().findById(id);
    ASSERT_NE(o, nullptr) << id << " in " << e.sceneName();
    ASSERT_NE(o->get<OverlayButton>(), nullptr) << id;
    o->get<OverlayButton>()->click();
    for (int k = 0; k < 10 && e.sceneName() != scene; ++k) e.frame(1.0f / 60.0f);
    ASSERT_EQ(e.sceneName(), scene) << "after " << id;
    e.frame(1.0f / 60.0f);
}

TEST(WholeGame, FromTheStartMenuThroughEveryLevelAndTheEndingBackToTheMenu) {
    GameRun run = playTheGame();
    ASSERT_TRUE(run.problems.empty()) << joined(run.problems) << "visited:\n" << joined(run.visited);
    Engine& e = *run.engine;

    // The road: menu, opening, the 25 levels in order (Level25b after the death), the ending and
    // the epilogue, the menu again.
    std::vector<std::string> expected = {"MeanMune", "Opening"};
    for (int n = 1; n <= 25; ++n) expected.push_back("Level" + std::to_string(n));
    expected.push_back("Level25b");
    for (const char* s :
         {"Ending", "Story48", "Story49", "Story50", "Story51", "Story52", "Story53", "Story54", "MeanMune"})
        expected.push_back(s);
    EXPECT_EQ(run.visited, expected);
    EXPECT_EQ(run.deaths, 1) << "the one death is the bribe in level 25";
    EXPECT_LT(run.frames, 30000);

    Store& store = e.store();
    EXPECT_EQ(store.get("LevelNumber"), 25);
    EXPECT_EQ(store.get("Start"), 1);
    EXPECT_EQ(store.get("End"), 1) << "the ending's achievement";
    EXPECT_EQ(store.get("YoungMan"), 1) << "the boy of level 25";

    // The level select shows all 25 levels open.
    clickInto(e, "start_button", "GameMune");
    const std::vector<SceneObject*>& buttons = e.scene().findById("level_buttons")->children();
    ASSERT_EQ(buttons.size(), 25u);
    for (std::size_t k = 0; k < buttons.size(); ++k)
        EXPECT_TRUE(buttons[k]->get<OverlayButton>()->interactable()) << "level " << k + 1;

    // The achievements screen uncovers exactly what the run earned.
    e.loadSceneNow(0);
    e.frame(1.0f / 60.0f);
    clickInto(e, "achievements_button", "Achievements");
    const std::vector<std::string> keys = {
        "AppleDie",  "MisslieBack", "YoungMan", "CoinDie",       "ShilaimuKiller",
        "EndDie",    "BadAppleDie", "Clever",   "HugeManKiller", "TwoBox",
        "NewLand",   "End",         "HeadIron", "AllLand",       "AllNotes",
        "BackAgain", "Yes",         "LevelDie", "SoFar"};
    int earned = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const bool got = store.get(keys[k]) == 1;
        earned += got ? 1 : 0;
        SceneObject* cover = e.scene().findById("ach_" + std::to_string(k + 1) + "_cover");
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->activeSelf(), !got) << keys[k];
    }
    EXPECT_GE(earned, 2) << "at least Clever (level 4) and End";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
