// Headless replays of level 17, upside down: the walkthrough to level 18, the kicked rock hitting
// a player who jumps the pit too soon, and the room's floor carrying a player who stops into the
// ceiling spikes after the continue point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/physics.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// TRAP_SOURCE_DIR has to be a string literal: it joins the literal after it at compile time,
// before name is appended.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/gadgets/replays/" + name; }

// What the walkthrough's look callback last saw in Level17. The bed and the rock start at values
// that fail the checks on them, so a callback that never ran could not pass those.
struct Level17Pieces {
    float bedY = 0.0f;
    float bedScaleY = 1.0f;
    float rockHighest = -10.0f;
    float tileY[3] = {0.0f, 0.0f, 0.0f};
};

TEST(Level17Replay, WalkthroughWaitsForTheRockOutrunsTheRoomAndTheExitLoadsLevel18) {
    Level17Pieces seen;
    const Replay r = playReplay({.scene = "Level17",
                                 .script = script("level17_walkthrough.json"),
                                 .frames = 520,
                                 .look = [&seen](Engine& e, int) {
                                     // The replay runs on into Level18, so returning here keeps
                                     // the readings of the last Level17 frame.
                                     if (e.sceneName() != "Level17") return;
                                     Scene& s = e.scene();
                                     SceneObject* bed = s.findById("spike_bed");
                                     seen.bedY = bed->transform().position().y;
                                     seen.bedScaleY = bed->transform().localScale().y;
                                     // Only the rock keeps a running maximum; the other readings
                                     // are overwritten on each Level17 frame and end as final
                                     // positions.
                                     seen.rockHighest = std::max(
                                         seen.rockHighest, s.findById("rock")->transform().position().y);
                                     for (int k = 0; k < 3; ++k) {
                                         // The ids count from 1 and the array from 0, so
                                         // room_tile1 goes to tileY[0].
                                         const std::string id = "room_tile" + std::to_string(k + 1);
                                         seen.tileY[k] = s.findById(id)->transform().position().y;
                                     }
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level17", "Level18"}));
    const int left = r.firstOutside("Level17");
    // Without this floor, a run that left the level early would have the loop below check only a
    // few frames.
    ASSERT_GT(left, 400);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    // The result is -1 when nothing was saved, as the rock test expects, so it must be checked
    // before it serves as an index.
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 11.0f, 1.0f);
    EXPECT_GT(seen.bedY, 4.5f) << "the spike bed fell up to the ceiling";
    EXPECT_EQ(seen.bedScaleY, -1.0f) << "turned upside down";
    EXPECT_GT(seen.rockHighest, 1.0f) << "the rock was kicked up out of its pit";
    EXPECT_GT(seen.tileY[0], 4.5f) << "the first tiles fell up behind the player";
    EXPECT_GT(seen.tileY[1], 4.5f);
    // The bar is 0.05 above -0.25, the height at which the room test finds room_tile1 after a
    // resume, so a slight rise is enough.
    EXPECT_GT(seen.tileY[2], -0.2f) << "the last one was on its way";
}

TEST(Level17Replay, JumpingThePitWhileTheRockIsUpKillsAndRRestarts) {
    const Replay r = playReplay(
        {.scene = "Level17", .script = script("level17_rock.json"), .frames = 330, .watch = {"rock"}});
    int death = -1;
    // A fatal failure inside the helper returns only from the helper. The wrapper ends this test
    // as well, before a death still at -1 could be used as an index.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level17", death, 163));
    EXPECT_GT(r.frames[death].player.x, 5.5f) << "over the pit";
    EXPECT_GT(r.frames[death].player.y, 1.0f) << "in the air";
    EXPECT_GT(r.frames[death].watched.at("rock").y, 0.0f) << "the rock up beside it";
    EXPECT_EQ(r.firstSaved(), -1);
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 300);
    // The start position is read one frame after the reload: frame 301 of the 330 played.
    EXPECT_NEAR(r.frames[restart + 1].player.x, -11.0f, 0.01f);
}

TEST(Level17Replay, StoppingInTheRoomRidesATileIntoTheSpikesAndResumesAtTheContinuePoint) {
    const Replay r = playReplay(
        {.scene = "Level17", .script = script("level17_room.json"), .frames = 540, .watch = {"room_tile1"}});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level17", death, 370));
    EXPECT_NEAR(r.frames[death].player.x, 16.8f, 1.0f) << "on the first tile";
    EXPECT_GT(r.frames[death].player.y, 4.0f) << "carried up to the ceiling";
    int resumed = -1;
    // The continue point saves near x 11 in the walkthrough; the resume spot is fixed at 11.5,
    // within 0.01.
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level17", death, 11.5f, 0.01f, resumed));
    EXPECT_NEAR(r.frames[resumed + 1].watched.at("room_tile1").y, -0.25f, 0.01f) << "the room is whole again";
}

TEST(Level17Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level17",
                                                .script = script("level17_walkthrough.json"),
                                                .frames = 520,
                                                .tries = 30,
                                                .seed = 17});
    // With 30 tries, a rate of 0.9 means at least 27 wins, so up to three losing shifts are
    // accepted.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
