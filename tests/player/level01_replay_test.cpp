// Headless replays of level 1 of the demo campaign: the input scripts in tests/player/replays/
// are played by the in-process runner; the tests look at the engine between frames and at the
// final dump.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/loader.h"
#include "platform/overlay.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using nlohmann::json;

const std::string kCampaign = TRAP_SOURCE_DIR "/levels";
constexpr float kDt = 0.02f;

std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/player/replays/" + name; }

// The reference points into `dump`, so the dump must outlive it; do not pass a temporary. A
// missing id throws, which fails the calling test with the id in the message instead of letting it
// go on with an empty value.
const json& objectOf(const json& dump, const std::string& id) {
    for (const json& o : dump["objects"])
        if (o["id"] == id) return o;
    throw std::logic_error("no object " + id + " in the dump");
}

// Gives the fields of the first behaviour of that type on the object. The same lifetime rule holds
// as for objectOf(), and a type that is not on the object throws.
const json& fieldsOf(const json& dump, const std::string& id, const std::string& type) {
    for (const json& b : objectOf(dump, id)["behaviours"])
        if (b["type"] == type) return b["fields"];
    throw std::logic_error("no " + type + " on " + id);
}

TEST(Level01Replay, WalkthroughCollectsTheCoinsOpensEveryWayAndReachesTheExit) {
    // 660 frames of 0.02 s are 13.2 s of play. A dump every 10 frames leaves one close to the
    // exit, since the final dump already shows the next scene.
    Replay r = playReplay(
        {.scene = "Level1", .script = script("level01_walkthrough.json"), .frames = 660, .dumpEvery = 10});
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    ASSERT_EQ(r.frames.size(), 660u);

    // The death never came while the level ran.
    const int left = r.first([](const ReplayFrame& f) { return f.loads > 1; });
    // The bound also protects the checks below: frames 300, 600 and 635 are read as frames of
    // Level1, which holds only if the exit comes after them.
    ASSERT_GT(left, 635) << "the exit comes at the end";
    for (int k = 1; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    // The continue point, after the gate, was passed on the way.
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    // The same spot is where the player is placed after a death past this point, at x 47.3.
    EXPECT_NEAR(r.frames[saved].player.x, 47.0f, 1.0f);
    // The camera followed the player until the stop area, then stood still.
    EXPECT_EQ(r.frames[300].camera, (Vec3{r.frames[300].player.x, r.frames[300].player.y, 0.0f}));
    EXPECT_LT(r.frames[600].camera.x, 55.0f);
    EXPECT_EQ(r.frames[600].camera, r.frames[635].camera);
    // At 6 units a second 35 frames cover up to 4.2 units, so a camera that still followed could
    // not be equal in both frames.
    EXPECT_GT(r.frames[635].player.x, r.frames[600].player.x + 3.0f);

    // The level's state in the last dump taken before the exit.
    const json* last = nullptr;
    // Each match replaces the one before, so the latest dump up to the exit wins: with the exit at
    // frame 643 that is the one of frame 640. The pointer leads into r.result.dumps and needs `r`
    // to stay alive.
    for (const json& d : r.result.dumps)
        if (d["frame"].get<int>() <= left) last = &d;
    ASSERT_NE(last, nullptr);
    const json& dump = *last;
    ASSERT_EQ(dump["scene"]["name"], "Level1");
    EXPECT_GT(objectOf(dump, "player")["position"][0].get<float>(), 60.0f);
    EXPECT_EQ(fieldsOf(dump, "player", "NumberTrigger")["Number"], 3);
    EXPECT_EQ(objectOf(dump, "coin_text")["text"], "金币数:3");
    // Collected coins and opened ways are switched off, not removed, so they are still found in
    // the dump and their own active flag is what tells.
    for (const char* gone : {"coin1", "coin2", "coin3", "coin_gate", "crate_wall", "cracked_wall"})
        EXPECT_FALSE(objectOf(dump, gone)["activeSelf"].get<bool>()) << gone;
    EXPECT_TRUE(fieldsOf(dump, "bridge_switch", "Trigger")["isTrigger"].get<bool>());
    EXPECT_TRUE(objectOf(dump, "bridge")["colliders"][0]["enabled"].get<bool>());
    EXPECT_TRUE(objectOf(dump, "bridge_plank")["activeSelf"].get<bool>());
    EXPECT_TRUE(fieldsOf(dump, "crate_flag", "Trigger")["isTrigger"].get<bool>());
    EXPECT_TRUE(fieldsOf(dump, "camera_stop", "Trigger")["isTrigger"].get<bool>());
    // One sound is played for each accepted action, so these counts also pin the number of jumps
    // and attacks the script gets through.
    EXPECT_EQ(soundsPlayed(dump, "player", "attack"), 2);
    EXPECT_EQ(soundsPlayed(dump, "player", "jump"), 4);
    EXPECT_EQ(soundsPlayed(dump, "player", "death"), 0);

    // The exit asks for the scene after the level's two, build index 4.
    const CampaignLoad campaign = loadCampaign(kCampaign);
    ASSERT_TRUE(campaign.ok());
    ASSERT_GT(campaign.campaign.scenes.size(), 4u);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level1", campaign.campaign.scenes[4].name}));
    EXPECT_EQ(r.result.dump["scene"]["buildIndex"], 4);
}

TEST(Level01Replay, WalkthroughWinsNineTriesInTenWithEveryInputUpTo3FramesOff) {
    // The fixed seed keeps the 30 tries the same from run to run. A rate of 0.9 means at least 27
    // of them must win, and the script without any shift must win as well.
    const ToleranceResult t = measureTolerance({.scene = "Level1",
                                                .script = script("level01_walkthrough.json"),
                                                .frames = 660,
                                                .tries = 30,
                                                .seed = 1});
    ASSERT_EQ(t.exitCode, 0) << describeLosses(t);
    EXPECT_TRUE(t.unperturbedWins);
    // An input shift counted in frames depends on the frame time: 3 frames are 0.06 s here and
    // would be another distance in the level at another dt.
    EXPECT_FLOAT_EQ(t.dt, kDt) << "the walkthrough's own frame time";
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level01Replay, WalkthroughWinsAt30And144FramesASecond) {
    for (const float dt : {1.0f / 30.0f, 1.0f / 144.0f}) {
        // The frame count is scaled so that both runs last the same 13.2 s: about 396 frames at 30
        // a second and 1900 at 144, the fraction being cut off.
        const Replay r = playReplay({.scene = "Level1",
                                     .script = script("level01_walkthrough.json"),
                                     .frames = static_cast<int>(660 * kDt / dt),
                                     .dt = dt});
        ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
        EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level1", "Level2"}))
            << "at " << dt << " s a frame";
    }
}

TEST(Level01Replay, PitDeathShowsTheMenuAfterOneSecondAndRRestarts) {
    Replay r = playReplay({.scene = "Level1", .script = script("level01_pit.json"), .frames = 300});
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    const int over = r.firstDeath();
    ASSERT_GT(over, 0);
    EXPECT_GT(r.frames[over].player.x, 12.0f);  // past the edge of the pit
    EXPECT_FALSE(r.frames[over + 1].alive);
    // R is held from frame 200, during the countdown: nothing happens before the menu's first
    // frame, which sees R and restarts the scene.
    const int restart = r.firstReload();
    ASSERT_GT(restart, over);
    // The count starts at the death frame. One second is 50 frames, and up to two more are allowed
    // for the countdown's end and the frame that reads R.
    EXPECT_GE(restart - over, 50);  // one second of 0.02 s frames
    EXPECT_LE(restart - over, 52);
    // The menu must stay hidden and time must run for the whole countdown, although R is already
    // held in part of it.
    for (int k = over; k < restart; ++k) {
        EXPECT_FALSE(r.frames[k].menu) << "frame " << k;
        EXPECT_EQ(r.frames[k].timeScale, 1.0f) << "frame " << k;
    }
    EXPECT_EQ(r.frames[restart].timeScale, 0.0f);  // set after the load request, undone by the new scene
    EXPECT_EQ(r.frames[restart + 1].timeScale, 1.0f);
    // A reload of the same scene is listed as a visit of its own, so a restart shows as the name
    // twice.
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
    // Right is held from the first frame and one jump is tapped at frame 45, 0.9 s in. With no R
    // among the events the run ends on the menu, 4.8 s after the start.
    o.inputText =
        R"({"events": [{"frame": 0, "axis": "Horizontal", "value": 1}, {"frame": 45, "tap": "Space"}]})";
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0);
    const json& d = r.dump;
    EXPECT_EQ(d["timeScale"], 0.0);
    EXPECT_TRUE(objectOf(d, "game_controller/game_over_menu")["activeSelf"].get<bool>());
    EXPECT_FALSE(objectOf(d, "game_controller/hud")["activeSelf"].get<bool>());
    // The player stays dead for many frames before the dump, so counts of exactly 1 show that the
    // stop, the sound and the trigger are not repeated each frame.
    EXPECT_EQ(soundsStopped(d, "game_controller", "bgm"), 1);
    EXPECT_EQ(soundsPlayed(d, "player", "death"), 1);
    EXPECT_EQ(objectOf(d, "player")["animator"]["triggerCounts"]["Die"], 1);
    EXPECT_EQ(objectOf(d, "player")["animator"]["state"], "Die");
    EXPECT_TRUE(fieldsOf(d, "player", "Player")["isDie"].get<bool>());
}

