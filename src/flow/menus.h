// The two menu scenes: the start menu ("MeanMune") and the paged level select ("GameMune").
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

// Start or continue the game, start over (O), quit. The buttons of the start menu call
// StartLevel() and ExitGame() by name.
class StartMune : public Behaviour {
public:
    static void describe(TypeBuilder<StartMune>& t);

    void onFrame() override;

    void StartLevel();
    void ExitGame();
};

// The level select: the children of `LevelButton` are the 25 level buttons, laid out in five pages
// on the panel `LevelImage`, whose body is scrolled by velocity until LevelData's own object meets
// a stop tagged "Point". Only the first "LevelNumber" buttons are pressable.
class LevelData : public Behaviour {
public:
    static void describe(TypeBuilder<LevelData>& t);

    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    // Next page (the panel moves up) and previous page (down). Bound to the page buttons.
    void MoveDown();
    void MoveUp();

    SceneObject* LevelButton = nullptr;
    int MostLevelNumber = 0;
    std::vector<OverlayButton*> LevelButtoms;
    SceneObject* LevelImage = nullptr;
    int SixLevelNumber = 0;
    SceneObject* ButtonLeft = nullptr;
    SceneObject* ButtonRight = nullptr;
    SceneObject* Point2 = nullptr;
    SceneObject* Point3 = nullptr;
    SceneObject* Point4 = nullptr;
    SceneObject* Point5 = nullptr;

private:
    bool Moveing = false;
    bool isMoveUp = false;
    bool isMoveDown = false;
    SceneObject* Player = nullptr;
};

}  // namespace trap
