#include "game.h"

namespace trap {

void registerGameBehaviours(Registry& registry) {
    if (!registry.names().empty()) return;
    // Trigger first: many links name it as their target.
    registerTriggerBehaviours(registry);
    registerPlayerBehaviours(registry);
    registerFlowBehaviours(registry);
    registerProgressBehaviours(registry);
    registerBreakableBehaviours(registry);
    registerHazardBehaviours(registry);
    registerStoryBehaviours(registry);
    registerGadgetBehaviours(registry);
    registerDragBehaviours(registry);
}

void installGameRewardHandler(Engine& engine);  // flow/reward_hook.cpp
void installGameFocusGate(Engine& engine);       // flow/menu_focus.cpp
void installGameSceneSetUp(Engine& engine);      // player/touch_controls.cpp

void installGame(Engine& engine) {
    registerGameBehaviours(engine.registry());
    installGameRewardHandler(engine);
    installGameFocusGate(engine);
    installGameSceneSetUp(engine);
}

}  // namespace trap
