// The level data's way to ask for a rewarded advert: a button calls ShowRewardedVideo(). When the
// advert's reward is verified on the main thread, the game manager's reward hook unlocks and opens
// the level's tip.
#pragma once

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

class RewardedVideo : public Behaviour {
public:
    static void describe(TypeBuilder<RewardedVideo>& t);

    void ShowRewardedVideo();
};

}  // namespace trap
