/*
 * Drags an overlay element by writing pointer pixels, less the offset taken at the press, straight
 * to its transform. A press first applies the optional object swap and jump, and only then records
 * the position and offsets that the drag works from. Each frame moves the element while it is held
 * and, separately, counts down to switching its button back on after a release. The press position
 * links the two: leaving it disables the button, and the release starts the way back.
 */
#include "drag/drag_object_ui.h"

#include "platform/engine.h"
#include "platform/overlay.h"

namespace trap {

void DragObjectUI::describe(TypeBuilder<DragObjectUI>& t) {
    t.about(
        "An overlay element dragged with the pointer in screen pixels, along one axis within limits or "
        "freely.");
    t.field("offestX", &DragObjectUI::offestX, Access::Private);
    t.means("The pointer's x minus the element's at the press (with MoveX), in pixels.");
    t.field("offestY", &DragObjectUI::offestY, Access::Private);
    t.means("The pointer's y minus the element's at the press (with MoveY), in pixels.");
    t.field("isDragging", &DragObjectUI::isDragging, Access::Private);
    t.means("On while the element is held (from the press to its release).");
    t.field("isButton", &DragObjectUI::isButton);
    t.means(
        "The element is also an overlay button: a drag that moves it switches the button off, and it comes "
        "back a little over 0.1 s after the release.");
    t.field("V3", &DragObjectUI::V3, Access::Private);
    t.means(
        "The element's position at the last press, after any TouchTp jump; moving away from it is what "
        "switches the button off.");
    t.field("Timer", &DragObjectUI::Timer, Access::Private);
    t.means(
        "Seconds left before the button comes back after a release (0.1, counted only while a release is "
        "pending).");
    t.field("MouseUp", &DragObjectUI::MouseUp, Access::Private);
    t.means("On after a release until the button has been switched back on.");
    t.field("MoveX", &DragObjectUI::MoveX);
    t.means(
        "Drag along x (within LeftLimit and RightLimit); with MoveY too, the drag is free and no limit "
        "applies.");
    t.field("MoveY", &DragObjectUI::MoveY);
    t.means(
        "Drag along y (within DownLimit and UpLimit); with MoveX too, the drag is free and no limit "
        "applies.");
    t.field("Back", &DragObjectUI::Back);
    t.means(
        "On release, the element jumps back to where it stood when the level started (at depth 0), even "
        "after a TouchTp jump.");
    t.field("tran", &DragObjectUI::tran, Access::Private);
    t.means(
        "Where the element stood at creation, in pixels: the origin of the limits and the place Back returns "
        "to.");
    t.field("UpLimit", &DragObjectUI::UpLimit);
    t.means(
        "The largest y a y-only drag may reach, relative to the start, in pixels (end included); y grows "
        "down the screen, so this is the limit downward.");
    t.field("DownLimit", &DragObjectUI::DownLimit);
    t.means(
        "The smallest y a y-only drag may reach, relative to the start, in pixels (end included; negative "
        "allows travel up the screen).");
    t.field("LeftLimit", &DragObjectUI::LeftLimit);
    t.means(
        "The smallest x an x-only drag may reach, relative to the start, in pixels (end included; negative "
        "allows travel left).");
    t.field("RightLimit", &DragObjectUI::RightLimit);
    t.means(
        "The largest x an x-only drag may reach, relative to the start, in pixels (end included). Past a "
        "limit the element waits where it was; it is not clamped.");
    t.field("tranLimitX", &DragObjectUI::tranLimitX, Access::Private);
    t.means("The x the pointer last asked for in an x-only drag; taken only when within the limits.");
    t.field("tranLimitY", &DragObjectUI::tranLimitY, Access::Private);
    t.means("The y the pointer last asked for in a y-only drag; taken only when within the limits.");
    t.field("TouchTp", &DragObjectUI::TouchTp);
    t.means("Each press makes the element jump, first to Point1, then Point2, then Point1 again, and so on.");
    t.field("TouchNumber", &DragObjectUI::TouchNumber, Access::Private);
    t.means("Presses counted for TouchTp; odd ones go to Point1, even ones to Point2.");
    t.field("Point1", &DragObjectUI::Point1);
    t.means("Where odd-numbered presses put the element, with TouchTp.");
    t.field("Point2", &DragObjectUI::Point2);
    t.means("Where even-numbered presses put the element, with TouchTp.");
    t.field("TouchBack", &DragObjectUI::TouchBack);
    t.means(
        "Each press sets which of Obj1 and Obj2 is shown, as N or S say (the same every press, not a "
        "toggle).");
    t.field("N", &DragObjectUI::N);
    t.means("With TouchBack, a press hides Obj1 and shows Obj2.");
    t.field("S", &DragObjectUI::S);
    t.means("With TouchBack and N off, a press shows Obj1 and hides Obj2.");
    t.field("Obj1", &DragObjectUI::Obj1);
    t.needed();
    t.means("The first object of the TouchBack swap.");
    t.field("Obj2", &DragObjectUI::Obj2);
    t.needed();
    t.means("The second object of the TouchBack swap.");
}

// A drag follows the pointer that pressed it while that pointer is down, so a second finger (on
// the joystick, say) never moves the element; otherwise it reads the primary pointer, as with
// one mouse.
Vec2 DragObjectUI::pointerPixel() const {
    const Input& input = engine().input();
    const PointerState& state = input.pointer(pointer_);
    // The position is returned in pixels without conversion, so offsets and limits can be added to
    // and compared with element positions directly. The lift frame still counts as the pressing
    // pointer through wentUp.
    return state.held || state.wentUp ? state.position : input.pointerPosition();
}

void DragObjectUI::onCreate() {
    const Vec3 p = transform().position();
    // Only x and y are kept, as the limits and the return on release use no depth from here.
    tran = {p.x, p.y};
    Timer = 0.1f;
}

// The order matters: the pointer is recorded before pointerPixel reads it, and the jump is made
// before the position and offsets are taken. Offsets from before the jump would make the next drag
// frame pull the element away from the point it had just reached.
void DragObjectUI::onPress() {
    pointer_ = engine().pressingPointer();
    if (TouchBack) {
        // N wins when both flags are on; with neither on, the press leaves both objects as they
        // are and needs neither of them.
        if (N) {
            need(Obj1, "Obj1").deactivate();
            need(Obj2, "Obj2").activate();
        } else if (S) {
            need(Obj1, "Obj1").activate();
            need(Obj2, "Obj2").deactivate();
        }
    }
    if (TouchTp) {
        ++TouchNumber;
        // The count is raised before this test, so the first press is number 1 and goes to Point1,
        // and the second goes to Point2. Only the chosen point is looked up, so Point2 is not
        // needed until the second press.
        SceneObject& target = TouchNumber % 2 != 0 ? need(Point1, "Point1") : need(Point2, "Point2");
        transform().setPosition(target.transform().position());
    }
    // Read after the jump, so that the jump alone does not count as a drag and switch the button
    // off.
    V3 = transform().position();
    isDragging = true;
    const Vec2 pointer = pointerPixel();
    if (MoveX) offestX = pointer.x - transform().position().x;
    if (MoveY) offestY = pointer.y - transform().position().y;
}

// Clearing isDragging stops the next frame from dragging the element away from its starting place
// again. The button is not touched here; MouseUp hands that to onFrame.
void DragObjectUI::onRelease() {
    isDragging = false;
    MouseUp = true;
    if (Back) transform().setPosition({tran.x, tran.y, 0.0f});
}

void DragObjectUI::onFrame() {
    if (isDragging) drag();
    // The countdown runs only for a button with a release pending. On an element that is not a
    // button, MouseUp stays on after the first release and Timer keeps its full value.
    if (!MouseUp || !isButton) return;
    // Tested before subtracting: at 0.03 s a frame, Timer goes 0.1, 0.07, 0.04, 0.01, -0.02, and
    // the fifth frame switches the button on. The refill makes the next release wait the full
    // delay again.
    if (Timer < 0.0f) {
        MouseUp = false;
        need<OverlayButton>(&object(), "button").setEnabled(true);
        Timer = 0.1f;
    } else {
        Timer -= engine().deltaTime();
    }
}

// Places the element for one frame of the hold and then checks whether it has left its press
// position. It relies on the offsets from onPress, so it runs only while isDragging is on.
void DragObjectUI::drag() {
    const Vec2 pointer = pointerPixel();
    const Vec3 p = transform().position();
    if (MoveX && MoveY) {
        transform().setPosition({pointer.x - offestX, pointer.y - offestY, p.z});
    } else if (MoveX) {
        tranLimitX = pointer.x - offestX;
        // A request outside the range writes nothing, so a fast pointer can leave the element
        // short of the limit. From a start x of 200 with RightLimit 100, an element at 280 stays
        // there when asked for 310.
        if (tranLimitX >= tran.x + LeftLimit && tranLimitX <= tran.x + RightLimit)
            transform().setPosition({tranLimitX, p.y, p.z});
    } else if (MoveY) {
        tranLimitY = pointer.y - offestY;
        // With a start y of 300, DownLimit -20 and UpLimit 50, the element may stand from 280 to
        // 350. Swapping the two limits here would give an empty range.
        if (tranLimitY >= tran.y + DownLimit && tranLimitY <= tran.y + UpLimit)
            transform().setPosition({p.x, tranLimitY, p.z});
    }
    // Read again after the writes above, since p still holds the position from before this frame's
    // move.
    const Vec3 now = transform().position();
    const float dx = now.x - V3.x;
    const float dy = now.y - V3.y;
    const float dz = now.z - V3.z;
    // The engine's vector equality: within a squared distance of 1e-10 counts as not moved.
    if (dx * dx + dy * dy + dz * dz >= 1e-10f && isButton)
        need<OverlayButton>(&object(), "button").setEnabled(false);
}

}  // namespace trap
