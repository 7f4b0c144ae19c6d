// The relays: small behaviours whose whole job is to read or write the flags of linked
// Trigger areas. Each link names an object that carries a Trigger, looked up at every use.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/overlay.h"
#include "platform/reflect.h"

namespace trap {

// An attack on one area counts as the player entering another.
class AttactTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<AttactTrigger>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    SceneObject* DoTrigger = nullptr;
};

// An object with the exact name `str` entering this area sets the linked flag.
class isTriggerWithAnotherTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<isTriggerWithAnotherTrigger>& t);
    void onTriggerEnter(Collider& other) override;

    std::string str;
    SceneObject* Trigger = nullptr;
};

// Enables this object's box collider once the linked flag is set.
class TriggerOnTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerOnTrigger>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
};

// Same rule as TriggerOnTrigger; level data uses both names.
class TriggerColl : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerColl>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
};

// Counts coins entering this area; at MostNumber or more sets the linked flag, and optionally
// shows the count.
class NumberTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<NumberTrigger>& t);
    void onTriggerEnter(Collider& other) override;
    void onFrame() override;

    int Number = 0;
    int MostNumber = 0;
    SceneObject* Trigger = nullptr;
    bool ShowNumber = false;
    OverlayText* Text = nullptr;
};

// Sets the flag of Obj's own Trigger once Obj, seen active before, has become inactive.
class ObjActiveTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<ObjActiveTrigger>& t);
    void onFrame() override;

    SceneObject* Obj = nullptr;

private:
    bool isTrue = false;
};

// Sets the linked flag while none of three objects is active itself.
class ObjectFalseTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<ObjectFalseTrigger>& t);
    void onFrame() override;

    SceneObject* obj1 = nullptr;
    SceneObject* obj2 = nullptr;
    SceneObject* obj4 = nullptr;
    SceneObject* Trigger = nullptr;
};

// Clears and hides FalseTrigger when the watched area fires (unless ByAttact) or when the
// player's attack touches this relay's own area.
class TriggerFalseByTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<TriggerFalseByTrigger>& t);
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    SceneObject* Trigger = nullptr;
    SceneObject* FalseTrigger = nullptr;
    bool ByAttact = false;

private:
    void clearFalseTrigger();
};

}  // namespace trap
