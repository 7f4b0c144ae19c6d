// The player controller: input to horizontal velocity and facing, ground check by two foot rays,
// jump, attack and the one-time death. Other behaviours steer it by writing its public fields.
#pragma once

#include "platform/animator.h"
#include "platform/behaviour.h"
#include "platform/joystick.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

class Player : public Behaviour {
public:
    static void describe(TypeBuilder<Player>& t);

    void onCreate() override;
    void onFrame() override;

    // Starts a jump when on ground, alive and not locked (Space, or the on-screen jump button).
    void Jumping();
    // Starts an attack when none is running, alive and not locked (J, or the attack button).
    void Attact();

    LayerMask Ground{};
    float jumpForce = 0.0f;
    bool isGround = false;
    Body* rb = nullptr;
    Animator* anim = nullptr;
    Collider* coll = nullptr;
    bool isAttact = false;
    HitRecord Down{};
    HitRecord Up{};
    float distanceDown = 0.0f;
    float distanceGround = 0.0f;
    bool isAlive = false;
    float footDistance = 0.0f;
    bool GodAttact = false;
    bool isBig = false;
    int speedLocation = 0;
    float Speed = 0.0f;
    bool Computer = false;
    bool CantMoveX = false;
    bool CantAttact = false;
    bool CantJump = false;
    trap::Joystick* Joystick = nullptr;
    SceneObject* Gamemanager = nullptr;

private:
    // Bound as the end event of the attack clips; nothing in code calls it.
    void AttactOver();
    void Movement();
    void Jump();
    void Fall();
    void Die();
    HitRecord Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer);

    bool isJumpping = false;
    bool isDie = false;
};

// A plain, serialisable snapshot of a player's position.
struct PlayerData {
    explicit PlayerData(const Player& player);

    float PlayerPositionX = 0.0f;
    float PlayerPositionY = 0.0f;
};

}  // namespace trap
