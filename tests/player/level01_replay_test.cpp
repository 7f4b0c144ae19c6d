// Headless replays of level 1 of the demo campaign: the input scripts in tests/player/replays/
// are played by the in-process runner; the tests look at the engine between frames and at the
// final dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/headless.h"
#include "flow/game_manager.h"
#include "platform/loader.h"
#include "platform/scene.h"
#include "player/player.h"
#include "player/player_scene.h"

namespace trap::test {
namespace {

using nlohmann::json;

const std::string kCampaign = TRAP_SOURCE_DIR "/levels";
constexpr float kDt = 0.02f;

std::string script(const std::string& name) {
    return TRAP_SOURCE_DIR "/tests/player/replays/" + name;
}

// What the tests follow from frame to frame.
struct Frame {
    std::string scene;
    int loads = 0;  // scenes loaded so far, the start included
    float timeScale = 1.0f;
    Vec3 player{};
    Vec3 camera{};
    bool alive = true;
    bool gameOver = false;
    bool menu = false;
    int loadNumber = 0;
};

struct Replay {
    HeadlessResult result;
    std::vector<Frame> frames;  // frames[k]: the state after frame k

    // The first frame at or after `from` for which `pred` holds, or -1.
    [[nodiscard]] int first(const std::function<bool(const Frame&)>& pred, int from = 0) const {
        for (int k = from; k < static_cast<int>(frames.size()); ++k)
            if (pred(frames[k])) return k;
        return -1;
    }
};

Replay play(const std::string& scene, const std::string& input, int frames, int dumpEvery = 0) {
    Replay r;
    HeadlessOptions o;
    o.dumpEvery = dumpEvery;
    o.campaignDir = kCampaign;
    o.scene = scene;
    o.frames = frames;
    o.dt = kDt;
    o.inputFile = script(input);
    o.afterFrame = [&r](Engine& e, int) {
        Frame f;
        f.scene = e.sceneName();
        f.loads = e.scenesLoaded();
        f.timeScale = e.timeScale();
        Scene& s = e.scene();
        if (SceneObject* p = s.findById("player")) {
            f.player = p->transform().position();
            if (auto* pl = p->get<Player>()) f.alive = pl->isAlive;
        }
        if (SceneObject* c = s.findById("camera")) f.camera = c->transform().position();
        if (SceneObject* gc = s.findById("game_controller")) {
            if (auto* m = gc->get<GameManager>()) {
                f.gameOver = fieldOf<bool>(e, *m, "gameOver");
                f.loadNumber = m->LoadNumber;
            }
        }
        if (SceneObject* menu = s.findById("game_controller/game_over_menu")) f.menu = menu->activeSelf();
        r.frames.push_back(f);
    };
    r.result = runHeadless(o);
    return r;
}

const json& objectOf(const json& dump, const std::string& id) {
    for (const json& o : dump["objects"])
        if (o["id"] == id) return o;
    throw std::logic_error("no object " + id + " in the dump");
}

const json& fieldsOf(const json& dump, const std::string& id, const std::string& type) {
    for (const json& b : objectOf(dump, id)["behaviours"])
        if (b["type"] == type) return b["fields"];
    throw std::logic_error("no " + type + " on " + id);
}

int countSounds(const json& dump, const std::string& object, const std::string& source, bool play) {
    int n = 0;
    for (const json& e : dump["soundEvents"])
        if (e["object"] == object && e["source"] == source && e["play"] == play) ++n;
    return n;
}

TEST(Level01Replay, WalkthroughCollectsTheCoinsOpensEveryWayAndReachesTheExit) {
    Replay r = play("Level1", "level01_walkthrough.json", 660, 10);
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    ASSERT_EQ(r.frames.size(), 660u);

    // The death never came while the level ran.
    const int left = r.first([](const Frame& f) { return f.loads > 1; });
    ASSERT_GT(left, 635) << "the exit comes at the end";
    for (int k = 1; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    // The continue point, after the gate, was passed on the way.
    const int saved = r.first([](const Frame& f) { return f.loadNumber == 2; });
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 47.0f, 1.0f);
    // The camera followed the player until the stop area, then stood still.
    EXPECT_EQ(r.frames[300].camera, (Vec3{r.frames[300].player.x, r.frames[300].player.y, 0.0f}));
    EXPECT_LT(r.frames[600].camera.x, 55.0f);
    EXPECT_EQ(r.frames[600].camera, r.frames[635].camera);
    EXPECT_GT(r.frames[635].player.x, r.frames[600].player.x + 3.0f);

    // The level's state in the last dump taken before the exit.
    const json* last = nullptr;
    for (const json& d : r.result.dumps)
        if (d["frame"].get<int>() <= left) last = &d;
    ASSERT_NE(last, nullptr);
    const json& dump = *last;
    ASSERT_EQ(dump["scene"]["name"], "Level1");
    EXPECT_GT(objectOf(dump, "player")["position"][0].get<float>(), 60.0f);
    EXPECT_EQ(fieldsOf(dump, "player", "NumberTrigger")["Number"], 3);
    EXPECT_EQ(objectOf(dump, "coin_text")["text"], "金币数:3");
    for (const char* gone : {"coin1", "coin2", "coin3", "coin_gate", "crate_wall", "cracked_wall"})
        EXPECT_FALSE(objectOf(dump, gone)["activeSelf"].get<bool>()) << gone;
    EXPECT_TRUE(fieldsOf(dump, "bridge_switch", "Trigger")["isTrigger"].get<bool>());
    EXPECT_TRUE(objectOf(dump, "bridge")["colliders"][0]["enabled"].get<bool>());
    EXPECT_TRUE(objectOf(dump, "bridge_plank")["activeSelf"].get<bool>());
    EXPECT_TRUE(fieldsOf(dump, "crate_flag", "Trigger")["isTrigger"].get<bool>());
    EXPECT_TRUE(fieldsOf(dump, "camera_stop", "Trigger")["isTrigger"].get<bool>());
    EXPECT_EQ(countSounds(dump, "player", "attack", true), 2);
    EXPECT_EQ(countSounds(dump, "player", "jump", true), 4);
    EXPECT_EQ(countSounds(dump, "player", "death", true), 0);

    // The exit asks for the scene after the level's two, build index 4.
    const CampaignLoad campaign = loadCampaign(kCampaign);
    ASSERT_TRUE(campaign.ok());
    ASSERT_GT(campaign.campaign.scenes.size(), 4u);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level1", campaign.campaign.scenes[4].name}));
    EXPECT_EQ(r.result.dump["scene"]["buildIndex"], 4);
}

TEST(Level01Replay, PitDeathShowsTheMenuAfterOneSecondAndRRestarts) {
    Replay r = play("Level1", "level01_pit.json", 300);
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    const int over = r.first([](const Frame& f) { return f.gameOver; });
    ASSERT_GT(over, 0);
    EXPECT_GT(r.frames[over].player.x, 12.0f);  // past the edge of the pit
    EXPECT_FALSE(r.frames[over + 1].alive);
    // R is held from frame 200, during the countdown: nothing happens before the menu's first
    // frame, which sees R and restarts the scene.
    const int restart = r.first([](const Frame& f) { return f.loads == 2; });
    ASSERT_GT(restart, over);
    EXPECT_GE(restart - over, 50);  // one second of 0.02 s frames
    EXPECT_LE(restart - over, 52);
    for (int k = over; k < restart; ++k) {
        EXPECT_FALSE(r.frames[k].menu) << "frame " << k;
        EXPECT_EQ(r.frames[k].timeScale, 1.0f) << "frame " << k;
    }
    EXPECT_EQ(r.frames[restart].timeScale, 0.0f);  // set after the load request, undone by the new scene
    EXPECT_EQ(r.frames[restart + 1].timeScale, 1.0f);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level1", "Level1"}));
    const json& dump = r.result.dump;
    EXPECT_EQ(dump["timeScale"], 1.0);
    EXPECT_TRUE(fieldsOf(dump, "player", "Player")["isAlive"].get<bool>());
}

TEST(Level01Replay, DeathPlaysTheWholeRoadOnce) {
    HeadlessOptions o;
    o.campaignDir = kCampaign;
    o.scene = "Level1";
    o.frames = 240;  // the menu is up, time stopped, nobody presses R
    o.dt = kDt;
    o.inputText =
        R"({"events": [{"frame": 0, "axis": "Horizontal", "value": 1}, {"frame": 45, "tap": "Space"}]})";
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0);
    const json& d = r.dump;
    EXPECT_EQ(d["timeScale"], 0.0);
    EXPECT_TRUE(objectOf(d, "game_controller/game_over_menu")["activeSelf"].get<bool>());
    EXPECT_FALSE(objectOf(d, "game_controller/hud")["activeSelf"].get<bool>());
    EXPECT_EQ(countSounds(d, "game_controller", "bgm", false), 1);
    EXPECT_EQ(countSounds(d, "player", "death", true), 1);
    EXPECT_EQ(objectOf(d, "player")["animator"]["triggerCounts"]["Die"], 1);
    EXPECT_EQ(objectOf(d, "player")["animator"]["state"], "Die");
    EXPECT_TRUE(fieldsOf(d, "player", "Player")["isDie"].get<bool>());
}

// The second scene starts afresh (no coins counted, the bridge down behind the pit), so the level
// must be winnable from the continue point with nothing from before it.
TEST(Level01Replay, DeathAfterTheContinuePointResumesThereAndTheLevelIsStillWon) {
    Replay r = play("Level1", "level01_spikes.json", 900, 10);
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    const int over = r.first([](const Frame& f) { return f.gameOver; });
    ASSERT_GT(over, 0);
    EXPECT_NEAR(r.frames[over].player.x, 51.0f, 1.0f);  // the spikes
    EXPECT_EQ(r.frames[over].loadNumber, 2);
    const int menu = r.first([](const Frame& f) { return f.menu; });
    ASSERT_GT(menu, over);
    EXPECT_EQ(r.first([](const Frame& f) { return f.loads > 1; }), 700);  // R at frame 700
    const int resumed = r.first([](const Frame& f) { return f.scene == "Level1b"; });
    ASSERT_GT(resumed, 0);
    EXPECT_FLOAT_EQ(r.frames[resumed].player.x, 47.3f);  // placed on the continue spot
    const int left = r.first([](const Frame& f) { return f.loads > 2; }, resumed);
    ASSERT_GT(left, resumed) << "the exit of the second scene is reached";
    for (int k = resumed + 1; k < left; ++k)
        ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;

    const json* inSecond = nullptr;
    for (const json& d : r.result.dumps)
        if (d["scene"]["name"] == "Level1b") inSecond = &d;
    ASSERT_NE(inSecond, nullptr);
    EXPECT_EQ((*inSecond)["scene"]["buildIndex"], 3);
    EXPECT_FALSE(objectOf(*inSecond, "continue_point")["activeSelf"].get<bool>());
    EXPECT_EQ(fieldsOf(*inSecond, "game_controller", "GameManager")["LoadNumber"], 1);
    EXPECT_EQ((*inSecond)["timeScale"], 1.0);

    const CampaignLoad campaign = loadCampaign(kCampaign);
    ASSERT_TRUE(campaign.ok());
    ASSERT_GT(campaign.campaign.scenes.size(), 4u);
    EXPECT_EQ(r.result.scenesVisited,
              (std::vector<std::string>{"Level1", "Level1b", campaign.campaign.scenes[4].name}));
    EXPECT_EQ(r.result.dump["scene"]["buildIndex"], 4);
}

TEST(Level01Replay, TipIsLockedUntilTheAdvertRewardOnTheMainThread) {
    Replay r = play("Level1", "level01_tip.json", 80);
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    // Frozen from the tip button (frame 10) until the close button (frame 40).
    EXPECT_FLOAT_EQ(r.frames[12].player.x, r.frames[38].player.x);
    EXPECT_GT(r.frames[60].player.x, r.frames[40].player.x + 1.0f);
    const json& dump = r.result.dump;
    EXPECT_EQ(dump["store"]["Level1"], 1);
    EXPECT_EQ(dump["adverts"]["requests"], 1);
    EXPECT_EQ(fieldsOf(dump, "game_controller", "GameManager")["adNumber"], 1);
    EXPECT_FALSE(objectOf(dump, "game_controller/tip_locked")["activeSelf"].get<bool>());
    EXPECT_FALSE(objectOf(dump, "game_controller/tip_open")["activeSelf"].get<bool>());
    bool dropped = false;
    for (const std::string& m : r.result.messages) dropped = dropped || m.find("thread") != std::string::npos;
    EXPECT_TRUE(dropped) << testing::PrintToString(r.result.messages);
}

TEST(Level01Replay, TipStatesFrameByFrame) {
    HeadlessOptions o;
    o.campaignDir = kCampaign;
    o.scene = "Level1";
    o.frames = 45;
    o.dt = kDt;
    o.inputFile = script("level01_tip.json");
    std::vector<std::pair<bool, bool>> panels;  // (Tip, tips) after each frame
    o.afterFrame = [&](Engine& e, int) {
        panels.emplace_back(e.scene().findById("game_controller/tip_locked")->activeSelf(),
                            e.scene().findById("game_controller/tip_open")->activeSelf());
    };
    ASSERT_EQ(runHeadless(o).exitCode, 0);
    EXPECT_EQ(panels[9], std::make_pair(false, false));
    EXPECT_EQ(panels[10], std::make_pair(true, false));   // locked
    EXPECT_EQ(panels[27], std::make_pair(true, false));   // the other thread's reward was dropped
    EXPECT_EQ(panels[30], std::make_pair(false, true));   // unlocked by the reward
    EXPECT_EQ(panels[40], std::make_pair(false, false));  // closed
}

TEST(Level01Replay, InTouchModeTheJoystickAndButtonsAloneSteer) {
    Replay r = play("Level1", "level01_touch.json", 140);
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    EXPECT_FLOAT_EQ(r.frames[19].player.x, -6.0f);  // the keyboard moved nothing
    EXPECT_GT(r.frames[59].player.x, r.frames[25].player.x + 3.0f);
    EXPECT_FLOAT_EQ(r.frames[69].player.x, r.frames[62].player.x);  // let go: stands at once
    EXPECT_GT(r.frames[85].player.y, 1.5f);                         // the jump button
    const json& dump = r.result.dump;
    EXPECT_EQ(countSounds(dump, "player", "jump", true), 1);
    EXPECT_EQ(countSounds(dump, "player", "attack", true), 1);
    EXPECT_FALSE(fieldsOf(dump, "player", "Player")["Computer"].get<bool>());
}

}  // namespace
}  // namespace trap::test
