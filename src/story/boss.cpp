/*
 * Runs the boss encounter as four behaviours that do not call one another and meet through scene
 * objects, tags and fields of other behaviours. In BossFight, Boss and FirstAttactBoss the button
 * methods and trigger callbacks just set a flag, and onFrame turns that flag into action. GodSword
 * decides its swings in onFrame too, but pick-up and hits happen directly in onTriggerStay.
 * BossFight moves the player by writing to the player's MoveWithTimeX, and its Already flags keep
 * one-off steps from repeating while onFrame keeps running.
 */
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

// Each means() text belongs to the field, link or method registered just before it, so the two
// must move together. The last argument of link() names the behaviour that the code fetches from
// that object, here the Trigger in attackSequence.
void BossFight::describe(TypeBuilder<BossFight>& t) {
    t.about(
        "Plays the player's chosen answer to the boss as a timed sequence, each ending in the boss's "
        "attack.");
    t.link("Trigger", &BossFight::Trigger, "Trigger");
    t.means(
        "The area whose flag is set once the attack is chosen, so that what polls it (the player's charge) "
        "starts.");
    t.field("Player", &BossFight::Player);
    t.means(
        "The object tagged \"Player\", found when created: its MoveWithTimeX is the charge and recoil, its "
        "animator strikes.");
    t.field("isAttact", &BossFight::isAttact);
    t.means(
        "Attack was chosen (by Attact): the player charges, strikes once the charge has run out, recoils "
        "left at 7 units per second for a second, and a second later the boss attacks.");
    t.field("AlreadyAttact", &BossFight::AlreadyAttact, Access::Private);
    t.means("Set when the strike has been played, so it plays once.");
    t.field("AlreadyTimer", &BossFight::AlreadyTimer, Access::Private);
    t.means("Set when the recoil has started, so it starts once.");
    t.field("Timer", &BossFight::Timer);
    t.means(
        "Seconds that pace the answer: 1 when created; with attack it runs only while the charge has no time "
        "left; with defence the boss attacks once it is below 0.");
    t.field("isDefence", &BossFight::isDefence, Access::Private);
    t.means("Defence was chosen (by Defence): the boss attacks a second later.");
    t.field("isBribrey", &BossFight::isBribrey, Access::Private);
    t.means(
        "The bribe was chosen (by bribrey): the bribe talk opens and the boss attacks once it has closed.");
    t.field("TheDefence", &BossFight::TheDefence);
    t.means(
        "The shield shown in front of the player when defending, only if the player took the lying shield.");
    t.field("Buttons", &BossFight::Buttons);
    t.means("The panel with the three choice buttons, hidden every frame once a choice is made.");
    t.field("BribreyTalk", &BossFight::BribreyTalk);
    t.means("The talk box of the bribe conversation, shown once.");
    t.field("AlreadyTalk", &BossFight::AlreadyTalk, Access::Private);
    t.means("Set when the bribe talk has been shown, so it is shown once.");
    t.field("BossAttact", &BossFight::BossAttact);
    t.means("The boss's fire, shown once when the boss attacks (with its sound if it is then visible).");
    t.field("AlreadyBossAttact", &BossFight::AlreadyBossAttact, Access::Private);
    t.means("Set when the boss has attacked, so it attacks once.");
    t.field("Denfence", &BossFight::Denfence);
    t.means(
        "The shield lying in the level; seen and then gone means the player took it (empty: there is no "
        "shield).");
    t.field("TakeDefence", &BossFight::TakeDefence, Access::Private);
    t.means("Set once the lying shield has been seen.");
    t.field("Sword", &BossFight::Sword);
    t.means(
        "The sword lying in the level: taken, the strike is the god attack; still lying, the player charges "
        "without striking; empty or never seen, an ordinary strike.");
    t.field("STrue", &BossFight::STrue);
    t.means("Set once the lying sword has been seen.");
    t.method("Attact", &BossFight::Attact);
    t.means(
        "Chooses attack; bind it to the attack button (if more than one answer is chosen, attack wins over "
        "defence and defence over the bribe).");
    t.method("Defence", &BossFight::Defence);
    t.means("Chooses defence; bind it to the defence button.");
    t.method("bribrey", &BossFight::bribrey);
    t.means("Chooses the bribe; bind it to the bribe button.");
}

void BossFight::onCreate() {
    // Replaces the value the field had before. Attack and defence both count down from this one
    // second, so changing it shifts both.
    Timer = 1.0f;
    Player = engine().scene().findByTag("Player");
}

