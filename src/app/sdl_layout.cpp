// Where the window puts a conversation's talk box: where the level places it, unless it would
// cover the player or the one speaking; then at the top or the bottom of the screen, whichever
// stays clear of them (the top first, below the HUD's buttons). The choice is made when the box
// opens and kept while it is open, so it never jumps during a conversation. Only the drawing
// moves: the overlay's own boxes, and so the game and its dumps, stay as they are.
#include <algorithm>
#include <cmath>

#include "app/sdl_draw.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace trap::sdl {

namespace {

// The object a behaviour of type `type` links in its object field `name`, or null.
const SceneObject* linkOf(Behaviour& b, std::string_view type, const char* name) {
    const TypeInfo* info = b.type();
    if (info == nullptr || info->name != type) return nullptr;
    const FieldInfo* field = info->field(name);
    if (field == nullptr || field->kind != FieldKind::Object || field->isArray) return nullptr;
    return *static_cast<SceneObject* const*>(field->address(b));
}

// The talk box a conversation behaviour opens (its "TalkBox" link), or null.
const SceneObject* talkBoxOf(Behaviour& b) { return linkOf(b, "TalkMannager", "TalkBox"); }

bool overlaps(const OverlayRect::Box& a, const OverlayRect::Box& b) {
    return a.min.x < b.max.x && a.max.x > b.min.x && a.min.y < b.max.y && a.max.y > b.min.y;
}

}  // namespace

OverlayRect::Box Painter::screenBoxOf(const Engine& engine, const Renderer& r) const {
    const Renderer::Desc& d = r.desc;
    const Transform& t = r.object().transform();
    const Vec2 half = d.size * 0.5f;
    OverlayRect::Box box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (Vec2 corner : {d.offset + Vec2{-half.x, half.y}, d.offset + half, d.offset + Vec2{half.x, -half.y},
                        d.offset - half}) {
        const Vec2 p = engine.worldToScreen(t.transformPoint(corner));
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
    }
    return box;
}

void Painter::placeTalkBoxes(Engine& engine, Vec2 screen) {
    const Vec2 reference = engine.settings().referenceResolution;
    if (engine.scenesLoaded() != talkScene_) {
        talkScene_ = engine.scenesLoaded();
        talkShifts_.clear();
    }
    // Boxes that closed give up their place.
    std::erase_if(talkShifts_, [](const TalkShift& s) { return !s.box->activeInHierarchy(); });

    for (SceneObject* o : engine.scene().objects()) {
        for (Behaviour* b : o->getAll<Behaviour>()) {
            const SceneObject* talkBox = talkBoxOf(*b);
            if (talkBox == nullptr || !talkBox->activeInHierarchy()) continue;
            const OverlayRect* rect = talkBox->get<OverlayRect>();
            if (rect == nullptr) continue;
            if (std::any_of(talkShifts_.begin(), talkShifts_.end(),
                            [&](const TalkShift& s) { return s.box == talkBox; }))
                continue;
            // Who must stay in sight: the player and the speaker (the conversation's own object).
            std::vector<OverlayRect::Box> people;
            for (const Renderer* r : engine.scene().renderers())
                if (r->drawn() && (r->object().tag() == "Player" || &r->object() == o))
                    people.push_back(screenBoxOf(engine, *r));
            const OverlayRect::Box placed = rect->box(screen, reference);
            auto clear = [&](float shift) {
                const OverlayRect::Box moved{{placed.min.x, placed.min.y + shift},
                                             {placed.max.x, placed.max.y + shift}};
                return std::none_of(people.begin(), people.end(),
                                    [&](const OverlayRect::Box& p) { return overlaps(moved, p); });
            };
            float shift = 0.0f;
            if (!clear(0.0f)) {
                const float scale = OverlayRect::scaleFor(screen, reference);
                const float top = kTalkTopMargin * scale - placed.min.y;
                const float bottom = screen.y - kTalkBottomMargin * scale - placed.max.y;
                shift = clear(top) ? top : clear(bottom) ? bottom : 0.0f;
            }
            talkShifts_.push_back({talkBox, shift});
        }
    }
}

void Painter::findBanners(Engine& engine) {
    banners_.clear();
    for (SceneObject* o : engine.scene().objects())
        for (Behaviour* b : o->getAll<Behaviour>())
            if (const SceneObject* banner = linkOf(*b, "Achievements", "Achievement");
                banner != nullptr && banner->activeInHierarchy())
                banners_.push_back(banner);
}

float Painter::talkShiftOf(const SceneObject& object) const {
    for (const TalkShift& s : talkShifts_)
        for (const SceneObject* o = &object; o != nullptr; o = o->parent())
            if (o == s.box) return s.shift;
    return 0.0f;
}

}  // namespace trap::sdl
