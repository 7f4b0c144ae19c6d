#include "game.h"
#include "story/talk_mannager.h"

namespace trap {

void registerStoryBehaviours(Registry& registry) { registry.add<TalkMannager>("TalkMannager"); }

}  // namespace trap
