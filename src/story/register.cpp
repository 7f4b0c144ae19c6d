/*
 * Adds the conversation, old man, book, tips, boss and sword behaviours to the given registry,
 * each under a string that matches its class name letter for letter.
 */
#include "game.h"
#include "story/boss.h"
#include "story/props.h"
#include "story/talk_mannager.h"

namespace trap {

void registerStoryBehaviours(Registry& registry) {
    registry.add<TalkMannager>("TalkMannager");
    registry.add<Old>("Old");
    registry.add<Book>("Book");
    registry.add<Tips>("Tips");
    registry.add<Boss>("Boss");
    registry.add<BossFight>("BossFight");
    registry.add<FirstAttactBoss>("FirstAttactBoss");
    registry.add<GodSword>("GodSword");
}

}  // namespace trap
