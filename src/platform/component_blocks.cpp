// The table of component blocks with each row's reader (level file -> component, problems at the
// place of the value) and dump entry (component -> the state dump's view of it).
#include "platform/component_blocks.h"

#include <algorithm>

#include "platform/animator.h"
#include "platform/animator_data.h"
#include "platform/joystick.h"
#include "platform/loader_passes.h"
#include "platform/object.h"
#include "platform/overlay.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/sound.h"

namespace trap {

using nlohmann::json;

namespace {

using loading::ComponentInput;

// One instance per component type gives the table a plain function pointer for its type test. The
// test is made on the run-time type, so it needs no knowledge of the concrete class at the call.
template <class T>
bool isA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
}

// A merged block's keys as the readers take them, each with the place it was written.
JsonEntries entriesOf(const std::vector<loading::KeyedSrc>& block) {
    // The entries hold pointers to the block's values and places, not copies, so `block` must stay
    // alive and unchanged while they are in use.
    JsonEntries entries;
    for (const loading::KeyedSrc& e : block)
        entries.add({.key = e.key, .value = e.src.v, .place = &e.src.at});
    return entries;
}

// A block read whole by `read` into the Desc of component T.
template <class T, auto read>
void readBlock(ComponentInput& in) {
    // The reader is a template argument, so each Desc type gets its own function while all share
    // the signature the table needs. When the reader gives no Desc, no component is added.
    if (auto d = read(entriesOf(*in.block), in.problems)) in.object.add<T>(*d);
}

// Takes the list as one raw value and checks its shape itself. A bad element is reported and
// skipped, and the remaining colliders are still added.
void readColliders(ComponentInput& in) {
    const loading::Src& v = *in.value;
    if (!v.v->is_array()) {
        addProblem(in.problems, v.at, "expected a list of colliders, got " + describeJson(*v.v));
        return;
    }
    for (std::size_t i = 0; i < v.v->size(); ++i) {
        // Extends the place by the index, so a problem in the third collider points at element 2
        // of the list.
        const JsonPlace at = v.at / i;
        const json& c = (*v.v)[i];
        if (!c.is_object()) {
            addProblem(in.problems, at, "expected a collider object, got " + describeJson(c));
            continue;
        }
        if (auto draft = colliderFromJson(blockOf(c, at, in.problems, "a collider"), in.problems)) {
            // The collider has to exist before the builder can note it, together with the JSON and
            // place it came from.
            auto& collider = in.object.add<Collider>(draft->desc);
            in.builder.noteCollider(collider, c, at);
            // Components start enabled, so only false needs a call. It comes after add() because
            // the flag is not part of the Desc and setEnabled() informs the engine only for an
            // attached component.
            if (!draft->enabled) collider.setEnabled(false);
        }
    }
}

void readAnimator(ComponentInput& in) {
    const loading::Src& v = *in.value;
    // The controller is null when the block had any problem, and then the object gets no Animator
    // at all. The animator parser extends its pointers as text, so the place is handed over as
    // file and pointer string.
    if (auto controller =
            animatorControllerFromJson(*v.v, v.at.file(), std::string(v.at.pointer()), in.problems))
        in.object.add<Animator>(std::move(controller));
}

// Names must be unique within one object. Each source is compared with those already added, so the
// first one with a name wins: of "a", "a", "b" the second is reported and skipped, and the third
// is still added.
void readSounds(ComponentInput& in) {
    std::vector<const SoundSource*> added;  // this object's sources so far, for their names
    added.reserve(in.list->size());
    for (const auto& s : *in.list) {
        if (auto d = soundFromJson(blockOf(*s.src.v, s.src.at, in.problems, "a sound source"), in.problems)) {
            // Compares with the names in the attached sources. A source that could not be read
            // never enters `added`, so it cannot cause a duplicate report.
            const auto same = [&d](const SoundSource* source) { return source->desc().name == d->name; };
            if (std::any_of(added.begin(), added.end(), same)) {
                addProblem(in.problems, s.src.at / "name",
                           "duplicate sound source name " + loading::inQuotes(d->name) + " on this object");
                continue;
            }
            added.push_back(&in.object.add<SoundSource>(*d));
        }
    }
}

// The bindings are not resolved here; they go to the builder along with the button they belong to.
void readButton(ComponentInput& in) {
    if (auto d = buttonFromJson(entriesOf(*in.block), in.problems)) {
        auto& button = in.object.add<OverlayButton>(d->desc);
        // The keys of a merged block can come from different scopes, so the one passed on is that
        // of "onClick" itself, not of the block. It stays null when the block has no such key.
        const loading::Scope* scope = nullptr;
        for (const auto& e : *in.block)
            if (e.key == "onClick") scope = e.src.scope;
        in.builder.noteButton(button, std::move(d->bindings), scope);
    }
}

// As in the other dump functions, an object without the component leaves `j` untouched, so a
// missing key in the dump means a missing component.
void dumpBody(SceneObject& o, json& j) {
    if (auto* body = o.get<Body>()) {
        j["body"] = {{"velocity", toJson(body->velocity())},
                     {"type", bodyTypeName(body->bodyType())},
                     {"gravityScale", jsonNumber(body->gravityScale())},
                     {"constraints", constraintsName(body->constraints())}};
    }
}

void dumpColliders(SceneObject& o, json& j) {
    auto colliders = o.getAll<Collider>();
    // Leaves the key out instead of writing an empty list, in line with the single-component
    // dumps.
    if (colliders.empty()) return;
    json list = json::array();
    for (auto* c : colliders)
        list.push_back(
            {{"shape", shapeName(c->desc().shape)}, {"sensor", c->isSensor()}, {"enabled", c->enabled()}});
    j["colliders"] = list;
}

// "visible" comes from the renderer's Desc and "enabled" from the component flag; they are
// separate switches, so both are shown.
void dumpRenderer(SceneObject& o, json& j) {
    if (auto* r = o.get<Renderer>())
        j["renderer"] = {
            {"visible", r->desc.visible}, {"enabled", r->enabled()}, {"color", toJson(r->desc.color)}};
}

void dumpAnimator(SceneObject& o, json& j) {
    auto* a = o.get<Animator>();
    if (a == nullptr) return;
    // Starts as an explicit object because a default json is null; an animator without bools then
    // shows {} and not null. The same holds for the other collections below.
    json bools = json::object();
    for (const auto& [k, v] : a->params().bools) bools[k] = v;
    json floats = json::object();
    for (const auto& [k, v] : a->params().floats) floats[k] = jsonNumber(v);
    // Lists only the names of triggers that are set now: with Jump set and Land unset it is
    // ["Jump"]. The counts below cover each entry of triggerCounts, whether or not its trigger is
    // set.
    json triggers = json::array();
    for (const auto& [k, v] : a->params().triggers)
        if (v) triggers.push_back(k);
    json counts = json::object();
    for (const auto& [k, v] : a->params().triggerCounts) counts[k] = v;
    j["animator"] = {{"state", a->currentState()},
                     {"stateTime", jsonNumber(a->stateTime())},
                     {"bools", bools},
                     {"floats", floats},
                     {"triggersSet", triggers},
                     {"triggerCounts", counts},
                     {"enabled", a->enabled()}};
}

// Play and stop counts are dumped next to the current state, so a sound that started and ended
// between two dumps still shows up.
void dumpSounds(SceneObject& o, json& j) {
    auto sounds = o.getAll<SoundSource>();
    if (sounds.empty()) return;
    json list = json::array();
    for (auto* s : sounds)
        list.push_back({{"name", s->desc().name},
                        {"plays", s->playCount()},
                        {"stops", s->stopCount()},
                        {"playing", s->isPlaying()}});
    j["sounds"] = list;
}

void dumpLine(SceneObject& o, json& j) {
    if (auto* line = o.get<LineDrawer>()) {
        // The points are asked from the drawer at dump time, first the start and then the end.
        auto [a, b] = line->worldPoints();
        j["line"] = {{"start", toJson(a)}, {"end", toJson(b)}, {"enabled", line->enabled()}};
    }
}

// Written as a bare string, unlike the other components, which get an object or a list.
void dumpText(SceneObject& o, json& j) {
    if (auto* text = o.get<OverlayText>()) j["text"] = text->text();
}

void dumpButton(SceneObject& o, json& j) {
    if (auto* button = o.get<OverlayButton>())
        j["button"] = {{"interactable", button->interactable()}, {"enabled", button->enabled()}};
}

void dumpJoystick(SceneObject& o, json& j) {
    if (auto* stick = o.get<Joystick>())
        j["joystick"] = {{"input", toJson(stick->input())}, {"horizontal", jsonNumber(stick->horizontal())}};
}

// Turns the type's name into a compile-time constant that a table row can hold directly.
template <class T>
constexpr const char* nameOf = componentTypeName<T>();

// clang-format off
const ComponentBlock kComponentBlocks[] = {
    {"body",      BlockForm::Block,     nameOf<Body>,          isA<Body>,          readBlock<Body, bodyFromJson>,              dumpBody},
    {"colliders", BlockForm::Value,     nameOf<Collider>,      isA<Collider>,      readColliders,                              dumpColliders},
    {"renderer",  BlockForm::Block,     nameOf<Renderer>,      isA<Renderer>,      readBlock<Renderer, rendererFromJson>,      dumpRenderer},
    {"animator",  BlockForm::Value,     nameOf<Animator>,      isA<Animator>,      readAnimator,                               dumpAnimator},
    {"sounds",    BlockForm::NamedList, nameOf<SoundSource>,   isA<SoundSource>,   readSounds,                                 dumpSounds},
    {"camera",    BlockForm::Block,     nameOf<Camera>,        isA<Camera>,        readBlock<Camera, cameraFromJson>,          nullptr},
    {"line",      BlockForm::Block,     nameOf<LineDrawer>,    isA<LineDrawer>,    readBlock<LineDrawer, lineFromJson>,        dumpLine},
    {"rect",      BlockForm::Block,     nameOf<OverlayRect>,   isA<OverlayRect>,   readBlock<OverlayRect, rectFromJson>,       nullptr},
    {"text",      BlockForm::Block,     nameOf<OverlayText>,   isA<OverlayText>,   readBlock<OverlayText, textFromJson>,       dumpText},
    {"button",    BlockForm::Block,     nameOf<OverlayButton>, isA<OverlayButton>, readButton,                                 dumpButton},
    {"joystick",  BlockForm::Block,     nameOf<Joystick>,      isA<Joystick>,      readBlock<Joystick, joystickFromJson>,      dumpJoystick},
};
// clang-format on

}  // namespace

// The span covers a static table, so it stays valid for the whole run. Rows for "camera" and
// "rect" have a null dump function, which callers must check before calling it.
std::span<const ComponentBlock> componentBlocks() { return kComponentBlocks; }

// Returns null for a key that is not a component block. Keys in the table are unique, so the order
// of rows does not affect the result.
const ComponentBlock* componentBlock(std::string_view key) {
    for (const ComponentBlock& row : kComponentBlocks)
        if (row.key == key) return &row;
    return nullptr;
}

// Tries the type test of each row in turn and returns the component name, not the block key. A
// component that matches no row, such as a game behaviour, gives null.
const char* engineComponentName(const Component& c) {
    for (const ComponentBlock& row : kComponentBlocks)
        if (row.is(c)) return row.component;
    return nullptr;
}

}  // namespace trap
