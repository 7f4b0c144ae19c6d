#include "breakables/platforms.h"
#include "game.h"

namespace trap {

void registerBreakableBehaviours(Registry& registry) {
    registry.add<Brige>("Brige");
    registry.add<Crack>("Crack");
    registry.add<DestoryDown>("DestoryDown");
    registry.add<DestoryWithJump>("DestoryWithJump");
}

}  // namespace trap
