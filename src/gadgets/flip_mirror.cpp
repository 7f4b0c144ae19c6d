/*
 * Turns, resizes, mirrors and counter-moves scene objects by rewriting their scale, position or
 * velocity. A turn takes two steps: a contact, or an outside write to isTrun, leaves a request,
 * and a later frame update flips the scale and negates the speed of the timed mover on the same
 * object. The one-shot flip and the slime's facing start from scales saved at creation, while
 * turning and resizing start from the current scale and so build on earlier changes. The mirrored
 * position and the slime's velocity are worked out afresh from their source on each update that
 * passes the checks. Since isTrun, isMove and the mover speeds are shared with other behaviours, a
 * change to when they are read or written here is felt there too.
 */
#include "gadgets/flip_mirror.h"

#include "gadgets/movers.h"
#include "hazards/slime.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "player/player.h"
#include "player/touch_buttons.h"
#include "progress/achievements.h"
#include "progress/keys.h"
#include "triggers/trigger.h"

namespace trap {

namespace {
// Seconds during which "Point" contacts are dropped after a turn. The countdown begins in the
// frame of the turn itself, so at 0.02 s per frame that frame ends with 0.48 left.
constexpr float kTurnCooldown = 0.5f;
constexpr int kTurnsForAchievement = 5;
// Player x speed, either way, up to which the slime keeps its old facing. Without such a band a
// speed wavering around 0 would mirror the slime back and forth.
constexpr float kFacingDeadZone = 0.5f;
}  // namespace

void TrunBack::describe(TypeBuilder<TrunBack>& t) {
    t.about(
        "Turns its object back at colliders tagged \"Point\" (or on a swipe), reversing its timed mover.");
    t.link("Trigger", &TrunBack::Trigger, "Trigger");
    t.means(
        "The object whose Trigger flag lets a turn reverse the timed mover; without the flag a turn only "
        "flips the object.");
    t.field("Timer", &TrunBack::Timer);
    t.means(
        "Seconds of cooldown left after a turn (0.5 s), during which turning points are ignored and not "
        "counted; 0 at creation.");
    t.field("TrunBackX", &TrunBack::TrunBackX);
    t.means(
        "Turn sideways: mirror the object left-right and reverse the SpeedX of its MoveWithTimeX (wins over "
        "TrunBackY).");
    t.field("TrunBackY", &TrunBack::TrunBackY);
    t.means(
        "Turn vertically: reverse the SpeedY of its MoveWithTimeY; a slime is turned upside down, anything "
        "else mirrored left-right.");
    t.field("isEnemy", &TrunBack::isEnemy);
    t.means(
        "On for a slime: it turns only while the SHIlaimu on this object is alive (a dead slime's turn stays "
        "pending), and TrunBackY turns it upside down.");
    t.field("isTrun", &TrunBack::isTrun);
    t.means(
        "A turn is pending, done on the next frame update; set by a \"Point\" collider or a swipe on the "
        "DragObject. With neither axis on it stays pending.");
    t.field("Number", &TrunBack::Number, Access::Private);
    t.means(
        "Turning points taken so far in this level (swipes not counted); the fifth earns \"BackAgain\" "
        "once.");
    t.link("Achieve", &TrunBack::Achieve, "Achievements");
    t.means("The object carrying the Achievements that shows the banner when \"BackAgain\" is earned.");
}

void TrunBack::onCreate() { Timer = 0.0f; }

// Leaves a request for onFrame instead of turning here. The cooldown starts with the turn, not
// with the contact, so two points entered before the next frame are both counted yet give one
// turn. A request held back by a dead slime or by having no axis starts no cooldown, and later
// points go on counting.
void TrunBack::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Point") || Timer > 0.0f) return;
    isTrun = true;
    ++Number;
    Store& store = engine().store();
    // Tests for at least five rather than exactly five, so a later point tries again if the stored
    // key still reads 0. The key is written last, and once it is not 0 neither step runs.
    if (Number >= kTurnsForAchievement && store.get(keys::kBackAgain) == 0) {
        need<Achievements>(Achieve, "Achieve").AchievementShow();
        store.set(keys::kBackAgain, 1);
    }
}

