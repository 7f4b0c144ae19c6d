// The game's side of the program: registering every behaviour and installing the hooks the
// platform calls back (the rewarded-advert reward).
#pragma once

#include "platform/engine.h"

namespace trap {

void registerGameBehaviours(Registry& registry);
// Registers the behaviours (if not yet) and installs the advert reward handler, the focus gate
// and the scene set-up that fits the on-screen controls to the input mode.
void installGame(Engine& engine);

// One per subsystem folder, in src/<folder>/register.cpp.
void registerPlayerBehaviours(Registry& registry);
void registerFlowBehaviours(Registry& registry);
void registerProgressBehaviours(Registry& registry);
void registerTriggerBehaviours(Registry& registry);
void registerBreakableBehaviours(Registry& registry);
void registerHazardBehaviours(Registry& registry);
void registerStoryBehaviours(Registry& registry);
void registerGadgetBehaviours(Registry& registry);
void registerDragBehaviours(Registry& registry);

}  // namespace trap
