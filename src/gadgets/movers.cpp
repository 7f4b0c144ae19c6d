/*
 * Moves objects by writing their body's velocity, or swings them by rotating their transform, once
 * a Trigger flag allows it. The movers take the body at creation and then, after any delay, write
 * the velocity again frame by frame. They differ in what a cleared flag does: MoveWithTimeX
 * latches its start and runs on, while the others just stop acting and leave their timers where
 * they were. The public speeds and timers are how other behaviours steer them. Such a change
 * reaches the body with the mover's next velocity write, so it can show a frame late, depending on
 * which behaviour is updated first.
 */
#include "gadgets/movers.h"

#include "hazards/slime.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "triggers/trigger.h"

namespace trap {

void Move::describe(TypeBuilder<Move>& t) {
    t.about("Moves at (SpeedX, SpeedY) on every frame its flag is set.");
    t.field("rb", &Move::rb, Access::Private);
    t.means("The object's own physics body, taken when it is created; the velocity is written to it.");
    t.field("SpeedX", &Move::SpeedX);
    t.means("X velocity in world units per second (positive right), written on every frame the flag is set.");
    t.field("SpeedY", &Move::SpeedY);
    t.means(
        "Upward velocity in world units per second (negative goes down), written on every frame the flag is "
        "set.");
    t.link("Trigger", &Move::Trigger, "Trigger");
    t.means(
        "The object whose Trigger flag is checked every frame; while it is set the object moves, after that "
        "it keeps whatever velocity physics gives it.");
}

void Move::onCreate() { rb = object().get<Body>(); }

// Both axes are replaced on each flagged frame, so whatever gravity or a push added since the last
// one is wiped out; with SpeedY 0 the object is held level rather than left to fall. Clearing the
// flag writes no zero, and the body goes on from its last velocity.
void Move::onFrame() {
    if (isTriggered(Trigger, "Trigger")) need(rb, "rb").setVelocity({SpeedX, SpeedY});
}

void MoveLeftRight::describe(TypeBuilder<MoveLeftRight>& t) {
    t.about("A patroller: after its flag and a delay it moves, turning round at colliders tagged \"Point\".");
    t.field("rb", &MoveLeftRight::rb);
    t.means(
        "The physics body that is moved; whatever the level sets, the object's own body replaces it at "
        "creation.");
    t.link("Trigger", &MoveLeftRight::Trigger, "Trigger");
    t.needed();
    t.means("The object whose Trigger flag starts the countdown and the patrol; checked every frame.");
    t.field("Point", &MoveLeftRight::Point);
    t.means(
        "Kept for level data and never read; the turning points are found by their tag \"Point\" instead.");
    t.field("SpeedX", &MoveLeftRight::SpeedX);
    t.means(
        "X velocity in world units per second once moving; changes sign at every \"Point\" (with the "
        "patroller's x scale), even before the flag is set.");
    t.field("SpeedY", &MoveLeftRight::SpeedY);
    t.means("Upward velocity in world units per second once moving; changes sign at every \"Point\" too.");
    t.field("coll", &MoveLeftRight::coll);
    t.needed();
    t.means(
        "A collider looked up once at creation and not used after; left empty, the patroller still works "
        "(check warns).");
    t.field("Timer", &MoveLeftRight::Timer);
    t.means(
        "Seconds to wait after the flag is set before moving; counted only on flagged frames, and 0 still "
        "waits one frame.");
}

void MoveLeftRight::onCreate() {
    rb = object().get<Body>();
    // The looked-up collider is not kept: the link only has to exist.
    (void)need(coll, "coll").object().get<Collider>();
}

// Timer has to drop below 0, not just reach it. With 0.05 s at 0.02 s per frame it goes 0.03,
// 0.01, -0.01, and the fourth flagged frame is the first to move. It is not reset afterwards, so a
// flag cleared and set again moves the object at once.
void MoveLeftRight::onFrame() {
    if (!isTriggered(Trigger, "Trigger")) return;
    if (Timer < 0.0f) {
        need(rb, "rb").setVelocity({SpeedX, SpeedY});
    } else {
        Timer -= engine().deltaTime();
    }
}

// Scale and speeds change sign together, which keeps the facing in step with the direction. The
// body is not touched here: the new speeds go out with the next velocity write in onFrame. Points
// met before the start count as well, and two of them cancel out.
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
    t.means("The object's own physics body, taken when it is created; its x velocity is written.");
    t.field("SpeedX", &MoveWithTimeX::SpeedX);
    t.means(
        "X velocity in world units per second (positive right) during the run; set to 0 when the run ends, "
        "then held there until written again.");
    t.link("Trigger", &MoveWithTimeX::Trigger, "Trigger");
    t.means(
        "The object whose Trigger flag starts the mover; once started it runs on even if the flag is "
        "cleared.");
    t.field("Timer", &MoveWithTimeX::Timer);
    t.means(
        "Seconds the run lasts after the delay (0 moves for exactly one frame); other behaviours may write "
        "it to start a new run.");
    t.field("StartTime", &MoveWithTimeX::StartTime);
    t.means(
        "Seconds to wait after starting before the run begins, counted only once started; a HugeMan shows "
        "its walk whenever it is 0 or below.");
    t.field("isMoveX", &MoveWithTimeX::isMoveX, Access::Private);
    t.means("On once the mover has started (latched, never cleared).");
    t.field("isEnemy", &MoveWithTimeX::isEnemy);
    t.means(
        "On for a slime: the SHIlaimu on the same object must be alive for the flag to start it, and its "
        "death disables the mover.");
    t.field("WithPlayerTL", &MoveWithTimeX::WithPlayerTL);
    t.means(
        "When on, the run goes the other way if the player faces left at the moment the delay ends; checked "
        "once, then cleared.");
    t.field("Player", &MoveWithTimeX::Player, Access::Private);
    t.means("The object tagged \"Player\", found at creation; its facing is read for WithPlayerTL.");
}

