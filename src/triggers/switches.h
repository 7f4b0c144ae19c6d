// What the player works directly, without a Trigger area: the pressure plate, the lever (plain,
// looping, breakable or exploding) and the chest. Each plays its sounds through the Source on
// its own object and drives the animator there.
#pragma once

#include "platform/animator.h"
#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

// While the player, a box or a mirror box rests on the plate, `obj` is made active (SetTrue) or
// inactive; once the plate is empty it is switched back. Presence is one flag per tag, not a
// count: with two boxes on the plate, the first to leave releases it.
class Switch : public Behaviour {
public:
    static void describe(TypeBuilder<Switch>& t);
    void onCreate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    SceneObject* obj = nullptr;
    bool SetTrue = false;

private:
    Animator* anim = nullptr;
    bool PlayerOn = false;
    bool BoxOn = false;
    bool Moved = false;
    bool MirrorBoxOn = false;
};

// A lever. A touch (handed to the next frame through isTouch) switches it on once, or with
// CanLoop sends the platform `obj` down and up by turns. With CanBeBroke the third attack hit
// breaks it and releases the platform; with CanBoom too, the first hit explodes it, earns
// "LevelDie" and ends the game.
class Level : public Behaviour {
public:
    static void describe(TypeBuilder<Level>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    void SetActiveFalse();

    SceneObject* Gamemanager = nullptr;
    bool CanBeBroke = false;
    Animator* anim = nullptr;
    bool isBroke = false;
    int BrokeNumber = 0;
    int TouchNumber = 0;
    SceneObject* obj = nullptr;
    bool CanBoom = false;
    bool CanLoop = false;
    bool isTouch = false;
    bool EnemyTouch = false;
    SceneObject* Acheve = nullptr;

private:
    void touchStep();
    void breakStep();

    bool isSet = false;
};

// A chest: the first hit of the player's attack opens it one second of game time later and
// reveals `obj`; later hits are ignored.
class Box : public Behaviour {
public:
    static void describe(TypeBuilder<Box>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    Animator* anim = nullptr;
    SceneObject* obj = nullptr;
    bool isOpen = false;

private:
    float Timer = 0.0f;
    bool BeOpened = false;
};

}  // namespace trap
