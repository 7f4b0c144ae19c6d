#include "flow/reward_hook.h"

#include "flow/game_manager.h"
#include "game.h"
#include "platform/scene.h"

namespace trap {

void RewardedVideo::describe(TypeBuilder<RewardedVideo>& t) {
    t.about("A button's way to ask for a rewarded advert; a granted reward unlocks the level's tip.");
    t.method("ShowRewardedVideo", &RewardedVideo::ShowRewardedVideo);
    t.means(
        "Asks the advert service for a rewarded video; when the reward is granted, the level controller's "
        "adNumber becomes 1 and its tip opens unlocked.");
}

void RewardedVideo::ShowRewardedVideo() { engine().adverts().request(); }

// The advert service drops rewards reported off the main thread before they get here.
void installGameRewardHandler(Engine& engine) {
    engine.adverts().setRewardHandler([&engine]() {
        if (!engine.hasScene()) return;
        // Not a hook, so the engine does not catch an abort here: a scene without the game
        // controller, its manager or the panels simply gets no tip.
        try {
            GameManager& manager =
                need<GameManager>(engine.scene().findByTag("GameControler"), "GameControler");
            manager.adNumber = 1;
            manager.Tips();
        } catch (const HookAborted&) {
        }
    });
}

}  // namespace trap
