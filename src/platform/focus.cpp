/*
 * Moves one focus between overlay buttons from a frame's latched input. stepFocus takes the
 * previous focus and returns the next, so nothing is stored here and the caller must pass the
 * result back on the following frame. Both showing and moving the focus filter the scene's objects
 * through candidate(), which also drops a focus that stopped qualifying. A press takes precedence
 * over a direction given in the same frame.
 */
#include "platform/focus.h"

#include <cmath>
#include <limits>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/overlay.h"
#include "platform/scene.h"

namespace trap {

namespace {

struct Candidate {
    OverlayButton* button = nullptr;
    Vec2 centre{};
};

// The button on `o` that the focus may sit on, with the centre of its area, if it is pressable
// and at least partly on screen.
bool candidate(const SceneObject& o, Vec2 screen, Vec2 reference, Candidate& out) {
    auto* button = o.get<OverlayButton>();
    if (button == nullptr || !button->pressable()) return false;
    const auto* rect = o.get<OverlayRect>();
    if (rect == nullptr || !rect->live()) return false;
    const OverlayRect::Box box = rect->box(screen, reference);
    // The comparisons are strict, so a box that only touches a screen edge still counts as on
    // screen.
    if (box.max.x < 0.0f || box.max.y < 0.0f || box.min.x > screen.x || box.min.y > screen.y) return false;
    out = {button, (box.min + box.max) * 0.5f};
    return true;
}

// Null is fine, but a non-null button must still exist, because its object is read before any
// other test.
bool stillThere(const Engine& engine, const OverlayButton* focused) {
    Candidate c;
    return focused != nullptr &&
           candidate(focused->object(), engine.screenSize(), engine.settings().referenceResolution, c);
}

}  // namespace

OverlayButton* stepFocus(Engine& engine, OverlayButton* focused) {
    if (!engine.hasScene()) return nullptr;
    const Input& in = engine.input();
    for (PointerId p = 0; p < kPointers; ++p)
        if (in.pointer(p).wentDown) return nullptr;
    if (!stillThere(engine, focused)) focused = nullptr;

    Vec2 direction{};
    if (in.keyDown(Key::Left)) direction = {-1.0f, 0.0f};
    else if (in.keyDown(Key::Right)) direction = {1.0f, 0.0f};
    else if (in.keyDown(Key::Up)) direction = {0.0f, -1.0f};  // screen y is down
    else if (in.keyDown(Key::Down)) direction = {0.0f, 1.0f};
    const bool press = in.keyDown(Key::Enter) || in.padButtonDown(PadButton::South);
    if (direction == Vec2{} && !press) return focused;

    const Vec2 screen = engine.screenSize();
    const Vec2 reference = engine.settings().referenceResolution;
    if (focused == nullptr) {
        // The first input only shows the focus, so nothing is pressed unseen.
        for (SceneObject* o : engine.scene().objects()) {
            Candidate c;
            if (candidate(*o, screen, reference, c)) return c.button;
        }
        return nullptr;
    }
    if (press) {
        focused->click();
        // The click can change what qualifies, so the button is tested again before it keeps the
        // focus.
        return stillThere(engine, focused) ? focused : nullptr;
    }
    Candidate from;
    candidate(focused->object(), screen, reference, from);
    OverlayButton* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (SceneObject* o : engine.scene().objects()) {
        Candidate c;
        if (!candidate(*o, screen, reference, c) || c.button == focused) continue;
        const Vec2 v = c.centre - from.centre;
        const float along = v.x * direction.x + v.y * direction.y;
        // Skips buttons behind the focus or less than about half a pixel ahead of it.
        if (along <= 0.5f) continue;
        const float across = std::fabs(v.x * direction.y - v.y * direction.x);
        // Sideways distance costs double: a button 100 ahead in line scores 100 and beats one 60
        // ahead and 30 aside, which scores 120. On a tie the earlier object stays.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = c.button;
        }
    }
    return best != nullptr ? best : focused;
}

}  // namespace trap
