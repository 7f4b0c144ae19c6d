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
constexpr float kTurnCooldown = 0.5f;
constexpr int kTurnsForAchievement = 5;
constexpr float kFacingDeadZone = 0.5f;
}  // namespace

void TrunBack::describe(TypeBuilder<TrunBack>& t) {
    t.about("Turns its object back at colliders tagged \"Point\" (or on a swipe), reversing its timed mover.");
    t.link("Trigger", &TrunBack::Trigger, "Trigger");
    t.field("Timer", &TrunBack::Timer);
    t.field("TrunBackX", &TrunBack::TrunBackX);
    t.field("TrunBackY", &TrunBack::TrunBackY);
    t.field("isEnemy", &TrunBack::isEnemy);
    t.field("isTrun", &TrunBack::isTrun);
    t.field("Number", &TrunBack::Number, Access::Private);
    t.link("Achieve", &TrunBack::Achieve, "Achievements");
}

void TrunBack::onCreate() { Timer = 0.0f; }

void TrunBack::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Point") || Timer > 0.0f) return;
    isTrun = true;
    ++Number;
    Store& store = engine().store();
    if (Number >= kTurnsForAchievement && store.get(keys::kBackAgain) == 0) {
        need<Achievements>(Achieve, "Achieve").AchievementShow();
        store.set(keys::kBackAgain, 1);
    }
}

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
    transform().setLocalScale({-s.x, s.y, 0.0f});
    if (isTriggered(Trigger, "Trigger")) {
        auto& mover = need<MoveWithTimeX>(&object(), "MoveWithTimeX");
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
        auto& mover = need<MoveWithTimeY>(&object(), "MoveWithTimeY");
        mover.SpeedY = -mover.SpeedY;
    }
    Timer = kTurnCooldown;
}

void TriggerTrunAround::describe(TypeBuilder<TriggerTrunAround>& t) {
    t.about("Once its flag is set, flips objTrun horizontally, vertically or both.");
    t.link("Trigger", &TriggerTrunAround::Trigger, "Trigger");
    t.field("objTrun", &TriggerTrunAround::objTrun);
    t.needed();
    t.field("LocalScaleX", &TriggerTrunAround::LocalScaleX, Access::Private);
    t.field("LocalScaleY", &TriggerTrunAround::LocalScaleY, Access::Private);
    t.field("XTrun", &TriggerTrunAround::XTrun);
    t.field("Ytrun", &TriggerTrunAround::Ytrun);
    t.field("Truned", &TriggerTrunAround::Truned, Access::Private);
}

void TriggerTrunAround::onCreate() {
    const Vec3 s = need(objTrun, "objTrun").transform().localScale();
    LocalScaleX = s.x;
    LocalScaleY = s.y;
}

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
        return;
    }
    Truned = true;
}

void TriggerTrunBig::describe(TypeBuilder<TriggerTrunBig>& t) {
    t.about("A size pickup: doubles (or with TrunSmall halves) the player, an enemy, the giant or a missile that touches it.");
    t.field("obj", &TriggerTrunBig::obj);
    t.field("TrunSmall", &TriggerTrunBig::TrunSmall);
}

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
    t.field("BeMoved", &MirrorMove::BeMoved);
    t.needed();
    t.field("Move", &MirrorMove::Move);
    t.needed();
    t.field("Y", &MirrorMove::Y, Access::Private);
    t.field("isMove", &MirrorMove::isMove);
    t.field("isPlayer", &MirrorMove::isPlayer);
    t.field("Player", &MirrorMove::Player, Access::Private);
    t.field("isAttact", &MirrorMove::isAttact, Access::Private);
}

void MirrorMove::onCreate() {
    Player = object().scene().findByTag("Player");
    isMove = true;
}

void MirrorMove::onFrame() {
    if (isMove) {
        const Vec3 moved = need(Move, "Move").transform().position();
        const float line = need(Mirror, "Mirror").transform().position().y;
        Y = moved.y - line;
        need(BeMoved, "BeMoved").transform().setPosition({moved.x, line - Y, 0.0f});
    }
    if (!isPlayer) return;
    Transform& figure = need(BeMoved, "BeMoved").transform();
    figure.setLocalScale({need(Move, "Move").transform().localScale().x, figure.localScale().y, 0.0f});
    // The button is looked up even in keyboard mode: a scene without one copies no attacks.
    auto* button = object().scene().findFirst<ButtonPlayerAttact>();
    const bool held = need(button, "ButtonPlayerAttact").isDown;
    if ((held || engine().input().keyDown(Key::J)) && !isAttact) {
        need<Animator>(&object(), "Animator").setTrigger("Attact");
    }
    isAttact = need<trap::Player>(Player, "Player").isAttact;
}

void SpeedFollow::describe(TypeBuilder<SpeedFollow>& t) {
    t.about("A slime that runs opposite to the player's horizontal speed once its flag is set.");
    t.needsTag("Player");
    t.field("Player", &SpeedFollow::Player);
    t.link("Trigger", &SpeedFollow::Trigger, "Trigger");
    t.field("rb", &SpeedFollow::rb);
    t.field("LX", &SpeedFollow::LX, Access::Private);
    t.field("LY", &SpeedFollow::LY, Access::Private);
    t.field("LZ", &SpeedFollow::LZ, Access::Private);
    t.field("SpeedX", &SpeedFollow::SpeedX);
    t.field("LeftMove", &SpeedFollow::LeftMove);
    t.field("RightMove", &SpeedFollow::RightMove);
    t.method("speedFollow", &SpeedFollow::speedFollow);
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

void SpeedFollow::speedFollow() {
    if (!isTriggered(Trigger, "Trigger")) return;
    if (!need<SHIlaimu>(&object(), "SHIlaimu").isAlive) return;
    if (!need<trap::Player>(Player, "Player").isAlive) return;
    const float playerSpeed = need<Body>(Player, "Player").velocity().x;
    Body& body = need(rb, "rb");
    body.setVelocity({-playerSpeed, body.velocity().y});
    if (playerSpeed < -kFacingDeadZone) {
        transformLocalScale({-LX, LY, LZ});
    } else if (playerSpeed > kFacingDeadZone) {
        transformLocalScale({LX, LY, LZ});
    }
}

void SpeedFollow::transformLocalScale(Vec3 scale) { transform().setLocalScale(scale); }

}  // namespace trap
