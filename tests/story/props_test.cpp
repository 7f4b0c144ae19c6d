// The old man, the book and the tip panel through the engine: the player of the player tests
// walks into the old man's area; the methods are reached through overlay buttons bound to them,
// as the level data binds them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/overlay.h"
#include "player/player_scene.h"
#include "story/props.h"
#include "triggers/trigger.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A button calling `method` of `type` on `target`, as a level file binds it.
OverlayButton& boundButton(SceneBuilder& b, const std::string& name, SceneObject& target,
                           const std::string& type, const std::string& method) {
    // The button keeps a pointer to the target and finds the method by the two names, so they have
    // to match the registered type and method exactly. Tests call click() on the returned
    // reference and need no pointer position.
    ObjectBuilder o = b.object(name);
    o.with<OverlayRect>().with<OverlayButton>(
        OverlayButton::Desc{.onClick = {{.target = &target, .behaviour = type, .method = method}}});
    return o.get<OverlayButton>();
}

// This is not the opposite of released(): with only one or two of the three flags set, both return
// false. Tests that check one of them therefore also catch a half-done freeze or release.
bool frozen(const Player& p) { return p.CantMoveX && p.CantJump && p.CantAttact; }
bool released(const Player& p) { return !p.CantMoveX && !p.CantJump && !p.CantAttact; }

// ---- Old ----

struct OldScene {
    // The engine is declared first and so destroyed last. The pointers below refer to objects of
    // its scene and own nothing.
    TestEngine t{playerPhysics()};
    PlayerScene s;
    SceneObject* old = nullptr;
    SceneObject* question = nullptr;
    SceneObject* talkYes = nullptr;
    SceneObject* talkNo = nullptr;
    std::vector<SceneObject*> gifts;  // shield, sword, book
    OverlayButton* yes = nullptr;
    OverlayButton* no = nullptr;

    // The player stands at x 0; the old man's 2 x 2 area is centred at x 3.
    explicit OldScene(bool alreadyTalk, bool questionShown = false,
                      const std::function<void(SceneBuilder&)>& extra = {}) {
        SceneBuilder b = t.builder();
        // Runs before anything else is built, so a test can add its own objects to the scene ahead
        // of the start.
        if (extra) extra(b);
        s = buildPlayerScene(b);
        question = &b.object("YesOrNo", {.active = questionShown}).object();
        talkYes = &b.object("TalkYes", {.active = false}).object();
        talkNo = &b.object("TalkNo", {.active = false}).object();
        // The order fixes the indices used below and in the tests: 0 is the shield, 1 the sword
        // and 2 the book.
        for (const char* name : {"Shield", "Sword", "BookGift"})
            gifts.push_back(&b.object(name, {.active = false}).object());
        ObjectBuilder o = b.object("Old", {.position = {3.0f, 1.0f, 0.0f}});
        // A sensor reports the overlap without blocking the player. With its centre at x 3 and a
        // width of 2, the area runs from x 2 to x 4.
        o.with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true}).behaviour<Old>([&](Old& m) {
            m.TalkYes = talkYes;
            m.TalkNo = talkNo;
            m.YesOrNo = question;
            m.Shield = gifts[0];
            m.Sword = gifts[1];
            m.Book = gifts[2];
            m.AlreadyTalk = alreadyTalk;
        });
        old = &o.object();
        yes = &boundButton(b, "YesButton", *old, "Old", "Yes");
        no = &boundButton(b, "NoButton", *old, "Old", "No");
        // The scene starts only once all links and buttons exist. The single step lets the old
        // man's update run before the test body, which is why a question shown from the start
        // already counts as asked there.
        t.start(b);
        t.step();
    }
    Old& man() { return *old->get<Old>(); }
    Player& player() { return s.behaviour(); }
    // Walks right until the player is in the area (or two seconds pass), then lets go of the key.
    void walkIn() {
        // The limit x 2 is the left edge of the area. A player frozen before his centre gets there
        // uses up the 120 steps, two seconds at 60 steps a second, and the loop still ends.
        t.press(Key::D);
        for (int i = 0; i < 120 && s.player->transform().position().x < 2.0f; ++i) t.step();
        t.release(Key::D);
        t.step();
    }
    void walkAway() {
        // The position is set directly because a frozen player could not walk out. The steps
        // afterwards let the engine notice that he has left the area, so the next walkIn() is a
        // new entry.
        s.player->transform().setPosition({-3.0f, 0.5f, 0.0f});
        t.step(3);
    }
    int giftsShown() {
        // Counts each gift's own switch, so the result runs from 0 to 3.
        int n = 0;
        for (SceneObject* g : gifts) n += g->activeSelf() ? 1 : 0;
        return n;
    }
};

