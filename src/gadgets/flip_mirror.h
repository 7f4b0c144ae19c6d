// Flip, mirror and follow: gadgets that turn, resize, mirror or counter-move scene objects.
// TrunBack and MirrorMove also take orders from a DragObject on the same object (a swipe sets
// isTrun; holding clears isMove).
#pragma once

#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

// Turns its object back at colliders tagged "Point" (or when isTrun is set by a swipe): flips
// the scale and, while the flag is set, reverses the timed mover of the chosen axis. A 0.5 s
// cooldown follows each turn, during which turning points are neither taken nor counted. The
// fifth counted turning point earns "BackAgain" once (swipes are not counted).
class TrunBack : public Behaviour {
public:
    static void describe(TypeBuilder<TrunBack>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    SceneObject* Trigger = nullptr;
    float Timer = 0.0f;
    bool TrunBackX = false;
    bool TrunBackY = false;
    bool isEnemy = false;  // a slime: turns only while its SHIlaimu is alive
    bool isTrun = false;   // a turn is pending
    SceneObject* Achieve = nullptr;

private:
    void turnX();
    void turnY(bool upsideDown);

    int Number = 0;
};

// Once the flag is set, flips objTrun horizontally (XTrun), vertically (Ytrun) or both,
// from the scale it had at creation. With neither axis nothing happens, and nothing latches.
class TriggerTrunAround : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerTrunAround>& t);
    void onCreate() override;
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    SceneObject* objTrun = nullptr;
    bool XTrun = false;
    bool Ytrun = false;

private:
    float LocalScaleX = 0.0f;
    float LocalScaleY = 0.0f;
    bool Truned = false;
};

// A size pickup: whatever touches it tagged "Player", "Enemy", "HugeMan" or "Missile" is
// doubled (halved with TrunSmall) and the pickup vanishes. The player's isBig follows; a
// missile is never shrunk, though it still uses up a shrinking pickup.
class TriggerTrunBig : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerTrunBig>& t);
    void onTriggerEnter(Collider& other) override;

    SceneObject* obj = nullptr;  // the last handled toucher
    bool TrunSmall = false;
};

// Keeps BeMoved at the mirror image of Move across the horizontal line through Mirror. For a
// mirrored player it also copies the facing and starts the "Attact" animation on this object
// when the player attacks.
class MirrorMove : public Behaviour {
public:
    static void describe(TypeBuilder<MirrorMove>& t);
    void onCreate() override;
    void onFrame() override;

    SceneObject* Mirror = nullptr;
    SceneObject* BeMoved = nullptr;
    SceneObject* Move = nullptr;
    bool isMove = false;  // true at creation; cleared while a DragObject holds the object
    bool isPlayer = false;

private:
    float Y = 0.0f;
    SceneObject* Player = nullptr;
    bool isAttact = false;
};

// A slime that runs at the opposite of the player's horizontal speed once the flag is set, for
// as long as both are alive, facing the way it runs (its picture faces left at a positive scale).
class SpeedFollow : public Behaviour {
public:
    static void describe(TypeBuilder<SpeedFollow>& t);
    void onCreate() override;
    void onPhysicsStep() override;

    void speedFollow();

    SceneObject* Player = nullptr;  // overwritten at creation
    SceneObject* Trigger = nullptr;
    Body* rb = nullptr;                // overwritten at creation
    float SpeedX = 0.0f;               // kept for level data; nothing reads it
    SceneObject* LeftMove = nullptr;   // kept for level data; nothing reads it
    SceneObject* RightMove = nullptr;  // kept for level data; nothing reads it

private:
    void transformLocalScale(Vec3 scale);

    float LX = 0.0f;
    float LY = 0.0f;
    float LZ = 0.0f;
};

}  // namespace trap
