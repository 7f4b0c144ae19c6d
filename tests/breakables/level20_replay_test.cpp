// Headless replays of level 20, the loop: the walkthrough to level 21 (sent round once by the
// doorway, the crate pushed in, the log jumped), and the log that rolls into a player standing in
// its run, held at its start while the player stands on the plate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/breakables/replays/" + name; }

TEST(Level20Replay, WalkthroughGoesRoundOncePushesTheCrateInJumpsTheLogAndLoadsLevel21) {
    bool doorwayGone = false;
    bool crateGone = false;
    const Replay r = playReplay({.scene = "Level20",
                                 .script = script("level20_walkthrough.json"),
                                 .frames = 600,
                                 .look = [&](Engine& e, int) {
                                     if (e.sceneName() != "Level20") return;
                                     doorwayGone = !e.scene().findById("doorway")->activeSelf();
                                     crateGone = !e.scene().findById("crate")->activeSelf();
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level20", "Level21"}));
    const int left = r.firstOutside("Level20");
    ASSERT_GT(left, 500);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    // Sent round: the one frame in which the player jumps back from the doorway to the loop spot.
    const int sentRound = r.first([](const ReplayFrame& f) { return f.player.x < -11.0f; });
    ASSERT_GT(sentRound, 0);
    EXPECT_GT(r.frames[sentRound - 1].player.x, 4.5f);
    EXPECT_NEAR(r.frames[sentRound].player.x, -11.5f, 0.2f);
    EXPECT_EQ(r.first([](const ReplayFrame& f) { return f.player.x < -11.0f; }, sentRound + 30), -1)
        << "sent round once only";
    EXPECT_TRUE(doorwayGone && crateGone) << "the crate took the doorway away";
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 32.0f, 1.0f);
}

TEST(Level20Replay, ThePlateHoldsTheLogAndTheLogKillsAPlayerStandingInItsRun) {
    std::vector<float> logX;  // per frame
    const Replay r = playReplay({.scene = "Level20",
                                 .script = script("level20_log.json"),
                                 .frames = 700,
                                 .look = [&](Engine& e, int) {
                                     logX.push_back(e.scene().findById("log")->transform().position().x);
                                 }});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level20", death, 520));
    // On the plate from frame 406 to 470: the log stays at its start.
    for (int k = 420; k < 470; ++k)
        EXPECT_FLOAT_EQ(logX[static_cast<std::size_t>(k)], 30.0f) << "frame " << k;
    EXPECT_NEAR(r.frames[death].player.x, 23.8f, 0.3f);
    EXPECT_NEAR(logX[static_cast<std::size_t>(death)], 24.7f, 0.6f) << "the log reached the player";
    expectMenuOneSecondAfter(r, "Level20", death);
    const int restart = r.firstReload();
    ASSERT_GT(restart, death);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -4.0f, 0.01f);
    EXPECT_TRUE(r.frames[restart + 1].alive);
}

TEST(Level20Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level20",
                                                .script = script("level20_walkthrough.json"),
                                                .frames = 600,
                                                .tries = 30,
                                                .seed = 20});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
