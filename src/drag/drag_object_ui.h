// An overlay element the player drags with the pointer, in screen pixels (y down, the pointer's
// own space; no camera is involved): along one axis within limits measured from where the element
// started, or freely; optionally back to the start on release. A press can also make it jump
// between two marked places or choose which of two objects is shown. When the element is a
// button, a drag that moves it switches the button off until a little after the release.
#pragma once

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/reflect.h"

namespace trap {

class DragObjectUI : public Behaviour {
public:
    static void describe(TypeBuilder<DragObjectUI>& t);
    void onCreate() override;
    void onFrame() override;
    void onPress() override;
    void onRelease() override;

    bool isButton = false;
    bool MoveX = false;
    bool MoveY = false;
    bool Back = false;
    // Bounds relative to the starting place, pixels, both ends included. y grows down the screen,
    // so UpLimit bounds the larger y values.
    float UpLimit = 0.0f;
    float DownLimit = 0.0f;
    float LeftLimit = 0.0f;
    float RightLimit = 0.0f;
    bool TouchTp = false;
    SceneObject* Point1 = nullptr;  // where odd-numbered presses put it
    SceneObject* Point2 = nullptr;  // where even-numbered presses put it
    bool TouchBack = false;
    bool N = false;  // a press hides Obj1 and shows Obj2
    bool S = false;  // (without N) a press shows Obj1 and hides Obj2
    SceneObject* Obj1 = nullptr;
    SceneObject* Obj2 = nullptr;

private:
    void drag();
    [[nodiscard]] Vec2 pointerPixel() const;

    float offestX = 0.0f;
    float offestY = 0.0f;
    bool isDragging = false;
    Vec3 V3{};  // position at the last press, after its jump
    float Timer = 0.0f;
    bool MouseUp = false;  // a release waits to switch the button back on
    Vec2 tran{};           // the starting place
    float tranLimitX = 0.0f;
    float tranLimitY = 0.0f;
    int TouchNumber = 0;
    PointerId pointer_ = kNoPointer;  // the mouse or finger of the current press
};

}  // namespace trap
