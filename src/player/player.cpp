/*
 * Turns keyboard or joystick input into the speed, facing, jumps and attacks of one physics body,
 * and keeps its animator in step. Each frame Movement handles input or death, then Jump casts the
 * foot rays that decide isGround, then Fall ends the rising phase. A jump passes through shared
 * state: Jumping sets isJumpping and the animator's "Jump", Jump clears isGround once both rays
 * miss, and Fall clears the first two when the body starts down. Clearing isAlive from outside
 * leads to Die the next time Movement runs.
 */
#include "player/player.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/scene.h"
#include "player/source.h"

namespace trap {

// The needed and means calls name no field, so each applies to the field or method entered just
// before it; keep these lines together when adding or moving an entry.
void Player::describe(TypeBuilder<Player>& t) {
    t.about(
        "The player: walking, facing, jumping from the ground, attacking and dying once; other behaviours "
        "steer it through its fields.");
    t.needsTag("rocker");
    t.needsTag("GameControler");
    t.field("Ground", &Player::Ground);
    t.means("Layers that count as ground for the two foot rays and that the Up and Down rays can hit.");
    t.field("jumpForce", &Player::jumpForce);
    t.means(
        "Upward speed in units per second that a jump sets (it replaces the vertical speed, it is not "
        "added); the high-jump pickup sets 16.");
    t.field("isGround", &Player::isGround);
    t.means(
        "Whether a jump is allowed: set whenever a foot ray touches Ground, cleared only while a jump rises "
        "clear of it (or by a spring), so walking off a ledge still leaves one jump.");
    t.field("rb", &Player::rb);
    t.needed();
    t.means("The player's own physics body, whose velocity the player steers.");
    t.field("anim", &Player::anim);
    t.means("The animator on the player's own object; found when created.");
    t.field("coll", &Player::coll);
    t.means("The player's collider; the player itself never reads it.");
    t.field("isAttact", &Player::isAttact);
    t.means(
        "An attack is running: set by Attact, cleared by AttactOver; while set the player cannot turn or "
        "attack again.");
    t.field("Down", &Player::Down);
    t.means(
        "What the ray straight down (distanceDown long, on Ground) hit; refreshed every frame while alive, "
        "for other behaviours to read.");
    t.field("Up", &Player::Up);
    t.means(
        "What the ray straight up (distanceDown long, on Ground) hit; refreshed every frame while alive, for "
        "other behaviours to read.");
    t.field("distanceDown", &Player::distanceDown);
    t.means("Length in units of the Up and Down rays; set to 0.7 when created.");
    t.field("distanceGround", &Player::distanceGround);
    t.means(
        "Length in units of the two foot rays: 0.7 when created, then every frame 1.0 while isBig, else "
        "0.6.");
    t.field("isAlive", &Player::isAlive);
    t.means(
        "Set when created; once cleared (a game over does it) the player plays its death once and never "
        "steers, jumps or attacks again.");
    t.field("footDistance", &Player::footDistance);
    t.means(
        "Sideways offset in units of each foot ray from the player's position; set to 0.15 when created.");
    t.field("isJumpping", &Player::isJumpping, Access::Private);
    t.means(
        "Set at a jump and cleared once the player starts falling; while set, leaving the ground clears "
        "isGround.");
    t.field("GodAttact", &Player::GodAttact);
    t.means(
        "When on, attacks fire the animator trigger \"GodAttact\" instead of \"Attact\"; the god sword turns "
        "it on.");
    t.field("isBig", &Player::isBig);
    t.means(
        "The player has been enlarged: the foot rays are 1.0 long instead of 0.6, from the frame it "
        "changes.");
    t.field("speedLocation", &Player::speedLocation);
    t.means("Not used by the player; set to 0 when created.");
    t.field("Speed", &Player::Speed);
    t.means("Horizontal speed in units per second at full input; half a joystick push gives half of it.");
    t.field("Computer", &Player::Computer);
    t.means(
        "On: keyboard play (left and right keys, Space jumps, J attacks); off: touch play with the on-screen "
        "joystick and buttons.");
    t.field("CantMoveX", &Player::CantMoveX);
    t.means(
        "While on, the player neither turns nor has its horizontal speed or \"Run\" set (whoever freezes it "
        "also stops it); in keyboard play Space and J still work.");
    t.field("CantAttact", &Player::CantAttact);
    t.means("While on, Attact does nothing.");
    t.field("CantJump", &Player::CantJump);
    t.means("While on, Jumping does nothing.");
    t.field("isDie", &Player::isDie, Access::Private);
    t.means("Set when the death has played, so it plays only once.");
    t.field("Joystick", &Player::Joystick);
    t.means(
        "The on-screen joystick, read every frame in both modes (without one the player does nothing at "
        "all); found on the object tagged \"rocker\" when created.");
    t.field("Gamemanager", &Player::Gamemanager);
    t.means(
        "The game controller object (tagged \"GameControler\"), whose background music stops at the death; "
        "found when created.");
    t.method("Jumping", &Player::Jumping);
    t.means(
        "Jumps if isGround, alive and not CantJump: plays the jump sound, sets the upward speed to jumpForce "
        "and turns the \"Jump\" bool on; a second press while a foot still touches ground jumps again.");
    t.method("Attact", &Player::Attact);
    t.means(
        "Attacks if no attack is running, alive and not CantAttact: plays the attack sound and fires "
        "\"Attact\" (or \"GodAttact\" with GodAttact on).");
    t.method("AttactOver", &Player::AttactOver);
    t.means(
        "Ends the attack so the player can turn and attack again; bind it as an event at the end of the "
        "attack animations, or the player attacks only once.");
}

void Player::onCreate() {
    // The finders give nullptr for a missing object; the frame hook then ends where it first
    // needs the partner, which is where the level's fault shows.
    SceneObject* rocker = object().scene().findByTag("rocker");
    // The trap:: prefix is required, because inside the class the plain name Joystick means the
    // member, not the type.
    Joystick = rocker ? rocker->get<trap::Joystick>() : nullptr;
    Gamemanager = object().scene().findByTag("GameControler");
    speedLocation = 0;
    footDistance = 0.15f;
    distanceDown = 0.7f;
    distanceGround = 0.7f;
    anim = object().get<Animator>();
    isAlive = true;
}

// The order matters: Movement sets the distanceGround that Jump's rays use, and a Space press
// there tests the isGround left by the previous frame's rays. Jump and Fall still run after death,
// so the animator flags for falling and landing stay current.
void Player::onFrame() {
    Movement();
    Jump();
    Fall();
}

// The foot argument is an offset from the player's position, not a world point: with the player at
// (3, 2) and foot (-0.15, 0) the ray starts at (2.85, 2).
HitRecord Player::Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer) {
    const Vec2 origin = transform().position().xy() + foot;
    HitRecord hit = object().scene().physics().raycast(origin, diraction, lengh, layer);
    engine().log().drawRay(origin, diraction, hit.hit ? Color::green() : Color::red());
    return hit;
}

