#include "player/player.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/scene.h"
#include "player/source.h"

namespace trap {

void Player::describe(TypeBuilder<Player>& t) {
    t.about("The player: walking, facing, jumping from the ground, attacking and dying once; other behaviours steer it through its fields.");
    t.needsTag("rocker");
    t.needsTag("GameControler");
    t.field("Ground", &Player::Ground);
    t.field("jumpForce", &Player::jumpForce);
    t.field("isGround", &Player::isGround);
    t.field("rb", &Player::rb);
    t.needed();
    t.field("anim", &Player::anim);
    t.field("coll", &Player::coll);
    t.field("isAttact", &Player::isAttact);
    t.field("Down", &Player::Down);
    t.field("Up", &Player::Up);
    t.field("distanceDown", &Player::distanceDown);
    t.field("distanceGround", &Player::distanceGround);
    t.field("isAlive", &Player::isAlive);
    t.field("footDistance", &Player::footDistance);
    t.field("isJumpping", &Player::isJumpping, Access::Private);
    t.field("GodAttact", &Player::GodAttact);
    t.field("isBig", &Player::isBig);
    t.field("speedLocation", &Player::speedLocation);
    t.field("Speed", &Player::Speed);
    t.field("Computer", &Player::Computer);
    t.field("CantMoveX", &Player::CantMoveX);
    t.field("CantAttact", &Player::CantAttact);
    t.field("CantJump", &Player::CantJump);
    t.field("isDie", &Player::isDie, Access::Private);
    t.field("Joystick", &Player::Joystick);
    t.field("Gamemanager", &Player::Gamemanager);
    t.method("Jumping", &Player::Jumping);
    t.method("Attact", &Player::Attact);
    t.method("AttactOver", &Player::AttactOver);
}

void Player::onCreate() {
    // The finders give nullptr for a missing object; the frame hook then ends where it first
    // needs the partner, which is where the level's fault shows.
    SceneObject* rocker = object().scene().findByTag("rocker");
    Joystick = rocker ? rocker->get<trap::Joystick>() : nullptr;
    Gamemanager = object().scene().findByTag("GameControler");
    speedLocation = 0;
    footDistance = 0.15f;
    distanceDown = 0.7f;
    distanceGround = 0.7f;
    anim = object().get<Animator>();
    isAlive = true;
}

void Player::onFrame() {
    Movement();
    Jump();
    Fall();
}

HitRecord Player::Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer) {
    const Vec2 origin = transform().position().xy() + foot;
    HitRecord hit = object().scene().physics().raycast(origin, diraction, lengh, layer);
    engine().log().drawRay(origin, diraction, hit.hit ? Color::green() : Color::red());
    return hit;
}

void Player::Movement() {
    const float a = engine().input().axisRaw("Horizontal");
    const float h = need(Joystick, "Joystick").horizontal();
    distanceGround = isBig ? 1.0f : 0.6f;
    if (!isAlive) {
        Die();
        return;
    }
    Up = Raycast({0.0f, 0.0f}, {0.0f, 1.0f}, distanceDown, Ground);
    Down = Raycast({0.0f, 0.0f}, {0.0f, -1.0f}, distanceDown, Ground);

    Transform& tf = transform();
    if (Computer) {
        if (engine().input().keyDown(Key::Space)) Jumping();
        if (engine().input().keyDown(Key::J)) Attact();
        if (a != 0.0f) {
            if (CantMoveX) return;
            if (!isAttact) {
                Vec3 s = tf.localScale();
                s.x = a * std::fabs(s.x);
                tf.setLocalScale(s);
            }
        }
        if (CantMoveX) return;
        need(rb, "rb").setVelocityX(a * Speed);
        need(anim, "anim").setFloat("Run", std::fabs(a));
    } else {
        if (!isAttact) {
            if (CantMoveX) return;
            Vec3 s = tf.localScale();
            if (h < 0.0f) {
                s.x = -std::fabs(s.x);
                tf.setLocalScale(s);
            } else if (h > 0.0f) {
                s.x = std::fabs(s.x);
                tf.setLocalScale(s);
            }
        }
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
    need(rb, "rb").setVelocityX(0.0f);
}

void Player::Jump() {
    const HitRecord left = Raycast({-footDistance, 0.0f}, {0.0f, -1.0f}, distanceGround, Ground);
    const HitRecord right = Raycast({footDistance, 0.0f}, {0.0f, -1.0f}, distanceGround, Ground);
    if (left.hit || right.hit) {
        isGround = true;
        Animator& an = need(anim, "anim");
        an.setBool("Fall", false);
        an.setBool("Idel", true);
    }
    if (isJumpping && !left.hit && !right.hit) isGround = false;
}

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

void Player::AttactOver() {
    isAttact = false;
}

PlayerData::PlayerData(const Player& player)
    : PlayerPositionX(player.object().transform().position().x),
      PlayerPositionY(player.object().transform().position().y) {}

}  // namespace trap
