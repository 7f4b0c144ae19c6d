// Activation reactions: a fired Trigger, or a contact of their own, changes what exists in the
// level: an object is shown or hidden, a plank shows up and then drops, a body freezes, the
// player is locked, a collider stops blocking. Each links the objects it acts on and holds at
// most a one-shot latch.
#pragma once

#include <string>

#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

// After its Trigger fires, waits Timer seconds and then activates (or, with setFalse,
// deactivates) BeSetActiveTrue once. With NewTrigger the switch is applied again on every frame
// the player stands in the area, undoing what others did to the object meanwhile.
class TriggerSetActive : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerSetActive>& t);
    void onFrame() override;

    // Counts the delay down one frame, or switches once it has run out. Only onFrame calls it.
    void SetActive();

    SceneObject* Trigger = nullptr;
    SceneObject* BeSetActiveTrue = nullptr;
    bool setFalse = false;
    float Timer = 0.0f;
    bool NewTrigger = false;

private:
    bool AlreadySet = false;
};

// Shows BeSetActiveFalse while the object named Name is inside its own sensor area; once noExit
// is set (by itself in level data, or by TriggerEnterNoExit) leaving no longer hides it.
class TriggerEnterExitSetActive : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerEnterExitSetActive>& t);
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    std::string Name;
    SceneObject* BeSetActiveFalse = nullptr;
    bool noExit = false;
};

// Once its Trigger fires, sets noExit on the linked TriggerEnterExitSetActive (every frame).
class TriggerEnterNoExit : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerEnterNoExit>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    SceneObject* TriggerEnterExitSetActive = nullptr;
};

// Once its Trigger fires, activates BeSetActive1 if the player faces right, BeSetActive2 if it
// faces left, nothing at an x scale of exactly 0; it never tries again.
class TriggerTLSetActive : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerTLSetActive>& t);
    void onCreate() override;
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    SceneObject* BeSetActive1 = nullptr;
    SceneObject* BeSetActive2 = nullptr;

private:
    SceneObject* Player = nullptr;
    bool isSet = false;
};

// An invisible solid block that shows itself when the player bumps into it after its Trigger
// fired. Earlier bumps are not remembered.
class TouchSetActiveTrue : public Behaviour {
public:
    static void describe(TypeBuilder<TouchSetActiveTrue>& t);
    void onCollisionEnter(Collider& other) override;

    SceneObject* Trigger = nullptr;
};

// The player entering its area shows the plank WoodBorad; leaving frees the plank's position
// (rotation stays frozen), so a dynamic plank drops.
class ShowWoodPorad : public Behaviour {
public:
    static void describe(TypeBuilder<ShowWoodPorad>& t);
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    SceneObject* WoodBorad = nullptr;
};

// A collider tagged Str entering its area freezes BeFreeze's body for good.
class TouchFreeze : public Behaviour {
public:
    static void describe(TypeBuilder<TouchFreeze>& t);
    void onTriggerEnter(Collider& other) override;

    SceneObject* BeFreeze = nullptr;
    std::string Str;
};

// Once its Trigger fires, locks the player's horizontal control (and, by its flags, jump and
// attack) and resets the player's scale to (1, 1, 0). The latch is set first, so a missing
// player makes it give up for good.
class TriggerCantMove : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerCantMove>& t);
    void onCreate() override;
    void onFrame() override;

    SceneObject* player = nullptr;  // overwritten at creation with the object tagged "Player"
    SceneObject* Trigger = nullptr;
    bool CantJump = false;
    bool CantAttact = false;

private:
    bool AlreadySet = false;
};

// Disables the first collider of its own object on every frame its Trigger is set.
class CollDisappear : public Behaviour {
public:
    static void describe(TypeBuilder<CollDisappear>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
};

}  // namespace trap
