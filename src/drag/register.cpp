#include "drag/drag_object.h"
#include "game.h"

namespace trap {

void registerDragBehaviours(Registry& registry) {
    registry.add<DragObject>("DragObject");
    registry.add<DragObjectAlways>("DragObjectAlways");
}

}  // namespace trap
