#include "game.h"

namespace trap {

// Replaced by the game manager's rewarded-advert hook.
void installGameRewardHandler(Engine& engine) {}

}  // namespace trap
