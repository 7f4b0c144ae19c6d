#include "game.h"
#include "story/props.h"
#include "story/talk_mannager.h"

namespace trap {

void registerStoryBehaviours(Registry& registry) {
    registry.add<TalkMannager>("TalkMannager");
    registry.add<Old>("Old");
    registry.add<Book>("Book");
    registry.add<Tips>("Tips");
}

}  // namespace trap
