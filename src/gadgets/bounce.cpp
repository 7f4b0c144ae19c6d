/*
 * Gadgets that throw, carry or strengthen whoever touches them, or that move their own object
 * after a signal. The spring and the belt work in stay hooks, so they rewrite the toucher's
 * velocity for as long as the contact lasts. Those that wait for a signal split the work: a hit,
 * an entry or a linked Trigger object raises a flag, and onFrame() acts on it. Several look up
 * their body or the player in onCreate() and use the stored pointer later, so creation has to come
 * before their other hooks.
 */
#include "gadgets/bounce.h"

#include <string>

#include "gadgets/movers.h"
#include "hazards/chasers.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "player/player.h"
#include "player/source.h"
#include "progress/achievements.h"
#include "progress/keys.h"
#include "triggers/trigger.h"

namespace trap {

namespace {

constexpr float kBigSpringSpeed = 12.5f;
constexpr float kHighJumpSpeed = 16.0f;
constexpr float kPushCooldown = 0.5f;

Body& bodyOf(Collider& other) { return need<Body>(&other.object(), "Body"); }

}  // namespace

void Spring::describe(TypeBuilder<Spring>& t) {
    t.about("Launches the player or an enemy upward at SpringForce when it touches the spring.");
    t.field("anim", &Spring::anim, Access::Private);
    t.means(
        "The spring's own animator, taken when it is created; a touching player fires its \"DownUp\" "
        "trigger.");
    t.field("SpringForce", &Spring::SpringForce);
    t.means(
        "Upward speed in world units per second given to a touching player or enemy on every physics step of "
        "the touch (a big player always gets 12.5); x speed is kept.");
}

void Spring::onCreate() { anim = object().get<Animator>(); }

// The speed is assigned, not added, so a contact lasting many steps does not build up: with
// SpringForce 8 each step leaves the toucher at 8. An enemy gets the launch and the sound call but
// does not fire the animation.
void Spring::onTriggerStay(Collider& other) {
    if (other.compareTag("Player")) {
        need(anim, "anim").setTrigger("DownUp");
        Player& player = need<Player>(&other.object(), "Player");
        player.isGround = false;
        // The big player's speed ignores SpringForce in both directions: with SpringForce 20 a big
        // player leaves at 12.5, any other at 20.
        bodyOf(other).setVelocityY(player.isBig ? kBigSpringSpeed : SpringForce);
        need<Source>(&object(), "Source").SpringSource();
    } else if (other.compareTag("Enemy")) {
        bodyOf(other).setVelocityY(SpringForce);
        need<Source>(&object(), "Source").SpringSource();
    }
}

void JumpHigh::describe(TypeBuilder<JumpHigh>& t) {
    t.about("A pickup that raises the player's (or a jumping enemy's) jump to 16, then vanishes.");
}

void JumpHigh::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) {
        // An assignment rather than a bonus, so a second pickup still leaves the jump at 16.
        need<Player>(&other.object(), "Player").jumpForce = kHighJumpSpeed;
        object().deactivate();
    } else if (other.compareTag("Enemy")) {
        need<JumpWithPlayer>(&other.object(), "JumpWithPlayer").JumpSpeed = kHighJumpSpeed;
        object().deactivate();
    }
}

void JumpTurnUp::describe(TypeBuilder<JumpTurnUp>& t) {
    t.about(
        "Ridden by a vertical mover: the rising player turns it up for good, then it drives its mover at "
        "TrunUpSpeed.");
    t.needsTag("Player");
    t.field("rb", &JumpTurnUp::rb);
    t.means("The object's own physics body, filled in at creation; nothing uses it.");
    t.field("Player", &JumpTurnUp::Player);
    t.means(
        "The object tagged \"Player\", filled in at creation; its body's y speed says whether it is rising.");
    t.field("TrunUp", &JumpTurnUp::TrunUp);
    t.means(
        "On once a rising player (y speed above 1) has entered it; stays on, and from then on the mover is "
        "driven at TrunUpSpeed. Each such entry also mirrors the object.");
    t.field("TrunUpSpeed", &JumpTurnUp::TrunUpSpeed);
    t.means(
        "The SpeedY written into the MoveWithTimeY on this object every frame once turned up, in world units "
        "per second.");
    t.link("Achieve", &JumpTurnUp::Achieve, "Achievements");
    t.needed();
    t.means(
        "The object carrying the Achievements that shows the banner the first time \"MisslieBack\" is earned "
        "(the key stays earned until a new game).");
}

