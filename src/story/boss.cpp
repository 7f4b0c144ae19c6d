#include "story/boss.h"

#include "drag/drag_object.h"
#include "gadgets/movers.h"
#include "hazards/slime.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "player/player.h"
#include "player/source.h"
#include "triggers/trigger.h"

namespace trap {

namespace {

// The sword and the shield are optional pieces of the boss level: without one, its object was
// simply never seen, which is how the fight tells "there was no sword" from "the sword was taken".
bool shown(const SceneObject* object) { return object != nullptr && object->activeInHierarchy(); }

}  // namespace

void BossFight::describe(TypeBuilder<BossFight>& t) {
    t.about("Plays the player's chosen answer to the boss as a timed sequence, each ending in the boss's attack.");
    t.link("Trigger", &BossFight::Trigger, "Trigger");
    t.field("Player", &BossFight::Player);
    t.field("isAttact", &BossFight::isAttact);
    t.field("AlreadyAttact", &BossFight::AlreadyAttact, Access::Private);
    t.field("AlreadyTimer", &BossFight::AlreadyTimer, Access::Private);
    t.field("Timer", &BossFight::Timer);
    t.field("isDefence", &BossFight::isDefence, Access::Private);
    t.field("isBribrey", &BossFight::isBribrey, Access::Private);
    t.field("TheDefence", &BossFight::TheDefence);
    t.field("Buttons", &BossFight::Buttons);
    t.field("BribreyTalk", &BossFight::BribreyTalk);
    t.field("AlreadyTalk", &BossFight::AlreadyTalk, Access::Private);
    t.field("BossAttact", &BossFight::BossAttact);
    t.field("AlreadyBossAttact", &BossFight::AlreadyBossAttact, Access::Private);
    t.field("Denfence", &BossFight::Denfence);
    t.field("TakeDefence", &BossFight::TakeDefence, Access::Private);
    t.field("Sword", &BossFight::Sword);
    t.field("STrue", &BossFight::STrue);
    t.method("Attact", &BossFight::Attact);
    t.method("Defence", &BossFight::Defence);
    t.method("bribrey", &BossFight::bribrey);
}

void BossFight::onCreate() {
    Timer = 1.0f;
    Player = engine().scene().findByTag("Player");
}

void BossFight::onFrame() {
    if (shown(Denfence)) TakeDefence = true;
    if (shown(Sword)) STrue = true;
    if (isAttact) {
        attackSequence();
    } else if (isDefence) {
        need(Buttons, "Buttons").deactivate();
        if (TakeDefence && !shown(Denfence)) need(TheDefence, "TheDefence").activate();
        Timer -= engine().deltaTime();
        if (Timer < 0.0f && !AlreadyBossAttact) bossAttack();
    } else if (isBribrey) {
        need(Buttons, "Buttons").deactivate();
        if (!AlreadyTalk) {
            need(BribreyTalk, "BribreyTalk").activate();
            AlreadyTalk = true;
        }
        if (!AlreadyBossAttact && !need(BribreyTalk, "BribreyTalk").activeInHierarchy()) bossAttack();
    }
}

void BossFight::attackSequence() {
    need(Buttons, "Buttons").deactivate();
    need<trap::Trigger>(Trigger, "Trigger").isTrigger = true;
    auto& charge = need<MoveWithTimeX>(Player, "Player");
    // The fight's own Timer only runs while the player's mover has no time left, so it stands
    // still during the charge and during the recoil.
    if (charge.Timer <= 0.0f) {
        Timer -= engine().deltaTime();
        if (!AlreadyAttact) {
            if (STrue && !shown(Sword)) {
                need<Source>(&object(), "Source").BeAttactSource();
                need<Animator>(Player, "Player").setTrigger("GodAttact");
            } else if (!STrue) {
                need<Source>(&object(), "Source").BeAttactSource();
                need<Animator>(Player, "Player").setTrigger("Attact");
            }
            AlreadyAttact = true;
        }
    }
    if (Timer <= 0.0f && !AlreadyTimer) {
        charge.SpeedX = -7.0f;
        charge.Timer = 1.0f;
        AlreadyTimer = true;
    }
    if (Timer <= -1.0f && !AlreadyBossAttact) {
        charge.setEnabled(false);
        bossAttack();
    }
}

void BossFight::bossAttack() {
    SceneObject& fire = need(BossAttact, "BossAttact");
    fire.activate();
    AlreadyBossAttact = true;
    if (fire.activeInHierarchy()) need<Source>(&object(), "Source").FireAttactSource();
}

void BossFight::Attact() { isAttact = true; }
void BossFight::Defence() { isDefence = true; }
void BossFight::bribrey() { isBribrey = true; }

void Boss::describe(TypeBuilder<Boss>& t) {
    t.about("The boss: shows its damage figures while E is on screen; once E has been seen one blow kills it, and the boy takes its place.");
    t.field("E", &Boss::E);
    t.field("isDie", &Boss::isDie, Access::Private);
    t.field("Timer", &Boss::Timer, Access::Private);
    t.field("Boy", &Boss::Boy);
    t.field("ETrue", &Boss::ETrue);
    t.field("AlreadySet", &Boss::AlreadySet, Access::Private);
    t.field("BoyTalk", &Boss::BoyTalk);
    t.field("TextPlayerAttact", &Boss::TextPlayerAttact);
    t.field("TextBossAttact", &Boss::TextBossAttact);
    t.field("Book", &Boss::Book);
}

void Boss::onFrame() {
    if (need(E, "E").activeInHierarchy()) {
        ETrue = true;
        need(TextPlayerAttact, "TextPlayerAttact").setText(" -99999");
        need(TextBossAttact, "TextBossAttact").setText("-2.50");
    }
    if (!isDie) return;
    Timer -= engine().deltaTime();
    if (Timer >= 0.0f) return;
    need(Boy, "Boy").activate();
    object().deactivate();
    need(BoyTalk, "BoyTalk").activate();
    if (!AlreadySet) {
        need(Book, "Book").deactivate();
        need<Animator>(Boy, "Boy").setTrigger("Die");
        AlreadySet = true;
    }
}

void Boss::onTriggerEnter(Collider& other) {
    if (other.compareTag("PlayerAttact") && ETrue) isDie = true;
}

void FirstAttactBoss::describe(TypeBuilder<FirstAttactBoss>& t) {
    t.about("At the player's first hit the boss's picture is replaced for good by that of the object named \"Shrem01\".");
    t.field("beAttact", &FirstAttactBoss::beAttact, Access::Private);
}

void FirstAttactBoss::onFrame() {
    if (!beAttact) return;
    need<Renderer>(&object(), "Renderer").setEnabled(false);
    SceneObject* look = engine().scene().findByName("Shrem01");
    need(need(look, "Shrem01").getInChildren<Renderer>(), "Shrem01 renderer").show();
}

void FirstAttactBoss::onTriggerEnter(Collider& other) {
    if (other.compareTag("PlayerAttact")) beAttact = true;
}

void GodSword::describe(TypeBuilder<GodSword>& t) {
    t.about("The sword: walked into, it gives the player the god attack; dragged, each later tap swings it and kills the enemies in its area.");
    t.field("anim", &GodSword::anim);
    t.field("ByMouse", &GodSword::ByMouse, Access::Private);
    t.field("isAttact", &GodSword::isAttact);
    t.field("number", &GodSword::number, Access::Private);
    t.link("DragObj", &GodSword::DragObj, "DragObjectAlways");
    t.field("CantDrag", &GodSword::CantDrag);
    t.method("AttactOver", &GodSword::AttactOver);
}

void GodSword::onCreate() {
    number = 0.0f;
    anim = object().get<Animator>();
}

void GodSword::onFrame() {
    if (CantDrag) return;
    if (!engine().input().pointerDown()) return;
    if (!need<DragObjectAlways>(DragObj, "DragObj").isDragging) return;
    ByMouse = true;
    number += 1.0f;
    if (number > 1.0f && !isAttact) {
        isAttact = true;
        need(anim, "anim").setTrigger("GodAttact");
    }
}

void GodSword::onTriggerStay(Collider& other) {
    if (other.compareTag("Player") && !ByMouse) {
        need<trap::Player>(&other.object(), "Player").GodAttact = true;
        object().deactivate();
    }
    if (other.compareTag("Enemy") && isAttact) need<SHIlaimu>(&other.object(), "SHIlaimu").isAlive = false;
}

void GodSword::AttactOver() { isAttact = false; }

}  // namespace trap
