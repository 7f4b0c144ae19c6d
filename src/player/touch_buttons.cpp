#include "player/touch_buttons.h"

#include "platform/scene.h"
#include "player/player.h"

namespace trap {

void ButtonPlayerAttact::describe(TypeBuilder<ButtonPlayerAttact>& t) {
    t.about("An on-screen attack button: each press asks the player to attack.");
    t.needsTag("Player");
    t.field("isDown", &ButtonPlayerAttact::isDown);
    t.field("Player", &ButtonPlayerAttact::Player);
    t.method("isAttacting", &ButtonPlayerAttact::isAttacting);
}

void ButtonPlayerAttact::onCreate() {
    Player = object().scene().findByTag("Player");
}

void ButtonPlayerAttact::isAttacting() {
    need<trap::Player>(Player, "Player").Attact();
}

void ButtonPlayerJump::describe(TypeBuilder<ButtonPlayerJump>& t) {
    t.about("An on-screen jump button: each press asks the player to jump.");
    t.needsTag("Player");
    t.field("isDown", &ButtonPlayerJump::isDown);
    t.field("Player", &ButtonPlayerJump::Player);
    t.method("isJumping", &ButtonPlayerJump::isJumping);
}

void ButtonPlayerJump::onCreate() {
    Player = object().scene().findByTag("Player");
}

void ButtonPlayerJump::isJumping() {
    need<trap::Player>(Player, "Player").Jumping();
}

}  // namespace trap
