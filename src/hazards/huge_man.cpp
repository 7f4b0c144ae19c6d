#include "hazards/huge_man.h"

#include "gadgets/movers.h"
#include "hazards/slime.h"
#include "platform/scene.h"
#include "player/source.h"

namespace trap {

void HugeMan::describe(TypeBuilder<HugeMan>& t) {
    t.about("The giant's animation and death sound: walks once its walk starts and swings when the player comes near.");
    t.needsTag("Player");
    t.field("Player", &HugeMan::Player);
    t.field("anim", &HugeMan::anim, Access::Private);
    t.field("Gamemanager", &HugeMan::Gamemanager);
    t.field("isAttact", &HugeMan::isAttact);
    t.field("isDie", &HugeMan::isDie);
    t.method("AttactOver", &HugeMan::AttactOver);
}

void HugeMan::onCreate() {
    Player = object().scene().findByTag("Player");
    anim = object().get<Animator>();
}

void HugeMan::onFrame() {
    // The walk never ends for the animator, even when the mover stops at death.
    if (need<MoveWithTimeX>(&object(), "MoveWithTimeX").StartTime <= 0.0f)
        need(anim, "anim").setBool("Walk", true);
    if (!need<SHIlaimu>(&object(), "SHIlaimu").isAlive && !isDie) {
        isDie = true;
        need<Source>(&object(), "Source").HugemanDieSource();
    }
}

void HugeMan::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player") || isAttact || !need<SHIlaimu>(&object(), "SHIlaimu").isAlive) return;
    isAttact = true;
    need(anim, "anim").setTrigger("Hitup");
}

void HugeMan::AttactOver() { isAttact = false; }

}  // namespace trap
