// A tree the player chops down: the fourth hit of the player's attack area sets the flag of the
// Trigger that the tree's own Rotate waits for, so it swings about its pivot. With the player on
// its left it swings at RotateSpeed 40 (set in the level data the other way); the side is chosen
// once, when the fall starts.
#pragma once

#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

class Tree : public Behaviour {
public:
    static void describe(TypeBuilder<Tree>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    int Number = 0;  // hits counted; counting goes on after the fall has started
    SceneObject* Trigger = nullptr;

private:
    SceneObject* Player = nullptr;
    float distance = 0.0f;  // player's world x minus the tree's, when the fall starts
    bool isFalling = false;
};

}  // namespace trap
