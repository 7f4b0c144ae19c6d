// Headless replays of level 13, the rocks that follow you: the walkthrough to level 14, a stop in
// the open under the first rock, and a stop on the open ground under the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Replay files are found from the source directory, so the tests do not depend on the directory
// they are run from.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/hazards/replays/" + name; }

TEST(Level13Replay, WalkthroughOutrunsBothRocksAndTheFirstStaysOnTheRoof) {
    // Starts far above the heights expected of the rock, so the first std::min replaces it with a
    // real reading.
    float firstRockLowest = 100.0f;
    float firstRockEndX = 0.0f;
    float closestSecond = 100.0f;  // the second rock's bottom above the player's head, at its lowest
    // The ids in watch are the ones whose positions each frame carries in its watched map. Reading
    // an id that was not listed would make at() throw.
    const Replay r = playReplay({.scene = "Level13",
                                 .script = script("level13_walkthrough.json"),
                                 .frames = 460,
                                 .watch = {"first_rock", "second_rock"}});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level13", "Level14"}));
    const int left = r.firstOutside("Level13");
    ASSERT_GT(left, 350);
    // Stops at the first frame outside the level, so that readings from the next scene do not
    // enter the minimums.
    for (int k = 0; k < left; ++k) {
        const ReplayFrame& f = r.frames[k];
        ASSERT_TRUE(f.alive && !f.gameOver) << "frame " << k;
        firstRockLowest = std::min(firstRockLowest, f.watched.at("first_rock").y);
        // Overwritten on each pass, so after the loop it holds the rock's x in the last frame of
        // the level, which is where it came to rest.
        firstRockEndX = f.watched.at("first_rock").x;
        // Only frames past x 15 count towards the second rock's gap. Both half heights are taken
        // as 0.5, so a rock at y 2.0 over a player at y 0.5 leaves 2.0 - 0.5 - (0.5 + 0.5) = 0.5.
        if (f.player.x > 15.0f)
            closestSecond =
                std::min(closestSecond, f.watched.at("second_rock").y - 0.5f - (f.player.y + 0.5f));
    }
    EXPECT_NEAR(firstRockLowest, 4.7f, 0.05f) << "the first rock came to rest on the roof";
    EXPECT_NEAR(firstRockEndX, 10.0f, 0.1f) << "against the roof's lip";
    EXPECT_GT(closestSecond, 0.0f);
    // The upper bound also catches a run in which the player never passed x 15, since the gap
    // would then still be its starting 100.
    EXPECT_LT(closestSecond, 1.0f) << "the second rock came close";
}

TEST(Level13Replay, WalkthroughWinsWithHumanTiming) {
    // The seed is fixed, and the script and frame count are those of the walkthrough test, so this
    // measures how much slack that same route leaves.
    const ToleranceResult t = measureTolerance({.scene = "Level13",
                                                .script = script("level13_walkthrough.json"),
                                                .frames = 460,
                                                .tries = 24,
                                                .seed = 13});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

// One row per rock. The script member names a replay file and is passed through the script()
// function to get its full path.
struct StopCase {
    const char* name;
    const char* script;
    int frames;
    const char* rock;
    float x;  // where the player stopped
};
// GoogleTest picks this overload up by its name and signature, and failures then show the case
// name instead of the raw bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Level13Stop : public ::testing::TestWithParam<StopCase> {};

TEST_P(Level13Stop, StoppingInTheOpenBringsTheRockDownOnYou) {
    const StopCase& c = GetParam();
    const Replay r =
        playReplay({.scene = "Level13", .script = script(c.script), .frames = c.frames, .watch = {c.rock}});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    const int death = r.firstDeath();
    // Must be fatal, because death is used as an index into the frames on the next line.
    ASSERT_GT(death, 0);
    const ReplayFrame& f = r.frames[death];
    EXPECT_NEAR(f.player.x, c.x, 0.3f);
    // The rock is compared with where the player actually was and not with c.x, so the two 0.3
    // tolerances do not add up into a rock that missed.
    EXPECT_NEAR(f.watched.at(c.rock).x, f.player.x, 0.3f) << "right above the player";
    EXPECT_NEAR(f.watched.at(c.rock).y, 2.0f, 0.6f) << "on the player's head";
}

// The last argument turns each row's name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rocks, Level13Stop,
                         ::testing::Values(StopCase{"FirstRockBeforeTheRoof", "level13_stop.json", 330,
                                                    "first_rock", -2.96f},
                                           StopCase{"SecondRockOnOpenGround", "level13_open_ground.json", 460,
                                                    "second_rock", 24.52f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Level13Replay, RRestartsAfterTheRockDeath) {
    const Replay r = playReplay({.scene = "Level13", .script = script("level13_stop.json"), .frames = 330});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    // A restart counts as another visit, so the same scene name is expected twice.
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level13", "Level13"}));
    const int restart = r.firstReload();
    // The frame is exact because it comes from the replay script. Retiming the restart in
    // level13_stop.json means changing this number too.
    EXPECT_EQ(restart, 300);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.2f);
    EXPECT_TRUE(r.frames[restart + 1].alive);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
