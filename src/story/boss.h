// The boss encounter: the choice of attack, defence or bribe, the boss who can only be slain once
// its marker has appeared, the look it takes at the first hit, and the sword that the player
// either picks up or swings with a finger.
#pragma once

#include "platform/behaviour.h"
#include "platform/overlay.h"
#include "platform/reflect.h"

namespace trap {

class Animator;

// Runs the chosen answer to the boss as a timed sequence on game time, each ending with the
// boss's attack. Whether the player holds the sword and the shield is inferred from their lying
// objects having been seen active and having gone since.
class BossFight : public Behaviour {
public:
    static void describe(TypeBuilder<BossFight>& t);
    void onCreate() override;
    void onFrame() override;

    void Attact();
    void Defence();
    void bribrey();

    SceneObject* Trigger = nullptr;
    SceneObject* Player = nullptr;
    bool isAttact = false;
    float Timer = 0.0f;
    SceneObject* TheDefence = nullptr;
    SceneObject* Buttons = nullptr;
    SceneObject* BribreyTalk = nullptr;
    SceneObject* BossAttact = nullptr;
    SceneObject* Denfence = nullptr;
    SceneObject* Sword = nullptr;
    bool STrue = false;

private:
    void attackSequence();
    void bossAttack();

    bool AlreadyAttact = false;
    bool AlreadyTimer = false;
    bool isDefence = false;
    bool isBribrey = false;
    bool AlreadyTalk = false;
    bool AlreadyBossAttact = false;
    bool TakeDefence = false;
};

// Shows the damage figures while E is on screen; once E has been seen, one blow is fatal, and 1.5 s
// later the boy takes the boss's place.
class Boss : public Behaviour {
public:
    static void describe(TypeBuilder<Boss>& t);
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    SceneObject* E = nullptr;
    SceneObject* Boy = nullptr;
    bool ETrue = false;
    SceneObject* BoyTalk = nullptr;
    OverlayText* TextPlayerAttact = nullptr;
    OverlayText* TextBossAttact = nullptr;
    SceneObject* Book = nullptr;

private:
    bool isDie = false;
    float Timer = 1.5f;
    bool AlreadySet = false;
};

// At the player's first hit the boss's own picture gives way, for good, to the one drawn by the
// object named "Shrem01".
class FirstAttactBoss : public Behaviour {
public:
    static void describe(TypeBuilder<FirstAttactBoss>& t);
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

private:
    bool beAttact = false;
};

// Walked into, the sword gives the player the god attack. Dragged with a finger (through the
// DragObjectAlways of DragObj) it is marked as handled by the first tap and swings at every later
// one, killing the enemies inside its area while the swing lasts.
class GodSword : public Behaviour {
public:
    static void describe(TypeBuilder<GodSword>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerStay(Collider& other) override;

    // Bound to the animation event at the end of the swing.
    void AttactOver();

    Animator* anim = nullptr;
    bool isAttact = false;
    SceneObject* DragObj = nullptr;
    bool CantDrag = false;

private:
    bool ByMouse = false;
    float number = 0.0f;
};

}  // namespace trap
