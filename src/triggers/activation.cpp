#include "triggers/activation.h"

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "player/player.h"
#include "triggers/trigger.h"

namespace trap {

void TriggerSetActive::describe(TypeBuilder<TriggerSetActive>& t) {
    t.about("Shows (or with setFalse hides) BeSetActiveTrue Timer seconds after its Trigger fires.");
    t.link("Trigger", &TriggerSetActive::Trigger, "Trigger");
    t.needed();
    t.field("BeSetActiveTrue", &TriggerSetActive::BeSetActiveTrue);
    t.needed();
    t.field("setFalse", &TriggerSetActive::setFalse);
    t.field("Timer", &TriggerSetActive::Timer);
    t.field("AlreadySet", &TriggerSetActive::AlreadySet, Access::Private);
    t.field("NewTrigger", &TriggerSetActive::NewTrigger);
    t.method("SetActive", &TriggerSetActive::SetActive);
}

void TriggerSetActive::onFrame() {
    if (!AlreadySet && isTriggered(Trigger, "Trigger")) {
        SetActive();
        return;
    }
    if (NewTrigger && need<trap::Trigger>(Trigger, "Trigger").nowTrigger) SetActive();
}

void TriggerSetActive::SetActive() {
    if (Timer <= 0.0f) {
        need(BeSetActiveTrue, "BeSetActiveTrue").setActive(!setFalse);
        AlreadySet = true;
    } else {
        Timer -= engine().deltaTime();
    }
}

void TriggerEnterExitSetActive::describe(TypeBuilder<TriggerEnterExitSetActive>& t) {
    t.about("Shows BeSetActiveFalse while the object called Name is inside its area; with noExit leaving no longer hides it.");
    t.field("Name", &TriggerEnterExitSetActive::Name);
    t.field("BeSetActiveFalse", &TriggerEnterExitSetActive::BeSetActiveFalse);
    t.needed();
    t.field("noExit", &TriggerEnterExitSetActive::noExit);
}

void TriggerEnterExitSetActive::onTriggerEnter(Collider& other) {
    if (other.object().name() == Name) need(BeSetActiveFalse, "BeSetActiveFalse").activate();
}

void TriggerEnterExitSetActive::onTriggerExit(Collider& other) {
    if (other.object().name() == Name && !noExit) need(BeSetActiveFalse, "BeSetActiveFalse").deactivate();
}

void TriggerEnterNoExit::describe(TypeBuilder<TriggerEnterNoExit>& t) {
    t.about("After its Trigger fires, keeps noExit set on the linked TriggerEnterExitSetActive.");
    t.link("Trigger", &TriggerEnterNoExit::Trigger, "Trigger");
    t.needed();
    t.link("TriggerEnterExitSetActive", &TriggerEnterNoExit::TriggerEnterExitSetActive,
           "TriggerEnterExitSetActive");
}

void TriggerEnterNoExit::onFrame() {
    if (isTriggered(Trigger, "Trigger"))
        need<trap::TriggerEnterExitSetActive>(TriggerEnterExitSetActive, "TriggerEnterExitSetActive").noExit =
            true;
}

void TriggerTLSetActive::describe(TypeBuilder<TriggerTLSetActive>& t) {
    t.about("After its Trigger fires, shows BeSetActive1 if the player faces right or BeSetActive2 if it faces left, once.");
    t.needsTag("Player");
    t.link("Trigger", &TriggerTLSetActive::Trigger, "Trigger");
    t.needed();
    t.field("Player", &TriggerTLSetActive::Player, Access::Private);
    t.field("BeSetActive1", &TriggerTLSetActive::BeSetActive1);
    t.needed();
    t.field("BeSetActive2", &TriggerTLSetActive::BeSetActive2);
    t.needed();
    t.field("isSet", &TriggerTLSetActive::isSet, Access::Private);
}

void TriggerTLSetActive::onCreate() { Player = object().scene().findByTag("Player"); }

void TriggerTLSetActive::onFrame() {
    if (!isTriggered(Trigger, "Trigger") || isSet) return;
    isSet = true;
    const float facing = need(Player, "Player").transform().localScale().x;
    if (facing > 0.0f) {
        need(BeSetActive1, "BeSetActive1").activate();
    } else if (facing < 0.0f) {
        need(BeSetActive2, "BeSetActive2").activate();
    }
}

void TouchSetActiveTrue::describe(TypeBuilder<TouchSetActiveTrue>& t) {
    t.about("An invisible solid block that appears when the player bumps it after its Trigger fired.");
    t.link("Trigger", &TouchSetActiveTrue::Trigger, "Trigger");
    t.needed();
}

void TouchSetActiveTrue::onCollisionEnter(Collider& other) {
    if (!other.compareTag("Player") || !isTriggered(Trigger, "Trigger")) return;
    need<Renderer>(&object(), "Renderer").show();
}

void ShowWoodPorad::describe(TypeBuilder<ShowWoodPorad>& t) {
    t.about("Shows the plank WoodBorad while the player is in its area and lets the plank drop once it leaves.");
    t.link("WoodBorad", &ShowWoodPorad::WoodBorad, "Body");
    t.needed();
}

void ShowWoodPorad::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) need(WoodBorad, "WoodBorad").activate();
}

void ShowWoodPorad::onTriggerExit(Collider& other) {
    if (other.compareTag("Player"))
        need<Body>(WoodBorad, "WoodBorad").setConstraints(Constraints::FreezeRotation);
}

void TouchFreeze::describe(TypeBuilder<TouchFreeze>& t) {
    t.about("Freezes BeFreeze's body for good when a collider tagged Str enters its area.");
    t.link("BeFreeze", &TouchFreeze::BeFreeze, "Body");
    t.needed();
    t.field("Str", &TouchFreeze::Str);
}

void TouchFreeze::onTriggerEnter(Collider& other) {
    if (other.compareTag(Str)) need<Body>(BeFreeze, "BeFreeze").setConstraints(Constraints::FreezeAll);
}

void TriggerCantMove::describe(TypeBuilder<TriggerCantMove>& t) {
    t.about("After its Trigger fires, takes away the player's walking (and by its flags jumping and attacking).");
    t.needsTag("Player");
    t.link("player", &TriggerCantMove::player, "Player");
    t.link("Trigger", &TriggerCantMove::Trigger, "Trigger");
    t.needed();
    t.field("CantJump", &TriggerCantMove::CantJump);
    t.field("CantAttact", &TriggerCantMove::CantAttact);
    t.field("AlreadySet", &TriggerCantMove::AlreadySet, Access::Private);
}

void TriggerCantMove::onCreate() { player = object().scene().findByTag("Player"); }

void TriggerCantMove::onFrame() {
    if (!isTriggered(Trigger, "Trigger") || AlreadySet) return;
    AlreadySet = true;
    auto& controller = need<Player>(player, "player");
    if (CantAttact) controller.CantAttact = true;
    if (CantJump) controller.CantJump = true;
    controller.CantMoveX = true;
    player->transform().setLocalScale({1.0f, 1.0f, 0.0f});
}

void CollDisappear::describe(TypeBuilder<CollDisappear>& t) {
    t.about("Turns off its object's first collider on every frame its Trigger is set.");
    t.link("Trigger", &CollDisappear::Trigger, "Trigger");
    t.needed();
}

void CollDisappear::onFrame() {
    if (isTriggered(Trigger, "Trigger")) need<Collider>(&object(), "Collider").setEnabled(false);
}

}  // namespace trap