void MoveWithTimeX::onCreate() {
    rb = object().get<Body>();
    Player = object().scene().findByTag("Player");
}

// Runs through start, delay, a single choice of direction, run and rest. Velocity is still written
// at rest, so an outside push along x lasts no longer than until the next frame. The y velocity is
// left alone throughout.
void MoveWithTimeX::onFrame() {
    // A slime that is dead before the flag is set does not start. One that dies while running gets
    // a last velocity write on this frame, and no zero follows it from here, because the behaviour
    // is then off.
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
    // The frame that uses up the delay still returns: a StartTime of 0.05 at 0.02 s per frame
    // costs three frames, and velocity is first written on the fourth.
    if (StartTime > 0.0f) {
        StartTime -= engine().deltaTime();
        return;
    }
    // Placed after the delay so that the facing is read when the run begins. WithPlayerTL has to
    // be cleared, or SpeedX would be negated again on each frame the player faces left and the
    // object would shake.
    if (WithPlayerTL) {
        if (need(Player, "Player").transform().localScale().x < 0.0f) SpeedX = -SpeedX;
        WithPlayerTL = false;
    }
    need(rb, "rb").setVelocityX(SpeedX);
    // Velocity has already gone out for this frame, which is why a Timer of 0 still gives one
    // frame of motion. While Timer stays at 0 or below, SpeedX is zeroed again on each frame, so a
    // new run needs both Timer and SpeedX written. A speed written alone lasts one frame unless it
    // is repeated.
    if (Timer <= 0.0f) {
        SpeedX = 0.0f;
    } else {
        Timer -= engine().deltaTime();
    }
}

void MoveWithTimeY::describe(TypeBuilder<MoveWithTimeY>& t) {
    t.about("Runs along y for Timer seconds after a StartTime delay, on the frames its flag is set.");
    t.field("rb", &MoveWithTimeY::rb, Access::Private);
    t.means("The object's own physics body, taken when it is created; its y velocity is written.");
    t.field("SpeedY", &MoveWithTimeY::SpeedY);
    t.means(
        "Upward velocity in world units per second during the run; set to 0 once when the run ends, and a "
        "later write alone then stays in force.");
    t.link("Trigger", &MoveWithTimeY::Trigger, "Trigger");
    t.means(
        "The object whose Trigger flag drives the mover; nothing latches, so the delay and run count only on "
        "frames the flag is set.");
    t.field("Timer", &MoveWithTimeY::Timer);
    t.means(
        "Seconds the run lasts after the delay (0 moves for one frame); set to exactly 0 when over, and a "
        "positive write starts a new run.");
    t.field("StartTime", &MoveWithTimeY::StartTime);
    t.means("Seconds to wait, on flagged frames, before the run begins.");
    t.field("MoveOver", &MoveWithTimeY::MoveOver, Access::Private);
    t.means(
        "On once the end of a run has been handled (SpeedY set to 0); cleared when a new positive Timer "
        "runs.");
}