// The expected value follows one rule: asks is true only when alreadyTalk is true and agree is
// false.
struct EntryCase {
    const char* name;
    bool alreadyTalk;
    bool agree;
    bool asks;
};

class OldEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(OldEntryTest, WalkingInAsksOnlyAPlayerWhoHasBeenAskedAndHasNotAgreed) {
    const EntryCase& c = GetParam();
    OldScene o(c.alreadyTalk);
    // Set after the scene has started but before the player moves, so it is in place when he
    // reaches the area.
    o.man().Agree = c.agree;
    o.t.press(Key::D);
    bool sawFreeze = false;
    // The loop stops in the first frozen frame, so the speed and "Run" are checked in the frame of
    // the freeze itself. If nobody asks, the player walks on to the middle of the area at x 3.
    for (int i = 0; i < 120 && o.s.player->transform().position().x < 3.0f; ++i) {
        o.t.step();
        if (frozen(o.player())) {
            sawFreeze = true;
            break;
        }
    }
    EXPECT_EQ(o.question->activeSelf(), c.asks);
    EXPECT_EQ(sawFreeze, c.asks);
    if (c.asks) {
        EXPECT_FLOAT_EQ(o.s.body().velocity().x, 0.0f);
        EXPECT_FLOAT_EQ(o.s.anim().getFloat("Run"), 0.0f);
        o.t.step(30);  // D is still held, but the player stays where the question caught it
        EXPECT_LT(o.s.player->transform().position().x, 2.5f);
    } else {
        EXPECT_TRUE(released(o.player()));
    }
}

// The case name becomes part of the test name, where googletest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Old, OldEntryTest,
                         ::testing::Values(EntryCase{"NeverAsked", false, false, false},
                                           EntryCase{"AskedNotAgreed", true, false, true},
                                           EntryCase{"AskedAndAgreed", true, true, false}),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             return std::string(info.param.name);
                         });

// The scene begins with AlreadyTalk false and the question on screen. The step in the constructor
// is what turns the flag on.
TEST(OldTest, AQuestionOnScreenCountsAsAskedAndYesHandsOutTheGiftsOnce) {
    OldScene o(false, true);
    EXPECT_TRUE(o.man().AlreadyTalk);
    EXPECT_EQ(o.giftsShown(), 0);
    // click() runs Yes() at once, so the panel, the reply and Agree can be checked without a step.
    // The gifts come from the old man's update and need the step that follows.
    o.yes->click();
    EXPECT_FALSE(o.question->activeSelf());
    EXPECT_TRUE(o.talkYes->activeSelf());
    EXPECT_TRUE(o.man().Agree);
    o.t.step();
    EXPECT_EQ(o.giftsShown(), 3);
    // AlreadySet is private, so it is read through the engine's field registration.
    EXPECT_TRUE(fieldOf<bool>(o.t.engine(), o.man(), "AlreadySet"));
    // Taken away and the question shown again by the level: no second round of gifts.
    for (SceneObject* g : o.gifts) g->deactivate();
    // Agree is still true here, so only AlreadySet keeps the next three steps from showing the
    // gifts again.
    o.question->activate();
    o.t.step(3);
    EXPECT_EQ(o.giftsShown(), 0);
    o.walkAway();
    o.walkIn();
    EXPECT_TRUE(released(o.player()));  // agreed: he never asks again on his own
}

