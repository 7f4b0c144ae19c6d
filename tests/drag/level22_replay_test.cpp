// Headless replays of level 22, hands on: the walkthrough that works the three pieces on the
// screen to level 23, and the step piece pressed while the player is on the bridge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/drag/replays/" + name; }

// One entry per frame. The defaults stand for a frame outside Level22, so an entry taken after the
// exit says nothing about the real pieces.
struct PiecesFrame {
    Vec3 lever{};
    Vec3 stepPiece{};
    bool gate = true;
    bool bridge = false;
    bool step = false;
};

// The vector is held by reference and must outlive the replay that fills it.
std::function<void(Engine&, int)> recordInto(std::vector<PiecesFrame>& frames) {
    return [&frames](Engine& e, int) {
        PiecesFrame f;
        if (e.sceneName() == "Level22") {
            Scene& s = e.scene();
            f.lever = s.findById("lever")->transform().position();
            f.stepPiece = s.findById("step_piece")->transform().position();
            f.gate = s.findById("gate")->activeSelf();
            f.bridge = s.findById("bridge")->activeSelf();
            f.step = s.findById("step")->activeSelf();
        }
        // Pushed outside the scene check, so frames of other scenes get an entry too. This keeps
        // seen[k] in step with r.frames[k]; skipping them would shift the later indices after a
        // scene change.
        frames.push_back(f);
    };
}

TEST(Level22Replay, WalkthroughWorksTheLeverTheBridgeAndTheStepAndLoadsLevel23) {
    std::vector<PiecesFrame> seen;
    const Replay r = playReplay({.scene = "Level22",
                                 .script = script("level22_walkthrough.json"),
                                 .frames = 480,
                                 .look = recordInto(seen)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level22", "Level23"}));
    const int left = r.firstOutside("Level22");
    // Also guarantees that the fixed frames read below, up to 290, were recorded in Level22 and
    // are not default entries.
    ASSERT_GT(left, 400);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;

    // The sampled frames lie on either side of each press: no bridge at 80 but one at 95, and a
    // gate still shut at 80 but open at 105.
    EXPECT_TRUE(seen[80].gate && !seen[80].bridge);
    EXPECT_TRUE(seen[95].bridge && !seen[95].step) << "the bridge piece lays the bridge";
    EXPECT_FALSE(seen[105].gate) << "the lever's press opens the gate";
    // The lever follows the pointer 100 px down its slot, no further, and springs back.
    const float leverStart = seen[90].lever.y;
    EXPECT_NEAR(seen[125].lever.y - leverStart, 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(seen[135].lever.y, leverStart);
    // Only y may change during the pull; the unchanged x shows that the lever came back to the
    // same place in its slot.
    EXPECT_FLOAT_EQ(seen[135].lever.x, seen[90].lever.x);
    // One press does both things, raising the step and taking the bridge away, which is what the
    // pit test below relies on.
    EXPECT_TRUE(seen[290].step && !seen[290].bridge) << "the step piece raises the step";
    EXPECT_FLOAT_EQ(seen[290].stepPiece.y, 280.0f) << "and jumps to its first mark";
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 18.5f, 1.0f);
    EXPECT_GT(r.frames[saved].player.y, 3.0f) << "on the cliff top";
}

TEST(Level22Replay, PressingTheStepPieceOnTheBridgeDropsThePlayerIntoThePit) {
    std::vector<PiecesFrame> seen;
    const Replay r = playReplay({.scene = "Level22",
                                 .script = script("level22_bridge.json"),
                                 .frames = 360,
                                 .look = recordInto(seen)});
    int death = -1;
    // Stops here if the helper fails, because `death` indexes the frames further down.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level22", death, 200));
    // Frames 199 and 201 enclose the press: the bridge is there just before it and gone just
    // after, while the player at frame 200 is between x = 4.2 and 5.2.
    EXPECT_TRUE(seen[199].bridge);
    EXPECT_FALSE(seen[201].bridge);
    EXPECT_NEAR(r.frames[200].player.x, 4.7f, 0.5f) << "halfway over";
    EXPECT_LT(r.frames[death].player.y, -6.0f);
    expectMenuOneSecondAfter(r, "Level22", death);
    const int restart = r.firstReload();
    // The reload has to follow the death, and the frame after it is the first one read for the
    // fresh level.
    ASSERT_GT(restart, death);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -6.0f, 0.1f);
    EXPECT_TRUE(seen[static_cast<std::size_t>(restart + 1)].gate) << "a restart closes the gate again";
}

TEST(Level22Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    // With 30 tries a rate of 0.9 needs 27 wins, so three shifted runs may fail.
    const ToleranceResult t = measureTolerance({.scene = "Level22",
                                                .script = script("level22_walkthrough.json"),
                                                .frames = 480,
                                                .tries = 30,
                                                .seed = 22});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