// The second scene starts afresh (no coins counted, the bridge down behind the pit), so the level
// must be winnable from the continue point with nothing from before it.
TEST(Level01Replay, DeathAfterTheContinuePointResumesThereAndTheLevelIsStillWon) {
    Replay r = playReplay(
        {.scene = "Level1", .script = script("level01_spikes.json"), .frames = 900, .dumpEvery = 10});
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    const int over = r.firstDeath();
    ASSERT_GT(over, 0);
    EXPECT_NEAR(r.frames[over].player.x, 51.0f, 1.0f);  // the spikes
    // The load number is 2 at this death and R leads to Level1b, whereas the death in the pit led
    // back to Level1. In the new scene the number is 1 again.
    EXPECT_EQ(r.frames[over].loadNumber, 2);
    const int menu = r.firstMenu();
    ASSERT_GT(menu, over);
    EXPECT_EQ(r.first([](const ReplayFrame& f) { return f.loads > 1; }), 700);  // R at frame 700
    const int resumed = r.firstIn("Level1b");
    ASSERT_GT(resumed, 0);
    EXPECT_FLOAT_EQ(r.frames[resumed].player.x, 47.3f);  // placed on the continue spot
    // The search starts at `resumed`, and the third load is the exit: the first was Level1 and the
    // second Level1b.
    const int left = r.first([](const ReplayFrame& f) { return f.loads > 2; }, resumed);
    ASSERT_GT(left, resumed) << "the exit of the second scene is reached";
    // Starts one frame after the resume and stops before the exit, so the frames in which a scene
    // changes are not judged.
    for (int k = resumed + 1; k < left; ++k)
        ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;

    const json* inSecond = nullptr;
    // Keeps the last dump of the second scene, because the final dump already belongs to the scene
    // after the exit.
    for (const json& d : r.result.dumps)
        if (d["scene"]["name"] == "Level1b") inSecond = &d;
    ASSERT_NE(inSecond, nullptr);
    EXPECT_EQ((*inSecond)["scene"]["buildIndex"], 3);
    EXPECT_FALSE(objectOf(*inSecond, "continue_point")["activeSelf"].get<bool>());
    EXPECT_EQ(fieldsOf(*inSecond, "game_controller", "GameManager")["LoadNumber"], 1);
    // The stopped time of the menu must not carry over into the scene that R loads.
    EXPECT_EQ((*inSecond)["timeScale"], 1.0);

    const CampaignLoad campaign = loadCampaign(kCampaign);
    ASSERT_TRUE(campaign.ok());
    ASSERT_GT(campaign.campaign.scenes.size(), 4u);
    EXPECT_EQ(r.result.scenesVisited,
              (std::vector<std::string>{"Level1", "Level1b", campaign.campaign.scenes[4].name}));
    EXPECT_EQ(r.result.dump["scene"]["buildIndex"], 4);
}

