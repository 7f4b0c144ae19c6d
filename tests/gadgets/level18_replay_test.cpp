// Headless replays of level 18, push blocks: the walkthrough to level 19, the cracked block
// breaking under a fourth landing, and the low block stopping a jump over the spikes after the
// continue point.
#include <gtest/gtest.h>

#include <string>

#include "gadgets/bounce.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Level 17's tests define a function with this same signature, so the enclosing TRAP_TEST_FILE
// namespace must differ between the two files or the definitions would clash at link time.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/gadgets/replays/" + name; }

// The blocks as the look callback last saw them in Level18. Tops and bottoms are worked out from
// the positions, so the checks can speak of the faces the player lands on or bumps.
struct Level18Pieces {
    float stepTop = 0.0f;
    float crackedTop = 0.0f;
    bool crackedThere = true;
    float bumpBottom = 0.0f;
    int bumps = 0;
};

TEST(Level18Replay, WalkthroughRaisesTheBlocksBumpsTheLowOneAndTheExitLoadsLevel19) {
    Level18Pieces seen;
    const Replay r = playReplay({.scene = "Level18",
                                 .script = script("level18_walkthrough.json"),
                                 .frames = 840,
                                 .look = [&seen](Engine& e, int) {
                                     // Once Level19 is loaded the callback stops reading, which
                                     // leaves the state at the moment of leaving.
                                     if (e.sceneName() != "Level18") return;
                                     Scene& s = e.scene();
                                     // The top lies 2.0 above the block's position: an expected
                                     // top of 1.1 means the position ended at -0.9.
                                     seen.stepTop = s.findById("step_block")->transform().position().y + 2.0f;
                                     SceneObject* cracked = s.findById("cracked_block");
                                     seen.crackedTop = cracked->transform().position().y + 2.0f;
                                     seen.crackedThere = cracked->activeSelf();
                                     SceneObject* bump = s.findById("bump_block");
                                     // The underside lies 0.3 below the position, so the expected
                                     // 10.0 puts the block itself at 10.3.
                                     seen.bumpBottom = bump->transform().position().y - 0.3f;
                                     // The count comes from the block's own PushWithJump, so the
                                     // test checks the touches it registered and not only how far
                                     // it moved.
                                     seen.bumps = bump->get<PushWithJump>()->touchNumber;
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level18", "Level19"}));
    const int left = r.firstOutside("Level18");
    ASSERT_GT(left, 700);
    // Frames from 0 up to, but not including, the first one outside Level18 are checked; ASSERT
    // stops at the first bad frame instead of reporting each later one.
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 8.0f, 1.0f);
    EXPECT_GT(r.frames[saved].player.y, 6.0f) << "up on the high ledge";
    EXPECT_NEAR(seen.stepTop, 1.1f, 1e-3f) << "two steps of 0.8 from -0.5";
    EXPECT_NEAR(seen.crackedTop, 4.1f, 1e-3f);
    // The walkthrough must leave the block standing, while the next test makes one landing more
    // and falls through.
    EXPECT_TRUE(seen.crackedThere) << "left after its third landing";
    EXPECT_EQ(seen.bumps, 3);
    EXPECT_NEAR(seen.bumpBottom, 10.0f, 1e-3f);
}

TEST(Level18Replay, AFourthLandingBreaksTheCrackedBlockAndRRestarts) {
    const Replay r =
        playReplay({.scene = "Level18", .script = script("level18_cracked.json"), .frames = 640});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level18", death, 435));
    EXPECT_NEAR(r.frames[death].player.x, 5.0f, 0.7f) << "in the cracked block's shaft";
    EXPECT_LT(r.frames[death].player.y, -1.0f);
    // Dying before any save is what makes the restart below go to the level's start at x -10 and
    // not to the continue point.
    EXPECT_EQ(r.firstSaved(), -1);
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 600);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -10.0f, 0.01f);
}

TEST(Level18Replay, JumpingUnderALowBlockDropsOntoTheSpikesAndResumesAtTheContinuePoint) {
    const Replay r = playReplay({.scene = "Level18", .script = script("level18_spikes.json"), .frames = 760});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level18", death, 600));
    // The two bounds bracket the spikes from 13.4 to 16.8, so a death elsewhere past the continue
    // point fails.
    EXPECT_GT(r.frames[death].player.x, 13.4f) << "over the spikes";
    EXPECT_LT(r.frames[death].player.x, 16.8f);
    // This call leaves out the resumed frame that the level 17 room test asks for, because nothing
    // is read after the resume here.
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level18", death, 8.5f, 0.01f));
}

TEST(Level18Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level18",
                                                .script = script("level18_walkthrough.json"),
                                                .frames = 840,
                                                .tries = 30,
                                                .seed = 18});
    // At least 27 of the 30 shifted runs have to reach the win.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
