/*
 * Steers three kinds of object by the player's position or velocity, polled every frame. Each
 * looks up its own Body and the object tagged "Player" at creation, and its frame hook then writes
 * velocity to that Body. FollowPlayerX and JumpWithPlayer sense the world through castFrom and
 * keep what they learn in latches, while FallFollow waits for the flag of its linked Trigger. The
 * order of steps inside a frame matters: rays are cast first, then the latches are updated, then
 * the velocity is written.
 */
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
    // The offset is added in world space, neither rotated nor scaled with the object: at (3, 1) a
    // foot of (0.5, 0) starts the ray at (3.5, 1), whichever way the object faces.
    const Vec2 origin = self.transform().position().xy() + foot;
    return self.scene().physics().raycast(origin, direction, length, layer);
}

}  // namespace

void FollowPlayerX::describe(TypeBuilder<FollowPlayerX>& t) {
    t.about(
        "A walker that, once it has seen the player on its sight rays, walks towards the player's x for "
        "good.");
    t.needsTag("Player");
    t.field("rb", &FollowPlayerX::rb);
    t.means("The walker's own physics body, filled in at creation; only its x velocity is written.");
    t.field("Player", &FollowPlayerX::Player);
    t.means("The object tagged \"Player\", filled in at creation; the walker heads for its x.");
    t.field("distance", &FollowPlayerX::distance, Access::Private);
    t.means(
        "The walker's x minus the player's, updated every frame: once it has seen the player, above 0.2 it "
        "walks left, below -0.2 right, in between (bounds too) it stands.");
    t.field("PlayerMask", &FollowPlayerX::PlayerMask);
    t.means(
        "The layers the two sight rays see; a ray meeting any collider on them counts as seeing the player.");
    t.field("lengh", &FollowPlayerX::lengh);
    t.means("Length of each sight ray (one to the left, one to the right), in world units.");
    t.field("isSee", &FollowPlayerX::isSee);
    t.means(
        "On for good once a sight ray has met something on PlayerMask; until then the walker stands, after "
        "it chases even out of sight.");
    t.field("LeftSpeedX", &FollowPlayerX::LeftSpeedX);
    t.means(
        "The x velocity used while the player is to the left (usually negative), in world units per second.");
    t.field("RightSpeedX", &FollowPlayerX::RightSpeedX);
    t.means(
        "The x velocity used while the player is to the right (usually positive), in world units per "
        "second.");
    t.field("footDistance", &FollowPlayerX::footDistance);
    t.means("Where the sight rays start, as an offset in world units from the walker's position.");
    t.field("TranLocalX", &FollowPlayerX::TranLocalX, Access::Private);
    t.means(
        "The walker's x scale at creation; its size gives the facing scale (positive faces left, negative "
        "right).");
}

void FollowPlayerX::onCreate() {
    // Read once, before Move() starts flipping the scale, so later flips keep the original width.
    TranLocalX = transform().localScale().x;
    rb = object().get<Body>();
    Player = object().scene().findByTag("Player");
}

void FollowPlayerX::onFrame() { Move(); }

HitRecord FollowPlayerX::Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer) const {
    return castFrom(object(), foot, diraction, lengh, layer);
}

void FollowPlayerX::Move() {
    // Both rays start from the same point, since footDistance is not mirrored when the walker
    // turns.
    const HitRecord left = Raycast(footDistance, {-1.0f, 0.0f}, lengh, PlayerMask);
    const HitRecord right = Raycast(footDistance, {1.0f, 0.0f}, lengh, PlayerMask);
    distance = transform().position().x - need(Player, "Player").transform().position().x;
    // Nothing in this class clears isSee again, so one hit is enough; the rays are still cast
    // afterwards but no longer change anything.
    if (left || right) isSee = true;

    // The bounds are doubles: the float distance is widened before each comparison.
    const double d = distance;
    // With the walker at x 5 and the player at x 3, distance is 2 and it walks left; at 5 and 5.1
    // it is -0.1 and the last branch stops it. The gap around zero keeps the walker from flipping
    // back and forth when it is almost level with the player.
    if (d > 0.2 && isSee) {
        need(rb, "rb").setVelocityX(LeftSpeedX);
        const Vec3 s = transform().localScale();
        // The absolute value makes the facing independent of the sign at creation: a TranLocalX of
        // -1.5 gives 1.5 here and -1.5 in the branch below. The y and z scales are read afresh, so
        // changes made to them elsewhere survive.
        transform().setLocalScale({std::fabs(TranLocalX), s.y, s.z});
    } else if (d < -0.2 && isSee) {
        need(rb, "rb").setVelocityX(RightSpeedX);
        const Vec3 s = transform().localScale();
        transform().setLocalScale({-std::fabs(TranLocalX), s.y, s.z});
    } else if (isSee) {
        // Without this write the body could keep the speed of its last walk and slide past the
        // player. Before the first sighting no branch runs, so x velocity is left to the physics.
        need(rb, "rb").setVelocityX(0.0f);
    }
}