void MoveWithTimeY::onCreate() { rb = object().get<Body>(); }

// With the flag clear, the delay and the run stand still and the y velocity is left to physics.
// After a run, flagged frames go on writing SpeedY, so at 0 the object hangs in place instead of
// gathering speed in a fall.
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
    t.means(
        "The object whose Trigger flag is checked; on every frame it is set the new speed is written again.");
    t.field("NewSpeedX", &TriggerMoveSpeed::NewSpeedX);
    t.means("The SpeedX written into the MoveWithTimeX on this object while the flag is set (with NewX).");
    t.field("NewSpeedY", &TriggerMoveSpeed::NewSpeedY);
    t.means(
        "The SpeedY written into the MoveWithTimeY on this object while the flag is set (with NewY and NewX "
        "off).");
    t.field("NewX", &TriggerMoveSpeed::NewX);
    t.means("When on, write NewSpeedX; wins over NewY.");
    t.field("NewY", &TriggerMoveSpeed::NewY);
    t.means("When on (and NewX off), write NewSpeedY.");
}

// Writing again on each flagged frame means that a sign reversed by TrunBack, or a stop at the end
// of a run, is overridden while the flag holds. The old speed is not saved. Once the flag clears,
// a MoveWithTimeX past its Timer falls back to 0, while a MoveWithTimeY whose end was already
// handled keeps NewSpeedY.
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
    t.means(
        "The object whose Trigger flag drives the swing; the delay and swing count only on frames it is "
        "set.");
    t.field("StartTime", &Rotate::StartTime);
    t.means("Seconds to wait, on flagged frames, before the swing begins.");
    t.field("Timer", &Rotate::Timer);
    t.means(
        "Seconds the swing lasts, and its speed factor: each frame turns RotateSpeed × Timer × frame time "
        "degrees, so it slows to a stop; once below 0 the body is frozen.");
    t.field("Point", &Rotate::Point);
    t.needed();
    t.means("The object whose world position is the pivot, read every frame of the swing.");
    t.field("v3", &Rotate::v3);
    t.means(
        "The turning axis; only the sign of z counts: positive turns counter-clockwise, negative clockwise, "
        "0 not at all.");
    t.field("RotateSpeed", &Rotate::RotateSpeed);
    t.means(
        "Degrees per second for each second of Timer left; the whole swing turns about RotateSpeed × Timer² "
        "/ 2 degrees (a falling Tree sets it to 40).");
    t.field("isFreeze", &Rotate::isFreeze, Access::Private);
    t.means(
        "On once the swing has freed the body's constraints; after the swing the body is frozen every "
        "frame.");
}

// Goes through wait, swing and hold, chosen by the two timers. A cleared flag stops the counting,
// so a swing broken off midway goes on later from the same Timer and at the same pace.
void Rotate::onFrame() {
    if (!isTriggered(Trigger, "Trigger")) return;
    const float dt = engine().deltaTime();
    if (StartTime > 0.0f) {
        StartTime -= dt;
        return;
    }
    // The hold is applied again on each flagged frame, so constraints loosened elsewhere do not
    // last. A Timer that starts below 0 skips the swing and freezes the body as soon as the delay
    // is over.
    if (Timer < 0.0f) {
        need<Body>(&object(), "Body").setConstraints(Constraints::FreezeAll);
        return;
    }
    // Lifts the constraints on the first frame of the swing and not again, so constraints set
    // elsewhere during the swing are left as they are.
    if (!isFreeze) {
        need<Body>(&object(), "Body").setConstraints(Constraints::None);
        isFreeze = true;
    }
    const float turn = v3.z > 0.0f ? 1.0f : (v3.z < 0.0f ? -1.0f : 0.0f);
    // Timer is both the time left and a factor of the speed. With RotateSpeed 40 and Timer 2, a
    // frame of 0.02 s turns 1.6 degrees at first and 0.8 once Timer is down to 1, about 80 degrees
    // in all. Lengthening Timer therefore also makes the swing start faster: doubling it gives
    // about four times the angle.
    transform().rotateAround(need(Point, "Point").transform().position(), turn * RotateSpeed * Timer * dt);
    Timer -= dt;
}

}  // namespace trap