// Runs at most one answer per frame. The choice flags are not cleared here, so the same branch
// comes round again each frame: activate and deactivate are simply repeated, while the one-off
// steps have their own guards.
void BossFight::onFrame() {
    // Has to run before a choice is made as well, since a piece counts as taken only if it was
    // seen active earlier. Seen in frame 10 and gone in frame 50, the shield leaves TakeDefence
    // true and shown() false; an unset pointer leaves both false.
    if (shown(Denfence)) TakeDefence = true;
    if (shown(Sword)) STrue = true;
    if (isAttact) {
        attackSequence();
    } else if (isDefence) {
        need(Buttons, "Buttons").deactivate();
        if (TakeDefence && !shown(Denfence)) need(TheDefence, "TheDefence").activate();
        Timer -= engine().deltaTime();
        // Timer falls from 1 to below 0, so the fire comes about a second after the choice. It
        // goes on falling afterwards, and only the flag holds back a second attack.
        if (Timer < 0.0f && !AlreadyBossAttact) bossAttack();
    } else if (isBribrey) {
        need(Buttons, "Buttons").deactivate();
        if (!AlreadyTalk) {
            need(BribreyTalk, "BribreyTalk").activate();
            AlreadyTalk = true;
        }
        // Tested after the talk box has been activated above. Tested earlier, a box not yet shown
        // would look like a finished talk and the boss would attack at once.
        if (!AlreadyBossAttact && !need(BribreyTalk, "BribreyTalk").activeInHierarchy()) bossAttack();
    }
}

// Paced by two clocks: the player's charge.Timer and the fight's own Timer. Take a charge of 2 s:
// the strike comes at about 2 s, with Timer near 1. Timer reaches 0 at about 3 s and starts the
// recoil, stands still until 4 s, then reaches -1 at about 5 s, when the boss attacks.
void BossFight::attackSequence() {
    need(Buttons, "Buttons").deactivate();
    // The trap:: prefix is needed because the member Trigger hides the behaviour type of the same
    // name inside this class.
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
            // Set even when neither branch ran. With the sword still lying at this moment, taking
            // it later brings no strike, yet the recoil and the boss's attack still follow.
            AlreadyAttact = true;
        }
    }
    // Giving the mover a fresh second also holds Timer still from the next frame, because
    // charge.Timer is above 0 again. Without AlreadyTimer that second would be renewed each frame
    // and the recoil would not end.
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

// The shared ending of all three answers. The callers test AlreadyBossAttact; this method only
// sets it, so a new caller must make the same test.
void BossFight::bossAttack() {
    SceneObject& fire = need(BossAttact, "BossAttact");
    fire.activate();
    AlreadyBossAttact = true;
    // Activating the fire does not make it visible while a parent is inactive, so its state is
    // read back after the call.
    if (fire.activeInHierarchy()) need<Source>(&object(), "Source").FireAttactSource();
}

// Only records the choice, as do the two methods below; the order of the branches in onFrame
// settles which one runs. If attack is set after a defence countdown has begun, it continues with
// what is left of Timer.
void BossFight::Attact() { isAttact = true; }
void BossFight::Defence() { isDefence = true; }
void BossFight::bribrey() { isBribrey = true; }

void Boss::describe(TypeBuilder<Boss>& t) {
    t.about(
        "The boss: shows its damage figures while E is on screen; once E has been seen one blow kills it, "
        "and the boy takes its place.");
    t.field("E", &Boss::E);
    t.means(
        "The marker: while it is active the damage texts are written every frame, and once it has been seen "
        "a single blow kills the boss.");
    t.field("isDie", &Boss::isDie, Access::Private);
    t.means("Set by the player's blow once E has been seen; the boss is replaced Timer seconds later.");
    t.field("Timer", &Boss::Timer, Access::Private);
    t.means(
        "Seconds (1.5) from the fatal blow until the boy takes the boss's place; replaced once the time left "
        "is below 0.");
    t.field("Boy", &Boss::Boy);
    t.means("The boy who takes the boss's place; his animator gets \"Die\" once.");
    t.field("ETrue", &Boss::ETrue);
    t.means("Set once E has been seen active and never cleared; before it the player's blows do nothing.");
    t.field("AlreadySet", &Boss::AlreadySet, Access::Private);
    t.means("Set when the book has been removed and the boy's \"Die\" fired, so they happen once.");
    t.field("BoyTalk", &Boss::BoyTalk);
    t.means("The talk box of the boy's conversation, shown when the boss is replaced.");
    t.field("TextPlayerAttact", &Boss::TextPlayerAttact);
    t.means("The text showing the player's damage (\" -99999\") while E is active.");
    t.field("TextBossAttact", &Boss::TextBossAttact);
    t.means("The text showing the boss's damage (\"-2.50\") while E is active.");
    t.field("Book", &Boss::Book);
    t.means("The book hidden when the boss is replaced.");
}

