#include "drag/drag_object.h"

#include "gadgets/flip_mirror.h"
#include "platform/engine.h"
#include "platform/overlay.h"
#include "platform/render.h"

namespace trap {

namespace {

constexpr float kButtonDelay = 0.1f;
constexpr float kSwipeHeight = 1.2f;
constexpr float kSamePlace = 1e-10f;  // squared distance under which two positions count as equal

// The world position of `pointer` through the main camera; a scene without one ends the hook.
// A drag follows the pointer that pressed it while that pointer is down, so a second finger (on
// the joystick, say) never moves it; otherwise it reads the primary pointer, as with one mouse.
Vec2 pointerWorld(const Engine& engine, PointerId pointer) {
    const Camera& camera = need(engine.mainCamera(), "main camera");
    const Input& input = engine.input();
    const PointerState& state = input.pointer(pointer);
    const Vec2 pixel = state.held || state.wentUp ? state.position : input.pointerPosition();
    return camera.screenToWorld(pixel, engine.screenSize());
}

OverlayButton& buttonOf(SceneObject& object) { return need<OverlayButton>(&object, "OverlayButton"); }

}  // namespace

void DragObject::describe(TypeBuilder<DragObject>& t) {
    t.about("An object the player drags with the pointer along x, y or freely, within limits; it can snap back, break or turn.");
    t.field("offestX", &DragObject::offestX, Access::Private);
    t.field("offestY", &DragObject::offestY, Access::Private);
    t.field("isDragging", &DragObject::isDragging);
    t.field("isButton", &DragObject::isButton);
    t.field("V3", &DragObject::V3, Access::Private);
    t.field("Timer", &DragObject::Timer, Access::Private);
    t.field("MouseUp", &DragObject::MouseUp, Access::Private);
    t.field("MoveX", &DragObject::MoveX);
    t.field("MoveY", &DragObject::MoveY);
    t.field("Back", &DragObject::Back);
    t.field("UpLimit", &DragObject::UpLimit);
    t.field("DownLimit", &DragObject::DownLimit);
    t.field("LeftLimit", &DragObject::LeftLimit);
    t.field("RightLimit", &DragObject::RightLimit);
    t.field("tran", &DragObject::tran, Access::Private);
    t.field("tranLimitX", &DragObject::tranLimitX, Access::Private);
    t.field("tranLimitY", &DragObject::tranLimitY, Access::Private);
    t.field("MirrorMove", &DragObject::MirrorMove);
    t.field("TouchFalse", &DragObject::TouchFalse);
    t.field("TouchNumber", &DragObject::TouchNumber, Access::Private);
    t.field("FlaseNumber", &DragObject::FlaseNumber);
    t.field("Crack", &DragObject::Crack);
    t.field("SlideY", &DragObject::SlideY);
    t.field("SlideV2", &DragObject::SlideV2, Access::Private);
    t.field("isSlide", &DragObject::isSlide, Access::Private);
    t.field("AlreadyTrun", &DragObject::AlreadyTrun, Access::Private);
}

void DragObject::onCreate() {
    tran = transform().position().xy();
    Timer = kButtonDelay;
}

void DragObject::onPress() {
    pointer_ = engine().pressingPointer();
    if (!isSlide) {
        SlideV2 = pointerWorld(engine(), pointer_);
        isSlide = true;
    }
    if (TouchFalse) {
        ++TouchNumber;
        if (TouchNumber >= FlaseNumber) {
            object().deactivate();
        } else if (TouchNumber == 3) {
            need(Crack, "Crack").activate();
        }
    }
    if (MirrorMove) need<trap::MirrorMove>(&object(), "MirrorMove").isMove = false;
    V3 = transform().position();
    isDragging = true;
    if (MoveX) offestX = pointerWorld(engine(), pointer_).x - transform().position().x;
    if (MoveY) offestY = pointerWorld(engine(), pointer_).y - transform().position().y;
}

void DragObject::onRelease() {
    isSlide = false;
    if (MirrorMove) need<trap::MirrorMove>(&object(), "MirrorMove").isMove = true;
    isDragging = false;
    MouseUp = true;
    if (Back) transform().setPosition({tran.x, tran.y, 0.0f});
}

void DragObject::onFrame() {
    if (isDragging) {
        const Vec3 p = transform().position();
        if (MoveX && MoveY) {
            const Vec2 w = pointerWorld(engine(), pointer_);
            transform().setPosition({w.x - offestX, w.y - offestY, p.z});
        } else if (MoveX) {
            tranLimitX = pointerWorld(engine(), pointer_).x - offestX;
            if (tran.x + LeftLimit <= tranLimitX && tranLimitX <= tran.x + RightLimit)
                transform().setPosition({tranLimitX, p.y, p.z});
        } else if (MoveY) {
            tranLimitY = pointerWorld(engine(), pointer_).y - offestY;
            if (tran.y + DownLimit <= tranLimitY && tranLimitY <= tran.y + UpLimit)
                transform().setPosition({p.x, tranLimitY, p.z});
        }
        const Vec3 d = transform().position() - V3;
        if (d.x * d.x + d.y * d.y + d.z * d.z >= kSamePlace && isButton) buttonOf(object()).setEnabled(false);
        if (SlideY && pointerWorld(engine(), pointer_).y - SlideV2.y > kSwipeHeight && !AlreadyTrun) {
            need<TrunBack>(&object(), "TrunBack").isTrun = true;
            AlreadyTrun = true;
        }
    }
    if (MouseUp && isButton) {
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
    t.field("isDragging", &DragObjectAlways::isDragging);
}

void DragObjectAlways::onPress() {
    pointer_ = engine().pressingPointer();
    const Vec2 w = pointerWorld(engine(), pointer_);
    const Vec3 p = transform().position();
    offest = {w.x - p.x, w.y - p.y, -p.z};
    isDragging = true;
}

void DragObjectAlways::onFrame() {
    if (!isDragging) return;
    const Vec2 w = pointerWorld(engine(), pointer_);
    transform().setPosition({w.x - offest.x, w.y - offest.y, -offest.z});
}

}  // namespace trap
