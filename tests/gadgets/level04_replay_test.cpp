// Headless replays of level 4: the walkthrough with the Clever achievement and its banner, the
// third land earning "AllLand", the trapdoor's death and restart, and the continue point.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Drives level 4 with input scripts and compares the outcome with fixed positions, frames and
// store entries. The walkthrough goes through walk(), which fills a Level4Seen from a look
// callback and is shared by two tests: one runs it with the default store path, the other with a
// store file that already holds two lands, so that the same play completes the set. Further runs
// shift the inputs or change the frame rate. The two death scripts first find the death frame
// through a helper and then use it to check the place of death and the return.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/gadgets/replays/" + name; }

// What the walkthrough saw of level 4 while it was the scene.
struct Level4Seen {
    bool cleverBanner = false;
    bool landsBanner = false;
    // The Clever banner is an overlay toast: its centre in screen pixels (y down) once shown.
    float cleverBannerHighest = 1.0e9f;
    // Keeps the position from the last frame in which the banner was active, since hidden frames
    // don't update it.
    float cleverBannerLast = 0.0f;
    bool locked = false;  // the last post took the controls
    // Copied once, on the first frame the controls are seen locked, so later changes of scale
    // don't reach the check.
    Vec3 lockedScale{};
    // The starting values of this and the next field lie on the far side of what is measured: 100
    // for a minimum, 0 for a maximum.
    float rusherMinX = 100.0f;
    float liftTop = 0.0f;
};

// The callback writes to the caller's seen during the replay, so the results are ready when this
// returns. Pass a fresh Level4Seen for each run, because the flags and extremes build on what is
// already there.
Replay walk(Level4Seen& seen, const std::string& store = "") {
    return playReplay(
        {.scene = "Level4",
         .script = script("level04_walkthrough.json"),
         .frames = 1150,
         .storePath = store,
         .look = [&seen](Engine& e, int) {
             // The objects below belong to level 4, and the run goes on after level 5 has loaded.
             if (e.sceneName() != "Level4") return;
             Scene& s = e.scene();
             SceneObject* clever = s.findById("banner_clever");
             seen.cleverBanner = seen.cleverBanner || clever->activeSelf();
             // The position counts while the banner is shown. A hidden banner's resting place
             // would otherwise mix into both the highest and the last value.
             if (clever->activeSelf()) {
                 seen.cleverBannerLast = clever->transform().position().y;
                 // Screen y grows downwards, so the highest point on the screen is the smallest y.
                 seen.cleverBannerHighest = std::min(seen.cleverBannerHighest, seen.cleverBannerLast);
             }
             seen.landsBanner = seen.landsBanner || s.findById("banner_lands")->activeSelf();
             SceneObject* player = s.findById("player");
             // The second condition limits this to the first locked frame.
             if (player->get<Player>()->CantMoveX && !seen.locked) {
                 seen.locked = true;
                 seen.lockedScale = player->transform().localScale();
             }
             seen.rusherMinX = std::min(seen.rusherMinX, s.findById("rusher")->transform().position().x);
             seen.liftTop = std::max(seen.liftTop, s.findById("lift")->transform().position().y);
         }});
}

