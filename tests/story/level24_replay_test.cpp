// Headless replays of level 24, the sword by the finger: the walkthrough that brings the sword
// down onto the slime with the pointer and swings it, and the blows without it that do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hazards/slime.h"
#include "player/player.h"
#include "story/boss.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// TRAP_SOURCE_DIR has to be a string literal, because it is joined to the next literal at compile
// time before the name is appended.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/story/replays/" + name; }

// The defaults are what a frame outside Level24 gets. With slimeAlive true by default, the later
// search for the first dead slime cannot match a frame recorded after the level was left.
struct SwordFrame {
    bool slimeAlive = true;
    bool swinging = false;
    int playerStrikes = 0;
    bool godAttack = false;
};

// The returned callback keeps a reference to the vector, so the vector has to outlive the replay
// that calls it.
std::function<void(Engine&, int)> recordInto(std::vector<SwordFrame>& frames) {
    return [&frames](Engine& e, int) {
        SwordFrame f;
        // The objects are looked up and dereferenced only while Level24 is current, since the next
        // scene need not have these ids.
        if (e.sceneName() == "Level24") {
            Scene& s = e.scene();
            f.slimeAlive = s.findById("slime")->get<SHIlaimu>()->isAlive;
            f.swinging = s.findById("sword")->get<GodSword>()->isAttact;
            SceneObject* player = s.findById("player");
            f.playerStrikes = player->get<Animator>()->triggerCount("Attact");
            f.godAttack = player->get<Player>()->GodAttact;
        }
        // Pushed outside the check, so each call adds one entry and the same index can be used
        // here and in r.frames.
        frames.push_back(f);
    };
}

TEST(Level24Replay, WalkthroughSwingsTheSwordByFingerOntoTheSlimeAndLoadsLevel25) {
    std::vector<SwordFrame> frames;
    const Replay r = playReplay({.scene = "Level24",
                                 .script = script("level24_walkthrough.json"),
                                 .frames = 400,
                                 .watch = {"sword"},
                                 .look = recordInto(frames)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level24", "Level25"}));
    // The first frame of the next scene, so left - 1 is the last frame still played in level 24.
    const int left = r.firstOutside("Level24");
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    // Brought down from the shelf to the slime by the pointer.
    EXPECT_GT(r.frames[45].watched.at("sword").y, 5.0f);
    EXPECT_NEAR(r.frames[70].watched.at("sword").x, 2.0f, 0.3f);
    EXPECT_LT(r.frames[70].watched.at("sword").y, 1.2f);
    EXPECT_TRUE(frames[75].slimeAlive && !frames[75].swinging) << "the grab alone does not swing";
    // When no slime dies, find_if returns the end and died equals frames.size(). The ASSERT_LT
    // below then stops the test before frames[died] is read.
    const int died = static_cast<int>(
        std::find_if(frames.begin(), frames.end(), [](const SwordFrame& f) { return !f.slimeAlive; }) -
        frames.begin());
    ASSERT_LT(died, left);
    EXPECT_TRUE(frames[died].swinging);
    // Frames 78 to 84 pass.
    EXPECT_NEAR(died, 81, 3) << "killed by the swing of the second tap";
    EXPECT_FALSE(frames[left - 1].godAttack) << "a sword handled by finger is never picked up";
    EXPECT_EQ(frames[left - 1].playerStrikes, 0);
}

TEST(Level24Replay, BlowsWithoutTheSwordLeaveTheSlimeAliveAndWalkingIntoItKills) {
    std::vector<SwordFrame> frames;
    const Replay r = playReplay({.scene = "Level24",
                                 .script = script("level24_slime.json"),
                                 .frames = 400,
                                 .look = recordInto(frames)});
    int death = -1;
    // A fatal failure inside the helper returns only from the helper. The wrapper ends this test
    // too, so death is not used as an index while it is still -1.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level24", death));
    EXPECT_EQ(frames[death].playerStrikes, 2);
    EXPECT_TRUE(frames[death].slimeAlive);
    EXPECT_NEAR(r.frames[death].player.x, 1.2f, 0.3f) << "at the slime";
    const int restart = r.firstReload();
    ASSERT_GT(restart, death);
    // Read one frame after the reload, when the player has to be back at the start and not at the
    // slime near x 1.2.
    EXPECT_NEAR(r.frames[restart + 1].player.x, -9.0f, 0.2f);
}

// The fixed seed keeps the shifts the same from run to run. With 30 tries, a rate of 0.9 asks for
// at least 27 wins.
TEST(Level24Tolerance, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level24",
                                                .script = script("level24_walkthrough.json"),
                                                .frames = 400,
                                                .tries = 30,
                                                .seed = 24});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