void JumpTurnUp::onCreate() {
    Player = object().scene().findByTag("Player");
    rb = object().get<Body>();
}

void JumpTurnUp::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // The test is strict: a y speed of 1.5 turns the mover, while exactly 1, standing still or
    // falling does nothing.
    if (need<Body>(Player, "Player").velocity().y > 1.0f) {
        TrunUp = true;
        const Vec3 s = transform().localScale();
        // Negating x mirrors the object on each rising entry: 2 becomes -2, and the next such
        // entry makes it 2 again. TrunUp stays on either way.
        transform().setLocalScale({-s.x, s.y, 0.0f});
    }
}

void JumpTurnUp::onFrame() {
    if (!TrunUp) return;
    // Written again each frame, so a SpeedY set elsewhere lasts no longer than this object's next
    // frame.
    need<MoveWithTimeY>(&object(), "MoveWithTimeY").SpeedY = TrunUpSpeed;
    Store& store = engine().store();
    const int value = store.get(keys::kMisslieBack);
    // Development output only. The log keeps every line of the run, so a line per frame would
    // grow it without bound (and allocate every frame): a line when the value read changes.
    if (value != lastLogged_) {
        engine().log().line(std::to_string(value));
        lastLogged_ = value;
    }
    // The key goes to 1 before the banner is asked for, so later frames, and other objects that
    // check the key, find it already earned and skip the banner.
    if (value == 0) {
        store.set(keys::kMisslieBack, 1);
        need<Achievements>(Achieve, "Achieve").AchievementShow();
    }
}

void TriggerJump::describe(TypeBuilder<TriggerJump>& t) {
    t.about("Kicks its object up at jumpForce once, the first frame its flag is set.");
    t.field("rb", &TriggerJump::rb);
    t.means("The physics body kicked; the object's own body replaces whatever the level sets at creation.");
    t.link("Trigger", &TriggerJump::Trigger, "Trigger");
    t.means(
        "The object whose Trigger flag gives the kick; the first frame it is set kicks, and the behaviour "
        "then switches itself off.");
    t.field("jumpForce", &TriggerJump::jumpForce);
    t.means("Upward speed of the one kick, in world units per second; the x speed is kept.");
    t.field("isJumpping", &TriggerJump::isJumpping, Access::Private);
    t.means("On once the flag has been seen: the kick is due this frame.");
}

void TriggerJump::onCreate() { rb = object().get<Body>(); }

void TriggerJump::onFrame() {
    // The flag and the kick fall in the same frame: once isJumpping is raised, control goes
    // straight on to the velocity write. The early return is taken only while neither the flag nor
    // isJumpping is set.
    if (isTriggered(Trigger, "Trigger")) {
        isJumpping = true;
    } else if (!isJumpping) {
        return;
    }
    need(rb, "rb").setVelocityY(jumpForce);
    // The first TriggerJump on the object, which is this one unless the object carries several.
    object().get<TriggerJump>()->setEnabled(false);
}

void HitSpeed::describe(TypeBuilder<HitSpeed>& t) {
    t.about(
        "Hidden until the player's attack hits it; then it shows and flies off at (HitSpeedX, HitSpeedY).");
    t.field("rb", &HitSpeed::rb);
    t.means(
        "The physics body that flies; the object's own body replaces whatever the level sets at creation.");
    t.field("isFall", &HitSpeed::isFall, Access::Private);
    t.means("On once the player's attack has hit it; from then on it flies.");
    t.field("HitSpeedX", &HitSpeed::HitSpeedX);
    t.means(
        "X velocity of the flight in world units per second (positive right), rewritten every frame so the "
        "flight is a straight line.");
    t.field("HitSpeedY", &HitSpeed::HitSpeedY);
    t.means(
        "Upward velocity of the flight in world units per second, rewritten every frame so gravity does not "
        "bend it.");
    t.field("coll", &HitSpeed::coll);
    t.means(
        "The object's first collider, filled in at creation; nothing else reads it (the hit enables the "
        "first collider itself).");
}

