// Camera follow: after every frame's updates the follower takes the target's x and y (z 0),
// until the linked trigger flag is set.
#pragma once

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

class FollowMain : public Behaviour {
public:
    static void describe(TypeBuilder<FollowMain>& t);

    void onAfterFrame() override;

    SceneObject* obj = nullptr;      // the target
    SceneObject* obj2 = nullptr;     // the follower
    SceneObject* Trigger = nullptr;  // carries the Trigger whose isTrigger stops the following
};

}  // namespace trap