void JumpWithPlayer::describe(TypeBuilder<JumpWithPlayer>& t) {
    t.about(
        "A slime that jumps at JumpSpeed whenever the player jumps, while it lives and stands on ground.");
    t.needsTag("Player");
    t.field("rb", &JumpWithPlayer::rb);
    t.means("The slime's own physics body, filled in at creation; only its y velocity is written.");
    t.field("Player", &JumpWithPlayer::Player);
    t.means(
        "The object tagged \"Player\", filled in at creation; the slime jumps on frames its body rises "
        "faster than 5 world units per second.");
    t.field("JumpSpeed", &JumpWithPlayer::JumpSpeed);
    t.means("Upward speed of each jump in world units per second; a JumpHigh pickup sets it to 16.");
    t.field("isGround", &JumpWithPlayer::isGround);
    t.means(
        "Whether the slime stands on ground: set when a foot ray hits, cleared after its first jump once "
        "both miss; it jumps only while on.");
    t.field("Ground", &JumpWithPlayer::Ground);
    t.means("The layers the foot rays count as ground.");
    t.field("footDistance", &JumpWithPlayer::footDistance);
    t.means("How far left and right of the slime's x its two foot rays start, in world units.");
    t.field("distanceGround", &JumpWithPlayer::distanceGround);
    t.means("Length of each foot ray, cast straight down, in world units.");
    t.field("isJumpping", &JumpWithPlayer::isJumpping, Access::Private);
    t.means("On for good after the first jump; until then the slime never thinks it has left the ground.");
}

void JumpWithPlayer::onCreate() {
    Player = object().scene().findByTag("Player");
    rb = object().get<Body>();
}

HitRecord JumpWithPlayer::Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer) const {
    return castFrom(object(), foot, diraction, lengh, layer);
}

void JumpWithPlayer::onFrame() {
    // A dead slime leaves before the rays are cast, so isGround and isJumpping keep their last
    // values and no further jump is written.
    if (!need<SHIlaimu>(&object(), "SHIlaimu").isAlive) return;
    // One ray on each side lets a slime that overhangs a ledge still count as standing while
    // either foot has ground below it.
    const HitRecord left = Raycast({-footDistance, 0.0f}, {0.0f, -1.0f}, distanceGround, Ground);
    const HitRecord right = Raycast({footDistance, 0.0f}, {0.0f, -1.0f}, distanceGround, Ground);
    // This only sets the flag; the last line of the method clears it from the same two hits. They
    // were taken before the jump is written, so a slime that jumps off the ground stays grounded
    // until a later frame in which both rays miss.
    if (left || right) isGround = true;
    // The test reads the player's velocity, not the jump input, so anything that lifts the player
    // faster than 5 sets it off, while exactly 5 does not. As long as both conditions hold, each
    // frame writes JumpSpeed again, which replaces the y velocity and does not add to it.
    if (need<Body>(Player, "Player").velocity().y > 5.0f && isGround) {
        need(rb, "rb").setVelocityY(JumpSpeed);
        isJumpping = true;
    }
    // Before its first jump it never leaves the ground in its own eyes.
    if (isJumpping && !left && !right) isGround = false;
}

void FallFollow::describe(TypeBuilder<FallFollow>& t) {
    t.about(
        "After its Trigger fires, falls at Speed while copying the player's horizontal speed; vanishes when "
        "the player enters it.");
    t.needsTag("Player");
    t.field("rb", &FallFollow::rb);
    t.means("The object's own physics body, filled in at creation; its velocity is written while falling.");
    t.field("Speed", &FallFollow::Speed);
    t.means(
        "Vertical velocity while falling, in world units per second (negative falls); set to 0 when it "
        "vanishes, so if shown again it only drifts with the player.");
    t.field("Player", &FallFollow::Player);
    t.means(
        "The object tagged \"Player\", filled in at creation; its x speed is copied every frame of the "
        "fall.");
    t.link("Trigger", &FallFollow::Trigger, "Trigger");
    t.means(
        "The object carrying the Trigger whose flag starts the fall; until it is set, a touch by the player "
        "does nothing; empty, it never falls.");
}

void FallFollow::onCreate() {
    rb = object().get<Body>();
    Player = object().scene().findByTag("Player");
}

void FallFollow::onFrame() {
    if (!isTriggered(Trigger, "Trigger")) return;
    // Both components are replaced every frame, so gravity cannot build up and the fall keeps a
    // constant speed: with Speed -6 and the player running at 4, the velocity is (4, -6).
    need(rb, "rb").setVelocity({need<Body>(Player, "Player").velocity().x, Speed});
}

void FallFollow::onTriggerEnter(Collider& other) {
    // The flag is tested only at the moment of entry. A player who is already inside when it
    // becomes set does not make the object vanish until entering again.
    if (!other.compareTag("Player") || !isTriggered(Trigger, "Trigger")) return;
    object().deactivate();
    Speed = 0.0f;
}

}  // namespace trap