void HitSpeed::onCreate() {
    rb = object().get<Body>();
    coll = object().get<Collider>();
}

// Only prepares the flight by raising isFall and making the object visible and solid to its
// collider; the motion comes from onFrame(). A further hit just repeats the same writes.
void HitSpeed::onTriggerEnter(Collider& other) {
    if (!other.compareTag("PlayerAttact")) return;
    isFall = true;
    need<Renderer>(&object(), "Renderer").show();
    need<Collider>(&object(), "Collider").setEnabled(true);
}

void HitSpeed::onFrame() {
    if (isFall) need(rb, "rb").setVelocity({HitSpeedX, HitSpeedY});
}

void ConveyorBelt::describe(TypeBuilder<ConveyorBelt>& t) {
    t.about(
        "Carries the player and enemies standing in its area along x at SpeedX (the player keeps its own "
        "vertical speed; an enemy's is set to 0).");
    t.needsTag("Player");
    t.field("SpeedX", &ConveyorBelt::SpeedX);
    t.means(
        "X velocity in world units per second (positive right) given on every physics step to a player (who "
        "keeps its y speed) or an enemy (whose y speed becomes 0) in the belt's area.");
    t.field("PlayerRb", &ConveyorBelt::PlayerRb, Access::Private);
    t.means(
        "The body of the object tagged \"Player\", found at creation; the player keeps this body's y speed "
        "on the belt.");
}

void ConveyorBelt::onCreate() {
    SceneObject* player = object().scene().findByTag("Player");
    // A scene without a tagged player leaves this null. The pointer is checked only in the player
    // branch of onTriggerStay(), so the belt can still carry enemies.
    PlayerRb = player != nullptr ? player->get<Body>() : nullptr;
}

// The x speed is replaced, so a toucher's own x speed is not added to the belt's. With SpeedX 3, a
// player falling at -2 gets (3, -2) and an enemy gets (3, 0).
void ConveyorBelt::onTriggerStay(Collider& other) {
    if (other.compareTag("Player")) {
        const float vy = need(PlayerRb, "PlayerRb").velocity().y;
        bodyOf(other).setVelocity({SpeedX, vy});
    } else if (other.compareTag("Enemy")) {
        bodyOf(other).setVelocity({SpeedX, 0.0f});
    }
}

void GavrityMove::describe(TypeBuilder<GavrityMove>& t) {
    t.about(
        "Holds its object until its flag is set and a delay passes, then lets it fall (or rise) with gravity "
        "scale gra.");
    t.link("Trigger", &GavrityMove::Trigger, "Trigger");
    t.means(
        "The object whose Trigger flag starts the delay; the delay counts only on frames it is set, and so "
        "does the release.");
    t.field("rb", &GavrityMove::rb);
    t.means("The body released; the object's own body replaces whatever the level sets at creation.");
    t.field("gra", &GavrityMove::gra);
    t.means("Gravity scale given on release (negative falls upward); applied again every frame after.");
    t.field("Timer", &GavrityMove::Timer);
    t.means(
        "Seconds to wait after the flag before release; counted on flagged frames, and 0 still waits one "
        "frame.");
    t.field("isFilpY", &GavrityMove::isFilpY);
    t.means("When on, the object is turned upside down once at release; then cleared.");
    t.field("isUI", &GavrityMove::isUI);
    t.means("When on, the release leaves the renderer alone; when off, it shows the object.");
}

void GavrityMove::onCreate() { rb = object().get<Body>(); }

