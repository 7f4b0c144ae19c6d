// The teleports: they move an object to a destination every frame while their condition holds,
// and keep no state of their own.
#pragma once

#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

// Sent to the destination's position every frame while its own collider touches a collider on
// one of the layers in Point; with PushWithJump the push block on the same object counts its
// pushes from 0 again.
class TpWithLayer : public Behaviour {
public:
    static void describe(TypeBuilder<TpWithLayer>& t);
    void onCreate() override;
    void onFrame() override;

    LayerMask Point{};
    SceneObject* Transform = nullptr;  // the destination
    bool PushWithJump = false;

private:
    Collider* coll = nullptr;  // its own collider, any shape
};

// Pins obj to the destination every frame while the player is inside the linked area.
class TpWithTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<TpWithTrigger>& t);
    void onFrame() override;

    SceneObject* Trigger = nullptr;
    SceneObject* Transform = nullptr;  // the destination
    SceneObject* obj = nullptr;
};

}  // namespace trap
