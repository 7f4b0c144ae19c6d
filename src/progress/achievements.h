// Achievements: one behaviour with four jobs chosen by its fields. On the achievements screen
// (isAchievement) it hides the panel of every achievement whose key holds exactly 1; in a level
// (ByTrigger) it earns AchievementName when its Trigger fires; on a land area (Land1..3) it
// records the land and earns "AllLand" once all three are reached; and AchievementShow() slides
// the banner in through the banner's MoveWithTimeY, sending it up 4 s after the first show.
// Callers that earn an achievement themselves write the key and then call AchievementShow().
#pragma once

#include <string>

#include "platform/reflect.h"

namespace trap {

class Achievements : public Behaviour {
public:
    static void describe(TypeBuilder<Achievements>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    void AchievementShow();

    SceneObject* Achievement = nullptr;  // the banner; carries a MoveWithTimeY and a body
    SceneObject* Trigger = nullptr;
    std::string AchievementName;
    bool ByTrigger = false;
    SceneObject* Ach1 = nullptr;
    SceneObject* Ach2 = nullptr;
    SceneObject* Ach3 = nullptr;
    SceneObject* Ach4 = nullptr;
    SceneObject* Ach5 = nullptr;
    SceneObject* Ach6 = nullptr;
    SceneObject* Ach7 = nullptr;
    SceneObject* Ach8 = nullptr;
    SceneObject* Ach9 = nullptr;
    SceneObject* Ach10 = nullptr;
    SceneObject* Ach11 = nullptr;
    SceneObject* Ach12 = nullptr;
    SceneObject* Ach13 = nullptr;
    SceneObject* Ach14 = nullptr;
    SceneObject* Ach15 = nullptr;
    SceneObject* Ach16 = nullptr;
    SceneObject* Ach17 = nullptr;
    SceneObject* Ach18 = nullptr;
    SceneObject* Ach19 = nullptr;
    bool Land1 = false;
    bool Land2 = false;
    bool Land3 = false;
    bool isAchievement = false;

private:
    [[nodiscard]] bool keyboardMode() const;

    bool isShow = false;
    float Timer = 0.0f;
    SceneObject* Player = nullptr;
};

}  // namespace trap
