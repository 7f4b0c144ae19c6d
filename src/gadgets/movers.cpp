#include "gadgets/movers.h"

#include "hazards/slime.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "triggers/trigger.h"

namespace trap {

void Move::describe(TypeBuilder<Move>& t) {
    t.about("Moves at (SpeedX, SpeedY) on every frame its flag is set.");
    t.field("rb", &Move::rb, Access::Private);
    t.field("SpeedX", &Move::SpeedX);
    t.field("SpeedY", &Move::SpeedY);
    t.link("Trigger", &Move::Trigger, "Trigger");
}

void Move::onCreate() { rb = object().get<Body>(); }

void Move::onFrame() {
    if (isTriggered(Trigger, "Trigger")) need(rb, "rb").setVelocity({SpeedX, SpeedY});
}

void MoveLeftRight::describe(TypeBuilder<MoveLeftRight>& t) {
    t.about("A patroller: after its flag and a delay it moves, turning round at colliders tagged \"Point\".");
    t.field("rb", &MoveLeftRight::rb);
    t.link("Trigger", &MoveLeftRight::Trigger, "Trigger");
    t.field("Point", &MoveLeftRight::Point);
    t.needed();
    t.field("SpeedX", &MoveLeftRight::SpeedX);
    t.field("SpeedY", &MoveLeftRight::SpeedY);
    t.field("coll", &MoveLeftRight::coll);
    t.needed();
    t.field("Timer", &MoveLeftRight::Timer);
}

void MoveLeftRight::onCreate() {
    rb = object().get<Body>();
    // The looked-up collider is not kept: the link only has to exist.
    (void)need(coll, "coll").object().get<Collider>();
}

void MoveLeftRight::onFrame() {
    if (!isTriggered(Trigger, "Trigger")) return;
    if (Timer < 0.0f) {
        need(rb, "rb").setVelocity({SpeedX, SpeedY});
    } else {
        Timer -= engine().deltaTime();
    }
}

void MoveLeftRight::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Point")) return;
    const Vec3 s = transform().localScale();
    transform().setLocalScale({-s.x, s.y, s.z});
    SpeedX = -SpeedX;
    SpeedY = -SpeedY;
}

void MoveWithTimeX::describe(TypeBuilder<MoveWithTimeX>& t) {
    t.about("Runs along x for Timer seconds after a StartTime delay, then stands.");
    t.needsTag("Player");
    t.field("rb", &MoveWithTimeX::rb, Access::Private);
    t.field("SpeedX", &MoveWithTimeX::SpeedX);
    t.link("Trigger", &MoveWithTimeX::Trigger, "Trigger");
    t.field("Timer", &MoveWithTimeX::Timer);
    t.field("StartTime", &MoveWithTimeX::StartTime);
    t.field("isMoveX", &MoveWithTimeX::isMoveX, Access::Private);
    t.field("isEnemy", &MoveWithTimeX::isEnemy);
    t.field("WithPlayerTL", &MoveWithTimeX::WithPlayerTL);
    t.field("Player", &MoveWithTimeX::Player, Access::Private);
}

void MoveWithTimeX::onCreate() {
    rb = object().get<Body>();
    Player = object().scene().findByTag("Player");
}

void MoveWithTimeX::onFrame() {
    if (isEnemy) {
        const bool alive = need<SHIlaimu>(&object(), "SHIlaimu").isAlive;
        if (alive && isTriggered(Trigger, "Trigger")) {
            isMoveX = true;
        } else if (!alive) {
            // Only later frames stop; this one runs on.
            setEnabled(false);
        }
    }
    if (isTriggered(Trigger, "Trigger") && !isEnemy) isMoveX = true;
    if (!isMoveX) return;
    if (StartTime > 0.0f) {
        StartTime -= engine().deltaTime();
        return;
    }
    if (WithPlayerTL) {
        if (need(Player, "Player").transform().localScale().x < 0.0f) SpeedX = -SpeedX;
        WithPlayerTL = false;
    }
    need(rb, "rb").setVelocityX(SpeedX);
    if (Timer <= 0.0f) {
        SpeedX = 0.0f;
    } else {
        Timer -= engine().deltaTime();
    }
}

