/*
 * Runs a conversation in a small scene, with a text box, a talk manager and usually a player, and
 * checks how lines are typed, advanced and closed. Each test calls build() first, which starts the
 * engine without running a frame, so the test decides what happens in the opening frame. From
 * there the helpers step time by a fixed amount, tap keys and read the manager's private state.
 * The typing, the presses and the player's freeze meet in the same frames, so many checks depend
 * on exact frame counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/overlay.h"
#include "player/player_scene.h"
#include "player/source.h"
#include "story/talk_mannager.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// dt and TextSpeed are exact binary fractions: one text unit every two frames.
constexpr float kDt = 0.0625f;
// 0.125 / 0.0625 is exactly 2. With values that binary cannot hold exactly, a rounding error could
// move a unit by a frame and upset the counts below.
constexpr float kTextSpeed = 0.125f;
constexpr int kFramesPerUnit = 2;

// The defaults give one short line, an open box and a player without gravity. A test names only
// what it changes.
struct TalkOptions {
    std::vector<std::string> lines{"abc"};
    bool boxOpen = true;  // the box is active when the scene starts
    bool cantMove = false;
    bool hitComputer = false;
    bool withPlayer = true;
    float playerGravity = 0.0f;
};

// The pointers are null until build() has run, so the other helpers must not be called before it.
struct TalkTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    PlayerScene s;
    SceneObject* box = nullptr;
    SceneObject* talker = nullptr;
    OverlayText* text = nullptr;

    void build(const TalkOptions& opt = {}) {
        SceneBuilder b = t.builder();
        // Without a floor and with zero gravity the player stays where he is, unless a test asks
        // for gravity.
        if (opt.withPlayer) s = buildPlayerScene(b, {.floor = false, .gravityScale = opt.playerGravity});
        ObjectBuilder boxObject = b.object("TalkBox", {.active = opt.boxOpen});
        boxObject.with<OverlayRect>({.size = {600.0f, 120.0f}});
        box = &boxObject.object();
        text = &boxObject.child("TalkText").with<OverlayText>().get<OverlayText>();
        ObjectBuilder talk = b.object("Talk");
        talk.with<SoundSource>(SoundSource::Desc{.name = "words", .clip = "preset:words"});
        SceneObject* to = &talk.object();
        talk.behaviour<Source>([to](Source& src) { src.audioWordsSource = to->sound("words"); });
        // Local copies let the lambda below capture the pointers by value instead of reaching the
        // members through this.
        OverlayText* shown = text;
        SceneObject* boxLink = box;
        talk.behaviour<TalkMannager>([=](TalkMannager& m) {
            m.TalkBox = boxLink;
            m.TalkText = shown;
            m.TalkLines = opt.lines;
            m.TextSpeed = kTextSpeed;
            m.CantMove = opt.cantMove;
            m.HitComputer = opt.hitComputer;
        });
        talker = to;
        // No frame is run here, so with an open box the first frames() call in a test is the
        // opening frame.
        t.start(b);
    }

    TalkMannager& talk() { return *talker->get<TalkMannager>(); }
    bool scrolling() { return fieldOf<bool>(t.engine(), talk(), "isScrolling"); }
    int line() { return fieldOf<int>(t.engine(), talk(), "currentLine"); }
    bool talkStart() { return fieldOf<bool>(t.engine(), talk(), "TalkStart"); }
    void frames(int n = 1) { t.step(n, kDt); }
    // Runs one frame, then more until the current line has been typed out.
    void finishLine() {
        // The first frame is needed because isScrolling is still false before the box has been
        // noticed. The loop would otherwise end at once with nothing typed.
        frames();
        // The limit turns a line that never ends into a failed assertion instead of an endless
        // loop.
        for (int i = 0; i < 1000 && scrolling(); ++i) frames();
        ASSERT_FALSE(scrolling());
    }
    // The tap is read during the one frame that follows, so this helper always moves time forward
    // by a frame.
    void tapSpace() {
        t.tap(Key::Space);
        frames();
    }
    bool frozen() {
        const Player& p = s.behaviour();
        return p.CantMoveX && p.CantJump && p.CantAttact;
    }
    bool free() {
        const Player& p = s.behaviour();
        return !p.CantMoveX && !p.CantJump && !p.CantAttact;
    }
};

TEST_F(TalkTest, NothingHappensWhileTheBoxIsClosed) {
    build({.boxOpen = false});
    frames(5);
    EXPECT_FALSE(talkStart());
    EXPECT_TRUE(free());
    EXPECT_EQ(text->text(), "");
}

TEST_F(TalkTest, OpeningTheBoxFreezesThePlayerAndStartsTypingTheFirstLine) {
    build({.boxOpen = false});
    // Running when the box opens: the player's own controller would keep "Run" and the speed up.
    t.press(Key::D);
    frames();
    ASSERT_GT(s.anim().getFloat("Run"), 0.0f);
    ASSERT_GT(s.body().velocity().x, 0.0f);
    // D is still held, so the manager has to win over the player's own controller in the same
    // frame for the speed and "Run" to be zero below.
    box->activate();
    frames();
    EXPECT_TRUE(talkStart());
    EXPECT_TRUE(scrolling());
    EXPECT_TRUE(frozen());
    EXPECT_EQ(s.anim().getFloat("Run"), 0.0f);
    EXPECT_EQ(s.body().velocity().x, 0.0f);
    EXPECT_EQ(text->text(), "a");
}

TEST_F(TalkTest, APlayerInMidAirKeepsFallingWhileFrozen) {
    build({.playerGravity = 1.0f});
    frames();
    // One frame after the freeze the sideways speed has to be gone, while the fall has to be at
    // least as fast as the 3 given here.
    s.body().setVelocity({4.0f, -3.0f});
    frames();
    EXPECT_EQ(s.body().velocity().x, 0.0f);
    EXPECT_LE(s.body().velocity().y, -3.0f);
}

TEST_F(TalkTest, APressInTheOpeningFrameIsIgnored) {
    build();
    // The line starts typing in the same frame, and a press is not accepted while a line is being
    // typed.
    t.tap(Key::Space);
    frames();
    EXPECT_EQ(line(), 0);
    EXPECT_TRUE(box->activeSelf());
    finishLine();
    EXPECT_EQ(line(), 0);
}

TEST_F(TalkTest, APressDuringTypingIsLostEvenAfterTheLineEnds) {
    build();
    frames();
    // The press falls on the second frame, while "abc" is still being typed. It is neither used to
    // skip the typing nor kept for later.
    t.pointerPress({640.0f, 360.0f});
    frames();
    t.pointerRelease();
    finishLine();
    frames(3);
    EXPECT_EQ(line(), 0);
    EXPECT_EQ(text->text(), "abc");
    tapSpace();
    EXPECT_EQ(line(), 1);
}

TEST_F(TalkTest, ALineCanBeAdvancedOnlyAfterEveryUnitHadItsWait) {
    // The units appear in frames 1, 3 and 5, and the wait of the last one ends in frame 7. The
    // first tap is read in frame 7 before that wait ends and is lost. The second, in frame 8,
    // advances the line.
    build({.lines = {"abc", "d"}});
    // The opening frame, then 3 units of two frames each, less the frame the press falls in: the
    // last unit's wait ends in that frame's routine step, after the press was read.
    frames(3 * kFramesPerUnit);
    EXPECT_EQ(text->text(), "abc");
    tapSpace();
    EXPECT_EQ(line(), 0) << "the last unit's wait had not passed yet";
    tapSpace();
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(text->text(), "d");
}

TEST_F(TalkTest, HoldingSpaceAdvancesOnlyOnce) {
    build({.lines = {"a", "b", "c"}});
    finishLine();
    t.press(Key::Space);
    // Twenty frames are far more than the one-letter line "b" needs. If holding the key counted as
    // new presses, the line number would have passed 1.
    frames(20);
    EXPECT_EQ(line(), 1);
    EXPECT_FALSE(scrolling());
    // The key has to be seen as up for a frame before the next tap can count as a new press.
    t.release(Key::Space);
    frames();
    tapSpace();
    EXPECT_EQ(line(), 2);
}

TEST_F(TalkTest, AClickAdvancesLikeSpace) {
    build({.lines = {"a", "b"}});
    finishLine();
    // clickAt() runs the engine itself, so the result is checked without another call to frames().
    t.clickAt({10.0f, 10.0f});
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(text->text(), "b");
}

// cantMove is the manager's CantMove setting, and freeAfter says whether the player can move once
// the last line is closed.
struct CloseCase {
    bool cantMove;
    bool freeAfter;
};

class TalkCloseTest : public TalkTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TalkCloseTest, ThreeLinesCloseOnTheThirdPress) {
    build({.lines = {"one", "two", "three"}, .cantMove = GetParam().cantMove});
    // After press n the line number is n, and the box stays open while a line is left. With three
    // lines, the third press finds none and closes it.
    for (int press = 1; press <= 2; ++press) {
        finishLine();
        tapSpace();
        EXPECT_EQ(line(), press);
        EXPECT_TRUE(box->activeSelf());
        EXPECT_TRUE(frozen());
    }
    finishLine();
    EXPECT_EQ(text->text(), "three");
    tapSpace();
    EXPECT_FALSE(box->activeSelf());
    EXPECT_EQ(free(), GetParam().freeAfter);
    EXPECT_EQ(frozen(), !GetParam().freeAfter);
    // More frames run after the closing, so a manager that went on freezing or releasing the
    // player behind a closed box would be caught.
    frames(5);
    EXPECT_EQ(free(), GetParam().freeAfter) << "a closed box no longer touches the player";
}

INSTANTIATE_TEST_SUITE_P(CantMove, TalkCloseTest,
                         ::testing::Values(CloseCase{.cantMove = false, .freeAfter = true},
                                           CloseCase{.cantMove = true, .freeAfter = false}));

TEST_F(TalkTest, AReleasedPlayerRunsInTheFrameAfterTheBoxCloses) {
    build({.lines = {"x"}});
    finishLine();
    tapSpace();
    ASSERT_TRUE(free());
    // The box closed in the previous frame. The release has to be complete by then for the player
    // to pick up speed in this one.
    t.press(Key::D);
    frames();
    EXPECT_GT(s.body().velocity().x, 0.0f);
}

TEST_F(TalkTest, ACharacterOutsideTheBasicPlaneTakesTwoSteps) {
    // U+1F600 is two 16-bit units; the first shows nothing until the second arrives.
    const std::string grin = "\xF0\x9F\x98\x80";
    build({.lines = {"a" + grin + "b"}});
    std::vector<std::string> seen;
    for (int unit = 0; unit < 4; ++unit) {
        // The first unit comes in the opening frame and each later one two frames after the one
        // before, so the samples fall on frames 1, 3, 5 and 7.
        if (unit == 0) {
            frames();
        } else {
            frames(kFramesPerUnit);
        }
        seen.push_back(text->text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "a" + grin, "a" + grin + "b"}));
    EXPECT_TRUE(scrolling());
    // The last unit has a wait of its own, so typing ends in frame 9 and not in frame 7 when "b"
    // appears.
    frames(kFramesPerUnit);
    EXPECT_FALSE(scrolling());
}

TEST_F(TalkTest, ChineseTextTypesOneCharacterPerStep) {
    // Each character is three bytes in UTF-8 but a single 16-bit unit, so it appears whole in one
    // step.
    build({.lines = {"\xE9\x87\x91\xE5\xB8\x81"}});  // 金币
    frames();
    EXPECT_EQ(text->text(), "\xE9\x87\x91");
    frames(kFramesPerUnit);
    EXPECT_EQ(text->text(), "\xE9\x87\x91\xE5\xB8\x81");
}

TEST_F(TalkTest, PauseHoldsTheTypingButAPressStillAdvancesAFinishedLine) {
    build({.lines = {"abcd", "ef"}});
    frames(kFramesPerUnit);
    const std::string before = text->text();
    // With a time scale of 0 no game time passes, so the wait between two units does not run down
    // however many frames are stepped.
    t->setTimeScale(0.0f);
    frames(20);
    EXPECT_EQ(text->text(), before);
    EXPECT_TRUE(scrolling());
    t->setTimeScale(1.0f);
    finishLine();
    // Paused only after the line has finished, because input is still read during a pause while
    // typing is not carried on.
    t->setTimeScale(0.0f);
    tapSpace();
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(text->text(), "e") << "a started line runs to its first wait at once";
    frames(20);
    EXPECT_EQ(text->text(), "e");
}

TEST_F(TalkTest, AnEmptyFirstLineCanBeAdvancedInTheFrameTheBoxOpens) {
    // An empty line has no unit to wait for, so nothing is being typed when the press is read.
    // That is the difference from "abc", where a press in the opening frame is ignored.
    build({.lines = {"", "b"}});
    tapSpace();
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(text->text(), "b");
}

TEST_F(TalkTest, TheTypingSoundPlaysOncePerLine) {
    build({.lines = {"abc", "de"}, .hitComputer = true});
    finishLine();
    // Three letters give one entry, so the sound starts with the line and not with each letter.
    EXPECT_EQ(t.playedOn(*talker), std::vector<std::string>{"words"});
    tapSpace();
    finishLine();
    EXPECT_EQ(t.playedOn(*talker), (std::vector<std::string>{"words", "words"}));
}

TEST_F(TalkTest, NoTypingSoundWithoutHitComputer) {
    build({.lines = {"abc"}});
    // The sound source is in the scene here as well. Only HitComputer, false by default, keeps it
    // silent.
    finishLine();
    EXPECT_TRUE(t.playedOn(*talker).empty());
}

TEST_F(TalkTest, HidingTheBoxByItsMethodLeavesThePlayerFrozen) {
    build();
    finishLine();
    // This hides the box without going through the last press, and the release of the player
    // belongs to that press.
    talk().TalkBoxSetactive();
    frames(3);
    EXPECT_FALSE(box->activeSelf());
    EXPECT_TRUE(frozen());
}

TEST_F(TalkTest, ABoxShownAgainAfterTheEndFreezesAndClosesOnTheNextPress) {
    build({.lines = {"a", "b"}});
    for (int i = 0; i < 2; ++i) {
        finishLine();
        tapSpace();
    }
    ASSERT_FALSE(box->activeSelf());
    ASSERT_TRUE(free());
    // The line number is already past the last line, so there is nothing left to type. The old
    // text stays, the player is frozen again, and one press closes the box and frees him.
    box->activate();
    frames();
    EXPECT_TRUE(frozen());
    EXPECT_FALSE(scrolling()) << "the conversation is not typed again";
    EXPECT_EQ(text->text(), "b");
    tapSpace();
    EXPECT_FALSE(box->activeSelf());
    EXPECT_TRUE(free());
}

TEST_F(TalkTest, WithoutAPlayerTheManagerDoesNothing) {
    // The box is open from the start, so the missing player is the only reason the conversation
    // does not begin.
    build({.withPlayer = false});
    frames(3);
    EXPECT_FALSE(talkStart());
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(box->activeSelf());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
