// Headless replays of level 25, the gear king: the walkthrough that takes the sword and answers
// Attack, and the bribe that the king answers with fire, continued from the continue point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/story/replays/" + name; }

// The fight's pieces, frame by frame, while a scene of level 25 is current.
struct FightFrame {
    // These flags default to false, so a frame recorded in another scene counts as having no king,
    // no fire and no sword.
    bool king = false;
    bool boy = false;
    bool boyTalk = false;
    bool buttons = false;
    bool fireBurning = false;  // the fireball is out and its king still stands
    bool godAttack = false;
    int godStrikes = 0;
    int strikes = 0;
    std::string youFigure;
};

// The callback writes through a reference to the caller's vector and adds one entry per call, also
// outside the level, which keeps its indices in step with r.frames.
std::function<void(Engine&, int)> recordInto(std::vector<FightFrame>& frames) {
    return [&frames](Engine& e, int) {
        FightFrame f;
        // rfind with position 0 is a prefix test: it accepts both "Level25" and the continue scene
        // "Level25b", but not "Ending".
        if (e.sceneName().rfind("Level25", 0) == 0) {
            Scene& s = e.scene();
            f.king = s.findById("boss")->activeSelf();
            f.boy = s.findById("boy")->activeSelf();
            f.boyTalk = s.findById("boy_talk_box")->activeSelf();
            f.buttons = s.findById("buttons")->activeSelf();
            // The other pieces are read by their own switch. The fire is read through its parents
            // too, so a fireball left switched on under a hidden parent does not count as burning.
            f.fireBurning = s.findById("fire")->activeInHierarchy();
            SceneObject* player = s.findById("player");
            f.godAttack = player->get<Player>()->GodAttact;
            f.godStrikes = player->get<Animator>()->triggerCount("GodAttact");
            f.strikes = player->get<Animator>()->triggerCount("Attact");
            f.youFigure = s.findById("figure_player")->get<OverlayText>()->text();
        }
        frames.push_back(f);
    };
}

// The test finds the frame of each turning point, sword, buttons, blow and boy, and then checks
// where the player stood in that frame.
TEST(Level25Replay, WalkthroughTakesTheSwordSlaysTheKingAndReachesTheEnding) {
    std::vector<FightFrame> fight;
    const Replay r = playReplay({.scene = "Level25",
                                 .script = script("level25_walkthrough.json"),
                                 .frames = 900,
                                 .look = recordInto(fight)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level25", "Ending"}));
    const int left = r.firstOutside("Level25");
    // The walkthrough has to spend more than 600 of its 900 frames in the level, so a run that
    // leaves early fails here.
    ASSERT_GT(left, 600);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 6.0f, 0.8f);

    // A search without a match gives fight.size(), which the next assertion rejects before the
    // value is used as an index. The same pattern is used for the buttons and the blow.
    const int sword = static_cast<int>(
        std::find_if(fight.begin(), fight.end(), [](const FightFrame& f) { return f.godAttack; }) -
        fight.begin());
    ASSERT_LT(sword, left);
    EXPECT_NEAR(r.frames[sword].player.x, 12.0f, 0.8f) << "the sword is taken where it lies";
    // The figure is read two frames after the pick-up. The leading space is part of the expected
    // text.
    EXPECT_EQ(fight[sword + 2].youFigure, " -99999") << "its light shows the figures";
    const int answers = static_cast<int>(
        std::find_if(fight.begin(), fight.end(), [](const FightFrame& f) { return f.buttons; }) -
        fight.begin());
    ASSERT_LT(answers, left);
    EXPECT_NEAR(r.frames[answers].player.x, 15.6f, 0.3f) << "the king's talk stops the player at the gate";
    const int struck = static_cast<int>(
        std::find_if(fight.begin(), fight.end(), [](const FightFrame& f) { return f.godStrikes > 0; }) -
        fight.begin());
    ASSERT_LT(struck, left);
    EXPECT_GT(r.frames[struck].player.x, 18.0f) << "struck at the end of the charge";
    // The count is taken in the last frame of the level, so it shows that no ordinary strike was
    // triggered on the way to the ending.
    EXPECT_EQ(fight[left - 1].strikes, 0);
    // At 60 frames a second, 0.05 s plus 1.5 s is 1.55 s, or 93 frames. A gap of 90 to 96 frames
    // passes.
    const int boy = static_cast<int>(
        std::find_if(fight.begin(), fight.end(), [](const FightFrame& f) { return f.boy; }) - fight.begin());
    // The blow lands 0.05 s into the swing; the boy comes 1.5 s after it.
    EXPECT_NEAR(boy - struck, 93, 3);
    // The king has to be gone, and the boy's talk box open, in the very frame the boy appears.
    EXPECT_FALSE(fight[boy].king);
    EXPECT_TRUE(fight[boy].boyTalk);
    // This covers the whole recording. Frames of the ending pass through the default value.
    for (const FightFrame& f : fight) ASSERT_FALSE(f.fireBurning) << "a slain king sends no fire";
    EXPECT_LT(r.frames[boy + 20].player.x, 16.0f) << "the recoil carried the player back";
    EXPECT_EQ(r.result.dump["store"]["YoungMan"], 1) << "walked past the boy";
}

// Level25b stands between the two scenes in the expected list because the run dies once and goes
// on from the continue point instead of starting level 25 again.
TEST(Level25Replay, TheBribedKingBurnsThePlayerAndTheContinueSceneStillWins) {
    std::vector<FightFrame> fight;
    const Replay r = playReplay({.scene = "Level25",
                                 .script = script("level25_bribe.json"),
                                 .frames = 1300,
                                 .look = recordInto(fight)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level25", "Level25b", "Ending"}));
    const int death = r.firstDeath();
    ASSERT_GT(death, 0);
    const int fire = static_cast<int>(
        std::find_if(fight.begin(), fight.end(), [](const FightFrame& f) { return f.fireBurning; }) -
        fight.begin());
    ASSERT_LT(fire, death);
    // Fewer than 60 frames is less than one second between the fire coming out and the death.
    EXPECT_LT(death - fire, 60) << "the fire reaches the held player";
    EXPECT_TRUE(fight[death].godAttack && fight[death].king) << "the sword was taken, but never swung at him";
    // Trigger counts do not go below zero, so a sum of 0 means that neither kind of strike was
    // made.
    EXPECT_EQ(fight[death].godStrikes + fight[death].strikes, 0);
    expectMenuOneSecondAfter(r, "Level25", death);
    const int resumed = r.firstIn("Level25b");
    ASSERT_GT(resumed, death);
    EXPECT_NEAR(r.frames[resumed].player.x, 7.0f, 0.2f) << "on from the continue spot";
    // The frame before the ending belongs to Level25b. It holds real data only because the
    // recorder accepts the scene name by its prefix.
    EXPECT_TRUE(fight[r.firstIn("Ending") - 1].boy);
}

// The goal is named because a win here means reaching the ending. Of 30 tries, at least 27 have to
// get there, and the fixed seed repeats the same shifts on each run.
TEST(Level25Tolerance, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level25",
                                                .script = script("level25_walkthrough.json"),
                                                .frames = 900,
                                                .tries = 30,
                                                .seed = 25,
                                                .goal = "Ending"});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
