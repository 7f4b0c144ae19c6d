// Headless replays of level 3, the moving traps: the walkthrough to level 4, the crusher's death
// and restart, and the continue point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/physics.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Runs input scripts through level 3 and checks them from two sides: the frame record and final
// result that playReplay returns, and, for the walkthrough, what a look callback gathers in a
// Level3Pieces while the scene is live. The same walkthrough is then repeated with shifted inputs
// and at two other frame rates, so its timing needs slack. Two shorter scripts die on purpose and
// follow where the player comes back. There the helper that finds the death frame has to run
// first, as later checks index the frames with it.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/gadgets/replays/" + name; }

// What the level's moving pieces did, looked at while level 3 was the scene.
struct Level3Pieces {
    // Overwritten on each look, so after the run it holds the angle from the last frame spent in
    // level 3.
    float logRotation = 0.0f;
    bool crusherFrozen = false;
    float crusherY = 0.0f;
    bool plankShown = false;
    // Starts far above the level so that the first position seen replaces it in the running
    // minimum.
    float plankLowest = 100.0f;
    bool lateSpikesShown = false;
    int patrollerTurns = 0;
    // Starts at 1 so that a patroller first seen at scale 1 isn't counted as having turned.
    float lastPatrollerScale = 1.0f;
};

TEST(Level03Replay, WalkthroughPassesEveryMovingTrapAndTheExitLoadsLevel4) {
    Level3Pieces seen;
    const Replay r =
        playReplay({.scene = "Level3",
                    .script = script("level03_walkthrough.json"),
                    .frames = 960,
                    .look = [&seen](Engine& e, int) {
                        // The ids below are looked up in level 3, so looking stops once the exit
                        // has loaded level 4. The last values read then stay in seen for the
                        // checks.
                        if (e.sceneName() != "Level3") return;
                        Scene& s = e.scene();
                        seen.logRotation = s.findById("log")->transform().rotation();
                        SceneObject* crusher = s.findById("crusher");
                        seen.crusherFrozen = crusher->get<Body>()->constraints() == Constraints::FreezeAll;
                        seen.crusherY = crusher->transform().position().y;
                        SceneObject* plank = s.findById("plank");
                        // Once true this stays true, so it doesn't matter whether the plank is
                        // still active when the player leaves. The crusher and late spikes are
                        // judged by their last state instead.
                        seen.plankShown = seen.plankShown || plank->activeSelf();
                        seen.plankLowest = std::min(seen.plankLowest, plank->transform().position().y);
                        seen.lateSpikesShown = s.findById("late_spikes")->activeSelf();
                        const float scale = s.findById("patroller")->transform().localScale().x;
                        // A turn shows as a change of the x scale between two looks, such as 1 to
                        // -1, which adds one.
                        if (scale != seen.lastPatrollerScale) ++seen.patrollerTurns;
                        seen.lastPatrollerScale = scale;
                    }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level3", "Level4"}));

    const int left = r.firstOutside("Level3");
    // Requires more than 800 frames in the level, which also rules out a missing exit frame before
    // the loop below uses left as its bound.
    ASSERT_GT(left, 800);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    // Has to hold before saved is used as an index on the next line.
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 31.0f, 1.0f);

    EXPECT_TRUE(seen.crusherFrozen) << "the crusher froze where it landed";
    EXPECT_NEAR(seen.crusherY, 0.8f, 0.2f);
    EXPECT_NEAR(seen.logRotation, 60.0f, 3.0f) << "the log swung from -60 to about +60 degrees";
    EXPECT_TRUE(seen.plankShown);
    EXPECT_LT(seen.plankLowest, -5.0f) << "the plank dropped";
    EXPECT_TRUE(seen.lateSpikesShown);
    EXPECT_GE(seen.patrollerTurns, 1) << "the patroller turned at a stop";
    EXPECT_EQ(r.result.dump["store"]["Land2"], 1);
}

TEST(Level03Replay, WalkthroughWinsNineTriesInTenWithEveryInputUpTo3FramesOff) {
    const ToleranceResult t = measureTolerance({.scene = "Level3",
                                                .script = script("level03_walkthrough.json"),
                                                .frames = 960,
                                                .tries = 30,
                                                .seed = 3});
    ASSERT_EQ(t.exitCode, 0) << describeLosses(t);
    EXPECT_TRUE(t.unperturbedWins);
    // With 30 tries, 0.9 means at least 27 wins.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level03Replay, WalkthroughWinsAt30And144FramesASecond) {
    // The script was timed for 960 frames at 60 a second, which is 16 seconds. Dividing by dt
    // keeps that length: about 480 frames at 30 a second and about 2304 at 144.
    for (const float dt : {1.0f / 30.0f, 1.0f / 144.0f}) {
        const Replay r = playReplay({.scene = "Level3",
                                     .script = script("level03_walkthrough.json"),
                                     .frames = static_cast<int>(960 / 60.0f / dt),
                                     .dt = dt});
        ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
        EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level3", "Level4"}))
            << "at " << dt << " s a frame";
    }
}

TEST(Level03Replay, RunningUnderTheCrusherKillsAndRRestarts) {
    const Replay r = playReplay({.scene = "Level3", .script = script("level03_crusher.json"), .frames = 200});
    int death = -1;
    // A fatal failure inside a helper returns from the helper alone. The wrapper ends this test
    // too, so the -1 in death is never used as an index.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level3", death));
    EXPECT_NEAR(r.frames[death].player.x, 0.0f, 1.2f) << "under the crusher";
    expectMenuOneSecondAfter(r, "Level3", death);
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 170);
    // The frame after the reload is the one that shows the player back at the start, at x -8.
    EXPECT_TRUE(r.frames[restart + 1].alive);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.01f);
}

TEST(Level03Replay, DeathUnderTheLogResumesAtTheContinuePoint) {
    const Replay r =
        playReplay({.scene = "Level3", .script = script("level03_continue.json"), .frames = 640});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level3", death));
    EXPECT_NEAR(r.frames[death].player.x, 36.0f, 1.5f) << "under the log";
    // The player comes back at 31.5, near where the walkthrough saves, and not at the level's
    // start.
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level3", death, 31.5f, 0.01f));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
