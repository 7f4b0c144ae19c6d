// Headless replays of level 11, the guards that wake when they see you: the walkthrough to level
// 12, the first guard running down a player who walks its floor, and the continue point.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "hazards/chasers.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Gives the full path of a replay script, so the tests do not depend on the working directory.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/hazards/replays/" + name; }

// What the guards did while level 11 was the scene.
struct Guards {
    // The three flags latch: once true in any watched frame they stay true, so a state that lasts
    // one frame is not lost.
    bool firstWoke = false;
    bool gateWoke = false;
    bool gateGone = false;
    // Starts far to the right so that the first position seen replaces it. Left at 100 it would
    // pass the check against 28 by itself; the checks on the other gate flags rule that out.
    float gateLowestX = 100.0f;
};

// The returned function keeps a reference to `g`, which must outlive the replay, but its own copy
// of the scene name.
std::function<void(Engine&, int)> watchGuards(Guards& g, const std::string& scene) {
    return [&g, scene](Engine& e, int) {
        // The walkthrough ends in another level, where these ids need not exist, and the lookups
        // below are dereferenced without a check.
        if (e.sceneName() != scene) return;
        Scene& s = e.scene();
        g.firstWoke = g.firstWoke || s.findById("guard")->get<FollowPlayerX>()->isSee;
        // The guard is still looked up after it has been deactivated, so this relies on findById
        // returning inactive objects too.
        SceneObject* gate = s.findById("gate_guard");
        g.gateWoke = g.gateWoke || gate->get<FollowPlayerX>()->isSee;
        g.gateGone = g.gateGone || !gate->activeSelf();
        g.gateLowestX = std::min(g.gateLowestX, gate->transform().position().x);
    };
}

TEST(Level11Replay, WalkthroughSneaksPastTheFirstGuardAndLuresTheSecondIntoTheSpikes) {
    Guards g;
    const Replay r = playReplay({.scene = "Level11",
                                 .script = script("level11_walkthrough.json"),
                                 .frames = 640,
                                 .look = watchGuards(g, "Level11")});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level11", "Level12"}));

    const int left = r.firstOutside("Level11");
    ASSERT_GT(left, 500);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 20.0f, 1.0f);

    EXPECT_FALSE(g.firstWoke) << "the first guard slept through";
    EXPECT_TRUE(g.gateWoke);
    EXPECT_TRUE(g.gateGone) << "the second guard died in the spikes";
    // The guard comes from the right, so its lowest x shows how far it got. The spikes lie near x
    // 27, and staying above 28 means it never crossed them.
    EXPECT_GT(g.gateLowestX, 28.0f) << "and never got past them";
}

TEST(Level11Replay, WalkthroughWinsWithHumanTiming) {
    const ToleranceResult t = measureTolerance({.scene = "Level11",
                                                .script = script("level11_walkthrough.json"),
                                                .frames = 640,
                                                .tries = 24,
                                                .seed = 11});
    // With 24 tries, 0.9 asks for 21.6 wins, so 22 are needed and two losses are tolerated.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level11Replay, WalkingTheFloorWakesTheGuardWhoRunsYouDownAndRRestarts) {
    Guards g;
    const Replay r = playReplay({.scene = "Level11",
                                 .script = script("level11_guard.json"),
                                 .frames = 240,
                                 .look = watchGuards(g, "Level11")});
    int death = -1;
    // Stops the test if no death was found, before `death` serves as an index.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level11", death));
    EXPECT_TRUE(g.firstWoke);
    EXPECT_NEAR(r.frames[death].player.x, 3.5f, 1.0f) << "under the walkway, short of the guard's post";
    expectMenuOneSecondAfter(r, "Level11", death);
    const int restart = r.firstReload();
    // The reload falls in frame 200 of 240, which leaves frames of the new scene to inspect; the
    // first is restart + 1.
    EXPECT_EQ(restart, 200);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.2f);
    EXPECT_TRUE(r.frames[restart + 1].alive);
}

TEST(Level11Replay, RunningIntoTheSpikesPastTheContinuePointResumesThere) {
    const Replay r =
        playReplay({.scene = "Level11", .script = script("level11_continue.json"), .frames = 460});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level11", death));
    EXPECT_NEAR(r.frames[death].player.x, 26.8f, 0.5f) << "at the spikes";
    // The resume position, x 21, lies short of the spikes at about 26.8, so the player comes back
    // in front of the hazard and not on it.
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level11", death, 21.0f, 0.2f));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
