/*
 * Turns presses of two on-screen buttons into calls on the player. Each button looks the player up
 * by tag once, when created, and its bound method passes every press straight to Attact() or
 * Jumping() on that object. The buttons hold no input state of their own.
 */
#include "player/touch_buttons.h"

#include "platform/scene.h"
#include "player/player.h"

namespace trap {

void ButtonPlayerAttact::describe(TypeBuilder<ButtonPlayerAttact>& t) {
    t.about("An on-screen attack button: each press asks the player to attack.");
    t.needsTag("Player");
    t.field("isDown", &ButtonPlayerAttact::isDown);
    t.means(
        "Never changed by the button; the mirrored player reads it (on the first attack button in the scene) "
        "as the button being held.");
    t.field("Player", &ButtonPlayerAttact::Player);
    t.means("The player asked to attack; found by the tag \"Player\" when created.");
    t.method("isAttacting", &ButtonPlayerAttact::isAttacting);
    t.means(
        "Asks the player to attack (it refuses while attacking, dead or with CantAttact); bind it to the "
        "attack button's press.");
}

// A player object that gets its tag after this lookup is not picked up. With none found the link
// stays null, and need() ends the press there.
void ButtonPlayerAttact::onCreate() { Player = object().scene().findByTag("Player"); }

// The trap:: prefix is required because the member Player hides the class of the same name inside
// this scope.
void ButtonPlayerAttact::isAttacting() { need<trap::Player>(Player, "Player").Attact(); }

void ButtonPlayerJump::describe(TypeBuilder<ButtonPlayerJump>& t) {
    t.about("An on-screen jump button: each press asks the player to jump.");
    t.needsTag("Player");
    t.field("isDown", &ButtonPlayerJump::isDown);
    t.means("Not used by anything.");
    t.field("Player", &ButtonPlayerJump::Player);
    t.means("The player asked to jump; found by the tag \"Player\" when created.");
    t.method("isJumping", &ButtonPlayerJump::isJumping);
    t.means(
        "Asks the player to jump (it refuses off the ground, dead or with CantJump); bind it to the jump "
        "button's press.");
}

void ButtonPlayerJump::onCreate() { Player = object().scene().findByTag("Player"); }

void ButtonPlayerJump::isJumping() { need<trap::Player>(Player, "Player").Jumping(); }

}  // namespace trap
