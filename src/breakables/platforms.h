// Breakable platforms: floors and blocks that give way under the player. Landings are judged by
// the player's vertical velocity (units per second, up positive; a fall is negative).
#pragma once

#include "platform/reflect.h"

namespace trap {

// A bridge only the enlarged player breaks. Its sensor judges the landing by the speed sampled
// on the frame before the contact (the step that stops the fall has already run): between 5 and
// 13 it cracks (the bridge body plays "Brake"), above 14 it is removed at once. The break sound
// plays once per bridge.
class Brige : public Behaviour {
public:
    static void describe(TypeBuilder<Brige>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    bool CanBeBrake = false;
    SceneObject* Player = nullptr;  // overwritten at creation
    SceneObject* brige = nullptr;   // the bridge body: animator, removed on a hard landing

private:
    float SpeedY = 0.0f;
    bool isBreak = false;
};

// A crack area of a piece (obj). While the area touches a collider tagged "Ground" the piece is
// on layer 0 and the player stepping in removes it (with obj2); lifted off, it moves to layer 8
// and holds. An enemy standing in it is cracked every physics step, so one attack kills it.
class Crack : public Behaviour {
public:
    static void describe(TypeBuilder<Crack>& t);
    void onCreate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onTriggerStay(Collider& other) override;

    bool isTouchGround = false;  // true at creation
    SceneObject* obj = nullptr;
    SceneObject* obj2 = nullptr;
};

// A block the player breaks by bumping it from below: on a collision with the player it goes
// only when the player's upward ray hits this very block.
class DestoryDown : public Behaviour {
public:
    static void describe(TypeBuilder<DestoryDown>& t);
    void onCollisionEnter(Collider& other) override;
};

// A floor that breaks when the player enters its sensor falling faster than 11; the player's
// fall then goes on from a vertical speed of 0. Its Trigger can switch the breakability on
// (NeedProp) or off (Back).
class DestoryWithJump : public Behaviour {
public:
    static void describe(TypeBuilder<DestoryWithJump>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    bool CanDestroy = false;
    SceneObject* Player = nullptr;  // overwritten at creation
    SceneObject* Trigger = nullptr;
    bool NeedProp = false;
    bool Back = false;
};

}  // namespace trap
