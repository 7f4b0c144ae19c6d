/*
 * Turns contacts reported by the physics into a lost level or a dead slime. Each behaviour filters
 * the entering collider by tag, then goes through one of two shared helpers: gameOver for the
 * player, killSlime for enemies. The zones keep no state of their own between contacts.
 */
#include "hazards/kill_zones.h"

#include "flow/game_manager.h"
#include "hazards/slime.h"
#include "platform/render.h"

namespace trap {

namespace {

// The manager is looked up on the linked object at each kill and not cached.
void gameOver(SceneObject* manager) { need<trap::GameManager>(manager, "GameManager").GameOver(); }

// Only the flag is cleared here; behaviours that poll isAlive, such as JumpWithPlayer and HugeMan,
// react in their own frame hook. An object tagged "Enemy" must therefore carry a SHIlaimu itself.
void killSlime(Collider& enemy) { need<SHIlaimu>(&enemy.object(), "SHIlaimu").isAlive = false; }

}  // namespace

void KillPlayer::describe(TypeBuilder<KillPlayer>& t) {
    t.about(
        "Kills the player on a solid collision; a sensor collider of it never kills (use "
        "KillPlayerWithTrigger).");
    t.link("GameManager", &KillPlayer::GameManager, "GameManager");
    t.means(
        "The object carrying the level's GameManager, whose game over a kill calls; empty, or without one, "
        "the kill does nothing.");
}

void KillPlayer::onCollisionEnter(Collider& other) {
    // There is no branch for enemies, so slimes touch this hazard unharmed.
    if (other.compareTag("Player")) gameOver(GameManager);
}

void KillPlayerWithTrigger::describe(TypeBuilder<KillPlayerWithTrigger>& t) {
    t.about("A sensor area that kills the player on entry, and with CanKillEnemy slimes too.");
    t.link("GameManager", &KillPlayerWithTrigger::GameManager, "GameManager");
    t.means(
        "The object carrying the level's GameManager, whose game over a kill calls; empty, or without one, "
        "the kill does nothing.");
    t.field("CanKillEnemy", &KillPlayerWithTrigger::CanKillEnemy);
    t.means(
        "When on, an enemy (an object tagged \"Enemy\", a slime) entering the area dies too; when off, "
        "enemies pass unharmed.");
}

void KillPlayerWithTrigger::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) {
        gameOver(GameManager);
        return;
    }
    // The tag alone is not enough: CanKillEnemy starts off, so a level has to switch it on for
    // each area that should kill slimes.
    if (other.compareTag("Enemy") && CanKillEnemy) killSlime(other);
}

void KillPlayerTriggerWithSpeed::describe(TypeBuilder<KillPlayerTriggerWithSpeed>& t) {
    t.about("A sensor area that kills the player unless it enters moving up at PlayerJumpSpeed or faster.");
    t.link("GameManager", &KillPlayerTriggerWithSpeed::GameManager, "GameManager");
    t.means(
        "The object carrying the level's GameManager, whose game over a kill calls; empty, or without one, "
        "the kill does nothing.");
    t.field("PlayerJumpSpeed", &KillPlayerTriggerWithSpeed::PlayerJumpSpeed);
    t.means(
        "World units per second, up positive: a player entering at this upward speed or faster passes, "
        "slower or falling dies; tested only at entry.");
}

void KillPlayerTriggerWithSpeed::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // The velocity comes from the object of the entering collider, so that object must carry the
    // Body.
    const float vy = need<Body>(&other.object(), "player body").velocity().y;
    // With PlayerJumpSpeed 8, entering at 8 passes, while 7.9 or -3 ends the level. At the default
    // 0 only a falling player dies.
    if (vy < PlayerJumpSpeed) gameOver(GameManager);
}

void DieFall::describe(TypeBuilder<DieFall>& t) {
    t.about("The area below the level that kills a player who falls out.");
    t.link("GameManager", &DieFall::GameManager, "GameManager");
    t.means(
        "The object carrying the level's GameManager, whose game over a kill calls; empty, or without one, "
        "the kill does nothing.");
}

void DieFall::onTriggerEnter(Collider& other) {
    // A slime that drops in here is ignored and stays alive.
    if (other.compareTag("Player")) gameOver(GameManager);
}

void GroundThun::describe(TypeBuilder<GroundThun>& t) {
    t.about("Hidden spikes: a sensor area that kills the player or a slime and then shows itself.");
    t.link("GameManager", &GroundThun::GameManager, "GameManager");
    t.means(
        "The object carrying the level's GameManager, whose game over a kill calls; empty, or without one, "
        "the kill does nothing.");
}

void GroundThun::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) {
        gameOver(GameManager);
        // Nothing in this class hides the renderer again, so the spikes stay visible after their
        // first victim.
        need<Renderer>(&object(), "Renderer").show();
    }
    // Unlike KillPlayerWithTrigger, this has no switch for enemies: each slime that enters dies
    // and reveals the spikes.
    if (other.compareTag("Enemy")) {
        need<Renderer>(&object(), "Renderer").show();
        killSlime(other);
    }
}

}  // namespace trap
