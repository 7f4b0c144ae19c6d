/*
 * Places, orders and hit-tests the screen-space elements and runs the calls bound to a button. The
 * object's transform is shared state: commit() writes an element's centre there and remembers it,
 * so a later difference between the two counts as a move made by code and is rescaled at the next
 * layout. presentationFrameStart() starts a layout when the scene's mark no longer matches;
 * layoutOverlay() then computes the placements of unplaced elements before committing them. Draw
 * order and pointer lookup use the same ranking, so a blocking element drawn on top also gets the
 * pointer.
 */
#include "platform/overlay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/joystick.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sound.h"

namespace trap {

// The smaller ratio wins, so the whole reference layout fits: an 800x600 reference on a 1600x900
// screen gives min(2, 1.5) = 1.5. A zero or negative reference side returns 1 before any division.
float OverlayRect::scaleFor(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

// The anchor follows the real screen and only the offset is scaled. With anchor (1, 0), offset
// (-50, 30), a 1600x900 screen and scale 1.5, the centre is (1525, 45).
Vec2 OverlayRect::anchoredCentre(Vec2 screen, Vec2 reference) const {
    const float s = scaleFor(screen, reference);
    return {desc.anchor.x * screen.x + desc.offset.x * s, desc.anchor.y * screen.y + desc.offset.y * s};
}

Vec2 OverlayRect::centre(Vec2 screen, Vec2 reference) const {
    const Vec2 anchored = anchoredCentre(screen, reference);
    if (!placed_) return anchored;
    // The displacement is in pixels of the last placement's scale, so it is converted to this
    // screen's: 30 pixels moved at scale 1.5 become 15 at 0.75. A last scale of zero cannot be
    // divided by, so the move is then kept as it is.
    return anchored +
           displacement() * (placedScale_ > 0.0f ? scaleFor(screen, reference) / placedScale_ : 1.0f);
}

// How far code has moved the element from its anchored place, in the last placement's pixels.
Vec2 OverlayRect::displacement() const {
    // carried_ holds moves already folded into placedAt_ by earlier layouts; the difference adds
    // what has happened since. Dropping either part would lose a drag at the next resize.
    return carried_ + (object().transform().position().xy() - placedAt_);
}

OverlayRect::Box OverlayRect::box(Vec2 screen, Vec2 reference) const {
    const float s = scaleFor(screen, reference);
    const Vec3 scale = object().transform().lossyScale();
    // fabs keeps min below max for an object mirrored by a negative scale, without which
    // contains() would reject every point.
    const Vec2 half{desc.size.x * s * std::fabs(scale.x) * 0.5f, desc.size.y * s * std::fabs(scale.y) * 0.5f};
    const Vec2 c = centre(screen, reference);
    return {c - half, c + half};
}

OverlayRect::Placement OverlayRect::placement(Vec2 screen, Vec2 reference) const {
    const float scale = scaleFor(screen, reference);
    const Vec2 carried =
        placed_ ? displacement() * (placedScale_ > 0.0f ? scale / placedScale_ : 1.0f) : Vec2{};
    return {anchoredCentre(screen, reference) + carried, carried, scale};
}

// Call it only with a placement computed beforehand: displacement() reads the fields overwritten
// here. The z of the transform is preserved.
void OverlayRect::commit(const Placement& p, Vec2 screen) {
    Transform& t = object().transform();
    t.setPosition({p.centre.x, p.centre.y, t.position().z});
    placed_ = true;
    placedFor_ = screen;
    placedAt_ = p.centre;
    placedScale_ = p.scale;
    carried_ = p.carried;
}

bool OverlayRect::placedFor(Vec2 screen) const { return placed_ && placedFor_ == screen; }

void OverlayRect::place(Vec2 screen, Vec2 reference) {
    if (!placedFor(screen)) commit(placement(screen, reference), screen);
}

bool OverlayRect::live() const { return enabled() && object().activeInHierarchy(); }

void layoutOverlay(Scene& scene, Vec2 screen, Vec2 reference) {
    // Every element's new place is worked out before any moves: moving a parent carries its
    // children along, which must not count as their own displacement. Load order then writes
    // parents before children.
    std::vector<std::pair<OverlayRect*, OverlayRect::Placement>> moves;
    for (OverlayRect* r : scene.overlayRects())
        if (!r->placedFor(screen)) moves.emplace_back(r, r->placement(screen, reference));
    for (const auto& [r, p] : moves) r->commit(p, screen);
}

std::vector<OverlayRect*> overlayInDrawOrder(const Scene& scene) {
    std::vector<OverlayRect*> out;
    for (OverlayRect* r : scene.overlayRects())
        if (r->live()) out.push_back(r);
    // The sort must be stable, since elements of equal order have to keep the load order in which
    // the scene lists them.
    std::stable_sort(out.begin(), out.end(), [](const OverlayRect* a, const OverlayRect* b) {
        return a->desc.order < b->desc.order;
    });
    return out;
}

OverlayRect* overlayAt(const Scene& scene, Vec2 pixel, Vec2 screen, Vec2 reference) {
    // The last in draw order among those under the pixel: the highest order, and among equal
    // orders the latest in load order. One pass, nothing collected.
    OverlayRect* top = nullptr;
    for (OverlayRect* r : scene.overlayRects()) {
        if (!r->live() || !r->desc.blocksPointer || !r->box(screen, reference).contains(pixel)) continue;
        // The >= lets a later element of equal order replace an earlier one, matching the draw
        // order; a plain > would pick the one drawn underneath.
        if (top == nullptr || r->desc.order >= top->desc.order) top = r;
    }
    return top;
}

// ---- OverlayButton ----

bool OverlayButton::pressable() const {
    return desc.interactable && enabled() && object().activeInHierarchy();
}

void OverlayButton::onActivityChanged() {
    // Clears the press when the button is disabled or hidden, so it does not come back still
    // looking held down.
    if (!enabled() || !object().activeInHierarchy()) pressed_ = false;
}

void OverlayButton::click() {
    if (!pressable()) return;
    Engine& engine = this->engine();
    for (const Binding& binding : desc.onClick) {
        // A binding without a target calls a behaviour on the button's own object.
        SceneObject& target = binding.target != nullptr ? *binding.target : object();
        const TypeInfo* type = engine.registry().find(binding.behaviour);
        Behaviour* receiver =
            type == nullptr ? nullptr : target.firstWhere<Behaviour>([&](const Behaviour& b) {
                // Matches the registered type itself and takes the first such behaviour, enabled
                // or not.
                return engine.registry().of(b) == type;
            });
        const bool found = receiver != nullptr && type->method(binding.method) != nullptr;
        if (found)
            EngineInternal::callHook(engine, *receiver, "click",
                                     [&] { engine.callMethod(*receiver, binding.method, binding.arg); });
        // One flag serves the whole button: after the first failed binding is logged, later
        // failures are silent, while the remaining bindings still run.
        if (!found && !warned_) {
            warned_ = true;
            engine.log().line("button '" + object().name() + "': no " + binding.behaviour + "." +
                              binding.method + " on '" + target.name() + "'");
        }
    }
}

void presentationFrameStart(Engine& engine) {
    if (!engine.hasScene()) return;
    Scene& scene = engine.scene();
    const Vec2 screen = engine.screenSize();
    auto& mark = SceneInternal::overlayLayoutMark(scene);
    // Laid out again only when an element was added or the screen size changed: nothing else
    // unplaces an element.
    if (mark.version != SceneInternal::overlayVersion(scene) || mark.width != screen.x ||
        mark.height != screen.y) {
        layoutOverlay(scene, screen, engine.settings().referenceResolution);
        mark = {SceneInternal::overlayVersion(scene), screen.x, screen.y};
    }
    // These two run on every call that has a scene, whether or not a layout was needed.
    wakeSounds(engine.scene());
    feedJoysticks(engine);
}

}  // namespace trap
