// The on-screen jump and attack buttons: each forwards every press to the player controller,
// which makes all the checks itself.
#pragma once

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

class ButtonPlayerAttact : public Behaviour {
public:
    static void describe(TypeBuilder<ButtonPlayerAttact>& t);

    void onCreate() override;
    // Bound to the attack button's press.
    void isAttacting();

    bool isDown = false;  // level data only; the mirrored player reads it as "attack held"
    SceneObject* Player = nullptr;
};

class ButtonPlayerJump : public Behaviour {
public:
    static void describe(TypeBuilder<ButtonPlayerJump>& t);

    void onCreate() override;
    // Bound to the jump button's press.
    void isJumping();

    bool isDown = false;
    SceneObject* Player = nullptr;
};

}  // namespace trap