// Timer is not tested before turning, because it filters points and not requests: an isTrun set
// from outside turns the object even during the cooldown and starts the 0.5 s again. TrunBackX is
// tested first in both branches, so with both axes on the vertical turn is not reached.
void TrunBack::onFrame() {
    if (isEnemy) {
        // The slime is looked at only when a turn is asked for; a dead one leaves it pending.
        if (isTrun && need<SHIlaimu>(&object(), "SHIlaimu").isAlive) {
            if (TrunBackX) {
                turnX();
            } else if (TrunBackY) {
                turnY(true);
            }
        }
    } else if (isTrun && TrunBackX) {
        turnX();
    } else if (isTrun && TrunBackY) {
        turnY(false);
    }
    if (Timer > 0.0f) Timer -= engine().deltaTime();
}

// The flip and the cleared request come before the mover is touched, so they stand even when
// the flag or the mover is missing.
void TrunBack::turnX() {
    isTrun = false;
    const Vec3 s = transform().localScale();
    // Works from the current scale, so a doubled object stays doubled: x 2 becomes -2. The z scale
    // is written as 0 rather than carried over.
    transform().setLocalScale({-s.x, s.y, 0.0f});
    if (isTriggered(Trigger, "Trigger")) {
        auto& mover = need<MoveWithTimeX>(&object(), "MoveWithTimeX");
        // The mover itself writes SpeedX to the body on its own frames, so changing the sign here
        // is enough: 3 becomes -3, and the next turn gives 3 again. After a finished run SpeedX is
        // 0, and a turn leaves the object at rest.
        mover.SpeedX = -mover.SpeedX;
    }
    Timer = kTurnCooldown;
}

// A slime turns upside down; any other object is mirrored left-right instead.
void TrunBack::turnY(bool upsideDown) {
    isTrun = false;
    const Vec3 s = transform().localScale();
    transform().setLocalScale(upsideDown ? Vec3{s.x, -s.y, 0.0f} : Vec3{-s.x, s.y, 0.0f});
    if (isTriggered(Trigger, "Trigger")) {
        // Unlike the x mover, MoveWithTimeY writes its velocity just on frames when its own flag
        // is set, so the reversed speed reaches the body on the next such frame.
        auto& mover = need<MoveWithTimeY>(&object(), "MoveWithTimeY");
        mover.SpeedY = -mover.SpeedY;
    }
    Timer = kTurnCooldown;
}

void TriggerTrunAround::describe(TypeBuilder<TriggerTrunAround>& t) {
    t.about("Once its flag is set, flips objTrun horizontally, vertically or both.");
    t.link("Trigger", &TriggerTrunAround::Trigger, "Trigger");
    t.means("The object whose Trigger flag does the flip, on the first frame it is set.");
    t.field("objTrun", &TriggerTrunAround::objTrun);
    t.needed();
    t.means("The object flipped; its scale is read once at creation.");
    t.field("LocalScaleX", &TriggerTrunAround::LocalScaleX, Access::Private);
    t.means("The x scale objTrun had at creation; the flip gives its negative.");
    t.field("LocalScaleY", &TriggerTrunAround::LocalScaleY, Access::Private);
    t.means("The y scale objTrun had at creation; the flip gives its negative.");
    t.field("XTrun", &TriggerTrunAround::XTrun);
    t.means("Flip objTrun left-right: its x scale becomes minus the one it had at creation.");
    t.field("Ytrun", &TriggerTrunAround::Ytrun);
    t.means(
        "Flip objTrun upside down, to minus its y scale at creation (with XTrun, both); with neither, the "
        "flag does nothing and nothing latches.");
    t.field("Truned", &TriggerTrunAround::Truned, Access::Private);
    t.means("On once the flip is done; it is never done again.");
}

// Saves the scale before any flip so that onFrame can write a fixed result. objTrun has to be
// linked by now, and later changes to its size do not reach these two values.
void TriggerTrunAround::onCreate() {
    const Vec3 s = need(objTrun, "objTrun").transform().localScale();
    LocalScaleX = s.x;
    LocalScaleY = s.y;
}

// Writes the negated creation scale on the chosen axes and the current scale on the rest. With
// XTrun, an object created at x 2 and since grown to 4 therefore flips to -2, not -4.
void TriggerTrunAround::onFrame() {
    if (!isTriggered(Trigger, "Trigger") || Truned) return;
    Transform& target = need(objTrun, "objTrun").transform();
    const Vec3 s = target.localScale();
    if (XTrun && Ytrun) {
        target.setLocalScale({-LocalScaleX, -LocalScaleY, s.z});
    } else if (XTrun) {
        target.setLocalScale({-LocalScaleX, s.y, s.z});
    } else if (Ytrun) {
        target.setLocalScale({s.x, -LocalScaleY, s.z});
    } else {
        // Leaves before the latch, so an axis switched on later still gets its flip while the flag
        // is set.
        return;
    }
    Truned = true;
}

