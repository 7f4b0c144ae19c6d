/*
 * Runs one scene's progress record, game over, scene changes and tip panels. Creation restores
 * normal time and raises the stored level if this one is higher. A game over is only a flag:
 * onFrame sees it, holds the player and the screen in the lost state, waits out Timer, then shows
 * the menu, listens for the restart key and stops time. Scene changes go either by name or by an
 * offset from the current scene's index. The tip methods share three player flags with the game
 * over, which clears them each frame by closing the tips.
 */
#include "flow/game_manager.h"

#include <string>

#include "platform/input.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "player/player.h"

namespace trap {

namespace {

// Looked up by tag at each call and not stored, so no pointer to the player is kept between
// frames.
Player& playerIn(Scene& scene) { return need<Player>(scene.findByTag("Player"), "Player"); }

}  // namespace

void GameManager::describe(TypeBuilder<GameManager>& t) {
    t.about(
        "The level controller: records the furthest level reached, runs the game over and restart, loads "
        "scenes and opens tips.");
    // A level's controller shows its back button on a game over; menus (LevelNumber 0) have none.
    t.needsTag("Back", [](const GameManager& m) { return m.LevelNumber > 0; });
    t.field("GameOverMenu", &GameManager::GameOverMenu);
    t.needed([](const GameManager& m) { return m.LevelNumber > 0; });
    t.means("The panel shown once a game over has waited its second.");
    t.field("LoadNumber", &GameManager::LoadNumber);
    t.means(
        "What a restart loads: 1 (the default) this scene again, 2 (set by a passed continue point) the next "
        "scene, and an exit then skips one more; any other value loads nothing.");
    t.field("MostLevelNumber", &GameManager::MostLevelNumber);
    t.means("The furthest level assumed when the store holds none.");
    t.field("LevelNumber", &GameManager::LevelNumber);
    t.means(
        "This level's number, stored as the furthest reached when it is higher (read when created), and the "
        "N of its tip key \"LevelN\"; 0 in menus.");
    t.field("Timer", &GameManager::Timer, Access::Private);
    t.means(
        "Seconds left between the game over and the menu: 1 when created, counted down only during a game "
        "over; the menu shows once it is 0 or less.");
    t.field("gameOver", &GameManager::gameOver, Access::Private);
    t.means(
        "Set by GameOver and never cleared: every frame the player is kept dead, the back button hidden and "
        "the tips closed.");
    t.field("Tip", &GameManager::Tip);
    t.needed([](const GameManager& m) { return m.LevelNumber > 0; });
    t.means("The locked tip panel (offers the advert).");
    t.field("tips", &GameManager::tips);
    t.needed([](const GameManager& m) { return m.LevelNumber > 0; });
    t.means("The unlocked tip panel.");
    t.field("adNumber", &GameManager::adNumber);
    t.means("What Tips stores under \"LevelN\" when that key is still 0 (non-zero opens the tip at once).");
    t.field("Back", &GameManager::Back);
    t.means("The back button, hidden during a game over; found by the tag \"Back\" when created.");
    t.method("GameOver", &GameManager::GameOver);
    t.means(
        "Starts the game over: the player dies, the back button hides, and a second later the menu shows and "
        "time stops (R restarts).");
    t.method("Load", &GameManager::Load);
    t.means(
        "Restarts and hides the game-over menu: reloads this scene with LoadNumber 1, loads the next with "
        "LoadNumber 2; any other value does nothing.");
    t.method("BackGameMune", &GameManager::BackGameMune);
    t.means("Loads the level select (\"GameMune\").");
    t.method("BackMeanMune", &GameManager::BackMeanMune);
    t.means("Loads the start menu (\"MeanMune\").");
    // The offsets here are added to the current scene's index, so each is right only from the
    // scene its description names. They do not grow evenly: level 5 is 9 scenes on, level 6 is 10
    // and level 7 is 12. Adding or removing a scene in between shifts the offsets of the levels
    // after it.
    t.method("LoadScene1", &GameManager::LoadScene1).loadsOffset(1);
    t.means("From the level select, loads level 1.");
    t.method("LoadScene2", &GameManager::LoadScene2).loadsOffset(3);
    t.means("From the level select, loads level 2.");
    t.method("LoadScene3", &GameManager::LoadScene3).loadsOffset(5);
    t.means("From the level select, loads level 3.");
    t.method("LoadScene4", &GameManager::LoadScene4).loadsOffset(7);
    t.means("From the level select, loads level 4.");
    t.method("LoadScene5", &GameManager::LoadScene5).loadsOffset(9);
    t.means("From the level select, loads level 5.");
    t.method("LoadScene6", &GameManager::LoadScene6).loadsOffset(10);
    t.means("From the level select, loads level 6.");
    t.method("LoadScene7", &GameManager::LoadScene7).loadsOffset(12);
    t.means("From the level select, loads level 7.");
    t.method("LoadScene8", &GameManager::LoadScene8).loadsOffset(13);
    t.means("From the level select, loads level 8.");
    t.method("LoadScene9", &GameManager::LoadScene9).loadsOffset(15);
    t.means("From the level select, loads level 9.");
    t.method("LoadScene10", &GameManager::LoadScene10).loadsOffset(16);
    t.means("From the level select, loads level 10.");
    t.method("LoadScene11", &GameManager::LoadScene11).loadsOffset(17);
    t.means("From the level select, loads level 11.");
    t.method("LoadScene12", &GameManager::LoadScene12).loadsOffset(19);
    t.means("From the level select, loads level 12.");
    t.method("LoadScene13", &GameManager::LoadScene13).loadsOffset(21);
    t.means("From the level select, loads level 13.");
    t.method("LoadScene14", &GameManager::LoadScene14).loadsOffset(22);
    t.means("From the level select, loads level 14.");
    t.method("LoadScene15", &GameManager::LoadScene15).loadsOffset(24);
    t.means("From the level select, loads level 15.");
    t.method("LoadScene16", &GameManager::LoadScene16).loadsOffset(26);
    t.means("From the level select, loads level 16.");
    t.method("LoadScene17", &GameManager::LoadScene17).loadsOffset(28);
    t.means("From the level select, loads level 17.");
    t.method("LoadScene18", &GameManager::LoadScene18).loadsOffset(30);
    t.means("From the level select, loads level 18.");
    t.method("LoadScene19", &GameManager::LoadScene19).loadsOffset(32);
    t.means("From the level select, loads level 19.");
    t.method("LoadScene20", &GameManager::LoadScene20).loadsOffset(34);
    t.means("From the level select, loads level 20.");
    t.method("LoadScene21", &GameManager::LoadScene21).loadsOffset(36);
    t.means("From the level select, loads level 21.");
    t.method("LoadScene22", &GameManager::LoadScene22).loadsOffset(38);
    t.means("From the level select, loads level 22.");
    t.method("LoadScene23", &GameManager::LoadScene23).loadsOffset(40);
    t.means("From the level select, loads level 23.");
    t.method("LoadScene24", &GameManager::LoadScene24).loadsOffset(42);
    t.means("From the level select, loads level 24.");
    t.method("LoadScene25", &GameManager::LoadScene25).loadsOffset(43);
    t.means("From the level select, loads level 25.");
    t.method("LoadScene55", &GameManager::LoadScene55).loadsOffset(55);
    t.means("From the start menu, loads the achievements screen.");
    // Negative because the target comes earlier in the scene order: from index 50 this would load
    // index 6.
    t.method("LoadSceneStartLevel", &GameManager::LoadSceneStartLevel).loadsOffset(-44);
    t.means("From the opening, loads level 1.");
    t.method("Tips", &GameManager::Tips);
    t.means(
        "Freezes the player (stopping its run) and opens this level's tip: stores adNumber under \"LevelN\" "
        "if that key is 0, then shows tips if the key is non-zero, else Tip.");
    t.method("CloseTips", &GameManager::CloseTips);
    t.means("Closes both tip panels and frees the player.");
}

void GameManager::onCreate() {
    // This replaces any value the field had before creation.
    Back = object().scene().findByTag("Back");
    // Undoes the pause a game over in the previous scene left behind.
    engine().setTimeScale(1.0f);
    Timer = 1.0f;
    const std::int32_t stored = engine().store().get("LevelNumber", MostLevelNumber);
    // The record only goes up. With 3 stored, creating level 5 writes 5; replaying level 2 later
    // leaves the 5 alone, and equal numbers write nothing.
    if (stored < LevelNumber) {
        engine().store().set("LevelNumber", LevelNumber);
        engine().log().line("Saved");
    }
}

// Does nothing until GameOver has been called. After that it works in two stages: the first lines
// run in each frame, and the menu, the restart key and the time stop are reached only when the
// wait is over.
void GameManager::onFrame() {
    if (!gameOver) return;
    // Written again in each frame, so if something sets it back to true, that lasts only until
    // this hook next runs.
    playerIn(object().scene()).isAlive = false;
    need(Back, "Back").deactivate();
    // This also turns off the player's three Cant flags, so during a game over it is isAlive, not
    // those flags, that marks the player as out of play.
    CloseTips();
    // The frame that crosses 0 still returns, so the menu comes one frame later: at 0.4 s a frame,
    // Timer goes 1, 0.6, 0.2, -0.2, and the fourth frame shows it.
    if (Timer > 0.0f) {
        Timer -= engine().deltaTime();
        return;
    }
    need(GameOverMenu, "GameOverMenu").activate();
    // The key is read only from here on, so pressing R during the wait does not restart.
    if (engine().input().key(Key::R)) Load();
    // Comes after Load and so applies even in the frame of a restart; the next controller's
    // onCreate sets the scale back to 1.
    engine().setTimeScale(0.0f);
}

// Calling this again during a game over changes nothing, because Timer is not refilled and the
// wait goes on from where it was.
void GameManager::GameOver() { gameOver = true; }

// LoadNumber does not change between the two tests, so at most one branch runs. At scene index 7,
// a value of 1 loads 7 again and 2 loads 8.
void GameManager::Load() {
    if (LoadNumber == 1) {
        engine().loadScene(engine().sceneIndex());
        need(GameOverMenu, "GameOverMenu").deactivate();
    }
    if (LoadNumber == 2) {
        engine().loadScene(engine().sceneIndex() + 1);
        need(GameOverMenu, "GameOverMenu").deactivate();
    }
}

// Loading by name keeps this independent of the scene order, unlike the offset methods.
void GameManager::BackGameMune() { engine().loadScene("GameMune"); }

void GameManager::BackMeanMune() { engine().loadScene("MeanMune"); }

// Shared step for relative loads: at index 1, an offset of 3 loads index 4. The result depends on
// the scene it is called from.
void GameManager::loadOffset(int offset) { engine().loadScene(engine().sceneIndex() + offset); }

// The player is frozen whichever panel opens, and stays so until CloseTips runs. Each level has
// its own key: LevelNumber 4 gives "Level4".
void GameManager::Tips() {
    const std::string key = "Level" + std::to_string(LevelNumber);
    if (engine().store().get(key) == 0) engine().store().set(key, adNumber);
    // Read again because the line above may just have changed it. With 0 stored and adNumber 1,
    // this reads 1 and the unlocked panel opens at once; with adNumber 0 it stays 0 and the locked
    // one opens.
    const std::int32_t v = engine().store().get(key);
    Player& player = playerIn(object().scene());
    player.CantMoveX = true;
    player.CantAttact = true;
    player.CantJump = true;
    // The flags only mark what the player may not do; the speed it already has is removed here.
    // Only x is set, so a jump or fall in progress keeps its vertical speed.
    need<Body>(&player.object(), "Player body").setVelocityX(0.0f);
    if (v != 0) {
        need(tips, "tips").activate();
        // Hides the locked panel in case an earlier call opened it before the key became non-zero.
        need(Tip, "Tip").deactivate();
    } else {
        need(Tip, "Tip").activate();
    }
}

// Clears the flags whether or not a tip was open, so a freeze set elsewhere through the same flags
// ends here too. Both panels have to be set, even if only one was shown.
void GameManager::CloseTips() {
    Player& player = playerIn(object().scene());
    player.CantMoveX = false;
    player.CantAttact = false;
    player.CantJump = false;
    need(Tip, "Tip").deactivate();
    need(tips, "tips").deactivate();
}

}  // namespace trap
