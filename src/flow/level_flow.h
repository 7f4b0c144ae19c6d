// Continue points and exits of a level. Together with GameManager::Load(): while "LoadNumber" is 1
// a game over restarts the scene and the exit loads the next one; once a continue point has made
// it 2, a game over loads the next scene (the level resumed from the point) and the exit skips it.
#pragma once

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

// A continue point: the first time the player enters it, its box collider goes off and the
// manager's LoadNumber turns from 1 to 2.
class LevelSave : public Behaviour {
public:
    static void describe(TypeBuilder<LevelSave>& t);

    void onTriggerEnter(Collider& other) override;

    SceneObject* Gamemanger = nullptr;
};

// A level exit: the player entering it loads the scene LoadNumber places on (1 or 2), or, with
// LoadByMe, LevelNumber places on (which may be negative).
class LoadMap : public Behaviour {
public:
    static void describe(TypeBuilder<LoadMap>& t);

    void onTriggerEnter(Collider& other) override;

    SceneObject* GameMannager = nullptr;
    bool LoadByMe = false;
    int LevelNumber = 0;
};

}  // namespace trap
