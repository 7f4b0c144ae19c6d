#include "drag/drag_object_ui.h"
#include "game.h"

namespace trap {

void registerDragBehaviours(Registry& registry) { registry.add<DragObjectUI>("DragObjectUI"); }

}  // namespace trap
