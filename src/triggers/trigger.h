// The trigger flag: a sensor area that records who has entered it. Level scripting polls these
// flags through links to the area's object; the area never clears a latched flag itself.
#pragma once

#include <string_view>

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

class Trigger : public Behaviour {
public:
    static void describe(TypeBuilder<Trigger>& t);

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    bool isTrigger = false;        // latched: the player has entered
    bool nowTrigger = false;       // the player is inside now
    bool EnemyIsTrigger = false;   // latched: an enemy has entered
    bool EnemyNowTrigger = false;  // an enemy is inside now
    bool AttactTrigger = false;    // latched: the player's attack has touched the area
    bool usefal = false;           // ignore "Player" and "Enemy"; only the attack rule works
};

// The latched flag of the Trigger on the object `link` holds, read afresh at each call. A missing
// link or a link without a Trigger aborts the hook, naming `what`.
[[nodiscard]] inline bool isTriggered(SceneObject* link, std::string_view what) {
    return need<Trigger>(link, what).isTrigger;
}

}  // namespace trap
