// The removers: objects that take themselves away (and in one case a visitor too) after a touch,
// a delay or a fired Trigger. Removing is deactivating: a reload brings the object back, except
// where the "isDestory" key keeps a Destroy with NeedLoad away for good.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

// Removed Timer seconds after the player first collides with it (at 0 or below). With NeedLoad
// the touch is remembered under "isDestory", and every Destroy with NeedLoad then removes itself
// at once, in any scene and later runs, while the key reads 1.
class Destroy : public Behaviour {
public:
    static void describe(TypeBuilder<Destroy>& t);
    void onCollisionEnter(Collider& other) override;
    void onFrame() override;

    float Timer = 0.0f;
    bool isDistory = false;  // the player has touched it
    bool NeedLoad = false;
};

// Like Destroy, but a collision only counts once the linked flag is set; its creation clears
// "isDestory", so a scene holding one gives every NeedLoad Destroy its object back.
class DistoryWithTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<DistoryWithTrigger>& t);
    void onCreate() override;
    void onCollisionEnter(Collider& other) override;
    void onFrame() override;

    float Timer = 0.0f;
    bool isDistory = false;
    SceneObject* Trigger = nullptr;
    bool NeedLoad = false;
};

// Removed once Timer has run below 0 after the linked flag is set (a Timer of 0 still waits a
// frame).
class Disapper : public Behaviour {
public:
    static void describe(TypeBuilder<Disapper>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    float Timer = 0.0f;
};

// Removed as soon as its box collider touches a collider on one of the layers in Point.
class DestroyWithLayer : public Behaviour {
public:
    static void describe(TypeBuilder<DestroyWithLayer>& t);
    void onCreate() override;
    void onFrame() override;

    LayerMask Point{};
    Collider* coll = nullptr;  // replaced at creation by the object's own box collider
};

// A collider tagged Tag entering this sensor takes both objects away, this one first.
class DestroyWithTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<DestroyWithTrigger>& t);
    void onTriggerEnter(Collider& other) override;

    std::string Tag;
};

}  // namespace trap
