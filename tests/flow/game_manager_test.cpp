/*
 * Runs the game manager in small levels built in code and checks what it does to the player, the
 * panels, the time scale, the store and the scene list. A test registers its scenes, starts at an
 * index and takes one step so that the manager is set up; then it calls a method, presses a key or
 * reports an advert reward. Building a level refills the fixture's `l`, so after a reload its
 * pointers refer to the new scene. Scene loads take effect after a frame, which is why a step
 * follows a load before the result is read. The time steps are mostly quarters of a second, so
 * that the countdown can be compared exactly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "flow/game_manager.h"
#include "flow/reward_hook.h"
#include "player/player.h"
#include "player/player_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The defaults describe a first level whose game over restarts it (load number 1), with no advert
// reward yet.
struct LevelOptions {
    int levelNumber = 1;
    int mostLevelNumber = 0;
    int loadNumber = 1;
    int adNumber = 0;
    // False leaves out the object tagged "Back", for the test of a level without one.
    bool back = true;
};

// A level as the game manager sees it: the player, the game controller with its manager, the
// game-over menu, the two tip panels and the object hidden during a game over.
struct Level {
    // The pointers below belong to the scene, not to this struct, and go stale when a load
    // replaces that scene.
    PlayerScene s;
    SceneObject* menu = nullptr;
    // `tip` is the panel of a locked tip and `tips` that of an unlocked one. The names differ by
    // one letter and are easily swapped.
    SceneObject* tip = nullptr;
    SceneObject* tips = nullptr;
    // Stays null when the level is built without a back button.
    SceneObject* back = nullptr;
};

Level buildLevel(SceneBuilder& b, const LevelOptions& opt = {}) {
    Level l;
    l.s = buildPlayerScene(b);
    // The menu and both tip panels start inactive, so finding one active later shows that
    // something opened it.
    l.menu = &b.object("GameOverMenu", {.active = false}).object();
    l.tip = &b.object("Tip", {.active = false}).object();
    l.tips = &b.object("tips", {.active = false}).object();
    if (opt.back) l.back = &b.object("BackButton", {.tag = "Back"}).object();
    // The setup function copies `l` and `opt`. The panels must therefore be stored in `l` before
    // this call; a pointer assigned later would not reach the manager. `Back` is not set here,
    // because the manager finds it without help.
    b.behaviour<GameManager>(*l.s.controller, [l, opt](GameManager& m) {
        m.GameOverMenu = l.menu;
        m.Tip = l.tip;
        m.tips = l.tips;
        m.LevelNumber = opt.levelNumber;
        m.MostLevelNumber = opt.mostLevelNumber;
        m.LoadNumber = opt.loadNumber;
        m.adNumber = opt.adNumber;
    });
    return l;
}

struct GameManagerTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;

    // Looked up by tag at each call, so it finds the manager of the current scene after a reload.
    // The results are dereferenced unchecked, so the scene must have a game controller; a
    // reference kept across a load goes stale.
    GameManager& manager() { return *t.scene().findByTag("GameControler")->get<GameManager>(); }
    Player& player() { return *t.scene().findByTag("Player")->get<Player>(); }
    // Timer and gameOver are private, so they are read by their registered names. Renaming either
    // one breaks these two helpers.
    float timer() { return fieldOf<float>(t.engine(), manager(), "Timer"); }
    bool gameOver() { return fieldOf<bool>(t.engine(), manager(), "gameOver"); }

    // A scene list of `count` copies of the level; the current level is rebuilt at each load.
    void levels(int count, LevelOptions opt = {}) {
        // The builders run when a scene loads, after this function has returned, so `opt` is
        // captured by value. `this` is captured so that each load refills the fixture's `l`.
        for (int i = 0; i < count; ++i)
            t.addScene("Scene" + std::to_string(i), [this, opt](SceneBuilder& b) { l = buildLevel(b, opt); });
    }
};

// ---- the furthest level ----

struct FurthestCase {
    const char* name;
    // nullopt means that the key is absent from the store, which is not the same as a stored 0.
    std::optional<int> stored;
    // What the level is compared with when nothing is stored.
    int mostLevelNumber;
    int levelNumber;
    std::optional<int> storedAfter;
    // Whether the log must contain "Saved", which tells a write from a value that was already
    // right.
    bool saved;
};

class FurthestLevelTest : public GameManagerTest, public ::testing::WithParamInterface<FurthestCase> {};

// The level number is written only if it is strictly above the stored one, or above
// mostLevelNumber when the key is missing. Level 5 over a stored 3 gives 5 and a log line; with no
// key and a default of 9 nothing is written and the key stays absent.
TEST_P(FurthestLevelTest, CreationRecordsALevelAboveTheStoredOne) {
    const FurthestCase& c = GetParam();
    // Has to come before startAt, since the comparison is made when the manager is created.
    if (c.stored) t.store().set("LevelNumber", *c.stored);
    levels(1, {.levelNumber = c.levelNumber, .mostLevelNumber = c.mostLevelNumber});
    t.startAt(0);
    t.step();
    // Presence is checked apart from the value, so a key that should not exist cannot pass by way
    // of a default.
    EXPECT_EQ(t.store().has("LevelNumber"), c.storedAfter.has_value());
    if (c.storedAfter) {
        EXPECT_EQ(t.store().get("LevelNumber"), *c.storedAfter);
    }
    EXPECT_EQ(t.log().contains("Saved"), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FurthestLevelTest,
    ::testing::Values(
        FurthestCase{"StoredLowerIsRaised", 3, 0, 5, 5, true},
        FurthestCase{"StoredEqualStays", 5, 0, 5, 5, false},
        FurthestCase{"StoredHigherIsNeverLowered", 7, 0, 5, 7, false},
        FurthestCase{"MissingWithLowDefaultWrites", std::nullopt, 1, 5, 5, true},
        FurthestCase{"MissingWithEqualDefaultWritesNothing", std::nullopt, 5, 5, std::nullopt, false},
        FurthestCase{"MissingWithHigherDefaultWritesNothing", std::nullopt, 9, 5, std::nullopt, false}),
    [](const ::testing::TestParamInfo<FurthestCase>& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, CreationUndoesAPausedTimeScale) {
    levels(1);
    // Paused before the scene starts, as after a restart from the menu, so the 1 read below can
    // only come from the manager's creation.
    t->setTimeScale(0.0f);
    t.startAt(0);
    t.step();
    EXPECT_EQ(t->timeScale(), 1.0f);
    EXPECT_EQ(manager().Back, l.back);
    // The countdown still has its full second after a step, because it does not run without a game
    // over.
    EXPECT_FLOAT_EQ(timer(), 1.0f);
}

// ---- the game-over sequence ----

TEST_F(GameManagerTest, GameOverKeepsThePlayerDeadHidesBackAndClosesTips) {
    levels(1);
    t.startAt(0);
    t.step();
    // A panel is opened first so that the game over has something to close and a frozen player to
    // release.
    manager().Tips();
    ASSERT_TRUE(l.tip->activeSelf());
    manager().GameOver();
    manager().GameOver();  // a second kill zone in the same frame changes nothing
    t.step();
    EXPECT_TRUE(gameOver());
    EXPECT_FALSE(player().isAlive);
    EXPECT_FALSE(l.back->activeSelf());
    EXPECT_FALSE(l.tip->activeSelf());
    EXPECT_FALSE(player().CantMoveX);
    // Undoing the effects by hand shows that the manager applies them again on each frame of a
    // game over, not just once when it begins.
    player().isAlive = true;  // nobody may bring the player back during a game over
    l.back->activate();
    t.step();
    EXPECT_FALSE(player().isAlive);
    EXPECT_FALSE(l.back->activeSelf());
}

TEST_F(GameManagerTest, MenuAppearsOnTheFirstFrameAfterOneSecondAndRDoesNothingBefore) {
    levels(1);
    t.startAt(0);
    t.step();
    // Starting the scene may already count as a load, so the tests compare with this count and not
    // with zero.
    const int loads = t->scenesLoaded();
    manager().GameOver();
    // R stays held through the whole countdown, so the unchanged load count below shows that it is
    // ignored until the menu is due.
    t.press(Key::R);
    for (int frame = 1; frame <= 4; ++frame) {  // 4 x 0.25 s brings the timer to exactly 0
        t.step(1, 0.25f);
        EXPECT_FALSE(l.menu->activeSelf()) << "frame " << frame;
        EXPECT_EQ(t->timeScale(), 1.0f);
    }
    // 1 - 4 x 0.25 is exact in binary, so the comparison with 0 needs no tolerance. The menu waits
    // for a timer below zero, which the fifth step gives with -0.25.
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_EQ(t->scenesLoaded(), loads);
    t.step(1, 0.25f);
    EXPECT_EQ(t->scenesLoaded(), loads + 1);  // R held at the menu's first frame restarts
}

TEST_F(GameManagerTest, CountdownRunsOnGameTime) {
    levels(1);
    t.startAt(0);
    t.step();
    manager().GameOver();
    t->setTimeScale(0.5f);
    // 8 x 0.25 x 0.5 = 1, so the timer lands on exactly 0 and the menu is still away. The ninth
    // step takes it to -0.125 and opens the menu.
    t.step(8, 0.25f);  // two seconds of real time, one of game time
    EXPECT_EQ(timer(), 0.0f);
    EXPECT_FALSE(l.menu->activeSelf());
    t.step(1, 0.25f);
    EXPECT_TRUE(l.menu->activeSelf());
}

TEST_F(GameManagerTest, MenuStopsTimeAndWaitsForR) {
    levels(1);
    t.startAt(0);
    t.step();
    const int loads = t->scenesLoaded();
    manager().GameOver();
    // 1.25 s is enough to pass the countdown and open the menu, which sets the time scale to 0.
    t.step(5, 0.25f);
    EXPECT_TRUE(l.menu->activeSelf());
    EXPECT_EQ(t->timeScale(), 0.0f);
    t.step(30, 0.25f);  // frames keep running with no game time
    EXPECT_EQ(t->scenesLoaded(), loads);
    EXPECT_EQ(t->deltaTime(), 0.0f);
    // The manager goes on enforcing the game over while time stands still, so the panel and the
    // freeze set by this call are gone after the next frame.
    manager().Tips();  // an advert reward, say, while the menu is up
    t.step();
    EXPECT_FALSE(l.tip->activeSelf());
    EXPECT_FALSE(player().CantMoveX);
    t.press(Key::R);
    t.step();
    EXPECT_EQ(t->scenesLoaded(), loads + 1);
    EXPECT_FALSE(l.menu->activeSelf());  // the fresh scene
    // The step before ended with the load; the new scene's manager needs this one to put the time
    // scale back to 1.
    t.step();
    EXPECT_EQ(t->timeScale(), 1.0f);
    EXPECT_TRUE(player().isAlive);
}

TEST_F(GameManagerTest, PlayerDeathPlaysDuringTheCountdown) {
    levels(1);
    t.startAt(0);
    t.step();
    // Started by hand, so that its silence below is the work of the death.
    l.s.music().play();
    manager().GameOver();
    t.step(3);
    // Three frames pass with the player kept dead, yet the trigger fires once: it belongs to the
    // moment of death and not to being dead.
    EXPECT_EQ(l.s.anim().triggerCount("Die"), 1);
    EXPECT_FALSE(l.s.music().isPlaying());
}

TEST_F(GameManagerTest, MissingBackKeepsTheMenuAway) {
    levels(1, {.back = false});
    t.startAt(0);
    t.step();
    manager().GameOver();
    // 2.5 s is well past the countdown, so a menu that was merely late would have shown by now.
    t.step(10, 0.25f);
    EXPECT_FALSE(player().isAlive);  // the step before the missing object still ran
    EXPECT_FALSE(l.menu->activeSelf());
    EXPECT_EQ(t->timeScale(), 1.0f);
}

// ---- Load ----

struct LoadCase {
    int loadNumber;
    std::optional<int> sceneAfter;  // nullopt: nothing loads
};

class LoadNumberTest : public GameManagerTest, public ::testing::WithParamInterface<LoadCase> {};

// Starting at scene 1 of 4 tells the outcomes apart: load number 1 reloads scene 1, and 2 goes on
// to scene 2. 0 and 3 load nothing, although a scene 3 exists, so the number selects an action and
// is not an index.
TEST_P(LoadNumberTest, LoadRestartsOrContinuesByLoadNumber) {
    const LoadCase& c = GetParam();
    levels(4, {.loadNumber = c.loadNumber});
    t.startAt(1);
    t.step();
    const int loads = t->scenesLoaded();
    manager().GameOver();
    t.step(6, 0.25f);
    ASSERT_TRUE(l.menu->activeSelf());
    manager().Load();
    t.step();
    if (c.sceneAfter) {
        EXPECT_EQ(t->scenesLoaded(), loads + 1);
        EXPECT_EQ(t->sceneIndex(), *c.sceneAfter);
    } else {
        // With nothing loaded the game over stays as it was, the menu up and time stopped.
        EXPECT_EQ(t->scenesLoaded(), loads);
        EXPECT_TRUE(l.menu->activeSelf());
        EXPECT_EQ(t->timeScale(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadNumberTest,
                         ::testing::Values(LoadCase{1, 1}, LoadCase{2, 2}, LoadCase{0, std::nullopt},
                                           LoadCase{3, std::nullopt}));

TEST_F(GameManagerTest, LoadDeactivatesTheMenuAtOnce) {
    levels(2);
    t.startAt(0);
    t.step();
    l.menu->activate();
    // Kept apart from `l`, which is refilled when the next scene is built. The check below is
    // about the old menu, before any step is taken.
    SceneObject* menu = l.menu;
    manager().Load();
    EXPECT_FALSE(menu->activeSelf());  // the new scene replaces it only after the frame
}

// From the last of two scenes the next index would be 2, which does not exist; the call is then
// without effect and scene 1 stays.
TEST_F(GameManagerTest, LoadNumberTwoOnTheLastSceneLoadsNothing) {
    levels(2, {.loadNumber = 2});
    t.startAt(1);
    t.step();
    const int loads = t->scenesLoaded();
    manager().Load();
    t.step();
    EXPECT_EQ(t->scenesLoaded(), loads);
    EXPECT_EQ(t->sceneIndex(), 1);
}

// ---- menus and the level-select offsets ----

TEST_F(GameManagerTest, MenusLoadByNameAndLeaveTheTimeScale) {
    t.addScene("MeanMune", {});
    t.addScene("GameMune", {});
    t.addScene("Level1", [this](SceneBuilder& b) { l = buildLevel(b); });
    // Called by name, so this also checks that both methods are registered under these spellings.
    for (const char* method : {"BackGameMune", "BackMeanMune"}) {
        SCOPED_TRACE(method);
        // Each turn goes back to the level, because the one before ended in a menu scene without a
        // manager.
        t.startAt(2);
        t.step();
        // The menu scenes are empty, so nothing in them resets the time scale and the 0 has to
        // survive the load.
        t->setTimeScale(0.0f);
        ASSERT_TRUE(t->callMethod(manager(), method));
        t.step();
        EXPECT_EQ(t->sceneName(), std::string(method) == "BackGameMune" ? "GameMune" : "MeanMune");
        EXPECT_EQ(t->timeScale(), 0.0f);
    }
}

struct OffsetCase {
    const char* method;
    int offset;
};

class SceneOffsetTest : public GameManagerTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(SceneOffsetTest, MethodLoadsTheSceneAtItsOffset) {
    const OffsetCase& c = GetParam();
    // Picks a start that keeps the target within the 60 scenes: 1 + 55 = 56 for the largest jump
    // forward, 46 - 44 = 2 for the jump back.
    const int from = c.offset < 0 ? 46 : 1;
    for (int i = 0; i < 60; ++i) {
        // Only the starting scene needs a manager; the others are empty and serve as places to
        // land.
        if (i == from) t.addScene("Here", [this](SceneBuilder& b) { l = buildLevel(b); });
        else t.addScene("Scene" + std::to_string(i), {});
    }
    t.startAt(from);
    t.step();
    ASSERT_TRUE(t->callMethod(manager(), c.method));
    t.step();
    EXPECT_EQ(t->sceneIndex(), from + c.offset);
}

// The offsets follow no formula, so they are listed one by one: LoadScene5 goes 9 scenes on but
// LoadScene6 only 10.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneOffsetTest,
    ::testing::Values(
        OffsetCase{"LoadScene1", 1}, OffsetCase{"LoadScene2", 3}, OffsetCase{"LoadScene3", 5},
        OffsetCase{"LoadScene4", 7}, OffsetCase{"LoadScene5", 9}, OffsetCase{"LoadScene6", 10},
        OffsetCase{"LoadScene7", 12}, OffsetCase{"LoadScene8", 13}, OffsetCase{"LoadScene9", 15},
        OffsetCase{"LoadScene10", 16}, OffsetCase{"LoadScene11", 17}, OffsetCase{"LoadScene12", 19},
        OffsetCase{"LoadScene13", 21}, OffsetCase{"LoadScene14", 22}, OffsetCase{"LoadScene15", 24},
        OffsetCase{"LoadScene16", 26}, OffsetCase{"LoadScene17", 28}, OffsetCase{"LoadScene18", 30},
        OffsetCase{"LoadScene19", 32}, OffsetCase{"LoadScene20", 34}, OffsetCase{"LoadScene21", 36},
        OffsetCase{"LoadScene22", 38}, OffsetCase{"LoadScene23", 40}, OffsetCase{"LoadScene24", 42},
        OffsetCase{"LoadScene25", 43}, OffsetCase{"LoadScene55", 55}, OffsetCase{"LoadSceneStartLevel", -44}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.method); });

// ---- tips ----

struct TipCase {
    const char* name;
    std::optional<int> stored;
    // Above zero stands for an advert reward received since the level was built.
    int adNumber;
    bool unlocked;
    // Not optional, because Tips writes the key even when the tip stays locked.
    int storedAfter;
    bool tipsOpen = false;  // the unlocked panel is up before the call
};

class TipsTest : public GameManagerTest, public ::testing::WithParamInterface<TipCase> {};

// The state is stored per level, under "Level7" for level 7. A stored 0 with an adNumber of 1
// becomes 1 and opens `tips`; a stored 0 with no reward stays 0 and opens `tip`. The player is
// frozen in both cases.
TEST_P(TipsTest, TipsOpensThePanelOfTheStoredStateAndFreezesThePlayer) {
    const TipCase& c = GetParam();
    if (c.stored) t.store().set("Level7", *c.stored);
    levels(1, {.levelNumber = 7, .adNumber = c.adNumber});
    t.startAt(0);
    t.step();
    // Moving on both axes before the call shows that the freeze stops the run (x from 3 to 0) but
    // leaves a jump or fall alone (y stays 2).
    l.s.body().setVelocity({3.0f, 2.0f});
    if (c.unlocked) l.tip->activate();   // an unlocked tip also closes the locked panel
    if (c.tipsOpen) l.tips->activate();  // a locked one leaves the other panel as it is
    manager().Tips();
    // The fallback of -1 is neither state, so a key that was not written fails the check.
    EXPECT_EQ(t.store().get("Level7", -1), c.storedAfter);
    EXPECT_EQ(l.tips->activeSelf(), c.unlocked || c.tipsOpen);
    EXPECT_EQ(l.tip->activeSelf(), !c.unlocked);
    EXPECT_TRUE(player().CantMoveX);
    EXPECT_TRUE(player().CantAttact);
    EXPECT_TRUE(player().CantJump);
    EXPECT_EQ(l.s.body().velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(l.s.body().velocity().y, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TipsTest,
                         ::testing::Values(TipCase{"LockedStaysLocked", 0, 0, false, 0},
                                           TipCase{"MissingKeyIsWrittenLocked", std::nullopt, 0, false, 0},
                                           TipCase{"RewardUnlocks", 0, 1, true, 1},
                                           TipCase{"UnlockedBeforeShowsAtOnce", 1, 0, true, 1},
                                           TipCase{"LockedLeavesTheOtherPanelUp", 0, 0, false, 0, true}),
                         [](const ::testing::TestParamInfo<TipCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GameManagerTest, PlayerStaysFrozenUntilCloseTips) {
    levels(1);
    t.startAt(0);
    t.step();
    manager().Tips();
    // D stays held to the end of the test. It has no effect for ten frames, then moves the player
    // at full speed on the first step after CloseTips.
    t.press(Key::D);
    t.step(10);
    EXPECT_TRUE(player().CantMoveX);
    EXPECT_EQ(l.s.body().velocity().x, 0.0f);
    ASSERT_TRUE(t->callMethod(manager(), "CloseTips"));
    EXPECT_FALSE(player().CantMoveX);
    EXPECT_FALSE(player().CantAttact);
    EXPECT_FALSE(player().CantJump);
    EXPECT_FALSE(l.tip->activeSelf());
    EXPECT_FALSE(l.tips->activeSelf());
    t.step();
    EXPECT_FLOAT_EQ(l.s.body().velocity().x, 5.0f);
}

// ---- the rewarded advert ----

TEST_F(GameManagerTest, AdvertRewardUnlocksTheTipForGood) {
    levels(1, {.levelNumber = 3});
    t.startAt(0);
    t.step();
    // A reward counts only for an advert that was asked for, so the request has to come first.
    t->adverts().request();
    ASSERT_TRUE(t->adverts().reward());
    // No step is taken before these checks: the reward raises adNumber and opens the tip within
    // the call itself.
    EXPECT_EQ(manager().adNumber, 1);
    EXPECT_EQ(t.store().get("Level3"), 1);
    EXPECT_TRUE(l.tips->activeSelf());
    EXPECT_TRUE(player().CantMoveX);
    // Restarting the level (and any later visit) shows the unlocked tip without an advert.
    t->loadScene(0);
    t.step(2);
    // The rebuilt manager starts from 0 again, so the tip opened below rests on the stored 1
    // alone.
    EXPECT_EQ(manager().adNumber, 0);
    manager().Tips();
    EXPECT_TRUE(l.tips->activeSelf());
    EXPECT_FALSE(l.tip->activeSelf());
}

TEST_F(GameManagerTest, AdvertRewardFromAnotherThreadDoesNothing) {
    levels(1, {.levelNumber = 3});
    t.startAt(0);
    t.step();
    t->adverts().request();
    // Starts out true so that the false checked below must come from the call in the thread.
    bool delivered = true;
    std::thread sdk([&] { delivered = t->adverts().reward(); });
    // Joined before `delivered` is read, so the two threads do not race on it. The step that
    // follows would let a postponed reward arrive.
    sdk.join();
    t.step();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(manager().adNumber, 0);
    // Tips writes the key even for a locked tip, so its absence shows that Tips did not run at
    // all.
    EXPECT_FALSE(t.store().has("Level3"));
    EXPECT_FALSE(l.tips->activeSelf());
    EXPECT_FALSE(l.tip->activeSelf());
    EXPECT_FALSE(player().CantMoveX);
}

TEST_F(GameManagerTest, TipButtonAsksForTheAdvertAndItsRewardOpensTheTip) {
    t.addScene("Level", [this](SceneBuilder& b) {
        l = buildLevel(b, {.levelNumber = 2});
        b.behaviour<RewardedVideo>(*l.s.controller);
    });
    t.startAt(0);
    t.step();
    // Goes through the registered method name, the way a button would, and only shows the advert;
    // the tip waits for the reward.
    ASSERT_TRUE(t->callMethod(*l.s.controller->get<RewardedVideo>(), "ShowRewardedVideo"));
    EXPECT_TRUE(t->adverts().showing());
    EXPECT_FALSE(l.tips->activeSelf());  // nothing until the reward is verified
    t->adverts().reward();
    EXPECT_FALSE(t->adverts().showing());
    EXPECT_TRUE(l.tips->activeSelf());
    EXPECT_EQ(t.store().get("Level2"), 1);
}

TEST_F(GameManagerTest, AdvertRewardWithoutAGameControllerIsHarmless) {
    t.addScene("Menu", [](SceneBuilder& b) { b.object("Nothing"); });
    t.startAt(0);
    t.step();
    t->adverts().request();
    // The reward is accepted because an advert was requested, though the scene has no manager to
    // receive it. Nothing is then written to the store.
    EXPECT_TRUE(t->adverts().reward());
    t.step();
    EXPECT_TRUE(t.store().values().empty());
}

TEST_F(GameManagerTest, ARewardReportWithNoAdvertAskedForUnlocksNoTip) {
    levels(1, {.levelNumber = 3});
    t.startAt(0);
    t.step();
    EXPECT_FALSE(t->adverts().reward());
    t.step();
    EXPECT_EQ(manager().adNumber, 0);
    EXPECT_FALSE(t.store().has("Level3"));
    EXPECT_FALSE(l.tips->activeSelf());
    EXPECT_FALSE(player().CantMoveX);
}

// Pins the names, the order and the access of the registered fields, so adding, renaming or moving
// one fails here. The fixture reads Timer and gameOver by these same names.
TEST_F(GameManagerTest, RegisteredFieldsInDeclarationOrder) {
    const TypeInfo* type = t->registry().find("GameManager");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    std::vector<std::string> privates;
    for (const FieldInfo& f : type->fields) {
        names.push_back(f.name);
        if (f.access == Access::Private) privates.push_back(f.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"GameOverMenu", "LoadNumber", "MostLevelNumber", "LevelNumber",
                                               "Timer", "gameOver", "Tip", "tips", "adNumber", "Back"}));
    EXPECT_EQ(privates, (std::vector<std::string>{"Timer", "gameOver"}));
    // Made outside any scene, so this is the class's own default and not a value given by a level.
    GameManager fresh;
    EXPECT_EQ(fresh.LoadNumber, 1);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