void Boss::onFrame() {
    if (need(E, "E").activeInHierarchy()) {
        ETrue = true;
        need(TextPlayerAttact, "TextPlayerAttact").setText(" -99999");
        need(TextBossAttact, "TextBossAttact").setText("-2.50");
    }
    // Nothing below runs before the fatal blow. With frames of 0.5 s, Timer then reads 1.0, 0.5,
    // 0.0 and -0.5: the swap comes in the fourth frame, because exactly 0 still waits.
    if (!isDie) return;
    Timer -= engine().deltaTime();
    if (Timer >= 0.0f) return;
    need(Boy, "Boy").activate();
    // Deactivating the boss does not end this call, so the lines after it still run. Timer stays
    // below 0: if the boss's frames ran again, the swap would repeat except for the part guarded
    // by AlreadySet.
    object().deactivate();
    need(BoyTalk, "BoyTalk").activate();
    if (!AlreadySet) {
        need(Book, "Book").deactivate();
        need<Animator>(Boy, "Boy").setTrigger("Die");
        AlreadySet = true;
    }
}

// ETrue is tested at the moment of contact and an early blow is not remembered, so a hit made
// before E was seen has to be made again. Further hits after the fatal one do not restart the
// countdown.
void Boss::onTriggerEnter(Collider& other) {
    if (other.compareTag("PlayerAttact") && ETrue) isDie = true;
}

void FirstAttactBoss::describe(TypeBuilder<FirstAttactBoss>& t) {
    t.about(
        "At the player's first hit the boss's picture is replaced for good by that of the object named "
        "\"Shrem01\".");
    t.field("beAttact", &FirstAttactBoss::beAttact, Access::Private);
    t.means(
        "Set by the player's first hit: from then on this object is not drawn and the object named "
        "\"Shrem01\" (or a child) is.");
}

// Repeats the switch each frame after the hit, so it is restored if something else changes either
// picture in between. The object is also looked up by name each time, so it has to stay in the
// scene under that name.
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
    t.about(
        "The sword: walked into, it gives the player the god attack; dragged, each later tap swings it and "
        "kills the enemies in its area.");
    t.field("anim", &GodSword::anim);
    t.means("The sword's own animator (\"GodAttact\" swings it); found when created.");
    t.field("ByMouse", &GodSword::ByMouse, Access::Private);
    t.means(
        "Set by the first tap while the sword is dragged; from then on the player can no longer pick it up.");
    t.field("isAttact", &GodSword::isAttact);
    t.means("The sword is swinging: enemies in its area die; set by a tap, cleared by AttactOver.");
    t.field("number", &GodSword::number, Access::Private);
    t.means(
        "Taps counted while dragging (0 when created); from the second on, each tap swings the sword unless "
        "it already swings.");
    t.link("DragObj", &GodSword::DragObj, "DragObjectAlways");
    t.means(
        "The object with the DragObjectAlways that drags the sword; taps count only while it is dragging.");
    t.field("CantDrag", &GodSword::CantDrag);
    t.means("When on, taps are ignored: the sword can only be picked up by walking into it.");
    t.method("AttactOver", &GodSword::AttactOver);
    t.means("Ends the swing; bind it as an event at the end of the swing animation.");
}

void GodSword::onCreate() {
    number = 0.0f;
    // The pointer is not checked here; need() does that when a swing starts.
    anim = object().get<Animator>();
}

// The first tap on the dragged sword sets ByMouse and brings number to 1, which starts no swing.
// The second makes it 2, passes the test and swings. Taps during a swing still raise number but do
// not start another.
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

// Works on lasting contact, so an enemy already inside the area when the swing starts is hit too;
// a callback on entry alone would miss it.
void GodSword::onTriggerStay(Collider& other) {
    // Without the ByMouse test, dragging the sword across the player would hand over the god
    // attack and hide the sword.
    if (other.compareTag("Player") && !ByMouse) {
        need<trap::Player>(&other.object(), "Player").GodAttact = true;
        object().deactivate();
    }
    if (other.compareTag("Enemy") && isAttact) need<SHIlaimu>(&other.object(), "SHIlaimu").isAlive = false;
}

// Until this is called isAttact stays true: enemies keep dying on contact and new taps start no
// swing. A swing animation without this event would therefore leave the sword stuck in that state.
void GodSword::AttactOver() { isAttact = false; }

}  // namespace trap