void TriggerTrunBig::describe(TypeBuilder<TriggerTrunBig>& t) {
    t.about(
        "A size pickup: doubles (or with TrunSmall halves) the player, an enemy, the giant or a missile that "
        "touches it.");
    t.field("obj", &TriggerTrunBig::obj);
    t.means("The last player, enemy, giant or missile that touched the pickup; written by the pickup.");
    t.field("TrunSmall", &TriggerTrunBig::TrunSmall);
    t.means(
        "When on, the pickup halves the toucher (the player's isBig goes off) and a missile keeps its size; "
        "when off, it doubles them.");
}

// A toucher with none of the four tags leaves both obj and the pickup as they were. The factor
// multiplies the current scale with no bound: two doubling pickups take 1 to 2 and then 4, and a
// halving one brings 4 back to 2.
void TriggerTrunBig::onTriggerEnter(Collider& other) {
    SceneObject& toucher = other.object();
    const float factor = TrunSmall ? 0.5f : 2.0f;
    auto resize = [&toucher, factor] {
        const Vec3 s = toucher.transform().localScale();
        toucher.transform().setLocalScale({s.x * factor, s.y * factor, s.z * factor});
    };
    if (other.compareTag("Player")) {
        obj = &toucher;
        resize();
        // isBig records the kind of the last pickup, not a measured size: a player halved from 2
        // to 1 and one halved from 1 to 0.5 both end with it off.
        need<trap::Player>(&toucher, "Player").isBig = !TrunSmall;
        object().deactivate();
    } else if (other.compareTag("Enemy") || other.compareTag("HugeMan")) {
        obj = &toucher;
        resize();
        object().deactivate();
    } else if (other.compareTag("Missile")) {
        obj = &toucher;
        if (!TrunSmall) resize();
        object().deactivate();
    }
}

void MirrorMove::describe(TypeBuilder<MirrorMove>& t) {
    t.about("Keeps BeMoved at the mirror image of Move across the line through Mirror.");
    t.needsTag("Player");
    t.field("Mirror", &MirrorMove::Mirror);
    t.needed();
    t.means("The object whose y position is the mirror line, read every frame.");
    t.field("BeMoved", &MirrorMove::BeMoved);
    t.needed();
    t.means(
        "The object placed at the mirror image of Move every frame (same x, as far on the other side of the "
        "line).");
    t.field("Move", &MirrorMove::Move);
    t.needed();
    t.means("The object whose position is mirrored, read every frame.");
    t.field("Y", &MirrorMove::Y, Access::Private);
    t.means("How far Move stood above the mirror line on the last mirrored frame.");
    t.field("isMove", &MirrorMove::isMove);
    t.means(
        "Mirroring is on; switched on at creation whatever the level says, and a DragObject on this object "
        "turns it off while it is held.");
    t.field("isPlayer", &MirrorMove::isPlayer);
    t.means(
        "Move is the player: BeMoved also copies its facing, and J (or an attack button whose isDown is on) "
        "plays \"Attact\" on this object's animator; the scene needs a ButtonPlayerAttact.");
    t.field("Player", &MirrorMove::Player, Access::Private);
    t.means("The object tagged \"Player\", found at creation; its attack state is read with isPlayer.");
    t.field("isAttact", &MirrorMove::isAttact, Access::Private);
    t.means(
        "Whether the player was attacking on the last frame; a new attack press plays \"Attact\" only while "
        "it is off.");
}

void MirrorMove::onCreate() {
    Player = object().scene().findByTag("Player");
    isMove = true;
}