TEST(Level04Replay, WalkthroughEarnsCleverWithItsBannerAndTheExitLoadsLevel5) {
    Level4Seen seen;
    const Replay r = walk(seen);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level4", "Level5"}));

    const int left = r.firstOutside("Level4");
    // More than 1000 of the 1150 frames must pass in level 4, and the loop below then requires the
    // player to be alive, with no game over, in each of them.
    ASSERT_GT(left, 1000);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 32.0f, 1.0f);

    const auto& store = r.result.dump["store"];
    EXPECT_EQ(store["Clever"], 1);
    EXPECT_EQ(store["Land3"], 1);
    EXPECT_FALSE(store.contains("AllLand")) << "lands 1 and 2 were never reached in this run";
    EXPECT_TRUE(seen.cleverBanner);
    EXPECT_FALSE(seen.landsBanner);
    constexpr float kScreenBottom = 720.0f;
    constexpr float kBannerHalfHeight = 35.0f;
    // The banner is in view when its lower edge is at or above the screen's bottom: a centre of
    // 685 or less, as 685 + 35 = 720.
    EXPECT_LE(seen.cleverBannerHighest + kBannerHalfHeight, kScreenBottom) << "slid wholly into view";
    // The opposite case uses the upper edge: the last centre must be greater than 755, so that no
    // part of the banner is left on the screen.
    EXPECT_GT(seen.cleverBannerLast - kBannerHalfHeight, kScreenBottom)
        << "sent off the screen again four seconds after the show";
    EXPECT_EQ(soundsPlayed(r.result.dump, "clever_post", "banner"), 1);

    EXPECT_LT(seen.rusherMinX, 12.0f) << "the block rushed in";
    EXPECT_NEAR(seen.liftTop, 6.8f, 0.15f) << "the lift froze at the top";
    EXPECT_TRUE(seen.locked);
    // Compared exactly, including the z scale of 0.
    EXPECT_EQ(seen.lockedScale, (Vec3{1.0f, 1.0f, 0.0f}));
}

TEST(Level04Replay, WalkthroughWinsNineTriesInTenWithEveryInputUpTo3FramesOff) {
    const ToleranceResult t = measureTolerance({.scene = "Level4",
                                                .script = script("level04_walkthrough.json"),
                                                .frames = 1150,
                                                .tries = 30,
                                                .seed = 4});
    ASSERT_EQ(t.exitCode, 0) << describeLosses(t);
    EXPECT_TRUE(t.unperturbedWins);
    // At least 27 of the 30 shifted runs have to reach the goal.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level04Replay, WalkthroughWinsAt30And144FramesASecond) {
    // 1150 frames at 60 a second are about 19.2 seconds, so the slower rate gets about 575 frames
    // and the faster one about 2760.
    for (const float dt : {1.0f / 30.0f, 1.0f / 144.0f}) {
        const Replay r = playReplay({.scene = "Level4",
                                     .script = script("level04_walkthrough.json"),
                                     .frames = static_cast<int>(1150 / 60.0f / dt),
                                     .dt = dt});
        ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
        EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level4", "Level5"}))
            << "at " << dt << " s a frame";
    }
}

TEST(Level04Replay, TheThirdLandEarnsAllLandWithItsBanner) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's store.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trapworks-level04-lands-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string store = (dir / "store.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before walk() starts the engine on it. Lands 1 and 2 are already earned here, and the
    // walkthrough adds the third.
    std::ofstream(store) << R"({"Land1": 1, "Land2": 1})";
    Level4Seen seen;
    const Replay r = walk(seen, store);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.dump["store"]["AllLand"], 1);
    // The counterpart of the first test, where the same walkthrough without the two earlier lands
    // must leave this banner hidden.
    EXPECT_TRUE(seen.landsBanner);
    EXPECT_EQ(soundsPlayed(r.result.dump, "land", "banner"), 1);
    std::filesystem::remove_all(dir);
}

TEST(Level04Replay, TrapdoorDeathAndRRestart) {
    const Replay r =
        playReplay({.scene = "Level4", .script = script("level04_trapdoor.json"), .frames = 250});
    int death = -1;
    // Stops the test if no death was found, since death would still be -1 and the next lines index
    // with it.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level4", death));
    EXPECT_LT(r.frames[death].player.y, -6.0f) << "fell through the trapdoor into the pit";
    EXPECT_NEAR(r.frames[death].player.x, 3.0f, 1.5f);
    expectMenuOneSecondAfter(r, "Level4", death);
    // The reload must come at frame 220 exactly, which leaves 29 more frames in the 250 of this
    // run.
    EXPECT_EQ(r.firstReload(), 220);
}

TEST(Level04Replay, DeathOnTheSpikesAheadResumesAtTheContinuePoint) {
    const Replay r =
        playReplay({.scene = "Level4", .script = script("level04_continue.json"), .frames = 570});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level4", death));
    // Accepts 37.2 to 38.4, a few units past the point where the player comes back.
    EXPECT_NEAR(r.frames[death].player.x, 37.8f, 0.6f) << "ran into the spikes that came up ahead";
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level4", death, 32.5f, 0.01f));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
