/*
 * Runs the start menu and the paged level select, which pass progress to each other through
 * integer keys in the store. Starting either resets those keys and loads the opening, or sets the
 * page to 0 and opens the level select. There, creation reads the page and the furthest level,
 * places the object and unlocks buttons. A page change then takes three steps: a request stores
 * the new page and frees the panel, onFrame() keeps it moving, and contact with a stop reads the
 * page back, freezes the panel and allows the next request.
 */
#include "flow/menus.h"

#include <algorithm>
#include <cstddef>

#include "platform/engine.h"
#include "player/player.h"

namespace trap {

namespace {

// Everything a new game forgets, in the order it is written. "LevelDie", "SoFar", "isDestory",
// "SixLevelNumber" and the per-level tip keys deliberately survive a new game.
constexpr const char* kNewGameResetKeys[] = {
    "AppleDie",  "MisslieBack", "YoungMan", "CoinDie",       "ShilaimuKiller",
    "EndDie",    "BadAppleDie", "Clever",   "HugeManKiller", "TwoBox",
    "NewLand",   "End",         "HeadIron", "AllLand",       "AllNotes",
    "BackAgain", "Yes",         "Land1",    "Land2",         "Land3",
    "Note1",     "Note2",       "Note3",
};

// Counted from the start menu's own scene index, so it holds only while the distance between the
// two scenes stays the same: from index 0 it loads scene 46.
constexpr int kOpeningSceneOffset = 46;

// World units per second of the level-select scene.
constexpr float kPageSpeedKeyboard = 900.0f;
constexpr float kPageSpeedTouch = 1400.0f;

}  // namespace

void StartMune::describe(TypeBuilder<StartMune>& t) {
    t.about("The start menu: start or continue the game, start over, quit.");
    t.method("StartLevel", &StartMune::StartLevel);
    t.means(
        "Continues a started game by opening the level select on its first page; with no game started "
        "(\"Start\" 0), resets the progress keys, sets the furthest level to 1 and loads the opening, 46 "
        "scenes on; the O key clears \"Start\" so the next start begins anew.");
    t.method("ExitGame", &StartMune::ExitGame);
    t.means("Quits the game.");
}

void StartMune::onFrame() {
    // Only "Start" is cleared here; the progress keys keep their values until the next
    // StartLevel() finds 0 and resets them.
    if (engine().input().keyDown(Key::O)) engine().store().set("Start", 0);
}

void StartMune::StartLevel() {
    Store& store = engine().store();
    if (store.get("Start") != 0) {
        // Stored before the load because LevelData::onCreate() takes its opening page from this
        // key; otherwise the last page visited would show.
        store.set("SixLevelNumber", 0);
        engine().loadScene("GameMune");
        return;
    }
    for (const char* key : kNewGameResetKeys) store.set(key, 0);
    // With 1 stored, LevelData::onCreate() unlocks just the first button.
    store.set("LevelNumber", 1);
    store.set("HideKey", 0);
    // From now on StartLevel() takes the continue branch above, until the O key sets this back to
    // 0.
    store.set("Start", 1);
    engine().loadScene(engine().sceneIndex() + kOpeningSceneOffset);
}

void StartMune::ExitGame() {
    engine().log().line("Exited");
    engine().quit();
}

void LevelData::describe(TypeBuilder<LevelData>& t) {
    t.about(
        "The level select: pages of level buttons, of which only the levels reached so far can be pressed.");
    t.needsTag("Player");
    t.field("LevelButton", &LevelData::LevelButton);
    t.needed();
    t.means("The parent whose children, in order, are the level buttons 1, 2, 3 and on.");
    t.field("MostLevelNumber", &LevelData::MostLevelNumber);
    t.means(
        "The furthest level reached, read from the store when created: that many first buttons can be "
        "pressed, the rest cannot.");
    t.field("LevelButtoms", &LevelData::LevelButtoms);
    t.means("The button on each child of LevelButton, in order; filled when created.");
    t.field("Moveing", &LevelData::Moveing, Access::Private);
    t.means("A page change is running; page requests are ignored until it stops.");
    t.field("isMoveUp", &LevelData::isMoveUp, Access::Private);
    t.means("The panel is scrolling up, towards the next page.");
    t.field("isMoveDown", &LevelData::isMoveDown, Access::Private);
    t.means("The panel is scrolling down, towards the previous page.");
    t.link("LevelImage", &LevelData::LevelImage, "Body");
    t.needed();
    t.means(
        "The scrolling panel: its body is let go and pushed at 900 (keyboard play) or 1400 (touch play) "
        "units per second, and frozen at the next stop tagged \"Point\".");
    t.field("SixLevelNumber", &LevelData::SixLevelNumber);
    t.means(
        "The page shown, 0 to 4: read from the store when created and at each stop, stored at once when a "
        "page change starts.");
    t.field("ButtonLeft", &LevelData::ButtonLeft);
    t.needed();
    t.means(
        "The previous-page button: hidden when a page change stops on page 0, shown when one stops on pages "
        "1 to 3 (the level sets how it starts).");
    t.field("ButtonRight", &LevelData::ButtonRight);
    t.needed();
    t.means(
        "The next-page button: hidden when a page change stops on page 4, shown when one stops on pages 1 to "
        "3 (the level sets how it starts).");
    t.field("Point2", &LevelData::Point2);
    t.means("Where this object is placed when the level select opens on page 1.");
    t.field("Point3", &LevelData::Point3);
    t.means("Where this object is placed when the level select opens on page 2.");
    t.field("Point4", &LevelData::Point4);
    t.means("Where this object is placed when the level select opens on page 3.");
    t.field("Point5", &LevelData::Point5);
    t.means("Where this object is placed when the level select opens on page 4.");
    t.field("Player", &LevelData::Player, Access::Private);
    t.means("The object tagged \"Player\", whose Computer flag picks the scroll speed; found when created.");
    t.method("MoveDown", &LevelData::MoveDown);
    t.means(
        "Goes to the next page (unless a change is running): stores the page number plus 1 and starts the "
        "panel scrolling up; it does not check the last page, the hidden button does.");
    t.method("MoveUp", &LevelData::MoveUp);
    t.means(
        "Goes to the previous page (unless a change is running): stores the page number minus 1 and starts "
        "the panel scrolling down; it does not check page 0, the hidden button does.");
}

void LevelData::onCreate() {
    Player = engine().scene().findByTag("Player");
    SixLevelNumber = engine().store().get("SixLevelNumber");
    SceneObject* const pagePlaces[] = {Point2, Point3, Point4, Point5};
    // Page 0 has no entry in the table, so the object stays where the scene put it. Page 3 uses
    // index 2, which is Point4, and only the point in use has to be set.
    if (SixLevelNumber >= 1 && SixLevelNumber <= 4) {
        SceneObject& place = need(pagePlaces[SixLevelNumber - 1], "Point");
        transform().setPosition(place.transform().position());
    }
    MostLevelNumber = engine().store().get("LevelNumber");
    LevelButtoms.clear();
    for (SceneObject* child : need(LevelButton, "LevelButton").children())
        LevelButtoms.push_back(child->get<OverlayButton>());
    // Locks all buttons first, whatever state the scene gave them. This pass also puts each
    // pointer through need(), which is why the unlocking loop below can use them directly.
    for (OverlayButton* button : LevelButtoms) need(button, "LevelButtoms").setInteractable(false);
    // The lower clamp comes before the cast, since a negative number would turn into a huge
    // unsigned one; the button count is the upper limit. With 25 buttons, a stored 7 unlocks
    // indexes 0 to 6, 30 unlocks all 25 and -1 unlocks none.
    const std::size_t reached =
        std::min(LevelButtoms.size(), static_cast<std::size_t>(std::max(MostLevelNumber, 0)));
    for (std::size_t i = 0; i < reached; ++i) LevelButtoms[i]->setInteractable(true);
}

void LevelData::onFrame() {
    if (isMoveUp) {
        // The member Player hides the type of the same name inside this class, so the type has to
        // be written trap::Player.
        const bool keyboard = need<trap::Player>(Player, "Player").Computer;
        need<Body>(LevelImage, "LevelImage")
            .setVelocity({0.0f, keyboard ? kPageSpeedKeyboard : kPageSpeedTouch});
    } else if (isMoveDown) {
        const bool keyboard = need<trap::Player>(Player, "Player").Computer;
        need<Body>(LevelImage, "LevelImage")
            .setVelocity({0.0f, keyboard ? -kPageSpeedKeyboard : -kPageSpeedTouch});
    }
}

void LevelData::MoveDown() {
    // Without this guard a second press during the scroll would count two pages for a single move
    // of the panel.
    if (Moveing) return;
    Moveing = true;
    ++SixLevelNumber;
    // Must be stored before the panel arrives, because onTriggerEnter() reads the page back from
    // the store and would otherwise return to the old one.
    engine().store().set("SixLevelNumber", SixLevelNumber);
    isMoveUp = true;
    // Lifts the freeze left by the last stop; a frozen body would not follow the velocity that
    // onFrame() sets.
    need<Body>(LevelImage, "LevelImage").setConstraints(Constraints::None);
}

// Mirror of MoveDown(): from page 3 it stores 2, and isMoveDown makes onFrame() use the negative
// speed.
void LevelData::MoveUp() {
    if (Moveing) return;
    Moveing = true;
    --SixLevelNumber;
    engine().store().set("SixLevelNumber", SixLevelNumber);
    isMoveDown = true;
    need<Body>(LevelImage, "LevelImage").setConstraints(Constraints::None);
}

void LevelData::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Point")) return;
    SixLevelNumber = engine().store().get("SixLevelNumber");
    if (SixLevelNumber == 4) {
        need(ButtonRight, "ButtonRight").deactivate();
    } else if (SixLevelNumber == 0) {
        need(ButtonLeft, "ButtonLeft").deactivate();
    } else {
        // Both are shown again because either may have been hidden at an end page: going from 4
        // back to 3 has to bring ButtonRight back.
        need(ButtonLeft, "ButtonLeft").activate();
        need(ButtonRight, "ButtonRight").activate();
    }
    need<Body>(LevelImage, "LevelImage").setConstraints(Constraints::FreezeAll);
    // Clearing the direction flags stops onFrame() from writing a velocity, and clearing Moveing
    // lets the page buttons work again.
    isMoveDown = false;
    Moveing = false;
    isMoveUp = false;
}

}  // namespace trap