// Two independent parts: isMove governs the position, isPlayer the facing and the attacks. While
// isMove is off, BeMoved stays where others put it but can still copy both.
void MirrorMove::onFrame() {
    if (isMove) {
        const Vec3 moved = need(Move, "Move").transform().position();
        const float line = need(Mirror, "Mirror").transform().position().y;
        Y = moved.y - line;
        // With the line at 1 and Move at y 3, Y is 2 and BeMoved lands at -1. With Move below the
        // line Y is negative, and the image lands above it.
        need(BeMoved, "BeMoved").transform().setPosition({moved.x, line - Y, 0.0f});
    }
    if (!isPlayer) return;
    Transform& figure = need(BeMoved, "BeMoved").transform();
    // The x scale is taken with its sign and its size, so the figure turns and widens with Move.
    // The y scale stays the figure's own, so one placed upside down remains so.
    figure.setLocalScale({need(Move, "Move").transform().localScale().x, figure.localScale().y, 0.0f});
    // The button is looked up even in keyboard mode: a scene without one copies no attacks.
    auto* button = object().scene().findFirst<ButtonPlayerAttact>();
    const bool held = need(button, "ButtonPlayerAttact").isDown;
    // isAttact still holds the state saved on the previous frame, so a press during a running
    // attack starts nothing. While the button's isDown stays on, the trigger is set on each frame
    // until the player has been seen attacking, and again after that attack ends.
    if ((held || engine().input().keyDown(Key::J)) && !isAttact) {
        need<Animator>(&object(), "Animator").setTrigger("Attact");
    }
    // Has to follow the test above: saved first, it could already show the new attack if the
    // player was updated earlier in this frame, and the press would be missed.
    isAttact = need<trap::Player>(Player, "Player").isAttact;
}

void SpeedFollow::describe(TypeBuilder<SpeedFollow>& t) {
    t.about("A slime that runs opposite to the player's horizontal speed once its flag is set.");
    t.needsTag("Player");
    t.field("Player", &SpeedFollow::Player);
    t.means("The object tagged \"Player\", filled in at creation; its body's x speed is mirrored.");
    t.link("Trigger", &SpeedFollow::Trigger, "Trigger");
    t.means("The object whose Trigger flag starts the following; checked on every physics step.");
    t.field("rb", &SpeedFollow::rb);
    t.means("The slime's body; the object's own body replaces whatever the level sets at creation.");
    t.field("LX", &SpeedFollow::LX, Access::Private);
    t.means(
        "The slime's x scale at creation; it faces with LX when the player runs right and -LX when left.");
    t.field("LY", &SpeedFollow::LY, Access::Private);
    t.means("The slime's y scale at creation, kept when it turns.");
    t.field("LZ", &SpeedFollow::LZ, Access::Private);
    t.means("The slime's z scale at creation, kept when it turns.");
    t.field("SpeedX", &SpeedFollow::SpeedX);
    t.means("Kept for level data; nothing reads it (the speed comes from the player).");
    t.field("LeftMove", &SpeedFollow::LeftMove);
    t.means("Kept for level data; nothing reads it.");
    t.field("RightMove", &SpeedFollow::RightMove);
    t.means("Kept for level data; nothing reads it.");
    t.method("speedFollow", &SpeedFollow::speedFollow);
    t.means(
        "Called every physics step: with the flag set and both the slime and the player alive, runs at minus "
        "the player's x speed and faces its way (above 0.5 either way).");
}

void SpeedFollow::onCreate() {
    const Vec3 s = transform().localScale();
    LX = s.x;
    LY = s.y;
    LZ = s.z;
    Player = object().scene().findByTag("Player");
    rb = object().get<Body>();
}

void SpeedFollow::onPhysicsStep() { speedFollow(); }

// The three checks return without touching the body, so when the flag is cleared or either one
// dies the slime keeps the velocity it had until something else changes it.
void SpeedFollow::speedFollow() {
    if (!isTriggered(Trigger, "Trigger")) return;
    if (!need<SHIlaimu>(&object(), "SHIlaimu").isAlive) return;
    if (!need<trap::Player>(Player, "Player").isAlive) return;
    const float playerSpeed = need<Body>(Player, "Player").velocity().x;
    Body& body = need(rb, "rb");
    // A player running right at 3 gives the slime an x velocity of -3. Its own y velocity is
    // passed through, so a fall goes on undisturbed.
    body.setVelocity({-playerSpeed, body.velocity().y});
    // Velocity is copied at any speed, facing just beyond the dead zone: at a player speed of 0.3
    // the slime drifts at -0.3 and keeps its facing. The whole creation scale is written, so the
    // next facing write replaces a size change made since.
    if (playerSpeed < -kFacingDeadZone) {
        transformLocalScale({-LX, LY, LZ});
    } else if (playerSpeed > kFacingDeadZone) {
        transformLocalScale({LX, LY, LZ});
    }
}

void SpeedFollow::transformLocalScale(Vec3 scale) { transform().setLocalScale(scale); }

}  // namespace trap
