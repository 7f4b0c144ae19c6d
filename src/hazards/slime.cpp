/*
 * Runs an enemy from its first hit to its disappearance. The contact callbacks only count hits,
 * turn and push the body, clear isAlive or end the game; the frame method later reads hitTime,
 * isAlive and Timer and carries out anger, charge and death. Creation must come first, since it
 * fills the pointers that the other methods use. Because death is driven by isAlive alone, outside
 * code can kill by clearing it and still get the sound, the animation and the removal.
 */
#include "hazards/slime.h"

#include "flow/game_manager.h"
#include "player/player.h"
#include "player/source.h"

namespace trap {

// Each means() text belongs to the field() or link() call before it, so these calls must be moved
// together.
void SHIlaimu::describe(TypeBuilder<SHIlaimu>& t) {
    t.about(
        "An enemy's life (the slime): kills the player on a solid touch, takes hits from the attack, is "
        "knocked back, may charge, and dies with a sound.");
    t.needsTag("Player");
    t.field("rb", &SHIlaimu::rb);
    t.means(
        "The slime's own physics body, filled in at creation; knock-back, charge and the stop at death are "
        "written to it.");
    t.field("distance", &SHIlaimu::distance, Access::Private);
    t.means(
        "The slime's x minus the player's, updated every frame with CanBeAttact; its sign decides which way "
        "a hit turns and pushes it.");
    t.field("Player", &SHIlaimu::Player);
    t.means(
        "The object tagged \"Player\", filled in at creation; with CanBeAttact on and no player, none of the "
        "slime's frame logic (its death included) runs.");
    t.field("back", &SHIlaimu::back);
    t.means(
        "Knock-back speed in world units per second, away from the player, for the first two hits of a slime "
        "that can be angry.");
    t.field("hitTime", &SHIlaimu::hitTime);
    t.means(
        "Hits from the player's attack counted so far; 0 at creation and while dead. At 3 the slime dies, or "
        "turns angry with CanBeAngry.");
    t.field("anim", &SHIlaimu::anim);
    t.means("The slime's own animator, filled in at creation; it drives \"Alive\", \"Die\" and \"Angry\".");
    t.field("AttactSpeed", &SHIlaimu::AttactSpeed, Access::Private);
    t.means("The angry slime's charge speed, 5 world units per second in the way it faces.");
    t.field("isAlive", &SHIlaimu::isAlive);
    t.means(
        "The slime's life, on at the start; once off (for good) it stops harming, plays its death and, "
        "unless ActiveNotFalse, vanishes. Hazards and weapons kill by turning it off.");
    t.field("coll", &SHIlaimu::coll);
    t.means(
        "The slime's first box collider, filled in at creation; while it touches a PlayerMask layer the "
        "third-hit death or anger waits.");
    t.field("PlayerMask", &SHIlaimu::PlayerMask);
    t.means(
        "Layers whose touch holds back the reaction to the third hit (death, or the angry wait and charge) "
        "until the touch ends.");
    t.field("Timer", &SHIlaimu::Timer);
    t.means(
        "Seconds, set to 1 at creation whatever the level says: the angry slime's wait before it charges, "
        "then what is left is the dead slime's wait before it vanishes (none after a charge).");
    t.field("CanBeAttact", &SHIlaimu::CanBeAttact);
    t.means(
        "When on, the player's attack hits the slime (it turns to the player and counts) and the third-hit "
        "death or anger runs; when off, only a cracked floor lets one attack kill it.");
    t.link("Gamemanager", &SHIlaimu::Gamemanager, "GameManager");
    t.needed();
    t.means(
        "The object carrying the level's GameManager; a living slime touching the player solidly calls its "
        "game over.");
    t.field("CanBeAngry", &SHIlaimu::CanBeAngry);
    t.means(
        "When on, the first two hits knock the slime back and the third makes it angry: after Timer it "
        "charges instead of dying. When off, hits never push and the third kills.");
    t.field("ActiveNotFalse", &SHIlaimu::ActiveNotFalse);
    t.means("When on, the dead slime stays in the scene (harmless) instead of vanishing after its Timer.");
    t.field("isCrack", &SHIlaimu::isCrack);
    t.means(
        "Set for good once the slime has stood in a Crack; one attack then kills it, even with CanBeAttact "
        "off.");
    t.field("AlreadyDie", &SHIlaimu::AlreadyDie, Access::Private);
    t.means("On once the death sound has played; it plays once.");
}

void SHIlaimu::onCreate() {
    hitTime = 0.0f;
    Timer = 1.0f;
    Player = object().scene().findByTag("Player");
    rb = object().get<Body>();
    anim = object().get<Animator>();
    // The object may carry other colliders, such as trigger areas; only a box serves for the layer
    // test in onFrame.
    coll = object().firstWhere<Collider>([](const Collider& c) { return c.desc().shape == ShapeKind::Box; });
}

void SHIlaimu::onFrame() {
    if (CanBeAttact) {
        // The sign of the scale is the facing: 1 faces left, -1 faces right. With s = 1 the charge
        // velocity is -1 * 5 = -5, to the left; with s = -1 it is 5, to the right.
        const float s = transform().localScale().x;
        distance = transform().position().x - need(Player, "Player").transform().position().x;
        // This runs before the isAlive test below, so a third hit that kills starts the death in
        // the same frame.
        if (isAlive && !need(coll, "coll").isTouchingLayers(PlayerMask) && hitTime >= 3.0f) {
            if (CanBeAngry) {
                need(anim, "anim").setBool("Angry", true);
                if (Timer > 0.0f) {
                    // Timer is shared with the death wait below. After a full angry wait it is 0
                    // or less, so a slime killed while charging is deactivated on its first dead
                    // frame; one that was never angry still has its 1 second.
                    Timer -= engine().deltaTime();
                } else {
                    // Written again on each charging frame with the current scale, so a hit that
                    // turns the slime also turns its charge.
                    need(rb, "rb").setVelocityX(-s * AttactSpeed);
                }
            } else {
                isAlive = false;
            }
        }
    }

    if (isAlive) {
        need(anim, "anim").setBool("Alive", true);
        return;
    }

    if (!AlreadyDie) {
        // The code from here on runs on every frame of a dead slime that is still active, so the
        // latch keeps the sound from restarting.
        AlreadyDie = true;
        need<Source>(&object(), "Source").ShilaimuSource();
    }
    hitTime = 0.0f;
    need(anim, "anim").setBool("Alive", false);
    anim->setBool("Die", true);
    // Only x is stopped; a slime killed in the air goes on falling.
    need(rb, "rb").setVelocityX(0.0f);
    if (ActiveNotFalse) return;
    if (Timer > 0.0f) {
        Timer -= engine().deltaTime();
    } else {
        object().deactivate();
    }
}

void SHIlaimu::onTriggerEnter(Collider& other) {
    if (!other.compareTag("PlayerAttact") || !isAlive) return;
    // A crack takes precedence: a cracked slime skips the counting and dies at once even with
    // CanBeAttact on. With both off, the attack does nothing.
    if (CanBeAttact && !isCrack) {
        // The trap:: prefix is needed because the field Player hides the class of that name.
        // GodAttact kills without counting a hit.
        if (need<trap::Player>(Player, "Player").GodAttact) {
            isAlive = false;
            return;
        }
        hitTime += 1.0f;
        // Tested after the increment: hits 1 and 2 push, hit 3 does not (3 < 3 is false), so the
        // angry wait does not begin with a new push.
        const bool knockBack = CanBeAngry && hitTime < 3.0f;
        // The distance comes from the latest onFrame, not from this contact. At exactly 0 the hit
        // still counts, but the slime neither turns nor is pushed.
        if (distance < 0.0f) {
            // The whole scale is replaced, so after a turn the slime's size is 1 on each axis.
            transform().setLocalScale({-1.0f, 1.0f, 1.0f});
            if (knockBack) need(rb, "rb").setVelocityX(-back);
        } else if (distance > 0.0f) {
            transform().setLocalScale({1.0f, 1.0f, 1.0f});
            if (knockBack) need(rb, "rb").setVelocityX(back);
        }
    } else if (isCrack) {
        // A cracked floor lets one blow kill, even a slime the attack cannot otherwise hit.
        isAlive = false;
    }
}

void SHIlaimu::onCollisionEnter(Collider& other) {
    if (other.compareTag("Player") && isAlive) need<GameManager>(Gamemanager, "Gamemanager").GameOver();
}

}  // namespace trap
