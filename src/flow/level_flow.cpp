/*
 * Two trigger volumes decide where a level leads, and both ignore colliders not tagged "Player".
 * One raises the linked manager's LoadNumber from 1 to 2; the other reads that number at the
 * moment the player enters and turns it into a jump from the current scene index. They meet only
 * through that number, so a continue point counts for the exit only if the player touches it
 * first.
 */
#include "flow/level_flow.h"

#include "flow/game_manager.h"
#include "platform/engine.h"

namespace trap {

void LevelSave::describe(TypeBuilder<LevelSave>& t) {
    t.about(
        "A continue point: the first time the player enters it, a restart resumes at the following scene.");
    t.link("Gamemanger", &LevelSave::Gamemanger, "GameManager");
    t.needed();
    t.means("The level controller whose LoadNumber turns from 1 to 2.");
}

void LevelSave::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Collider* box =
        object().firstWhere<Collider>([](const Collider& c) { return c.desc().shape == ShapeKind::Box; });
    need(box, "box collider").setEnabled(false);
    GameManager& manager = need<GameManager>(Gamemanger, "Gamemanger");
    // Only 1 is raised, so a manager that holds another value keeps it.
    if (manager.LoadNumber == 1) manager.LoadNumber = 2;
}

void LoadMap::describe(TypeBuilder<LoadMap>& t) {
    t.about(
        "A level exit: the player entering it loads the next scene (or the one after past a continue point), "
        "or with LoadByMe LevelNumber scenes on.");
    t.link("GameMannager", &LoadMap::GameMannager, "GameManager");
    // Matches onTriggerEnter(), which returns before it reads the manager when LoadByMe is on.
    t.needed([](const LoadMap& m) { return !m.LoadByMe; });
    t.means(
        "The level controller whose LoadNumber picks the scene: 1 the next, 2 the one after, any other value "
        "none (unused with LoadByMe).");
    t.field("LoadByMe", &LoadMap::LoadByMe);
    t.means("When on, load LevelNumber scenes on instead of following the controller.");
    t.field("LevelNumber", &LoadMap::LevelNumber);
    t.means("With LoadByMe, how many scenes on to load (negative goes back).");
    t.loadsScenes([](const LoadMap& m) {
        // Without LoadByMe it goes on by one (or two, past a continue point's scene).
        return m.LoadByMe ? std::vector<SceneJump>{{m.LevelNumber, "LevelNumber"}}
                          : std::vector<SceneJump>{{1, "LoadByMe"}};
    });
}

void LoadMap::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    if (LoadByMe) {
        engine().loadScene(engine().sceneIndex() + LevelNumber);
        return;
    }
    // From scene index 7, LoadNumber 1 loads 8 and 2 loads 9, while 0 or 3 loads nothing.
    const int loadNumber = need<GameManager>(GameMannager, "GameMannager").LoadNumber;
    if (loadNumber == 1) {
        engine().loadScene(engine().sceneIndex() + 1);
    } else if (loadNumber == 2) {
        engine().loadScene(engine().sceneIndex() + 2);
    }
}

}  // namespace trap
