// The per-scene game flow on the game controller object: the furthest level reached, the
// game-over sequence, scene loading (restart or continue, menus, level-select offsets) and the
// per-level tip panels that a rewarded advert unlocks.
#pragma once

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/reflect.h"

namespace trap {

class GameManager : public Behaviour {
public:
    static void describe(TypeBuilder<GameManager>& t);

    void onCreate() override;
    void onFrame() override;

    void GameOver();
    // Restarts this scene (LoadNumber 1) or loads the next one (LoadNumber 2).
    void Load();
    void BackGameMune();
    void BackMeanMune();
    // Level-select buttons: each loads the scene at the current build index plus its offset.
    void LoadScene1() { loadOffset(1); }
    void LoadScene2() { loadOffset(3); }
    void LoadScene3() { loadOffset(5); }
    void LoadScene4() { loadOffset(7); }
    void LoadScene5() { loadOffset(9); }
    void LoadScene6() { loadOffset(10); }
    void LoadScene7() { loadOffset(12); }
    void LoadScene8() { loadOffset(13); }
    void LoadScene9() { loadOffset(15); }
    void LoadScene10() { loadOffset(16); }
    void LoadScene11() { loadOffset(17); }
    void LoadScene12() { loadOffset(19); }
    void LoadScene13() { loadOffset(21); }
    void LoadScene14() { loadOffset(22); }
    void LoadScene15() { loadOffset(24); }
    void LoadScene16() { loadOffset(26); }
    void LoadScene17() { loadOffset(28); }
    void LoadScene18() { loadOffset(30); }
    void LoadScene19() { loadOffset(32); }
    void LoadScene20() { loadOffset(34); }
    void LoadScene21() { loadOffset(36); }
    void LoadScene22() { loadOffset(38); }
    void LoadScene23() { loadOffset(40); }
    void LoadScene24() { loadOffset(42); }
    void LoadScene25() { loadOffset(43); }
    void LoadScene55() { loadOffset(55); }
    void LoadSceneStartLevel() { loadOffset(-44); }
    // Opens the level's tip panel (locked or unlocked) and freezes the player.
    void Tips();
    // Closes both tip panels and frees the player.
    void CloseTips();

    SceneObject* GameOverMenu = nullptr;
    int LoadNumber = 1;
    int MostLevelNumber = 0;
    int LevelNumber = 0;
    SceneObject* Tip = nullptr;
    SceneObject* tips = nullptr;
    int adNumber = 0;
    SceneObject* Back = nullptr;

private:
    void loadOffset(int offset);

    float Timer = 0.0f;
    bool gameOver = false;
};

}  // namespace trap