void GavrityMove::onFrame() {
    // This test comes before everything else, so a flag that drops pauses the countdown where it
    // stands.
    if (!isTriggered(Trigger, "Trigger")) return;
    // The wait ends once Timer is below 0, and Timer is not refilled. With 0.05 and frames of 0.02
    // s it goes 0.03, 0.01, -0.01, and the release comes on the fourth flagged frame.
    if (Timer >= 0.0f) {
        Timer -= engine().deltaTime();
        return;
    }
    if (isFilpY) {
        // The code from here down runs on each flagged frame after the wait, so without clearing
        // this the object would flip over and back every frame.
        isFilpY = false;
        const Vec3 s = transform().localScale();
        transform().setLocalScale({s.x, -s.y, s.z});
    }
    Body& body = need(rb, "rb");
    // Gravity moves only a dynamic body, so the type has to change along with the scale for the
    // object to fall.
    body.setBodyType(BodyType::Dynamic);
    body.setGravityScale(gra);
    if (!isUI) need<Renderer>(&object(), "Renderer").show();
}

void PushWithJump::describe(TypeBuilder<PushWithJump>& t) {
    t.about("A block the player moves by standing on it or bumping it from below; it can also break.");
    t.needsTag("Player");
    t.field("Player", &PushWithJump::Player, Access::Private);
    t.means(
        "The object tagged \"Player\", found at creation; its up and down ray results decide whether a touch "
        "counts.");
    t.field("Up", &PushWithJump::Up);
    t.means(
        "Bump mode: each touch while the player's upward ray hits moves the block, with no wait; off: "
        "touches while the player stands on something count, and the second and later move it unless a push "
        "came under 0.5 s before.");
    t.field("YMove", &PushWithJump::YMove);
    t.means("How far each push moves the block up, in world units (negative moves it down).");
    t.field("touchNumber", &PushWithJump::touchNumber);
    t.means("Touches counted so far; 0 at creation (a TpWithLayer sets it back to 0).");
    t.field("Timer", &PushWithJump::Timer, Access::Private);
    t.means("Seconds since the last push while cooling; 0 at creation.");
    t.field("isCooling", &PushWithJump::isCooling);
    t.means("On for 0.5 s after a push in stand mode; touches then count but do not move the block.");
    t.field("CanBreak", &PushWithJump::CanBreak);
    t.means("When on, the block vanishes once touchNumber reaches BreakNumber.");
    t.field("BreakNumber", &PushWithJump::BreakNumber);
    t.means("With CanBreak, the number of counted touches at which the block vanishes.");
}

void PushWithJump::onCreate() {
    touchNumber = 0;
    Timer = 0.0f;
    Player = object().scene().findByTag("Player");
}

void PushWithJump::onFrame() {
    if (isCooling) {
        Timer += engine().deltaTime();
        if (Timer >= kPushCooldown) {
            isCooling = false;
            // Back to 0 so that the next push gets the full 0.5 s; bump mode does not start this
            // cooldown.
            Timer = 0.0f;
        }
    }
    // Checked per frame rather than in the collision hook, so the touch that reaches BreakNumber
    // can still move the block first. The >= also covers several touches counted between two
    // frames, and a BreakNumber of 0 breaks the block on its first frame.
    if (CanBreak && touchNumber >= BreakNumber) object().deactivate();
}

// The collision only says that the player touched the block; the player's own ray results tell
// from which side. In stand mode at y 2 with YMove -0.5, the first touch only counts, the second
// moves the block to 1.5 and starts the cooldown, and a third 0.2 s later counts without moving
// it.
void PushWithJump::onCollisionEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    const trap::Player& player = need<trap::Player>(Player, "Player");
    const Vec3 p = transform().position();
    if (!Up) {
        // Returns before the count, so a touch from the side while in the air brings the block no
        // closer to breaking.
        if (!player.Down.hit) return;
        ++touchNumber;
        if (touchNumber >= 2 && !isCooling) {
            transform().setPosition({p.x, p.y + YMove, 0.0f});
            isCooling = true;
        }
    } else if (player.Up.hit) {
        // Bump mode moves on the first touch and has no cooldown: at y 2 with YMove 1, two bumps
        // put the block at 4.
        ++touchNumber;
        transform().setPosition({p.x, p.y + YMove, 0.0f});
    }
}

}  // namespace trap