TEST(Level01Replay, TipIsLockedUntilTheAdvertRewardOnTheMainThread) {
    Replay r = playReplay({.scene = "Level1", .script = script("level01_tip.json"), .frames = 80});
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    // Frozen from the tip button (frame 10) until the close button (frame 40).
    EXPECT_FLOAT_EQ(r.frames[12].player.x, r.frames[38].player.x);
    EXPECT_GT(r.frames[60].player.x, r.frames[40].player.x + 1.0f);
    const json& dump = r.result.dump;
    // The unlock is kept in the store under the level's name, and a single advert request paid for
    // it.
    EXPECT_EQ(dump["store"]["Level1"], 1);
    EXPECT_EQ(dump["adverts"]["requests"], 1);
    EXPECT_EQ(fieldsOf(dump, "game_controller", "GameManager")["adNumber"], 1);
    EXPECT_FALSE(objectOf(dump, "game_controller/tip_locked")["activeSelf"].get<bool>());
    EXPECT_FALSE(objectOf(dump, "game_controller/tip_open")["activeSelf"].get<bool>());
    bool dropped = false;
    // Looks for the word "thread" in any of the runner's messages, which is where a reward
    // arriving off the main thread is reported. A message reworded without it would fail here.
    for (const std::string& m : r.result.messages) dropped = dropped || m.find("thread") != std::string::npos;
    EXPECT_TRUE(dropped) << testing::PrintToString(r.result.messages);
}

