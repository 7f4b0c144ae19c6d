// Bounce, launch and gravity: gadgets that act on physics bodies. Springs and belts push what
// touches them on every physics step of the contact; the pickup, the turn-up object, the kick,
// the hit launch, the gravity release and the push block each change their own body or the
// player's once the moment comes. Velocities are world units per second, y up.
#pragma once

#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

// Launches whatever touches it upward, on every physics step of the overlap: the player at
// SpringForce (12.5 when big) with the spring's "DownUp" animation, an enemy at SpringForce.
// Each launch keeps the toucher's x velocity and restarts the spring sound.
class Spring : public Behaviour {
public:
    static void describe(TypeBuilder<Spring>& t);
    void onCreate() override;
    void onTriggerStay(Collider& other) override;

    float SpringForce = 0.0f;

private:
    Animator* anim = nullptr;
};

// A pickup: the player's jump speed (or a jumping enemy's) becomes 16, then the pickup vanishes.
class JumpHigh : public Behaviour {
public:
    static void describe(TypeBuilder<JumpHigh>& t);
    void onTriggerEnter(Collider& other) override;
};

// Carried by a MoveWithTimeY: a rising player that enters it mirrors its x scale (every such
// entry, no latch) and turns it up for good; from then on it drives its mover at TrunUpSpeed
// each frame and grants "MisslieBack" the first time that key reads 0.
class JumpTurnUp : public Behaviour {
public:
    static void describe(TypeBuilder<JumpTurnUp>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    Body* rb = nullptr;             // overwritten at creation; nothing else reads it
    SceneObject* Player = nullptr;  // overwritten at creation with the object tagged "Player"
    bool TrunUp = false;
    float TrunUpSpeed = 0.0f;
    SceneObject* Achieve = nullptr;  // carries the Achievements that shows the banner

private:
    int lastLogged_ = -1;  // the key's value last written to the debug log
};

// One upward kick at jumpForce on the first frame its flag is set; then the first TriggerJump on
// the object disables itself. The latch means a flag cleared and set again kicks no more.
class TriggerJump : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerJump>& t);
    void onCreate() override;
    void onFrame() override;

    Body* rb = nullptr;  // overwritten at creation
    SceneObject* Trigger = nullptr;
    float jumpForce = 0.0f;

private:
    bool isJumpping = false;
};

// Hidden until the player's attack hits it: then it shows, enables its first collider and flies
// at (HitSpeedX, HitSpeedY), rewritten every frame, so the flight is a straight line for good.
class HitSpeed : public Behaviour {
public:
    static void describe(TypeBuilder<HitSpeed>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    Body* rb = nullptr;  // overwritten at creation
    float HitSpeedX = 0.0f;
    float HitSpeedY = 0.0f;
    Collider* coll = nullptr;  // overwritten at creation; nothing else reads it

private:
    bool isFall = false;
};

// Drives what stands in its sensor at SpeedX on every physics step: the player keeps its own y
// velocity, an enemy is pinned to y velocity 0.
class ConveyorBelt : public Behaviour {
public:
    static void describe(TypeBuilder<ConveyorBelt>& t);
    void onCreate() override;
    void onTriggerStay(Collider& other) override;

    float SpeedX = 0.0f;

private:
    Body* PlayerRb = nullptr;
};

// Holds its object until the flag is set, waits while Timer ≥ 0 (counting only on flagged
// frames), then makes the body dynamic with gravity scale gra, every frame from then on; once
// turns it upside down (isFilpY) and, unless isUI, shows its renderer.
class GavrityMove : public Behaviour {
public:
    static void describe(TypeBuilder<GavrityMove>& t);
    void onCreate() override;
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    Body* rb = nullptr;  // overwritten at creation
    float gra = 0.0f;
    float Timer = 0.0f;
    bool isFilpY = false;
    bool isUI = false;
};

// A block the player pushes by YMove. Stand mode: touched while the player's downward ray hits,
// counted from the first touch and moved from the second on, at most once per 0.5 s. Bump mode
// (Up): moved on every touch while the player's upward ray hits. With CanBreak it is gone once
// the count reaches BreakNumber.
class PushWithJump : public Behaviour {
public:
    static void describe(TypeBuilder<PushWithJump>& t);
    void onCreate() override;
    void onFrame() override;
    void onCollisionEnter(Collider& other) override;

    bool Up = false;
    float YMove = 0.0f;
    int touchNumber = 0;  // also reset by TpWithLayer
    bool isCooling = false;
    bool CanBreak = false;
    int BreakNumber = 0;

private:
    SceneObject* Player = nullptr;
    float Timer = 0.0f;
};

}  // namespace trap
