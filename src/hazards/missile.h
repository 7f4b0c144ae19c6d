// The missile: a projectile carried by movers and removed by removers. Only once grown to double
// size (an x scale of exactly 2, latched) does it kill the giant and earn "HugeManKiller"; on a
// turning point or a bridge it plays an impact sound, big or not.
#pragma once

#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

class Missile : public Behaviour {
public:
    static void describe(TypeBuilder<Missile>& t);
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    bool isBig = false;
    SceneObject* Acheve = nullptr;      // carries the Achievements that show the banner
    SceneObject* BoomSource = nullptr;  // carries the Source whose big boom plays on a bridge
};

}  // namespace trap
