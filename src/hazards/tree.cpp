#include "hazards/tree.h"

#include "gadgets/movers.h"
#include "platform/scene.h"
#include "triggers/trigger.h"

namespace trap {

void Tree::describe(TypeBuilder<Tree>& t) {
    t.about("A tree the player chops: the fourth attack hit sets the Trigger its Rotate waits for, so it falls away from the player.");
    t.needsTag("Player");
    t.field("Player", &Tree::Player, Access::Private);
    t.field("Number", &Tree::Number);
    t.link("Trigger", &Tree::Trigger, "Trigger");
    t.needed();
    t.field("distance", &Tree::distance, Access::Private);
    t.field("isFalling", &Tree::isFalling, Access::Private);
}

void Tree::onCreate() { Player = object().scene().findByTag("Player"); }

void Tree::onTriggerEnter(Collider& other) {
    if (other.compareTag("PlayerAttact")) ++Number;
}

void Tree::onFrame() {
    if (isFalling || Number < 4) return;
    // Latched before the partners are reached: a tree whose links are missing never falls.
    isFalling = true;
    distance = need(Player, "Player").transform().position().x - transform().position().x;
    if (distance < 0.0f) need<Rotate>(&object(), "Rotate").RotateSpeed = 40.0f;
    need<trap::Trigger>(Trigger, "Trigger").isTrigger = true;
}

}  // namespace trap