TEST(OldTest, DecliningLetsThePlayerGoAndHeAsksAgainOnEveryReturn) {
    OldScene o(true);
    o.walkIn();
    ASSERT_TRUE(o.question->activeSelf());
    ASSERT_TRUE(frozen(o.player()));
    // No() hides the question, shows the refusal and leaves Agree false, which is the condition
    // for being asked again.
    o.no->click();
    EXPECT_FALSE(o.question->activeSelf());
    EXPECT_TRUE(o.talkNo->activeSelf());
    EXPECT_FALSE(o.man().Agree);
    EXPECT_TRUE(frozen(o.player()));  // the reply's conversation releases the player, not No()
    // Does by hand what the end of the reply's conversation would do, since this scene has no talk
    // manager to release the player.
    o.player().CantMoveX = o.player().CantJump = o.player().CantAttact = false;
    // Two rounds show that the question is tied to each new entry and is not used up by the first
    // refusal.
    for (int round = 0; round < 2; ++round) {
        // The question has to stay hidden while the player is away, so its return below can come
        // only from walking in.
        o.walkAway();
        EXPECT_FALSE(o.question->activeSelf());
        o.walkIn();
        EXPECT_TRUE(o.question->activeSelf()) << "round " << round;
        EXPECT_TRUE(frozen(o.player())) << "round " << round;
        o.no->click();
        o.player().CantMoveX = o.player().CantJump = o.player().CantAttact = false;
    }
    o.t.step();
    EXPECT_EQ(o.giftsShown(), 0);
}

// The gifts are marked as handed out before they are shown, shield first: with the sword's link
// missing the shield comes, the sword and the book never do, not even once the link is back.
TEST(OldTest, TheGiftsAreLatchedBeforeTheyAreShownShieldFirst) {
    OldScene o(false, true);
    // The link is removed after the constructor's step. No gifts have been handed out by then,
    // because Agree is still false.
    o.man().Sword = nullptr;
    o.yes->click();
    o.t.step();
    EXPECT_TRUE(o.gifts[0]->activeSelf());
    EXPECT_FALSE(o.gifts[1]->activeSelf());
    EXPECT_FALSE(o.gifts[2]->activeSelf());
    // With the link restored the update could finish its work, but the latch was set in the first
    // attempt. The count stays at 1, the shield alone.
    o.man().Sword = o.gifts[1];
    o.t.step(3);
    EXPECT_EQ(o.giftsShown(), 1);
}

// No() takes back an earlier yes: the old man asks again at the next visit.
TEST(OldTest, NoAfterYesMakesHimAskAgain) {
    OldScene o(false, true);
    o.yes->click();
    o.t.step();
    ASSERT_TRUE(o.man().Agree);
    // Puts the panel back so that No() has something to hide, as if the level had asked a second
    // time.
    o.question->activate();
    o.no->click();
    EXPECT_FALSE(o.man().Agree);
    // The gifts have already been handed out at this point. The question still returns, because
    // asking depends on Agree and not on AlreadySet.
    o.walkIn();
    EXPECT_TRUE(o.question->activeSelf());
    EXPECT_TRUE(frozen(o.player()));
}

// A question panel switched on under a hidden parent is not on screen and does not count as asked.
TEST(OldTest, AQuestionUnderAHiddenParentIsNotAsked) {
    OldScene o(false, false);
    // The parent is hidden before the question is moved under it and switched on, so there is no
    // moment at which the question is really visible.
    SceneObject& hidden = o.t.scene().create("HiddenPanel");
    hidden.deactivate();
    o.question->setParent(&hidden);
    o.question->activate();
    // The question's own switch is on during these steps while its parent is off. A check of the
    // own switch alone would set AlreadyTalk here.
    o.t.step(2);
    EXPECT_FALSE(o.man().AlreadyTalk);
    hidden.activate();
    o.t.step();
    EXPECT_TRUE(o.man().AlreadyTalk);
}

