#include "game.h"

namespace trap {

void registerGadgetBehaviours(Registry& registry) {}

}  // namespace trap
