// The game's focus gate: while a player is in play the arrows and the pad's d-pad and south
// button steer it, so the focus over the overlay's buttons has them only in the menus, on the
// game-over menu and while a tip panel holds the player.
#include "game.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "player/player.h"

namespace trap {

namespace {

bool focusHasTheKeys(const Engine& engine) {
    if (!engine.hasScene()) return true;
    SceneObject* o = engine.scene().findByTag("Player");
    const Player* player = o != nullptr && o->activeInHierarchy() ? o->get<Player>() : nullptr;
    if (player == nullptr || !player->enabled()) return true;
    const bool heldByATip = player->CantMoveX && player->CantJump && player->CantAttact;
    return !player->isAlive || engine.timeScale() == 0.0f || heldByATip;
}

}  // namespace

void installGameFocusGate(Engine& engine) { engine.setFocusGate(focusHasTheKeys); }

}  // namespace trap
