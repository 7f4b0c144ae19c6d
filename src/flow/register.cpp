/*
 * Registers the six flow behaviours with the registry, pairing each type with a text name that is
 * spelled the same as the type.
 */
#include "flow/game_manager.h"
#include "flow/level_flow.h"
#include "flow/menus.h"
#include "flow/reward_hook.h"
#include "game.h"

namespace trap {

void registerFlowBehaviours(Registry& registry) {
    registry.add<GameManager>("GameManager");
    registry.add<RewardedVideo>("RewardedVideo");
    registry.add<StartMune>("StartMune");
    registry.add<LevelData>("LevelData");
    registry.add<LevelSave>("LevelSave");
    registry.add<LoadMap>("LoadMap");
}

}  // namespace trap
