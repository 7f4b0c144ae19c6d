/*
 * Fills the behaviour registry and ties the game to the engine. installGame registers the
 * behaviours first, then passes the same engine to the reward handler, the focus gate and the
 * scene set-up.
 */
#include "game.h"

namespace trap {

void registerGameBehaviours(Registry& registry) {
    // A registry that already holds a name is left alone, so a second installGame adds no
    // behaviour twice, though its three install calls do run again.
    if (!registry.names().empty()) return;
    // Trigger first: many links name it as their target.
    registry.setGroup("triggers");
    registerTriggerBehaviours(registry);
    registry.setGroup("player");
    registerPlayerBehaviours(registry);
    registry.setGroup("flow");
    registerFlowBehaviours(registry);
    registry.setGroup("progress");
    registerProgressBehaviours(registry);
    registry.setGroup("breakables");
    registerBreakableBehaviours(registry);
    registry.setGroup("hazards");
    registerHazardBehaviours(registry);
    registry.setGroup("story");
    registerStoryBehaviours(registry);
    registry.setGroup("gadgets");
    registerGadgetBehaviours(registry);
    registry.setGroup("drag");
    registerDragBehaviours(registry);
    // Resets the group, so a behaviour added later is not filed under "drag".
    registry.setGroup({});
}

void installGameRewardHandler(Engine& engine);  // flow/reward_hook.cpp
void installGameFocusGate(Engine& engine);      // flow/menu_focus.cpp
void installGameSceneSetUp(Engine& engine);     // player/touch_controls.cpp

void installGame(Engine& engine) {
    registerGameBehaviours(engine.registry());
    installGameRewardHandler(engine);
    installGameFocusGate(engine);
    installGameSceneSetUp(engine);
}

}  // namespace trap