void Player::Movement() {
    const float a = engine().input().axisRaw("Horizontal");
    const float h = need(Joystick, "Joystick").horizontal();
    // Set ahead of the isAlive check so that a dead player's foot rays keep the right length too.
    distanceGround = isBig ? 1.0f : 0.6f;
    // Reached every frame once dead; isDie makes the repeated calls do nothing. Returning here
    // leaves Up and Down at their last hits.
    if (!isAlive) {
        Die();
        return;
    }
    Up = Raycast({0.0f, 0.0f}, {0.0f, 1.0f}, distanceDown, Ground);
    Down = Raycast({0.0f, 0.0f}, {0.0f, -1.0f}, distanceDown, Ground);

    Transform& tf = transform();
    if (Computer) {
        if (engine().input().keyDown(Key::Space)) Jumping();
        // Handled before the turning below, so an attack started this frame already locks the
        // facing.
        if (engine().input().keyDown(Key::J)) Attact();
        if (a != 0.0f) {
            if (CantMoveX) return;
            if (!isAttact) {
                Vec3 s = tf.localScale();
                // Counts on a being -1 or 1 here: -1 turns a scale of 2 or -2 into -2, while a
                // fraction would also shrink the object.
                s.x = a * std::fabs(s.x);
                tf.setLocalScale(s);
            }
        }
        if (CantMoveX) return;
        // Written with no key held as well, since a speed of 0 is what stops the player when the
        // key is released.
        need(rb, "rb").setVelocityX(a * Speed);
        need(anim, "anim").setFloat("Run", std::fabs(a));
    } else {
        if (!isAttact) {
            if (CantMoveX) return;
            Vec3 s = tf.localScale();
            // Only the sign of h sets the facing, so a push of -0.5 turns a scale of 2 into -2,
            // not -1; at 0 the last facing stays.
            if (h < 0.0f) {
                s.x = -std::fabs(s.x);
                tf.setLocalScale(s);
            } else if (h > 0.0f) {
                s.x = std::fabs(s.x);
                tf.setLocalScale(s);
            }
        }
        // Needed besides the check above, which is skipped while an attack runs.
        if (CantMoveX) return;
        need(rb, "rb").setVelocityX(h * Speed);
        need(anim, "anim").setFloat("Run", std::fabs(h));
    }
}