TEST(Level01Replay, TipStatesFrameByFrame) {
    HeadlessOptions o;
    o.campaignDir = kCampaign;
    o.scene = "Level1";
    o.frames = 45;
    o.inputFile = script("level01_tip.json");
    std::vector<std::pair<bool, bool>> panels;  // (Tip, tips) after each frame
    o.afterFrame = [&](Engine& e, int) {
        // The callback runs once after each frame and appends one pair, so the index into `panels`
        // is the frame number. Both panels must be found while inactive too, as the results are
        // used without a null check.
        panels.emplace_back(e.scene().findById("game_controller/tip_locked")->activeSelf(),
                            e.scene().findById("game_controller/tip_open")->activeSelf());
    };
    ASSERT_EQ(runHeadless(o).exitCode, 0);
    // The frame before the tip button is pressed; the pair changes in the very frame of the press.
    EXPECT_EQ(panels[9], std::make_pair(false, false));
    EXPECT_EQ(panels[10], std::make_pair(true, false));   // locked
    EXPECT_EQ(panels[27], std::make_pair(true, false));   // the other thread's reward was dropped
    EXPECT_EQ(panels[30], std::make_pair(false, true));   // unlocked by the reward
    EXPECT_EQ(panels[40], std::make_pair(false, false));  // closed
}

