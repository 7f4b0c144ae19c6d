#include "hazards/chasers.h"

#include <cmath>

#include "hazards/slime.h"
#include "platform/scene.h"
#include "triggers/trigger.h"

namespace trap {

namespace {

// The walker and the jumping slime cast their rays the same way the player does, without the
// debug drawing.
HitRecord castFrom(SceneObject& self, Vec2 foot, Vec2 direction, float length, LayerMask layer) {
    const Vec2 origin = self.transform().position().xy() + foot;
    return self.scene().physics().raycast(origin, direction, length, layer);
}

}  // namespace

void FollowPlayerX::describe(TypeBuilder<FollowPlayerX>& t) {
    t.about("A walker that, once it has seen the player on its sight rays, walks towards the player's x for good.");
    t.needsTag("Player");
    t.field("rb", &FollowPlayerX::rb);
    t.field("Player", &FollowPlayerX::Player);
    t.field("distance", &FollowPlayerX::distance, Access::Private);
    t.field("PlayerMask", &FollowPlayerX::PlayerMask);
    t.field("lengh", &FollowPlayerX::lengh);
    t.field("isSee", &FollowPlayerX::isSee);
    t.field("LeftSpeedX", &FollowPlayerX::LeftSpeedX);
    t.field("RightSpeedX", &FollowPlayerX::RightSpeedX);
    t.field("footDistance", &FollowPlayerX::footDistance);
    t.field("TranLocalX", &FollowPlayerX::TranLocalX, Access::Private);
}

void FollowPlayerX::onCreate() {
    TranLocalX = transform().localScale().x;
    rb = object().get<Body>();
    Player = object().scene().findByTag("Player");
}

void FollowPlayerX::onFrame() { Move(); }

HitRecord FollowPlayerX::Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer) const {
    return castFrom(object(), foot, diraction, lengh, layer);
}

void FollowPlayerX::Move() {
    const HitRecord left = Raycast(footDistance, {-1.0f, 0.0f}, lengh, PlayerMask);
    const HitRecord right = Raycast(footDistance, {1.0f, 0.0f}, lengh, PlayerMask);
    distance = transform().position().x - need(Player, "Player").transform().position().x;
    if (left || right) isSee = true;

    // The bounds are doubles: the float distance is widened before each comparison.
    const double d = distance;
    if (d > 0.2 && isSee) {
        need(rb, "rb").setVelocityX(LeftSpeedX);
        const Vec3 s = transform().localScale();
        transform().setLocalScale({std::fabs(TranLocalX), s.y, s.z});
    } else if (d < -0.2 && isSee) {
        need(rb, "rb").setVelocityX(RightSpeedX);
        const Vec3 s = transform().localScale();
        transform().setLocalScale({-std::fabs(TranLocalX), s.y, s.z});
    } else if (isSee) {
        need(rb, "rb").setVelocityX(0.0f);
    }
}

void JumpWithPlayer::describe(TypeBuilder<JumpWithPlayer>& t) {
    t.about("A slime that jumps at JumpSpeed whenever the player jumps, while it lives and stands on ground.");
    t.needsTag("Player");
    t.field("rb", &JumpWithPlayer::rb);
    t.field("Player", &JumpWithPlayer::Player);
    t.field("JumpSpeed", &JumpWithPlayer::JumpSpeed);
    t.field("isGround", &JumpWithPlayer::isGround);
    t.field("Ground", &JumpWithPlayer::Ground);
    t.field("footDistance", &JumpWithPlayer::footDistance);
    t.field("distanceGround", &JumpWithPlayer::distanceGround);
    t.field("isJumpping", &JumpWithPlayer::isJumpping, Access::Private);
}

void JumpWithPlayer::onCreate() {
    Player = object().scene().findByTag("Player");
    rb = object().get<Body>();
}

HitRecord JumpWithPlayer::Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer) const {
    return castFrom(object(), foot, diraction, lengh, layer);
}

void JumpWithPlayer::onFrame() {
    if (!need<SHIlaimu>(&object(), "SHIlaimu").isAlive) return;
    const HitRecord left = Raycast({-footDistance, 0.0f}, {0.0f, -1.0f}, distanceGround, Ground);
    const HitRecord right = Raycast({footDistance, 0.0f}, {0.0f, -1.0f}, distanceGround, Ground);
    if (left || right) isGround = true;
    if (need<Body>(Player, "Player").velocity().y > 5.0f && isGround) {
        need(rb, "rb").setVelocityY(JumpSpeed);
        isJumpping = true;
    }
    // Before its first jump it never leaves the ground in its own eyes.
    if (isJumpping && !left && !right) isGround = false;
}

void FallFollow::describe(TypeBuilder<FallFollow>& t) {
    t.about("After its Trigger fires, falls at Speed while copying the player's horizontal speed; vanishes when the player enters it.");
    t.needsTag("Player");
    t.field("rb", &FallFollow::rb);
    t.field("Speed", &FallFollow::Speed);
    t.field("Player", &FallFollow::Player);
    t.link("Trigger", &FallFollow::Trigger, "Trigger");
}

void FallFollow::onCreate() {
    rb = object().get<Body>();
    Player = object().scene().findByTag("Player");
}

void FallFollow::onFrame() {
    if (!isTriggered(Trigger, "Trigger")) return;
    need(rb, "rb").setVelocity({need<Body>(Player, "Player").velocity().x, Speed});
}

void FallFollow::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player") || !isTriggered(Trigger, "Trigger")) return;
    object().deactivate();
    Speed = 0.0f;
}

}  // namespace trap
