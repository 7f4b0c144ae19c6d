// The slime: the life model of every enemy. It kills the player on a solid touch while alive,
// counts the hits of the player's attack area, turns to face the player, is knocked back, may
// turn angry and charge, and dies with a sound before it fades (or stays, with ActiveNotFalse).
// Other behaviours use `isAlive` as the enemy's life switch and clear it to kill.
#pragma once

#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

class SHIlaimu : public Behaviour {
public:
    static void describe(TypeBuilder<SHIlaimu>& t);

    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(Collider& other) override;

    Body* rb = nullptr;
    SceneObject* Player = nullptr;
    float back = 0.0f;
    float hitTime = 0.0f;
    Animator* anim = nullptr;
    bool isAlive = true;
    Collider* coll = nullptr;
    LayerMask PlayerMask{};
    float Timer = 0.0f;
    bool CanBeAttact = false;
    SceneObject* Gamemanager = nullptr;
    bool CanBeAngry = false;
    bool ActiveNotFalse = false;
    bool isCrack = false;

private:
    float distance = 0.0f;  // own world x minus the player's; negative when left of the player
    float AttactSpeed = 5.0f;
    bool AlreadyDie = false;
};

}  // namespace trap
