// The on-screen joystick and the jump and attack buttons belong to touch mode: in keyboard mode
// their overlay areas are switched off, so they are neither drawn nor pressable. The joystick
// object itself stays active, since the player reads it in both modes.
#include "game.h"
#include "platform/object.h"
#include "platform/overlay.h"
#include "platform/scene.h"
#include "player/player.h"
#include "player/touch_buttons.h"

namespace trap {

namespace {

void fitTouchControlsToTheInputMode(Scene& scene) {
    SceneObject* o = scene.findByTag("Player");
    const Player* player = o != nullptr ? o->get<Player>() : nullptr;
    if (player == nullptr) return;  // no player: the scene shows what its level data says
    for (SceneObject* control : scene.objects()) {
        const bool touchControl = control->tag() == "rocker" || control->get<ButtonPlayerJump>() != nullptr ||
                                  control->get<ButtonPlayerAttact>() != nullptr;
        if (!touchControl) continue;
        if (auto* rect = control->get<OverlayRect>()) rect->setEnabled(!player->Computer);
    }
}

}  // namespace

void installGameSceneSetUp(Engine& engine) { engine.setSceneSetUp(fitTouchControlsToTheInputMode); }

}  // namespace trap
