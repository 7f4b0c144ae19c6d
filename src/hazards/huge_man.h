// The giant: a scene object tagged "HugeMan" with a SHIlaimu (its life), a MoveWithTimeX (its
// walk), a Source and this behaviour, which drives the animator ("Walk" once the walk has begun,
// "Hitup" when the player enters one of its sensor areas) and plays its own death sound once. How
// the swing harms the player is up to the level's animation (a clip switching on a kill area).
#pragma once

#include "platform/animator.h"
#include "platform/reflect.h"

namespace trap {

class HugeMan : public Behaviour {
public:
    static void describe(TypeBuilder<HugeMan>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    // Bound to an animation event at the end of the swing: the next entry may swing again.
    void AttactOver();

    SceneObject* Player = nullptr;
    SceneObject* Gamemanager = nullptr;  // kept for level data; nothing reads it
    bool isAttact = false;               // a swing is under way
    bool isDie = false;                  // the death sound has played

private:
    Animator* anim = nullptr;
};

}  // namespace trap
