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

constexpr int kOpeningSceneOffset = 46;

// World units per second of the level-select scene.
constexpr float kPageSpeedKeyboard = 900.0f;
constexpr float kPageSpeedTouch = 1400.0f;

}  // namespace

void StartMune::describe(TypeBuilder<StartMune>& t) {
    t.about("The start menu: start or continue the game, start over, quit.");
    t.method("StartLevel", &StartMune::StartLevel);
    t.method("ExitGame", &StartMune::ExitGame);
}

void StartMune::onFrame() {
    if (engine().input().keyDown(Key::O)) engine().store().set("Start", 0);
}

void StartMune::StartLevel() {
    Store& store = engine().store();
    if (store.get("Start") != 0) {
        store.set("SixLevelNumber", 0);
        engine().loadScene("GameMune");
        return;
    }
    for (const char* key : kNewGameResetKeys) store.set(key, 0);
    store.set("LevelNumber", 1);
    store.set("HideKey", 0);
    store.set("Start", 1);
    engine().loadScene(engine().sceneIndex() + kOpeningSceneOffset);
}

void StartMune::ExitGame() {
    engine().log().line("Exited");
    engine().quit();
}

void LevelData::describe(TypeBuilder<LevelData>& t) {
    t.about("The level select: pages of level buttons, of which only the levels reached so far can be pressed.");
    t.needsTag("Player");
    t.field("LevelButton", &LevelData::LevelButton);
    t.needed();
    t.field("MostLevelNumber", &LevelData::MostLevelNumber);
    t.field("LevelButtoms", &LevelData::LevelButtoms);
    t.field("Moveing", &LevelData::Moveing, Access::Private);
    t.field("isMoveUp", &LevelData::isMoveUp, Access::Private);
    t.field("isMoveDown", &LevelData::isMoveDown, Access::Private);
    t.link("LevelImage", &LevelData::LevelImage, "Body");
    t.needed();
    t.field("SixLevelNumber", &LevelData::SixLevelNumber);
    t.field("ButtonLeft", &LevelData::ButtonLeft);
    t.needed();
    t.field("ButtonRight", &LevelData::ButtonRight);
    t.needed();
    t.field("Point2", &LevelData::Point2);
    t.field("Point3", &LevelData::Point3);
    t.field("Point4", &LevelData::Point4);
    t.field("Point5", &LevelData::Point5);
    t.field("Player", &LevelData::Player, Access::Private);
    t.method("MoveDown", &LevelData::MoveDown);
    t.method("MoveUp", &LevelData::MoveUp);
}

void LevelData::onCreate() {
    Player = engine().scene().findByTag("Player");
    SixLevelNumber = engine().store().get("SixLevelNumber");
    SceneObject* const pagePlaces[] = {Point2, Point3, Point4, Point5};
    if (SixLevelNumber >= 1 && SixLevelNumber <= 4) {
        SceneObject& place = need(pagePlaces[SixLevelNumber - 1], "Point");
        transform().setPosition(place.transform().position());
    }
    MostLevelNumber = engine().store().get("LevelNumber");
    LevelButtoms.clear();
    for (SceneObject* child : need(LevelButton, "LevelButton").children())
        LevelButtoms.push_back(child->get<OverlayButton>());
    for (OverlayButton* button : LevelButtoms) need(button, "LevelButtoms").setInteractable(false);
    const std::size_t reached =
        std::min(LevelButtoms.size(), static_cast<std::size_t>(std::max(MostLevelNumber, 0)));
    for (std::size_t i = 0; i < reached; ++i) LevelButtoms[i]->setInteractable(true);
}

void LevelData::onFrame() {
    if (isMoveUp) {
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
    if (Moveing) return;
    Moveing = true;
    ++SixLevelNumber;
    engine().store().set("SixLevelNumber", SixLevelNumber);
    isMoveUp = true;
    need<Body>(LevelImage, "LevelImage").setConstraints(Constraints::None);
}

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
        need(ButtonLeft, "ButtonLeft").activate();
        need(ButtonRight, "ButtonRight").activate();
    }
    need<Body>(LevelImage, "LevelImage").setConstraints(Constraints::FreezeAll);
    isMoveDown = false;
    Moveing = false;
    isMoveUp = false;
}

}  // namespace trap