TEST(OldTest, OnlyThePlayerIsAsked) {
    SceneObject* crate = nullptr;
    // The crate pointer is captured by reference, and it is filled while the OldScene constructor
    // runs this function. It is therefore set before the constructor returns.
    OldScene o(true, false, [&](SceneBuilder& b) {
        crate = &b.object("Crate", {.tag = "Box", .position = {-20.0f, 1.0f, 0.0f}})
                     .with<Body>({.gravityScale = 0.0f})
                     .with<Collider>({.size = {0.5f, 0.5f}})
                     .object();
    });
    // AlreadyTalk is true and Agree is false, so a player would be asked here. The crate starts at
    // x -20, well outside the area, and without gravity it keeps its height once placed in the
    // middle.
    crate->transform().setPosition({3.0f, 1.0f, 0.0f});
    o.t.step(3);
    EXPECT_FALSE(o.question->activeSelf());
    EXPECT_TRUE(released(o.player()));
}

// ---- Book ----

struct BookScene {
    // As in OldScene, the engine comes first so that it outlives the pointers into its scene.
    TestEngine t{playerPhysics()};
    PlayerScene s;
    SceneObject* page = nullptr;
    Trigger* trigger1 = nullptr;
    Trigger* trigger2 = nullptr;
    SceneObject* talk1 = nullptr;
    SceneObject* talk2 = nullptr;
    OverlayButton* open = nullptr;
    OverlayButton* close = nullptr;

    explicit BookScene(PlayerOptions player = {}) {
        SceneBuilder b = t.builder();
        s = buildPlayerScene(b, player);
        page = &b.object("BookNews", {.active = false}).object();
        ObjectBuilder t1 = b.object("Trigger1");
        // The book is linked to the trigger objects, while the tests keep the Trigger components
        // so that they can set isTrigger directly.
        t1.behaviour<Trigger>();
        trigger1 = t1->get<Trigger>();
        ObjectBuilder t2 = b.object("Trigger2");
        t2.behaviour<Trigger>();
        trigger2 = t2->get<Trigger>();
        talk1 = &b.object("Talk1", {.active = false}).object();
        talk2 = &b.object("Talk2", {.active = false}).object();
        ObjectBuilder o = b.object("Book");
        o.behaviour<Book>([&](Book& k) {
            k.BookNews = page;
            k.Trigger1 = &trigger1->object();
            k.Trigger2 = &trigger2->object();
            k.Talk1 = talk1;
            k.Talk2 = talk2;
        });
        open = &boundButton(b, "Open", o.object(), "Book", "showBook");
        close = &boundButton(b, "Close", o.object(), "Book", "CloseBook");
        // Everything is linked before the start, and one step runs before the test clicks a
        // button.
        t.start(b);
        t.step();
    }
    Player& player() { return s.behaviour(); }
};

// The expected value is that the book opens only when both conversations are hidden.
struct OpenCase {
    const char* name;
    bool talk1Shown;
    bool talk2Shown;
    bool opens;
};

class BookOpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(BookOpenTest, TheBookOpensAndFreezesOnlyWhileNoLinkedConversationIsShown) {
    const OpenCase& c = GetParam();
    BookScene k;
    k.talk1->setActive(c.talk1Shown);
    k.talk2->setActive(c.talk2Shown);
    // Ten steps with D held give the player some speed. Without it, the check that opening stops
    // him and a refusal does not would prove nothing.
    k.t.press(Key::D);
    k.t.step(10);
    k.open->click();
    EXPECT_EQ(k.page->activeSelf(), c.opens);
    EXPECT_EQ(frozen(k.player()), c.opens);
    if (c.opens) {
        // There is no step between the click and this check, so showBook() itself has to clear the
        // speed.
        EXPECT_FLOAT_EQ(k.s.body().velocity().x, 0.0f);
    } else {
        EXPECT_GT(k.s.body().velocity().x, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Book, BookOpenTest,
                         ::testing::Values(OpenCase{"NoConversation", false, false, true},
                                           OpenCase{"FirstConversationShown", true, false, false},
                                           OpenCase{"SecondConversationShown", false, true, false}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) {
                             return std::string(info.param.name);
                         });

// The expected value is false in one case out of four: the first trigger has fired and the second
// has not.
struct CloseCase {
    const char* name;
    bool trigger1;
    bool trigger2;
    bool releases;
};

class BookCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(BookCloseTest, ClosingReleasesThePlayerUnlessOnlyTheFirstTriggerHasFired) {
    const CloseCase& c = GetParam();
    BookScene k;
    // No conversation is shown in a new scene, so this click opens the book and freezes the
    // player. The assertion makes sure there is a freeze for CloseBook() to undo.
    k.open->click();
    ASSERT_TRUE(frozen(k.player()));
    // The flags are set by hand after the book was opened, so CloseBook() has to read them at the
    // moment of closing.
    k.trigger1->isTrigger = c.trigger1;
    k.trigger2->isTrigger = c.trigger2;
    k.close->click();
    EXPECT_FALSE(k.page->activeSelf());
    // Both checks are needed: a player with only some of the flags cleared is neither released nor
    // frozen, and one of the two would fail.
    EXPECT_EQ(released(k.player()), c.releases);
    EXPECT_EQ(frozen(k.player()), !c.releases);
}

INSTANTIATE_TEST_SUITE_P(Book, BookCloseTest,
                         ::testing::Values(CloseCase{"NeitherFired", false, false, true},
                                           CloseCase{"OnlyFirstFired", true, false, false},
                                           CloseCase{"BothFired", true, true, true},
                                           CloseCase{"OnlySecondFired", false, true, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BookTest, OpeningInTheAirStopsOnlyTheHorizontalMotion) {
    // Without a floor and at height 5 the player is in free fall, so the vertical speed changes
    // from step to step.
    BookScene k({.floor = false, .position = {0.0f, 5.0f, 0.0f}});
    k.s.body().setVelocity({4.0f, 3.0f});
    k.t.step(2);
    // Taken after the two steps, so gravity is already included and the value has to be the same
    // right after the click.
    const float vy = k.s.body().velocity().y;
    k.open->click();
    EXPECT_FLOAT_EQ(k.s.body().velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(k.s.body().velocity().y, vy);
    k.t.step(5);
    EXPECT_LT(k.s.body().velocity().y, vy);  // still falling
}

// ---- Tips ----

TEST(TipsTest, TheTwoPagesSwapWithTheirButtons) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& tips1 = b.object("Tips1");
    SceneObject& tips2 = b.object("Tips2", {.active = false});
    SceneObject& button1 = b.object("Button1");
    SceneObject& button2 = b.object("Button2", {.active = false});
    ObjectBuilder panel = b.object("Panel");
    // Each page has its own button object, and both pairs are switched together by showTips1() and
    // showTips2().
    panel.behaviour<Tips>([&](Tips& p) {
        p.Tips1 = &tips1;
        p.Tips2 = &tips2;
        p.button1 = &button1;
        p.button2 = &button2;
    });
    OverlayButton& toTwo = boundButton(b, "ToTwo", panel.object(), "Tips", "showTips2");
    OverlayButton& toOne = boundButton(b, "ToOne", panel.object(), "Tips", "showTips1");
    t.start(b);
    t.step();
    // The order is page one, page two, button one, button two. For example, {false, true, false,
    // true} means the second page with its button.
    auto shown = [&] {
        return std::vector<bool>{tips1.activeSelf(), tips2.activeSelf(), button1.activeSelf(),
                                 button2.activeSelf()};
    };
    toTwo.click();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, true}));
    // A second click on the same button must leave the state as it is, so the methods set a fixed
    // state and do not toggle.
    toTwo.click();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, true}));
    toOne.click();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, false}));
}

