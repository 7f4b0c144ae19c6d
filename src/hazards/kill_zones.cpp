#include "hazards/kill_zones.h"

#include "flow/game_manager.h"
#include "hazards/slime.h"
#include "platform/render.h"

namespace trap {

namespace {

void gameOver(SceneObject* manager) {
    need<trap::GameManager>(manager, "GameManager").GameOver();
}

void killSlime(Collider& enemy) {
    need<SHIlaimu>(&enemy.object(), "SHIlaimu").isAlive = false;
}

}  // namespace

void KillPlayer::describe(TypeBuilder<KillPlayer>& t) {
    t.link("GameManager", &KillPlayer::GameManager, "GameManager");
}

void KillPlayer::onCollisionEnter(Collider& other) {
    if (other.compareTag("Player")) gameOver(GameManager);
}

void KillPlayerWithTrigger::describe(TypeBuilder<KillPlayerWithTrigger>& t) {
    t.link("GameManager", &KillPlayerWithTrigger::GameManager, "GameManager");
    t.field("CanKillEnemy", &KillPlayerWithTrigger::CanKillEnemy);
}

void KillPlayerWithTrigger::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) {
        gameOver(GameManager);
        return;
    }
    if (other.compareTag("Enemy") && CanKillEnemy) killSlime(other);
}

void KillPlayerTriggerWithSpeed::describe(TypeBuilder<KillPlayerTriggerWithSpeed>& t) {
    t.link("GameManager", &KillPlayerTriggerWithSpeed::GameManager, "GameManager");
    t.field("PlayerJumpSpeed", &KillPlayerTriggerWithSpeed::PlayerJumpSpeed);
}

void KillPlayerTriggerWithSpeed::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    const float vy = need<Body>(&other.object(), "player body").velocity().y;
    if (vy < PlayerJumpSpeed) gameOver(GameManager);
}

void DieFall::describe(TypeBuilder<DieFall>& t) {
    t.link("GameManager", &DieFall::GameManager, "GameManager");
}

void DieFall::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) gameOver(GameManager);
}

void GroundThun::describe(TypeBuilder<GroundThun>& t) {
    t.link("GameManager", &GroundThun::GameManager, "GameManager");
}

void GroundThun::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) {
        gameOver(GameManager);
        need<Renderer>(&object(), "Renderer").show();
    }
    if (other.compareTag("Enemy")) {
        need<Renderer>(&object(), "Renderer").show();
        killSlime(other);
    }
}

}  // namespace trap
