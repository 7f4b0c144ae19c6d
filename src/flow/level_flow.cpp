#include "flow/level_flow.h"

#include "flow/game_manager.h"
#include "platform/engine.h"

namespace trap {

void LevelSave::describe(TypeBuilder<LevelSave>& t) {
    t.link("Gamemanger", &LevelSave::Gamemanger, "GameManager");
    t.needed();
}

void LevelSave::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Collider* box = nullptr;
    for (Collider* c : object().getAll<Collider>()) {
        if (c->desc().shape == ShapeKind::Box) {
            box = c;
            break;
        }
    }
    need(box, "box collider").setEnabled(false);
    GameManager& manager = need<GameManager>(Gamemanger, "Gamemanger");
    if (manager.LoadNumber == 1) manager.LoadNumber = 2;
}

void LoadMap::describe(TypeBuilder<LoadMap>& t) {
    t.link("GameMannager", &LoadMap::GameMannager, "GameManager");
    t.needed([](const LoadMap& m) { return !m.LoadByMe; });
    t.field("LoadByMe", &LoadMap::LoadByMe);
    t.field("LevelNumber", &LoadMap::LevelNumber);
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
    const int loadNumber = need<GameManager>(GameMannager, "GameMannager").LoadNumber;
    if (loadNumber == 1) {
        engine().loadScene(engine().sceneIndex() + 1);
    } else if (loadNumber == 2) {
        engine().loadScene(engine().sceneIndex() + 2);
    }
}

}  // namespace trap