void Player::Die() {
    if (isDie) return;
    isDie = true;
    need(need<Source>(Gamemanager, "Gamemanager").audioBGMSource, "audioBGMSource").stop();
    playSound(need<Source>(&object(), "Source").audioDieSource, "audioDieSource");
    need(anim, "anim").setTrigger("Die");
    // Clears only the sideways speed, so a player killed in mid-air keeps its vertical speed.
    need(rb, "rb").setVelocityX(0.0f);
}

// Finds the ground rather than starting a jump. One ray is enough: with footDistance 0.15, a
// player at x 3 on a ledge ending at 2.9 still stands, by the ray at 2.85.
void Player::Jump() {
    const HitRecord left = Raycast({-footDistance, 0.0f}, {0.0f, -1.0f}, distanceGround, Ground);
    const HitRecord right = Raycast({footDistance, 0.0f}, {0.0f, -1.0f}, distanceGround, Ground);
    if (left.hit || right.hit) {
        isGround = true;
        Animator& an = need(anim, "anim");
        an.setBool("Fall", false);
        an.setBool("Idel", true);
    }
    // Right after take-off the rays may still reach the ground and set isGround again, so it is
    // cleared here once both miss, not in Jumping.
    if (isJumpping && !left.hit && !right.hit) isGround = false;
}

// Takes the animator's "Jump" bool as its memory of a jump, so stepping off a ledge without
// jumping does not turn "Fall" on.
void Player::Fall() {
    Animator& an = need(anim, "anim");
    if (an.getBool("Jump") && need(rb, "rb").velocity().y < 0.0f) {
        isJumpping = false;
        an.setBool("Fall", true);
        an.setBool("Jump", false);
    }
}

void Player::Jumping() {
    if (!isGround || !isAlive || CantJump) return;
    playSound(need<Source>(&object(), "Source").audioJumpSource, "audioJumpSource");
    // From a fall at -4 with jumpForce 16 the new speed is 16, not 12, so a jump made after
    // walking off a ledge has full strength.
    need(rb, "rb").setVelocityY(jumpForce);
    need(anim, "anim").setBool("Jump", true);
    isJumpping = true;
}

void Player::Attact() {
    if (isAttact || !isAlive || CantAttact) return;
    isAttact = true;
    playSound(need<Source>(&object(), "Source").audioAttactSource, "audioAttactSource");
    need(anim, "anim").setTrigger(GodAttact ? "GodAttact" : "Attact");
}

void Player::AttactOver() { isAttact = false; }

// Copies x and y once, at construction; later moves of the player do not reach it, and z is
// dropped.
PlayerData::PlayerData(const Player& player)
    : PlayerPositionX(player.object().transform().position().x),
      PlayerPositionY(player.object().transform().position().y) {}

}  // namespace trap
