// Headless replays of level 21, the old man's bargain: the walkthrough that says yes, reads the
// book and crosses the bridge to level 22, and the refusal (asked again on the way back) that ends
// on the hollow stone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Replays recorded inputs through level 21 and checks the run against two parallel records.
// playReplay returns one entry per frame with the player's position and state, while the
// recordInto callback collects a StoryFrame for the same frame, so one index serves both. The
// tests first check that the replay ended well and which scenes it visited, then look at chosen
// frames or count how often a flag came on. The last test repeats the walkthrough with shifted
// inputs and measures how often it still wins.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/story/replays/" + name; }

// What the level's story pieces showed, frame by frame, while level 21 was the scene.
struct StoryFrame {
    bool question = false;
    bool frozen = false;
    bool shield = false;
    bool bookButton = false;
    bool bookPage = false;
};

// The callback holds a reference to the vector, so the vector must outlive the replay. An entry is
// added in every frame, even in another scene, where all flags stay false; skipping those frames
// would break the match with the replay's frame numbers.
std::function<void(Engine&, int)> recordInto(std::vector<StoryFrame>& frames) {
    return [&frames](Engine& e, int) {
        StoryFrame f;
        if (e.sceneName() == "Level21") {
            Scene& s = e.scene();
            f.question = s.findById("yes_or_no")->activeSelf();
            const Player* p = s.findById("player")->get<Player>();
            // Counts as frozen only with all three locks on, so a partial hold on the player reads
            // as free.
            f.frozen = p->CantMoveX && p->CantJump && p->CantAttact;
            f.shield = s.findById("shield")->activeSelf();
            f.bookButton = s.findById("book_button")->activeSelf();
            f.bookPage = s.findById("book_page")->activeSelf();
        }
        frames.push_back(f);
    };
}

// How many times `on` went from false to true.
int risings(const std::vector<StoryFrame>& frames, bool StoryFrame::*on) {
    int n = 0;
    // Starts at 1 because a rise needs a frame before it, so a flag already on in frame 0 is not
    // counted. The sequence off, on, on, off, on gives 2, and an empty record gives 0.
    for (std::size_t k = 1; k < frames.size(); ++k) n += (frames[k].*on && !(frames[k - 1].*on)) ? 1 : 0;
    return n;
}

TEST(Level21Replay, WalkthroughAgreesReadsTheBookCrossesTheBridgeAndLoadsLevel22) {
    std::vector<StoryFrame> story;
    const Replay r = playReplay({.scene = "Level21",
                                 .script = script("level21_walkthrough.json"),
                                 .frames = 660,
                                 .look = recordInto(story)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level21", "Level22"}));
    const int left = r.firstOutside("Level21");
    // Keeps the fixed frame numbers used below inside level 21. After the scene changes every flag
    // is false, and those checks would no longer say anything about the story.
    ASSERT_GT(left, 550);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;

    // The frame numbers from here to 360 belong to the timing of the recorded script. A changed
    // script needs them chosen anew.
    EXPECT_TRUE(story[60].question && story[60].frozen) << "his question stops the player";
    EXPECT_FALSE(story[60].shield);
    EXPECT_TRUE(story[100].shield && story[100].bookButton) << "the gifts come with the yes";
    EXPECT_TRUE(story[250].frozen) << "his reply still holds the player";
    EXPECT_FALSE(story[290].frozen);
    EXPECT_TRUE(story[320].bookPage && story[320].frozen) << "reading stops the player";
    EXPECT_FALSE(story[360].bookPage || story[360].frozen);
    EXPECT_EQ(risings(story, &StoryFrame::question), 1);
    // Walked over the shield: never lower than standing height before the bridge.
    for (int k = 0; k < left; ++k) {
        // Beyond x 9 the height is left unchecked, since the bridge part begins there.
        if (r.frames[k].player.x < 9.0f) {
            ASSERT_GT(r.frames[k].player.y, 0.4f) << "frame " << k;
        }
    }
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 22.0f, 1.0f);
    EXPECT_EQ(r.result.dump["store"]["isDestory"], 0) << "the planks' creation clears the key";
}

TEST(Level21Replay, ARefusalIsAskedAgainOnTheWayBackAndTheHollowStoneDropsThePlayer) {
    std::vector<StoryFrame> story;
    const Replay r = playReplay({.scene = "Level21",
                                 .script = script("level21_stone.json"),
                                 .frames = 740,
                                 .look = recordInto(story)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level21", "Level21"}));
    EXPECT_EQ(risings(story, &StoryFrame::question), 2) << "asked again after walking back";
    EXPECT_TRUE(story[270].frozen) << "and stopped again";
    // Covers every recorded frame, the ones after the restart included.
    for (const StoryFrame& f : story) ASSERT_FALSE(f.shield || f.bookButton) << "no gifts without a yes";
    const int death = r.firstDeath();
    ASSERT_GT(death, 0);
    // The x bound is needed because a low height alone would not say where the player fell. The
    // fall has to come before the death, which ties the death to the stone.
    const int fell = r.first([](const ReplayFrame& f) { return f.player.x > 9.0f && f.player.y < 0.2f; });
    ASSERT_GT(fell, 0);
    EXPECT_LT(fell, death);
    EXPECT_NEAR(r.frames[fell].player.x, 18.75f, 0.8f) << "fell where the hollow stone was";
    expectMenuOneSecondAfter(r, "Level21", death);
    const int restart = r.firstReload();
    ASSERT_GT(restart, death);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.1f);
    EXPECT_TRUE(r.frames[restart + 1].alive);
}

TEST(Level21Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level21",
                                                .script = script("level21_walkthrough.json"),
                                                .frames = 660,
                                                .tries = 30,
                                                .seed = 21});
    // With 30 tries, 28 wins pass at about 0.93 and 26 fail at about 0.87, so a few unlucky shifts
    // are tolerated. The seed is fixed to keep the shifts the same from run to run.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
