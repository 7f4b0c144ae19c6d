#include "hazards/slime.h"

#include "flow/game_manager.h"
#include "player/player.h"
#include "player/source.h"

namespace trap {

void SHIlaimu::describe(TypeBuilder<SHIlaimu>& t) {
    t.about("An enemy's life (the slime): kills the player on a solid touch, takes hits from the attack, is knocked back, may charge, and dies with a sound.");
    t.needsTag("Player");
    t.field("rb", &SHIlaimu::rb);
    t.field("distance", &SHIlaimu::distance, Access::Private);
    t.field("Player", &SHIlaimu::Player);
    t.field("back", &SHIlaimu::back);
    t.field("hitTime", &SHIlaimu::hitTime);
    t.field("anim", &SHIlaimu::anim);
    t.field("AttactSpeed", &SHIlaimu::AttactSpeed, Access::Private);
    t.field("isAlive", &SHIlaimu::isAlive);
    t.field("coll", &SHIlaimu::coll);
    t.field("PlayerMask", &SHIlaimu::PlayerMask);
    t.field("Timer", &SHIlaimu::Timer);
    t.field("CanBeAttact", &SHIlaimu::CanBeAttact);
    t.link("Gamemanager", &SHIlaimu::Gamemanager, "GameManager");
    t.needed();
    t.field("CanBeAngry", &SHIlaimu::CanBeAngry);
    t.field("ActiveNotFalse", &SHIlaimu::ActiveNotFalse);
    t.field("isCrack", &SHIlaimu::isCrack);
    t.field("AlreadyDie", &SHIlaimu::AlreadyDie, Access::Private);
}

void SHIlaimu::onCreate() {
    hitTime = 0.0f;
    Timer = 1.0f;
    Player = object().scene().findByTag("Player");
    rb = object().get<Body>();
    anim = object().get<Animator>();
    coll = object().firstWhere<Collider>([](const Collider& c) { return c.desc().shape == ShapeKind::Box; });
}

void SHIlaimu::onFrame() {
    if (CanBeAttact) {
        const float s = transform().localScale().x;
        distance = transform().position().x - need(Player, "Player").transform().position().x;
        if (isAlive && !need(coll, "coll").isTouchingLayers(PlayerMask) && hitTime >= 3.0f) {
            if (CanBeAngry) {
                need(anim, "anim").setBool("Angry", true);
                if (Timer > 0.0f) {
                    Timer -= engine().deltaTime();
                } else {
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
        AlreadyDie = true;
        need<Source>(&object(), "Source").ShilaimuSource();
    }
    hitTime = 0.0f;
    need(anim, "anim").setBool("Alive", false);
    anim->setBool("Die", true);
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
    if (CanBeAttact && !isCrack) {
        if (need<trap::Player>(Player, "Player").GodAttact) {
            isAlive = false;
            return;
        }
        hitTime += 1.0f;
        const bool knockBack = CanBeAngry && hitTime < 3.0f;
        if (distance < 0.0f) {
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
