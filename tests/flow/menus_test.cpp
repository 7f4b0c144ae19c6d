/*
 * Checks the start menu, the paged level select and the scene list behind them, first in scenes
 * built by hand and then in the demo campaign loaded from disk. A hand-built test plants values in
 * the store, starts the scene, clicks or calls a method, and reads back the store, the scene name
 * and the panel's position. Store values have to be in place before the scene starts, because the
 * level select takes its page and its reached level from them. The campaign tests depend on the
 * level data as well as on the code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/headless.h"
#include "game.h"
#include "platform/loader.h"

#include "flow/game_manager.h"
#include "flow/menus.h"
#include "platform/overlay.h"
#include "player/player.h"
#include "player/player_scene.h"
#include "story/talk_mannager.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// ---- the start menu ----

const std::vector<std::string> kResetKeys = {
    "AppleDie",  "MisslieBack", "YoungMan", "CoinDie",       "ShilaimuKiller",
    "EndDie",    "BadAppleDie", "Clever",   "HugeManKiller", "TwoBox",
    "NewLand",   "End",         "HeadIron", "AllLand",       "AllNotes",
    "BackAgain", "Yes",         "Land1",    "Land2",         "Land3",
    "Note1",     "Note2",       "Note3",
};
const std::vector<std::string> kKeptKeys = {"LevelDie", "SoFar", "isDestory", "Level3", "Level12"};

// Both pixels are (640, 360) plus the offset buildStartMenu() gives the button: 360 - 60 = 300 for
// start, 360 + 140 = 500 for exit. If an offset changes there, the pixel here has to follow.
constexpr Vec2 kStartButtonPixel{640.0f, 300.0f};
constexpr Vec2 kExitButtonPixel{640.0f, 500.0f};

// The buttons reach StartMune through an object, a behaviour name and a method name. The names are
// strings, so a rename in the class still compiles here and shows up as a click without effect.
void buildStartMenu(SceneBuilder& b) {
    SceneObject& menu = b.object("Menu").behaviour<StartMune>();
    auto button = [&](const char* name, Vec2 offset, const char* method) {
        b.object(name)
            .with<OverlayRect>({.offset = offset, .size = {200.0f, 60.0f}})
            .with<OverlayButton>({.onClick = {OverlayButton::Binding{
                                      .target = &menu, .behaviour = "StartMune", .method = method}}});
    };
    button("StartButton", {0.0f, -60.0f}, "StartLevel");
    button("ExitButton", {0.0f, 140.0f}, "ExitGame");
}

// The scene list the start menu's offsets assume: 0 start menu, 1 level select, 46 opening.
struct StartMenuTest : ::testing::Test {
    TestEngine t;

    // The order of the calls fixes the build indices: the menus take 0 and 1, the loop fills 2 to
    // 45, and the opening lands on 46, where the start menu's offset expects it.
    void SetUp() override {
        t.addScene("MeanMune", buildStartMenu);
        t.addScene("GameMune", {});
        for (int i = 2; i < 46; ++i) t.addScene("Level" + std::to_string(i), {});
        t.addScene("Opening", {});
        t.startAt("MeanMune");
        t.step();
    }
    // Start is not among the keys set here, so a click on the start button after this still counts
    // as the first one.
    void earnEverything() {
        for (const auto& k : kResetKeys) t.store().set(k, 1);
        for (const auto& k : kKeptKeys) t.store().set(k, 1);
        t.store().set("LevelNumber", 9);
        t.store().set("HideKey", 1);
        t.store().set("SixLevelNumber", 3);
    }
    // has() and the default of -1 tell a stored 0 from a missing key. LevelNumber is checked apart
    // from the list because a new game sets it to 1, not 0.
    void expectNewGame() {
        EXPECT_EQ(t->sceneName(), "Opening");
        EXPECT_EQ(t->sceneIndex(), 46);
        for (const auto& k : kResetKeys) {
            EXPECT_TRUE(t.store().has(k)) << k;
            EXPECT_EQ(t.store().get(k, -1), 0) << k;
        }
        EXPECT_EQ(t.store().get("LevelNumber"), 1);
        EXPECT_EQ(t.store().get("HideKey", -1), 0);
        EXPECT_EQ(t.store().get("Start"), 1);
    }
};

// The store begins empty and ends with the 23 reset keys plus LevelNumber, HideKey and Start, 26
// in all, so one extra key would change the size.
TEST_F(StartMenuTest, FirstStartEverResetsEveryListedKeyAndOpensTheOpeningScene) {
    t.clickAt(kStartButtonPixel);
    expectNewGame();
    // Exactly the listed keys, nothing else.
    EXPECT_EQ(t.store().values().size(), kResetKeys.size() + 3);
}

// The first click stores Start as 1, which sends the second one to the level select. The planted
// page 3 must come back as 0, while the planted AppleDie shows that the reset did not run again.
TEST_F(StartMenuTest, TheSecondStartOpensTheLevelSelectOnItsFirstPage) {
    t.clickAt(kStartButtonPixel);
    ASSERT_EQ(t->sceneName(), "Opening");
    t.store().set("SixLevelNumber", 3);
    t.store().set("AppleDie", 1);
    t.startAt("MeanMune");
    t.step();
    t.clickAt(kStartButtonPixel);
    EXPECT_EQ(t->sceneName(), "GameMune");
    EXPECT_EQ(t.store().get("SixLevelNumber", -1), 0);
    EXPECT_EQ(t.store().get("AppleDie"), 1) << "continuing resets nothing";
    EXPECT_EQ(t.store().get("LevelNumber"), 1);
}

// SixLevelNumber stays 3 because the page goes back to 0 on the way into the level select, not in
// a new game.
TEST_F(StartMenuTest, ANewGameLeavesTheUnlistedKeysAlone) {
    earnEverything();
    t.clickAt(kStartButtonPixel);
    expectNewGame();
    for (const auto& k : kKeptKeys) EXPECT_EQ(t.store().get(k), 1) << k;
    EXPECT_EQ(t.store().get("SixLevelNumber"), 3);
}

TEST_F(StartMenuTest, OForcesTheNextStartToBeANewGame) {
    earnEverything();
    t.store().set("Start", 1);
    t.tap(Key::O);
    t.step();
    EXPECT_EQ(t.store().get("Start", -1), 0);
    EXPECT_EQ(t->sceneName(), "MeanMune");
    EXPECT_EQ(t.store().get("AppleDie"), 1) << "O alone resets nothing";
    t.clickAt(kStartButtonPixel);
    expectNewGame();
    EXPECT_EQ(t.store().get("LevelDie"), 1);
    EXPECT_EQ(t.store().get("SoFar"), 1);
}

// The first step takes in the press. Start is then put back to 1, and three more frames with the
// key still down must not clear it a second time.
TEST_F(StartMenuTest, HeldOCountsOnlyInTheFrameItWentDown) {
    t.store().set("Start", 1);
    t.press(Key::O);
    t.step();
    t.store().set("Start", 1);
    t.step(3);
    EXPECT_EQ(t.store().get("Start"), 1);
}

TEST_F(StartMenuTest, ExitLogsExitedThenQuits) {
    EXPECT_FALSE(t->quitRequested());
    t.clickAt(kExitButtonPixel);
    EXPECT_TRUE(t->quitRequested());
    ASSERT_FALSE(t.log().lines().empty());
    EXPECT_EQ(t.log().lines().back(), "Exited");
    EXPECT_EQ(t->sceneName(), "MeanMune");
}

// ---- the level select ----
//
// The panel is LevelData's own object and LevelImage; it carries the 25 buttons (five pages of
// five) and a small box that meets the page stops. Page k shows when the panel stands at
// y = k * kPage; the stops sit there. World units are pixels, so the scene measures 100 per metre.

constexpr float kPage = 400.0f;
// A stop must be tall enough that the panel, which runs on for up to two physics steps after
// touching it (28 units each at 1400 per second), comes to rest still inside it; otherwise the
// next move the other way would meet the same stop again.
constexpr float kStopHeight = 70.0f;
// How far from the page's y the panel may rest. Panel and stop first touch 40 units from the
// stop's centre (half of 70 plus half of 10), and the panel then runs on for up to two steps, so
// it need not end exactly there.
constexpr float kNear = 25.0f;
constexpr int kButtons = 25;

EngineSettings levelSelectPhysics() {
    EngineSettings s;
    s.physics.gravity = {0.0f, 0.0f};
    s.physics.unitsPerMetre = 100.0f;
    return s;
}

// Plain pointers into the scene, usable while that scene is loaded. data() and body() dereference
// without a check, so they need a panel that already carries both components.
struct LevelSelect {
    SceneObject* panel = nullptr;
    SceneObject* buttons = nullptr;
    SceneObject* left = nullptr;
    SceneObject* right = nullptr;
    SceneObject* player = nullptr;
    [[nodiscard]] LevelData& data() const { return *panel->get<LevelData>(); }
    [[nodiscard]] Body& body() const { return *panel->get<Body>(); }
    [[nodiscard]] float y() const { return panel->transform().position().y; }
    [[nodiscard]] OverlayButton& button(int i) const { return *buttons->children()[i]->get<OverlayButton>(); }
};

// LevelData is added last because its links name the buttons, the panel and the page points, which
// have to exist by then.
LevelSelect buildLevelSelect(SceneBuilder& b, bool computer) {
    LevelSelect l;
    // The player is only asked for its input mode; its own controller stays switched off.
    ObjectBuilder player = b.object("Player", {.tag = "Player"});
    player.behaviour<Player>([computer](Player& p) { p.Computer = computer; });
    player->get<Player>()->setEnabled(false);
    l.player = &player.object();

    for (int k = 0; k < 5; ++k) {
        // The tag "Point" is what ends a page change. Being sensors, the stops report the contact
        // without blocking the panel. They stand at y 0, 400, 800, 1200 and 1600.
        b.object("Stop" + std::to_string(k), {.tag = "Point", .position = {0.0f, k * kPage, 0.0f}})
            .with<Collider>({.size = {40.0f, kStopHeight}, .isSensor = true});
    }
    std::vector<SceneObject*> places;
    // The loop starts at the second page, so places[0] is Point2 at y 400 and places[3] is Point5
    // at 1600. They have no collider and cannot end a scroll.
    for (int k = 1; k < 5; ++k)
        places.push_back(
            &b.object("Point" + std::to_string(k + 1), {.position = {0.0f, k * kPage, 0.0f}}).object());

    ObjectBuilder panel = b.object("LevelImage");
    panel.with<Body>({.gravityScale = 0.0f, .constraints = Constraints::FreezeAll})
        .with<Collider>({.size = {10.0f, 10.0f}, .isSensor = true});
    l.panel = &panel.object();
    ObjectBuilder buttons = panel.child("LevelButton");
    for (int i = 0; i < kButtons; ++i) buttons.child("Level" + std::to_string(i + 1)).with<OverlayButton>();
    l.buttons = &buttons.object();
    l.left = &b.object("ButtonLeft").with<OverlayButton>().object();
    l.right = &b.object("ButtonRight").with<OverlayButton>().object();

    // The lambda below holds copies of the pointers, so it never refers to the local l, which is
    // gone once this function returns.
    LevelSelect links = l;
    panel.behaviour<LevelData>([links, places](LevelData& d) {
        d.LevelButton = links.buttons;
        d.LevelImage = links.panel;
        d.ButtonLeft = links.left;
        d.ButtonRight = links.right;
        d.Point2 = places[0];
        d.Point3 = places[1];
        d.Point4 = places[2];
        d.Point5 = places[3];
    });
    return l;
}

struct LevelSelectTest : ::testing::Test {
    TestEngine t{levelSelectPhysics()};
    LevelSelect l;

    // `more` adds to the scene or changes its level data before it starts.
    void build(bool computer = true, const std::function<void(SceneBuilder&, LevelSelect&)>& more = {}) {
        SceneBuilder b = t.builder("GameMune", 1);
        l = buildLevelSelect(b, computer);
        if (more) more(b, l);
        t.start(b);
        // The panel rests on the first stop; that contact is reported at the first physics step.
        t.step(5);
    }
    // The flag is looked up by its registered name, so a rename in LevelData breaks this at run
    // time, not at compile time.
    bool moving() { return fieldOf<bool>(t.engine(), l.data(), "Moveing"); }
    // Runs frames until the page change has ended (or a generous limit).
    int settle() {
        // A page of 400 units takes under half a second at 900 per second. The limit ends the loop
        // when the panel misses its stop, and the caller's own checks then fail.
        int frames = 0;
        while (moving() && frames < 600) {
            t.step();
            ++frames;
        }
        return frames;
    }
};

struct ReachCase {
    int levelNumber;  // stored "LevelNumber"; -99 = missing
    int pressable;
};

class LevelButtonsTest : public LevelSelectTest, public ::testing::WithParamInterface<ReachCase> {};

// With LevelNumber 7 the buttons at index 0 to 6 are pressable, levels 1 to 7. LevelButtoms has to
// keep the children's order, since the index decides.
TEST_P(LevelButtonsTest, OnlyTheLevelsReachedArePressable) {
    if (GetParam().levelNumber != -99) t.store().set("LevelNumber", GetParam().levelNumber);
    build();
    EXPECT_EQ(l.data().LevelButtoms.size(), static_cast<std::size_t>(kButtons));
    for (int i = 0; i < kButtons; ++i) {
        EXPECT_EQ(l.data().LevelButtoms[i], &l.button(i));
        EXPECT_EQ(l.button(i).interactable(), i < GetParam().pressable) << "button " << i + 1;
    }
}

// 40 is more than there are buttons and opens all 25; 0, a negative number and a missing key open
// none.
INSTANTIATE_TEST_SUITE_P(Reach, LevelButtonsTest,
                         ::testing::Values(ReachCase{7, 7}, ReachCase{1, 1}, ReachCase{25, 25},
                                           ReachCase{40, 25}, ReachCase{0, 0}, ReachCase{-3, 0},
                                           ReachCase{-99, 0}));

// LevelNumber 1 leaves index 0 pressable and index 1 not. Both have a load bound to them, so the
// first click stays without effect because of the button's state and not because of an empty
// binding.
TEST_F(LevelSelectTest, AnUnpressableLevelButtonIgnoresAClick) {
    t.store().set("LevelNumber", 1);
    SceneBuilder b = t.builder("GameMune", 1);
    l = buildLevelSelect(b, true);
    ObjectBuilder manager = b.object("GameController", {.tag = "GameControler"});
    manager.behaviour<GameManager>();
    for (int i = 0; i < 2; ++i) {
        l.buttons->children()[i]->get<OverlayButton>()->desc.onClick = {
            OverlayButton::Binding{.target = &manager.object(),
                                   .behaviour = "GameManager",
                                   .method = i == 0 ? "LoadScene1" : "LoadScene2"}};
    }
    for (int i = 0; i < 4; ++i) t.addScene("Scene" + std::to_string(i), {});
    t.start(b);
    t.step();
    l.button(1).click();
    t.step();
    EXPECT_EQ(t->sceneName(), "GameMune");
    l.button(0).click();
    t.step();
    EXPECT_EQ(t->sceneIndex(), 2);
}

TEST_F(LevelSelectTest, TheFirstPageHidesThePreviousPageButton) {
    build();
    EXPECT_EQ(l.data().SixLevelNumber, 0);
    EXPECT_FALSE(l.left->activeSelf());
    EXPECT_TRUE(l.right->activeSelf());
    EXPECT_EQ(l.body().constraints(), Constraints::FreezeAll);
}

// MoveDown raises the panel's y, here from 0 to about 400. The page number changes within the call
// and the panel follows, so leaving the scene during the scroll would already keep the new page.
TEST_F(LevelSelectTest, NextPageScrollsToTheNextStopAndStoresThePageAtOnce) {
    build();
    l.data().MoveDown();
    EXPECT_EQ(t.store().get("SixLevelNumber"), 1) << "stored when the move starts";
    EXPECT_EQ(l.data().SixLevelNumber, 1);
    EXPECT_EQ(l.body().constraints(), Constraints::None);
    settle();
    EXPECT_FALSE(moving());
    EXPECT_NEAR(l.y(), kPage, kNear);
    EXPECT_EQ(l.body().constraints(), Constraints::FreezeAll);
    EXPECT_TRUE(l.left->activeSelf());
    EXPECT_TRUE(l.right->activeSelf());
    const float rest = l.y();
    t.step(30);
    EXPECT_FLOAT_EQ(l.y(), rest) << "a frozen panel stays on its page";
}

// If either direction were accepted during the scroll, the stored page would become 2 or 0 while
// the panel still stopped at the next stop, and number and position would disagree.
TEST_F(LevelSelectTest, ASecondPageRequestDuringAMoveIsIgnored) {
    build();
    l.data().MoveDown();
    t.step();
    l.data().MoveDown();
    EXPECT_EQ(t.store().get("SixLevelNumber"), 1);
    l.data().MoveUp();
    EXPECT_EQ(t.store().get("SixLevelNumber"), 1);
    settle();
    EXPECT_EQ(l.data().SixLevelNumber, 1);
    EXPECT_NEAR(l.y(), kPage, kNear);
}

// No frame runs between the clicks, so MoveDown has to mark the move as begun before it returns. A
// mark set in the next frame would let the second click through to page 2.
TEST_F(LevelSelectTest, TwoClicksInOneFrameAdvanceOnePage) {
    build();
    l.right->get<OverlayButton>()->desc.onClick = {
        OverlayButton::Binding{.target = l.panel, .behaviour = "LevelData", .method = "MoveDown"}};
    l.right->get<OverlayButton>()->click();
    l.right->get<OverlayButton>()->click();
    settle();
    EXPECT_EQ(t.store().get("SixLevelNumber"), 1);
    EXPECT_NEAR(l.y(), kPage, kNear);
}

struct SpeedCase {
    bool computer;
    float speed;
};

class ScrollSpeedTest : public LevelSelectTest, public ::testing::WithParamInterface<SpeedCase> {};

// The step after the call writes both parts of the velocity: positive y for the next page,
// negative for the previous one, x 0. settle() has to come before MoveUp(), which would be ignored
// during the first scroll.
TEST_P(ScrollSpeedTest, APageChangeScrollsAtTheSpeedOfTheInputMode) {
    build(GetParam().computer);
    l.data().MoveDown();
    l.body().setVelocity({50.0f, 0.0f});  // a sideways drift the scroll must replace
    t.step();
    EXPECT_FLOAT_EQ(l.body().velocity().y, GetParam().speed);
    EXPECT_FLOAT_EQ(l.body().velocity().x, 0.0f);
    settle();
    l.data().MoveUp();
    t.step();
    EXPECT_FLOAT_EQ(l.body().velocity().y, -GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScrollSpeedTest,
                         ::testing::Values(SpeedCase{.computer = true, .speed = 900.0f},
                                           SpeedCase{.computer = false, .speed = 1400.0f}));

// Uses the faster scroll, 1400, with which the panel runs on furthest after a contact. Meeting the
// same stop again on the next move would end that move early and fail the check on y.
TEST_F(LevelSelectTest, TheLastPageHidesTheNextPageButtonAndPreviousPageGoesBack) {
    build(false);
    for (int page = 1; page <= 4; ++page) {
        l.data().MoveDown();
        settle();
        EXPECT_EQ(l.data().SixLevelNumber, page);
        EXPECT_NEAR(l.y(), page * kPage, kNear) << "page " << page;
    }
    EXPECT_FALSE(l.right->activeSelf());
    EXPECT_TRUE(l.left->activeSelf());
    l.data().MoveUp();
    settle();
    EXPECT_EQ(t.store().get("SixLevelNumber"), 3);
    EXPECT_NEAR(l.y(), 3 * kPage, kNear);
    EXPECT_TRUE(l.left->activeSelf());
    EXPECT_TRUE(l.right->activeSelf());
}

TEST_F(LevelSelectTest, AColliderThatIsNotAStopDoesNotEndAPageChange) {
    build(true, [](SceneBuilder& b, LevelSelect&) {
        b.object("Marker", {.position = {0.0f, kPage / 2, 0.0f}})
            .with<Collider>({.size = {40.0f, kStopHeight}, .isSensor = true});
    });
    l.data().MoveDown();
    settle();
    EXPECT_NEAR(l.y(), kPage, kNear);
    EXPECT_EQ(l.data().SixLevelNumber, 1);
}

struct ReopenCase {
    int storedPage;
    bool leftShown;
    bool rightShown;
};

class ReopenTest : public LevelSelectTest, public ::testing::WithParamInterface<ReopenCase> {};

// Both page buttons start hidden here, so an end page shows which of them its stop touches.
TEST_P(ReopenTest, TheLevelSelectReopensOnTheStoredPage) {
    const ReopenCase c = GetParam();
    t.store().set("SixLevelNumber", c.storedPage);
    build(true, [](SceneBuilder&, LevelSelect& s) {
        s.left->deactivate();
        s.right->deactivate();
    });
    EXPECT_EQ(l.data().SixLevelNumber, c.storedPage);
    // Exact, unlike after a scroll: the panel is placed on the page's point instead of running up
    // to it, so page 2 gives 800.
    EXPECT_FLOAT_EQ(l.y(), c.storedPage * kPage);
    EXPECT_FALSE(moving());
    EXPECT_EQ(l.left->activeSelf(), c.leftShown);
    EXPECT_EQ(l.right->activeSelf(), c.rightShown);
}

// The first page hides only the previous-page button and the last only the next-page one; each
// leaves the other button as it was.
INSTANTIATE_TEST_SUITE_P(Pages, ReopenTest,
                         ::testing::Values(ReopenCase{0, false, false}, ReopenCase{1, true, true},
                                           ReopenCase{2, true, true}, ReopenCase{3, true, true},
                                           ReopenCase{4, false, false}));

// Pages run from 0 to 4, so 7 has no point to go to. The number is kept as stored and not clamped.
TEST_F(LevelSelectTest, AnOutOfRangeStoredPageLeavesThePanelWhereItIs) {
    t.store().set("SixLevelNumber", 7);
    build();
    EXPECT_EQ(l.data().SixLevelNumber, 7);
    EXPECT_FLOAT_EQ(l.y(), 0.0f);
}

// ---- the demo campaign's scene list ----

const std::string kCampaign = std::string(TRAP_SOURCE_DIR) + "/levels";

// The level-select offset of each level (LoadScene1 .. LoadScene25), from build index 1.
constexpr int kLevelOffsets[25] = {1,  3,  5,  7,  9,  10, 12, 13, 15, 16, 17, 19, 21,
                                   22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 43};

// The campaign loads while the fixture is constructed. A failed load ends the test in SetUp(),
// before the body uses the list, and front() is evaluated just in that case.
struct DemoCampaign : ::testing::Test {
    CampaignLoad load = loadCampaign(kCampaign);
    void SetUp() override { ASSERT_TRUE(load.ok()) << load.problems.front().text(); }
    [[nodiscard]] std::string nameAt(int index) const {
        const auto& list = load.campaign.scenes;
        return index >= 0 && index < static_cast<int>(list.size()) ? list[index].name : "(none)";
    }
};

TEST_F(DemoCampaign, TheSceneListHasTheFixedPlaces) {
    EXPECT_EQ(nameAt(0), "MeanMune");
    EXPECT_EQ(nameAt(1), "GameMune");
    EXPECT_EQ(nameAt(0 + 46), "Opening");
    EXPECT_EQ(nameAt(0 + 55), "Achievements");
    EXPECT_EQ(nameAt(46 - 44), "Level1") << "the opening's way on";
}

TEST_F(DemoCampaign, EveryLevelSelectOffsetLandsOnItsLevelAndPairsAreConsecutive) {
    for (int n = 1; n <= 25; ++n) {
        const int index = 1 + kLevelOffsets[n - 1];
        EXPECT_EQ(nameAt(index), "Level" + std::to_string(n)) << "LoadScene" << n;
        // The scene after a level is its continue scene exactly when the next level starts later.
        const int next = n < 25 ? 1 + kLevelOffsets[n] : 46;
        // Level 1 is at 2 and level 2 at 4, so index 3 has to be Level1b. Level 5 at 10 is
        // followed at once by level 6 at 11. For level 25, at 44, the opening at 46 counts as the
        // next start, which makes 45 Level25b.
        if (next - index == 2) {
            EXPECT_EQ(nameAt(index + 1), "Level" + std::to_string(n) + "b");
        }
    }
}

TEST_F(DemoCampaign, EverySceneLoadsWithoutProblems) {
    const auto problems = checkCampaign(kCampaign, registerGameBehaviours);
    for (const auto& p : problems) ADD_FAILURE() << p.text();
}

TEST_F(DemoCampaign, EachLevelButtonOpensItsLevel) {
    TestEngine t{load.campaign.settings};
    t->setSceneList(load.campaign.scenes);
    t.store().set("LevelNumber", 25);
    for (int n = 1; n <= 25; ++n) {
        t.startAt("GameMune");
        t.step(5);
        SceneObject* button = t.scene().findById("level_" + std::to_string(n));
        ASSERT_NE(button, nullptr) << n;
        ASSERT_TRUE(button->get<OverlayButton>()->interactable()) << n;
        // The click goes to the button itself and not through a pixel, so level 25 opens without
        // paging to it first.
        button->get<OverlayButton>()->click();
        t.step();
        EXPECT_EQ(t->sceneName(), "Level" + std::to_string(n));
    }
}

// ---- headless replays of the demo campaign ----

struct Replay : ::testing::Test {
    HeadlessOptions options(int frames, const std::string& script) {
        HeadlessOptions o;
        o.campaignDir = kCampaign;
        o.frames = frames;
        o.inputText = script;
        return o;
    }
    static std::string messages(const HeadlessResult& r) {
        std::string out;
        for (const auto& m : r.messages) out += m + "\n";
        return out;
    }
    // A store file holding `json`, for runs that start from a saved game.
    static std::string storeFile(const std::string& name, const std::string& json) {
        const std::string path = ::testing::TempDir() + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before a run opens the file.
        std::ofstream(path, std::ios::trunc) << json;
        return path;
    }
};

TEST_F(Replay, ANewGameRunsFromTheStartMenuThroughTheOpeningIntoLevelOne) {
    // Start; read the five lines of the opening, one press per line and one to close; walk right.
    std::string script = R"({"events": [ {"frame": 5, "click": "start_button"})";
    // The presses fall at frames 320, 620, 920, 1220 and 1520. Walking begins at 1560, after the
    // last press has closed the box, and lasts until the run ends.
    for (int press = 1; press <= 5; ++press)
        script += R"(, {"frame": )" + std::to_string(20 + 300 * press) + R"(, "tap": "Space"})";
    script += R"(, {"frame": 1560, "axis": "Horizontal", "value": 1} ]})";
    HeadlessOptions o = options(1800, script);
    int boxFrames = 0;
    int frozenBoxFrames = 0;
    int lastLine = -1;
    bool freeAfterTalk = false;
    o.afterFrame = [&](Engine& engine, int) {
        if (engine.sceneName() != "Opening") return;
        SceneObject* box = engine.scene().findById("talk_box");
        SceneObject* story = engine.scene().findById("story");
        if (!story->get<TalkMannager>()->created()) return;  // the scene has only just loaded
        const Player& player = *engine.scene().findById("player")->get<Player>();
        if (box->activeSelf()) {
            ++boxFrames;
            // A frame counts when all three locks are set together, so equal totals mean the
            // player was not free in a frame with the box open.
            frozenBoxFrames += player.CantMoveX && player.CantJump && player.CantAttact ? 1 : 0;
        } else {
            // Overwritten in each frame without the box, so the state at the end of the opening is
            // what remains.
            freeAfterTalk = !player.CantMoveX;
        }
        lastLine = fieldOf<int>(engine, *story->get<TalkMannager>(), "currentLine");
    };
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    EXPECT_EQ(r.scenesVisited, (std::vector<std::string>{"MeanMune", "Opening", "Level1"}));
    EXPECT_EQ(r.dump["scene"]["buildIndex"], 2);
    EXPECT_EQ(r.dump["store"]["Start"], 1);
    EXPECT_EQ(r.dump["store"]["LevelNumber"], 1);
    EXPECT_EQ(r.dump["store"]["AppleDie"], 0);
    EXPECT_EQ(lastLine, 5) << "every line was read and the box closed";
    // Keeps the comparison of the two counts below from passing as 0 == 0.
    EXPECT_GT(boxFrames, 1000);
    EXPECT_EQ(frozenBoxFrames, boxFrames) << "the player waits while the story is told";
    EXPECT_TRUE(freeAfterTalk);
}

// The saved page is 3, but continuing sets it to 0, so one accepted click leads to page 1. At five
// levels a page, that page holds levels 6 to 10: level 8 lies beyond the stored LevelNumber of 7,
// while level 7 is open.
TEST_F(Replay, ASavedGameContinuesThroughTheLevelSelect) {
    HeadlessOptions o = options(140, R"({"events": [
        {"frame": 5, "click": "start_button"},
        {"frame": 20, "click": "button_right"}, {"frame": 22, "click": "button_right"},
        {"frame": 110, "click": "level_8"},
        {"frame": 120, "click": "level_7"} ]})");
    o.storePath =
        storeFile("trapworks_replay_store.json", R"({"Start": 1, "LevelNumber": 7, "SixLevelNumber": 3})");
    float restingY = 0.0f;
    int pageAtRest = -1;
    o.afterFrame = [&](Engine& engine, int frame) {
        if (frame != 100 || engine.sceneName() != "GameMune") return;
        SceneObject* panel = engine.scene().findById("level_image");
        restingY = panel->transform().position().y;
        pageAtRest = panel->get<LevelData>()->SixLevelNumber;
    };
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    EXPECT_EQ(r.scenesVisited, (std::vector<std::string>{"MeanMune", "GameMune", "Level7"}));
    EXPECT_EQ(r.dump["scene"]["buildIndex"], 13);
    EXPECT_EQ(pageAtRest, 1) << "the second next-page click came during the move";
    EXPECT_NEAR(restingY, 360.0f + 720.0f, 60.0f) << "the panel rests on the second page's stop";
    EXPECT_EQ(r.dump["store"]["SixLevelNumber"], 1);
    // The refused click leaves a message and the run still exits with 0, so this text is the proof
    // that a locked button was hit.
    bool lockedNoted = false;
    for (const auto& m : r.messages)
        lockedNoted = lockedNoted || m.find("\"level_8\" is not pressable") != std::string::npos;
    EXPECT_TRUE(lockedNoted) << messages(r);
    std::filesystem::remove(o.storePath);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