TEST(Level01Replay, InTouchModeTheJoystickAndButtonsAloneSteer) {
    Replay r = playReplay({.scene = "Level1", .script = script("level01_touch.json"), .frames = 140});
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    // The player still stands at its starting x after 20 frames, so key events before the joystick
    // is touched have had no effect.
    EXPECT_FLOAT_EQ(r.frames[19].player.x, -6.0f);  // the keyboard moved nothing
    // 34 frames at 6 units a second are about 4.1 units, which leaves room for the joystick's way
    // to full deflection.
    EXPECT_GT(r.frames[59].player.x, r.frames[25].player.x + 3.0f);
    EXPECT_FLOAT_EQ(r.frames[69].player.x, r.frames[62].player.x);  // let go: stands at once
    EXPECT_GT(r.frames[85].player.y, 1.5f);                         // the jump button
    const json& dump = r.result.dump;
    EXPECT_EQ(soundsPlayed(dump, "player", "jump"), 1);
    EXPECT_EQ(soundsPlayed(dump, "player", "attack"), 1);
    EXPECT_FALSE(fieldsOf(dump, "player", "Player")["Computer"].get<bool>());
}

TEST(Level01Replay, WithTwoThumbsThePlayerKeepsRunningWhileJumpingAndAttacking) {
    Replay r = playReplay(
        {.scene = "Level1", .script = script("level01_two_thumbs.json"), .frames = 110, .dt = kDt});
    ASSERT_EQ(r.result.exitCode, 0) << testing::PrintToString(r.result.messages);
    // The left thumb holds the joystick from frame 20 to 100; the right one taps jump at 40.
    // Full speed (6 units a second) from before the jump until it has landed.
    for (int k = 30; k + 10 <= 70; k += 10)
        EXPECT_NEAR(r.frames[k + 10].player.x - r.frames[k].player.x, 6.0f * 10 * kDt, 0.01f)
            << "frames " << k << " to " << k + 10;
    EXPECT_GT(r.frames[60].player.y, 2.0f);
    EXPECT_TRUE(r.frames[109].alive);
    const json& dump = r.result.dump;
    EXPECT_EQ(soundsPlayed(dump, "player", "jump"), 1);
    EXPECT_EQ(soundsPlayed(dump, "player", "attack"), 1);
    // Both fingers must be gone at the end; one left over would mean that an up event was matched
    // to the wrong pointer.
    EXPECT_TRUE(dump["pointers"].empty());
}

TEST(Level01Replay, TheOnScreenControlsAreLiveOnlyInTouchMode) {
    struct Case {
        bool touch;
        bool live;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        HeadlessOptions o;
        o.campaignDir = TRAP_SOURCE_DIR "/levels";
        o.scene = "Level1";
        o.frames = 40;
        // Touch mode is Computer set to false, hence the turned condition. The same tap on the
        // jump button is sent in both modes, so the mode alone decides whether a jump is heard.
        o.inputText = std::string(R"({"set": {"Player.Computer": )") + (c.touch ? "false" : "true") +
                      R"(}, "events": [{"frame": 10, "pointer": "down", "finger": 0, "at": [1160, 580]},
                                      {"frame": 12, "pointer": "up", "finger": 0}]})";
        bool sawRects = false;
        o.afterFrame = [&](Engine& e, int) {
            for (const char* id : {"touch/rocker", "touch/jump_button", "touch/attack_button"}) {
                const SceneObject* control = e.scene().findById(id);
                // ASSERT_NE returns from this callback and not from the test, so the run goes on
                // after a failure here.
                ASSERT_NE(control, nullptr) << id;
                EXPECT_EQ(control->get<OverlayRect>()->live(), c.live) << id;
                EXPECT_TRUE(control->activeInHierarchy())
                    << id << ": the player reads the joystick in both modes";
            }
            sawRects = true;
        };
        HeadlessResult r = runHeadless(o);
        ASSERT_EQ(r.exitCode, 0) << messagesOf(r);
        // Without this the checks in the callback could pass by not having run at all.
        EXPECT_TRUE(sawRects);
        EXPECT_EQ(soundsPlayed(r.dump, "player", "jump"), c.live ? 1 : 0) << "touch " << c.touch;
    }
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
