// Headless replays of level 12, the copycats: the walkthrough to level 13, a jump under the
// hanging spikes, and the continue point.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "hazards/slime.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The directory macro must be a string literal, because it is joined to the path at compile time
// before the name is appended.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/hazards/replays/" + name; }

// The first frame each copycat was seen dead (-1: never), while level 12 was the scene.
struct Copycats {
    // An id enters the map when its copycat is first found dead, so a survivor has no entry at all
    // and size() counts the dead.
    std::map<std::string, int> diedAt;
    bool secondPackShown = false;
};

// The returned callback holds a reference to c and writes to it while the replay runs, so c must
// outlive the playReplay call that is given it.
std::function<void(Engine&, int)> watchCopycats(Copycats& c) {
    return [&c](Engine& e, int frame) {
        // The pointers found below are used without a null check, so the lookups must stop once
        // the walkthrough has moved on to a scene without these ids.
        if (e.sceneName() != "Level12") return;
        Scene& s = e.scene();
        // Once true it stays true, so the flag still tells that the pack was shown even if it is
        // hidden again later.
        c.secondPackShown = c.secondPackShown || s.findById("second_pack")->activeSelf();
        for (const char* id :
             {"copycat_1", "copycat_2", "copycat_3", "copycat_4", "copycat_5", "copycat_6"}) {
            // Keeps the first frame of death. Without this, each later frame would overwrite the
            // entry and the timing checks would see the last frame instead.
            if (c.diedAt.contains(id)) continue;
            SceneObject* o = s.findById(id);
            if (!o->get<SHIlaimu>()->isAlive) c.diedAt[id] = frame;
        }
    };
}

TEST(Level12Replay, WalkthroughSetsBothPacksJumpingIntoTheHangingSpikes) {
    Copycats c;
    const Replay r = playReplay({.scene = "Level12",
                                 .script = script("level12_walkthrough.json"),
                                 .frames = 520,
                                 .look = watchCopycats(c)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level12", "Level13"}));

    // The first frame outside the level bounds the loop below, and asserting it above 400 also
    // keeps that loop from passing with few or no frames to look at.
    const int left = r.firstOutside("Level12");
    ASSERT_GT(left, 400);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 14.0f, 1.0f);

    EXPECT_TRUE(c.secondPackShown);
    // This has to be fatal and come before the loops, because diedAt[id] on a missing id would
    // insert 0 and compare that. The watcher looks at six ids, so a size of six means each of them
    // is present.
    ASSERT_EQ(c.diedAt.size(), 6u) << "every copycat died";
    // Each pack died within a few frames of the jump that set it off.
    for (const char* id : {"copycat_1", "copycat_2", "copycat_3"}) EXPECT_NEAR(c.diedAt[id], 30, 8) << id;
    // The tolerance accepts frames 275 to 291, while the first pack must die in 22 to 38. The
    // second pack therefore outlives the first by at least 237 frames, which shows that one jump
    // does not set off both.
    for (const char* id : {"copycat_4", "copycat_5", "copycat_6"}) EXPECT_NEAR(c.diedAt[id], 283, 8) << id;
}

TEST(Level12Replay, WalkthroughWinsWithHumanTiming) {
    // Over 24 tries a win rate of 0.9 takes 22 wins, as 21 of 24 is only 0.875. The script and
    // frame count match the exact walkthrough above, so a change to one belongs in both.
    const ToleranceResult t = measureTolerance({.scene = "Level12",
                                                .script = script("level12_walkthrough.json"),
                                                .frames = 520,
                                                .tries = 24,
                                                .seed = 12});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level12Replay, JumpingOverTheFirstPackPutsYourHeadInTheSpikesAndRRestarts) {
    const Replay r =
        playReplay({.scene = "Level12", .script = script("level12_copycats.json"), .frames = 240});
    // The helper fills death in. A fatal failure inside a helper ends only the helper, so the
    // ASSERT_NO_FATAL_FAILURE wrapper is what stops this test from going on to index frames with
    // -1.
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level12", death, 110));
    EXPECT_GT(r.frames[death].player.x, 3.0f) << "under the hanging spikes";
    EXPECT_GT(r.frames[death].player.y, 1.0f) << "in the air";
    expectMenuOneSecondAfter(r, "Level12", death);
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 200);
    // The frame after the reload is the one examined, where the player must be alive and back at
    // the start near x -8.
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.2f);
    EXPECT_TRUE(r.frames[restart + 1].alive);
}

TEST(Level12Replay, WalkingIntoTheFloorSpikesPastTheContinuePointResumesThere) {
    const Replay r =
        playReplay({.scene = "Level12", .script = script("level12_continue.json"), .frames = 420});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level12", death));
    EXPECT_NEAR(r.frames[death].player.x, 21.2f, 0.5f) << "at the floor spikes";
    // The resumed player is expected near x 15, well past the start at -8 and short of the spikes
    // at 21.2.
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level12", death, 15.0f, 0.2f));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
