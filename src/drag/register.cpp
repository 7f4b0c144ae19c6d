/*
 * Adds the three drag behaviours to the registry under names equal to their class names.
 */
#include "drag/drag_object.h"
#include "drag/drag_object_ui.h"
#include "game.h"

namespace trap {

void registerDragBehaviours(Registry& registry) {
    registry.add<DragObject>("DragObject");
    registry.add<DragObjectAlways>("DragObjectAlways");
    registry.add<DragObjectUI>("DragObjectUI");
}

}  // namespace trap