TEST(TipsTest, AMissingPageStopsTheSwapWhereItIs) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& tips1 = b.object("Tips1");
    SceneObject& button1 = b.object("Button1");
    ObjectBuilder panel = b.object("Panel");
    // Tips2 and button2 are left unlinked. The order in showTips2() decides what is still done:
    // page one is hidden, the missing page two ends the call, and button one stays on.
    panel.behaviour<Tips>([&](Tips& p) {
        p.Tips1 = &tips1;
        p.button1 = &button1;
    });
    OverlayButton& toTwo = boundButton(b, "ToTwo", panel.object(), "Tips", "showTips2");
    t.start(b);
    t.step();
    toTwo.click();
    EXPECT_FALSE(tips1.activeSelf());  // done before the missing page two
    EXPECT_TRUE(button1.activeSelf());
}

TEST(TipsTest, AMissingButtonTwoStopsPageOneBeforeItsButtonComes) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& tips1 = b.object("Tips1", {.active = false});
    SceneObject& tips2 = b.object("Tips2");
    SceneObject& button1 = b.object("Button1", {.active = false});
    ObjectBuilder panel = b.object("Panel");
    // Only button2 is unlinked. showTips1() gets through both pages, stops at the missing button
    // and so does not reach button one, which stays hidden.
    panel.behaviour<Tips>([&](Tips& p) {
        p.Tips1 = &tips1;
        p.Tips2 = &tips2;
        p.button1 = &button1;
    });
    OverlayButton& toOne = boundButton(b, "ToOne", panel.object(), "Tips", "showTips1");
    t.start(b);
    t.step();
    toOne.click();
    EXPECT_TRUE(tips1.activeSelf());
    EXPECT_FALSE(tips2.activeSelf());
    EXPECT_FALSE(button1.activeSelf()) << "button two is dealt with first";
}

// ---- registration ----

struct PropFields {
    // The name serves both to look up the registered type and as the suffix of the test name.
    const char* type;
    Registered expected;
};

class PropRegistrationTest : public ::testing::TestWithParam<PropFields> {};

// Level data binds fields and button methods by name, so renaming one in the code without changing
// the data would break the link. These lists make such a change show up as a failure.
TEST_P(PropRegistrationTest, FieldsInDeclarationOrderAndTheButtonMethods) {
    const PropFields& c = GetParam();
    TestEngine t;
    const Registered r = registered(t.engine(), c.type);
    EXPECT_EQ(r.fields, c.expected.fields);
    EXPECT_EQ(r.privates, c.expected.privates);
    EXPECT_EQ(r.methods, c.expected.methods);
}

// Private fields appear twice, once at their place among all fields and once in the second list. A
// type without private fields, such as Tips, has an empty second list.
INSTANTIATE_TEST_SUITE_P(
    Props, PropRegistrationTest,
    ::testing::Values(PropFields{"Old",
                                 {{"TalkYes", "TalkNo", "YesOrNo", "Agree", "Sword", "Shield", "Book",
                                   "AlreadyTalk", "player", "AlreadySet"},
                                  {"player", "AlreadySet"},
                                  {"Yes", "No"}}},
                      PropFields{"Book",
                                 {{"BookNews", "player", "Trigger1", "Trigger2", "Talk1", "Talk2"},
                                  {"player"},
                                  {"showBook", "CloseBook"}}},
                      PropFields{"Tips",
                                 {{"Tips1", "Tips2", "button1", "button2"}, {}, {"showTips1", "showTips2"}}}),
    [](const ::testing::TestParamInfo<PropFields>& info) { return std::string(info.param.type); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
