#include "drag/drag_object_ui.h"

#include "platform/engine.h"
#include "platform/overlay.h"

namespace trap {

void DragObjectUI::describe(TypeBuilder<DragObjectUI>& t) {
    t.about("An overlay element dragged with the pointer in screen pixels, along one axis within limits or freely.");
    t.field("offestX", &DragObjectUI::offestX, Access::Private);
    t.field("offestY", &DragObjectUI::offestY, Access::Private);
    t.field("isDragging", &DragObjectUI::isDragging, Access::Private);
    t.field("isButton", &DragObjectUI::isButton);
    t.field("V3", &DragObjectUI::V3, Access::Private);
    t.field("Timer", &DragObjectUI::Timer, Access::Private);
    t.field("MouseUp", &DragObjectUI::MouseUp, Access::Private);
    t.field("MoveX", &DragObjectUI::MoveX);
    t.field("MoveY", &DragObjectUI::MoveY);
    t.field("Back", &DragObjectUI::Back);
    t.field("tran", &DragObjectUI::tran, Access::Private);
    t.field("UpLimit", &DragObjectUI::UpLimit);
    t.field("DownLimit", &DragObjectUI::DownLimit);
    t.field("LeftLimit", &DragObjectUI::LeftLimit);
    t.field("RightLimit", &DragObjectUI::RightLimit);
    t.field("tranLimitX", &DragObjectUI::tranLimitX, Access::Private);
    t.field("tranLimitY", &DragObjectUI::tranLimitY, Access::Private);
    t.field("TouchTp", &DragObjectUI::TouchTp);
    t.field("TouchNumber", &DragObjectUI::TouchNumber, Access::Private);
    t.field("Point1", &DragObjectUI::Point1);
    t.field("Point2", &DragObjectUI::Point2);
    t.field("TouchBack", &DragObjectUI::TouchBack);
    t.field("N", &DragObjectUI::N);
    t.field("S", &DragObjectUI::S);
    t.field("Obj1", &DragObjectUI::Obj1);
    t.needed();
    t.field("Obj2", &DragObjectUI::Obj2);
    t.needed();
}

// A drag follows the pointer that pressed it while that pointer is down, so a second finger (on
// the joystick, say) never moves the element; otherwise it reads the primary pointer, as with
// one mouse.
Vec2 DragObjectUI::pointerPixel() const {
    const Input& input = engine().input();
    const PointerState& state = input.pointer(pointer_);
    return state.held || state.wentUp ? state.position : input.pointerPosition();
}

void DragObjectUI::onCreate() {
    const Vec3 p = transform().position();
    tran = {p.x, p.y};
    Timer = 0.1f;
}

void DragObjectUI::onPress() {
    pointer_ = engine().pressingPointer();
    if (TouchBack) {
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
        SceneObject& target = TouchNumber % 2 != 0 ? need(Point1, "Point1") : need(Point2, "Point2");
        transform().setPosition(target.transform().position());
    }
    V3 = transform().position();
    isDragging = true;
    const Vec2 pointer = pointerPixel();
    if (MoveX) offestX = pointer.x - transform().position().x;
    if (MoveY) offestY = pointer.y - transform().position().y;
}

void DragObjectUI::onRelease() {
    isDragging = false;
    MouseUp = true;
    if (Back) transform().setPosition({tran.x, tran.y, 0.0f});
}

void DragObjectUI::onFrame() {
    if (isDragging) drag();
    if (!MouseUp || !isButton) return;
    if (Timer < 0.0f) {
        MouseUp = false;
        need<OverlayButton>(&object(), "button").setEnabled(true);
        Timer = 0.1f;
    } else {
        Timer -= engine().deltaTime();
    }
}

void DragObjectUI::drag() {
    const Vec2 pointer = pointerPixel();
    const Vec3 p = transform().position();
    if (MoveX && MoveY) {
        transform().setPosition({pointer.x - offestX, pointer.y - offestY, p.z});
    } else if (MoveX) {
        tranLimitX = pointer.x - offestX;
        if (tranLimitX >= tran.x + LeftLimit && tranLimitX <= tran.x + RightLimit)
            transform().setPosition({tranLimitX, p.y, p.z});
    } else if (MoveY) {
        tranLimitY = pointer.y - offestY;
        if (tranLimitY >= tran.y + DownLimit && tranLimitY <= tran.y + UpLimit)
            transform().setPosition({p.x, tranLimitY, p.z});
    }
    const Vec3 now = transform().position();
    const float dx = now.x - V3.x;
    const float dy = now.y - V3.y;
    const float dz = now.z - V3.z;
    // The engine's vector equality: within a squared distance of 1e-10 counts as not moved.
    if (dx * dx + dy * dy + dz * dz >= 1e-10f && isButton) need<OverlayButton>(&object(), "button").setEnabled(false);
}

}  // namespace trap
