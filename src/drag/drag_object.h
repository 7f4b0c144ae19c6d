// Dragging level pieces in the world with the pointer (the mouse, or a finger). The pointer's
// world position comes from the main camera's screen-to-world conversion, read afresh at each
// use, so a camera that moves during a drag carries the held object along. Positions are written
// on the transform, not through a physics body. The engine sends the press when the pointer goes
// down over the object's collider and the release when that press ends, wherever the pointer is.
#pragma once

#include "platform/input.h"
#include "platform/math.h"
#include "platform/reflect.h"

namespace trap {

// The general drag: along x, along y (each within limits from the level-start place, no
// clamping) or freely; optionally back to the start on release, gone after FlaseNumber presses
// (Crack shown at the third), turned once by an upward swipe (the TrunBack on the object),
// pausing the object's MirrorMove while held, and switching its overlay button off while moved.
class DragObject : public Behaviour {
public:
    static void describe(TypeBuilder<DragObject>& t);
    void onCreate() override;
    void onFrame() override;
    void onPress() override;
    void onRelease() override;

    bool isDragging = false;
    bool isButton = false;
    bool MoveX = false;
    bool MoveY = false;
    bool Back = false;
    float UpLimit = 0.0f;
    float DownLimit = 0.0f;
    float LeftLimit = 0.0f;
    float RightLimit = 0.0f;
    bool MirrorMove = false;
    bool TouchFalse = false;
    int FlaseNumber = 0;
    SceneObject* Crack = nullptr;
    bool SlideY = false;

private:
    float offestX = 0.0f;
    float offestY = 0.0f;
    Vec3 V3{};
    float Timer = 0.0f;
    bool MouseUp = false;
    Vec2 tran{};
    float tranLimitX = 0.0f;
    float tranLimitY = 0.0f;
    int TouchNumber = 0;
    Vec2 SlideV2{};
    bool isSlide = false;
    bool AlreadyTrun = false;
    PointerId pointer_ = kNoPointer;  // the mouse or finger of the current press
};

// Once pressed, follows the pointer for the rest of the level, keeping the offset it had at the
// press; nothing lets go of it.
class DragObjectAlways : public Behaviour {
public:
    static void describe(TypeBuilder<DragObjectAlways>& t);
    void onFrame() override;
    void onPress() override;

    bool isDragging = false;

private:
    Vec3 offest{};
    PointerId pointer_ = kNoPointer;  // the mouse or finger of the press
};

}  // namespace trap
