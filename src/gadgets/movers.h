// Timed movers: objects set in motion once a level's sensor has fired. Each polls the isTrigger
// flag of the Trigger on its `Trigger` link every frame and moves its own body by velocity from
// the frame hook. MoveWithTimeX and MoveWithTimeY are also motors that other behaviours steer by
// writing SpeedX / SpeedY / Timer (the achievement banner, the boss fight, levers).
#pragma once

#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

// Constant velocity (SpeedX, SpeedY) on every frame the flag is set.
class Move : public Behaviour {
public:
    static void describe(TypeBuilder<Move>& t);
    void onCreate() override;
    void onFrame() override;

    float SpeedX = 0.0f;
    float SpeedY = 0.0f;
    SceneObject* Trigger = nullptr;

private:
    Body* rb = nullptr;
};

// A patroller: once the flag is set it waits while Timer ≥ 0, then moves at (SpeedX, SpeedY).
// Entering a collider tagged "Point" mirrors its x scale and reverses both speeds, flag or not.
class MoveLeftRight : public Behaviour {
public:
    static void describe(TypeBuilder<MoveLeftRight>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    Body* rb = nullptr;  // overwritten at creation with the own body
    SceneObject* Trigger = nullptr;
    LayerMask Point{};  // kept for level data; nothing reads it
    float SpeedX = 0.0f;
    float SpeedY = 0.0f;
    Collider* coll = nullptr;  // only looked up at creation
    float Timer = 0.0f;
};

// Runs along x for Timer seconds after a StartTime delay, then holds x still (writes x velocity
// 0 every frame) until someone writes SpeedX again. Once started it ignores the flag. With
// isEnemy the SHIlaimu on the same object must be alive to start; a dead one disables the mover.
class MoveWithTimeX : public Behaviour {
public:
    static void describe(TypeBuilder<MoveWithTimeX>& t);
    void onCreate() override;
    void onFrame() override;

    float SpeedX = 0.0f;
    SceneObject* Trigger = nullptr;
    float Timer = 0.0f;
    float StartTime = 0.0f;
    bool isEnemy = false;
    bool WithPlayerTL = false;  // one-shot: SpeedX flips when the player faces left as the run begins

private:
    Body* rb = nullptr;
    bool isMoveX = false;
    SceneObject* Player = nullptr;
};

// Runs along y for Timer seconds after a StartTime delay, but only on frames with the flag set
// (nothing latches). The end of a run is handled once: SpeedY becomes 0; a SpeedY written later
// without a positive Timer then stays in force.
class MoveWithTimeY : public Behaviour {
public:
    static void describe(TypeBuilder<MoveWithTimeY>& t);
    void onCreate() override;
    void onFrame() override;

    float SpeedY = 0.0f;
    SceneObject* Trigger = nullptr;
    float Timer = 0.0f;
    float StartTime = 0.0f;

private:
    Body* rb = nullptr;
    bool MoveOver = false;
};

// While its flag is set, writes NewSpeedX into the MoveWithTimeX on the same object (NewX wins),
// else NewSpeedY into its MoveWithTimeY (NewY), every frame.
class TriggerMoveSpeed : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerMoveSpeed>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    float NewSpeedX = 0.0f;
    float NewSpeedY = 0.0f;
    bool NewX = false;
    bool NewY = false;
};

// Swings its object about the world position of `Point` after a StartTime delay: each frame by
// RotateSpeed × Timer × frame time degrees while Timer runs down (about RotateSpeed × Timer² / 2
// in all), then freezes its body every frame. This is a 2D engine, so only the z component of
// the axis v3 counts: positive turns counter-clockwise, negative clockwise, zero not at all.
class Rotate : public Behaviour {
public:
    static void describe(TypeBuilder<Rotate>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    float StartTime = 0.0f;
    float Timer = 0.0f;
    SceneObject* Point = nullptr;
    Vec3 v3{};
    float RotateSpeed = 0.0f;

private:
    bool isFreeze = false;
};

}  // namespace trap
