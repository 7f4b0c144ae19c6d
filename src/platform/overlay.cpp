#include "platform/overlay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sound.h"

namespace trap {

namespace {

OverlayRect* rectOf(const SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* r = exactly<OverlayRect>(c)) return r;
    return nullptr;
}

}  // namespace

float OverlayRect::scaleFor(Vec2 screen, Vec2 reference) {
    if (reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

Vec2 OverlayRect::anchoredCentre(Vec2 screen, Vec2 reference) const {
    const float s = scaleFor(screen, reference);
    return {desc.anchor.x * screen.x + desc.offset.x * s, desc.anchor.y * screen.y + desc.offset.y * s};
}

Vec2 OverlayRect::centre(Vec2 screen, Vec2 reference) const {
    const Vec2 anchored = anchoredCentre(screen, reference);
    if (!placed_) return anchored;
    return anchored +
           displacement() * (placedScale_ > 0.0f ? scaleFor(screen, reference) / placedScale_ : 1.0f);
}

// How far code has moved the element from its anchored place, in the last placement's pixels.
Vec2 OverlayRect::displacement() const {
    return carried_ + (object().transform().position().xy() - placedAt_);
}

OverlayRect::Box OverlayRect::box(Vec2 screen, Vec2 reference) const {
    const float s = scaleFor(screen, reference);
    const Vec3 scale = object().transform().lossyScale();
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

void OverlayRect::commit(const Placement& p, Vec2 screen) {
    Transform& t = object().transform();
    t.setPosition({p.centre.x, p.centre.y, t.position().z});
    placed_ = true;
    placedFor_ = screen;
    placedAt_ = p.centre;
    placedScale_ = p.scale;
    carried_ = p.carried;
}

bool OverlayRect::placedFor(Vec2 screen) const {
    return placed_ && placedFor_ == screen;
}

void OverlayRect::place(Vec2 screen, Vec2 reference) {
    if (!placedFor(screen)) commit(placement(screen, reference), screen);
}

bool OverlayRect::live() const {
    return enabled() && object().activeInHierarchy();
}

void layoutOverlay(Scene& scene, Vec2 screen, Vec2 reference) {
    // Every element's new place is worked out before any moves: moving a parent carries its
    // children along, which must not count as their own displacement. Load order then writes
    // parents before children.
    std::vector<std::pair<OverlayRect*, OverlayRect::Placement>> moves;
    for (auto* o : scene.objects())
        if (auto* r = rectOf(*o); r != nullptr && !r->placedFor(screen))
            moves.emplace_back(r, r->placement(screen, reference));
    for (const auto& [r, p] : moves) r->commit(p, screen);
}

std::vector<OverlayRect*> overlayInDrawOrder(const Scene& scene) {
    std::vector<OverlayRect*> out;
    for (auto* o : scene.objects())
        if (auto* r = rectOf(*o); r != nullptr && r->live()) out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const OverlayRect* a, const OverlayRect* b) {
        return a->desc.order < b->desc.order;
    });
    return out;
}

OverlayRect* overlayAt(const Scene& scene, Vec2 pixel, Vec2 screen, Vec2 reference) {
    const auto elements = overlayInDrawOrder(scene);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if ((*it)->desc.blocksPointer && (*it)->box(screen, reference).contains(pixel)) return *it;
    return nullptr;
}

// ---- OverlayButton ----

bool OverlayButton::pressable() const {
    return desc.interactable && enabled() && object().activeInHierarchy();
}

void OverlayButton::onActivityChanged() {
    if (!enabled() || !object().activeInHierarchy()) pressed_ = false;
}

void OverlayButton::click() {
    if (!pressable()) return;
    Engine& engine = this->engine();
    for (const Binding& binding : desc.onClick) {
        SceneObject& target = binding.target != nullptr ? *binding.target : object();
        const TypeInfo* type = engine.registry().find(binding.behaviour);
        Behaviour* receiver = nullptr;
        if (type != nullptr)
            for (auto* b : target.getAll<Behaviour>())
                if (engine.registry().of(*b) == type) {
                    receiver = b;
                    break;
                }
        const bool found = receiver != nullptr && type->method(binding.method) != nullptr;
        if (found)
            engine.callHook(*receiver, "click",
                            [&] { engine.callMethod(*receiver, binding.method, binding.arg); });
        if (!found && !warned_) {
            warned_ = true;
            engine.log().line("button '" + object().name() + "': no " + binding.behaviour + "." +
                              binding.method + " on '" + target.name() + "'");
        }
    }
}

void presentationFrameStart(Engine& engine) {
    if (!engine.hasScene()) return;
    layoutOverlay(engine.scene(), engine.screenSize(), engine.settings().referenceResolution);
    wakeSounds(engine.scene());
    feedJoysticks(engine);
}

}  // namespace trap
