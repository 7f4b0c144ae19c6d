#include "game.h"

namespace trap {

void registerDragBehaviours(Registry& registry) {}

}  // namespace trap