void MoveWithTimeY::describe(TypeBuilder<MoveWithTimeY>& t) {
    t.about("Runs along y for Timer seconds after a StartTime delay, on the frames its flag is set.");
    t.field("rb", &MoveWithTimeY::rb, Access::Private);
    t.field("SpeedY", &MoveWithTimeY::SpeedY);
    t.link("Trigger", &MoveWithTimeY::Trigger, "Trigger");
    t.field("Timer", &MoveWithTimeY::Timer);
    t.field("StartTime", &MoveWithTimeY::StartTime);
    t.field("MoveOver", &MoveWithTimeY::MoveOver, Access::Private);
}

void MoveWithTimeY::onCreate() { rb = object().get<Body>(); }

void MoveWithTimeY::onFrame() {
    if (!isTriggered(Trigger, "Trigger")) return;
    if (StartTime > 0.0f) {
        StartTime -= engine().deltaTime();
        return;
    }
    need(rb, "rb").setVelocityY(SpeedY);
    if (Timer > 0.0f) {
        MoveOver = false;
        Timer -= engine().deltaTime();
    } else if (!MoveOver) {
        SpeedY = 0.0f;
        MoveOver = true;
        Timer = 0.0f;
    }
}

void TriggerMoveSpeed::describe(TypeBuilder<TriggerMoveSpeed>& t) {
    t.about("While its flag is set, gives the timed mover on its object a new speed.");
    t.link("Trigger", &TriggerMoveSpeed::Trigger, "Trigger");
    t.field("NewSpeedX", &TriggerMoveSpeed::NewSpeedX);
    t.field("NewSpeedY", &TriggerMoveSpeed::NewSpeedY);
    t.field("NewX", &TriggerMoveSpeed::NewX);
    t.field("NewY", &TriggerMoveSpeed::NewY);
}

void TriggerMoveSpeed::onFrame() {
    if (!isTriggered(Trigger, "Trigger")) return;
    if (NewX) {
        need<MoveWithTimeX>(&object(), "MoveWithTimeX").SpeedX = NewSpeedX;
    } else if (NewY) {
        need<MoveWithTimeY>(&object(), "MoveWithTimeY").SpeedY = NewSpeedY;
    }
}

void Rotate::describe(TypeBuilder<Rotate>& t) {
    t.about("Swings its object about the point `Point` after a delay, slowing to a stop, then holds it.");
    t.link("Trigger", &Rotate::Trigger, "Trigger");
    t.field("StartTime", &Rotate::StartTime);
    t.field("Timer", &Rotate::Timer);
    t.field("Point", &Rotate::Point);
    t.needed();
    t.field("v3", &Rotate::v3);
    t.field("RotateSpeed", &Rotate::RotateSpeed);
    t.field("isFreeze", &Rotate::isFreeze, Access::Private);
}

void Rotate::onFrame() {
    if (!isTriggered(Trigger, "Trigger")) return;
    const float dt = engine().deltaTime();
    if (StartTime > 0.0f) {
        StartTime -= dt;
        return;
    }
    if (Timer < 0.0f) {
        need<Body>(&object(), "Body").setConstraints(Constraints::FreezeAll);
        return;
    }
    if (!isFreeze) {
        need<Body>(&object(), "Body").setConstraints(Constraints::None);
        isFreeze = true;
    }
    const float turn = v3.z > 0.0f ? 1.0f : (v3.z < 0.0f ? -1.0f : 0.0f);
    transform().rotateAround(need(Point, "Point").transform().position(), turn * RotateSpeed * Timer * dt);
    Timer -= dt;
}

}  // namespace trap
