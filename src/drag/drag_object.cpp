/*
 * Turns a press, a run of frames and a release into a drag in world space. The press records which
 * pointer is used and how far it is from the object; each frame then subtracts that offset from
 * the pointer's current world position to get the object's new place; the release stops this.
 * Since the offsets, the press position and the swipe origin are all taken at the press, no frame
 * may drag before one has happened. The second behaviour uses the same offset method but has no
 * release, so it keeps following.
 */
#include "drag/drag_object.h"

#include "gadgets/flip_mirror.h"
#include "platform/engine.h"
#include "platform/overlay.h"
#include "platform/render.h"

namespace trap {

namespace {

constexpr float kButtonDelay = 0.1f;
constexpr float kSwipeHeight = 1.2f;
// Being a squared distance, this stands for 0.00001 world units; comparing squares avoids a square
// root.
constexpr float kSamePlace = 1e-10f;  // squared distance under which two positions count as equal

// The world position of `pointer` through the main camera; a scene without one ends the hook.
// A drag follows the pointer that pressed it while that pointer is down, so a second finger (on
// the joystick, say) never moves it; otherwise it reads the primary pointer, as with one mouse.
Vec2 pointerWorld(const Engine& engine, PointerId pointer) {
    const Camera& camera = need(engine.mainCamera(), "main camera");
    const Input& input = engine.input();
    const PointerState& state = input.pointer(pointer);
    // The wentUp test covers the frame in which the pointer is lifted; without it that frame could
    // read the primary pointer and pull the object towards another finger.
    const Vec2 pixel = state.held || state.wentUp ? state.position : input.pointerPosition();
    return camera.screenToWorld(pixel, engine.screenSize());
}

OverlayButton& buttonOf(SceneObject& object) { return need<OverlayButton>(&object, "OverlayButton"); }

}  // namespace

void DragObject::describe(TypeBuilder<DragObject>& t) {
    t.about(
        "An object the player drags with the pointer along x, y or freely, within limits; it can snap back, "
        "break or turn.");
    t.field("offestX", &DragObject::offestX, Access::Private);
    t.means("The pointer's world x minus the object's at the press (with MoveX), kept through the drag.");
    t.field("offestY", &DragObject::offestY, Access::Private);
    t.means("The pointer's world y minus the object's at the press (with MoveY), kept through the drag.");
    t.field("isDragging", &DragObject::isDragging);
    t.means("On while the object is held (from the press to its release).");
    t.field("isButton", &DragObject::isButton);
    t.means(
        "The object also carries an overlay button: a drag that moves the object switches it off, and it "
        "comes back a little over 0.1 s after the release.");
    t.field("V3", &DragObject::V3, Access::Private);
    t.means("The object's position at the last press; moving away from it is what switches the button off.");
    t.field("Timer", &DragObject::Timer, Access::Private);
    t.means(
        "Seconds left before the button comes back after a release (0.1, counted only while a release is "
        "pending).");
    t.field("MouseUp", &DragObject::MouseUp, Access::Private);
    t.means("On after a release until the button has been switched back on.");
    t.field("MoveX", &DragObject::MoveX);
    t.means(
        "Drag along x (within LeftLimit and RightLimit); with MoveY too, the drag is free and no limit "
        "applies.");
    t.field("MoveY", &DragObject::MoveY);
    t.means(
        "Drag along y (within DownLimit and UpLimit); with MoveX too, the drag is free and no limit "
        "applies.");
    t.field("Back", &DragObject::Back);
    t.means("On release, the object jumps back to where it stood when the level started (at depth 0).");
    t.field("UpLimit", &DragObject::UpLimit);
    t.means("How far above its level-start y a y-only drag may take it, in world units (end included).");
    t.field("DownLimit", &DragObject::DownLimit);
    t.means(
        "The lowest y a y-only drag may reach, relative to the level-start y (negative allows travel down; "
        "end included).");
    t.field("LeftLimit", &DragObject::LeftLimit);
    t.means(
        "The lowest x an x-only drag may reach, relative to the level-start x (negative allows travel left; "
        "end included).");
    t.field("RightLimit", &DragObject::RightLimit);
    t.means(
        "How far right of its level-start x an x-only drag may take it, in world units (end included). Past "
        "a limit the object waits where it was; it is not clamped.");
    t.field("tran", &DragObject::tran, Access::Private);
    t.means("Where the object stood at creation: the origin of the limits and the place Back returns to.");
    t.field("tranLimitX", &DragObject::tranLimitX, Access::Private);
    t.means("The x the pointer last asked for in an x-only drag; taken only when within the limits.");
    t.field("tranLimitY", &DragObject::tranLimitY, Access::Private);
    t.means("The y the pointer last asked for in a y-only drag; taken only when within the limits.");
    t.field("MirrorMove", &DragObject::MirrorMove);
    t.means(
        "When on, the MirrorMove on this object stops mirroring while the object is held and resumes at the "
        "release.");
    t.field("TouchFalse", &DragObject::TouchFalse);
    t.means(
        "When on, presses are counted: the object vanishes at FlaseNumber presses and shows Crack at the "
        "third.");
    t.field("TouchNumber", &DragObject::TouchNumber, Access::Private);
    t.means("Presses counted so far with TouchFalse.");
    t.field("FlaseNumber", &DragObject::FlaseNumber);
    t.means(
        "With TouchFalse, the press that makes the object vanish (at 3 or fewer the crack is never shown).");
    t.field("Crack", &DragObject::Crack);
    t.means("The object switched on at the third press with TouchFalse.");
    t.field("SlideY", &DragObject::SlideY);
    t.means(
        "An upward swipe of more than 1.2 world units from the press point during a hold turns the object, "
        "once, through the TrunBack on it.");
    t.field("SlideV2", &DragObject::SlideV2, Access::Private);
    t.means("The pointer's world position at the press, from which the swipe is measured.");
    t.field("isSlide", &DragObject::isSlide, Access::Private);
    t.means("On from the press until the release: the press point has been taken.");
    t.field("AlreadyTrun", &DragObject::AlreadyTrun, Access::Private);
    t.means("On once the swipe has turned the object; it never turns by swipe again.");
}

// The starting place is taken once and never updated, so limits do not shift with the object: a
// second drag has the same range as the first.
void DragObject::onCreate() {
    tran = transform().position().xy();
    Timer = kButtonDelay;
}

void DragObject::onPress() {
    // This has to come first, because each pointerWorld call below reads through pointer_.
    pointer_ = engine().pressingPointer();
    if (!isSlide) {
        SlideV2 = pointerWorld(engine(), pointer_);
        isSlide = true;
    }
    // With FlaseNumber 5, press 3 shows Crack, press 4 only counts and press 5 hides the object.
    // The vanishing test comes first, so at FlaseNumber 3 the third press hides the object without
    // needing Crack.
    if (TouchFalse) {
        ++TouchNumber;
        if (TouchNumber >= FlaseNumber) {
            object().deactivate();
        } else if (TouchNumber == 3) {
            need(Crack, "Crack").activate();
        }
    }
    if (MirrorMove) need<trap::MirrorMove>(&object(), "MirrorMove").isMove = false;
    // Taken before any drag frame can move the object, so onFrame can tell a plain click from a
    // real drag.
    V3 = transform().position();
    isDragging = true;
    // Keeping the grab offset stops the object from jumping its centre to the pointer: pressed at
    // x 5 with the object at 4.5, the offset is 0.5, and a pointer at 7 puts the object at 6.5. An
    // axis that is off keeps its old offset, which onFrame does not read.
    if (MoveX) offestX = pointerWorld(engine(), pointer_).x - transform().position().x;
    if (MoveY) offestY = pointerWorld(engine(), pointer_).y - transform().position().y;
}

// Ends the hold and leaves the button's return to onFrame, which sees MouseUp. Mirroring is
// switched on here whatever its state was before the press.
void DragObject::onRelease() {
    isSlide = false;
    if (MirrorMove) need<trap::MirrorMove>(&object(), "MirrorMove").isMove = true;
    isDragging = false;
    MouseUp = true;
    // Dragging is already off at this point, so the next frame does not overwrite the jump back.
    // The starting place holds only x and y, which is why depth is written as 0.
    if (Back) transform().setPosition({tran.x, tran.y, 0.0f});
}

void DragObject::onFrame() {
    if (isDragging) {
        const Vec3 p = transform().position();
        // Both axes have to be tested first; otherwise the MoveX branch would catch this case and
        // y would stay fixed.
        if (MoveX && MoveY) {
            const Vec2 w = pointerWorld(engine(), pointer_);
            transform().setPosition({w.x - offestX, w.y - offestY, p.z});
        } else if (MoveX) {
            tranLimitX = pointerWorld(engine(), pointer_).x - offestX;
            // With a start x of 2, LeftLimit -1 and RightLimit 3, the range is 1 to 5. If the
            // object is at 4 and the pointer then asks for 6, nothing is written and it stays at 4
            // instead of going to 5. With both limits left at 0, only the start x itself passes.
            if (tran.x + LeftLimit <= tranLimitX && tranLimitX <= tran.x + RightLimit)
                transform().setPosition({tranLimitX, p.y, p.z});
        } else if (MoveY) {
            tranLimitY = pointerWorld(engine(), pointer_).y - offestY;
            if (tran.y + DownLimit <= tranLimitY && tranLimitY <= tran.y + UpLimit)
                transform().setPosition({p.x, tranLimitY, p.z});
        }
        // Measured after this frame's move and against the press position, not the last frame's.
        // Bringing the object back to where it was pressed therefore does not switch the button on
        // again; only the release path below does.
        const Vec3 d = transform().position() - V3;
        if (d.x * d.x + d.y * d.y + d.z * d.z >= kSamePlace && isButton) buttonOf(object()).setEnabled(false);
        // The swipe follows the pointer, not the object, so it works even with MoveX and MoveY
        // off. Pressed at y 0.5, the turn comes once the pointer is above 1.7. AlreadyTrun is not
        // cleared on release, which limits this to one turn.
        if (SlideY && pointerWorld(engine(), pointer_).y - SlideV2.y > kSwipeHeight && !AlreadyTrun) {
            need<TrunBack>(&object(), "TrunBack").isTrun = true;
            AlreadyTrun = true;
        }
    }
    if (MouseUp && isButton) {
        // The test comes before the subtraction, so the button returns one frame after Timer drops
        // below 0. At 0.04 s a frame, Timer goes 0.1, 0.06, 0.02, -0.02, and the fourth frame
        // switches the button on and refills Timer for the next release.
        if (Timer < 0.0f) {
            MouseUp = false;
            buttonOf(object()).setEnabled(true);
            Timer = kButtonDelay;
        } else {
            Timer -= engine().deltaTime();
        }
    }
}

void DragObjectAlways::describe(TypeBuilder<DragObjectAlways>& t) {
    t.about("Once pressed, follows the pointer for the rest of the level.");
    t.field("offest", &DragObjectAlways::offest, Access::Private);
    t.means(
        "The pointer's world position minus the object's at the press; the object keeps this offset while it "
        "follows.");
    t.field("isDragging", &DragObjectAlways::isDragging);
    t.means(
        "On for good from the first press: the object follows the pointer every frame for the rest of the "
        "level.");
}

// A later press takes a new pointer and a new offset, so the object can be grabbed again at
// another spot without jumping.
void DragObjectAlways::onPress() {
    pointer_ = engine().pressingPointer();
    const Vec2 w = pointerWorld(engine(), pointer_);
    const Vec3 p = transform().position();
    // Depth is stored negated so that onFrame can treat it like the other axes with a pointer
    // depth of 0: an object at z 3 stores -3, and negating that gives 3 back.
    offest = {w.x - p.x, w.y - p.y, -p.z};
    isDragging = true;
}

// The finger may be lifted while this goes on; pointerWorld then falls back to the primary
// pointer, and the object follows that one with the same offset.
void DragObjectAlways::onFrame() {
    if (!isDragging) return;
    const Vec2 w = pointerWorld(engine(), pointer_);
    transform().setPosition({w.x - offest.x, w.y - offest.y, -offest.z});
}

}  // namespace trap
