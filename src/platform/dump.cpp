#include "platform/dump.h"

#include "platform/animator.h"
#include "platform/level_json.h"

namespace trap {

using nlohmann::json;

namespace {

const char* shapeName(ShapeKind s) {
    switch (s) {
        case ShapeKind::Box:
            return "box";
        case ShapeKind::Circle:
            return "circle";
        case ShapeKind::Capsule:
            return "capsule";
        case ShapeKind::Polygon:
            return "polygon";
        case ShapeKind::Edge:
            return "edge";
    }
    return "box";
}

json dumpAnimator(const Animator& a) {
    json bools = json::object();
    for (const auto& [k, v] : a.params().bools) bools[k] = v;
    json floats = json::object();
    for (const auto& [k, v] : a.params().floats) floats[k] = jsonNumber(v);
    json triggers = json::array();
    for (const auto& [k, v] : a.params().triggers)
        if (v) triggers.push_back(k);
    json counts = json::object();
    for (const auto& [k, v] : a.params().triggerCounts) counts[k] = v;
    return {{"state", a.currentState()},
            {"stateTime", jsonNumber(a.stateTime())},
            {"bools", bools},
            {"floats", floats},
            {"triggersSet", triggers},
            {"triggerCounts", counts},
            {"enabled", a.enabled()}};
}

}  // namespace

json dumpBehaviour(Engine& engine, Behaviour& b) {
    const TypeInfo* type = engine.registry().of(b);
    json fields = json::object();
    if (type != nullptr)
        for (const auto& f : type->fields) fields[f.name] = fieldToJson(b, f);
    return {{"type", type ? json(type->name) : json(nullptr)},
            {"enabled", b.enabled()},
            {"created", b.created()},
            {"fields", fields}};
}

json dumpObject(Engine& engine, SceneObject& o) {
    const Transform& t = o.transform();
    json j = {{"id", o.id()},
              {"name", o.name()},
              {"tag", o.tag()},
              {"layer", o.layer()},
              {"activeSelf", o.activeSelf()},
              {"activeInHierarchy", o.activeInHierarchy()},
              {"parent", o.parent() ? json(dumpNameOf(*o.parent())) : json(nullptr)},
              {"position", toJson(t.position())},
              {"localPosition", toJson(t.localPosition())},
              {"rotation", jsonNumber(t.rotation())},
              {"localScale", toJson(t.localScale())}};
    if (auto* body = o.get<Body>()) {
        j["body"] = {{"velocity", toJson(body->velocity())},
                     {"type", bodyTypeName(body->bodyType())},
                     {"gravityScale", jsonNumber(body->gravityScale())},
                     {"constraints", constraintsName(body->constraints())}};
    }
    auto colliders = o.getAll<Collider>();
    if (!colliders.empty()) {
        json list = json::array();
        for (auto* c : colliders)
            list.push_back({{"shape", shapeName(c->desc().shape)},
                            {"sensor", c->isSensor()},
                            {"enabled", c->enabled()}});
        j["colliders"] = list;
    }
    if (auto* r = o.get<Renderer>())
        j["renderer"] = {
            {"visible", r->desc.visible}, {"enabled", r->enabled()}, {"color", toJson(r->desc.color)}};
    if (auto* a = o.get<Animator>()) j["animator"] = dumpAnimator(*a);
    auto sounds = o.getAll<SoundSource>();
    if (!sounds.empty()) {
        json list = json::array();
        for (auto* s : sounds)
            list.push_back({{"name", s->desc().name},
                            {"plays", s->playCount()},
                            {"stops", s->stopCount()},
                            {"playing", s->isPlaying()}});
        j["sounds"] = list;
    }
    if (auto* line = o.get<LineDrawer>()) {
        auto [a, b] = line->worldPoints();
        j["line"] = {{"start", toJson(a)}, {"end", toJson(b)}, {"enabled", line->enabled()}};
    }
    if (auto* text = o.get<OverlayText>()) j["text"] = text->text();
    if (auto* button = o.get<OverlayButton>())
        j["button"] = {{"interactable", button->interactable()}, {"enabled", button->enabled()}};
    if (auto* stick = o.get<Joystick>())
        j["joystick"] = {{"input", toJson(stick->input())}, {"horizontal", jsonNumber(stick->horizontal())}};
    json behaviours = json::array();
    for (const auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(dumpBehaviour(engine, *b));
    j["behaviours"] = behaviours;
    return j;
}

json dumpState(Engine& engine) {
    json j;
    json objects = json::array();
    if (engine.hasScene()) {
        j["scene"] = {{"name", engine.sceneName()}, {"buildIndex", engine.sceneIndex()}};
        for (auto* o : engine.scene().objects()) objects.push_back(dumpObject(engine, *o));
    } else {
        j["scene"] = nullptr;
    }
    j["frame"] = engine.frameCount();
    j["time"] = jsonNumber(engine.time());
    j["timeScale"] = jsonNumber(engine.timeScale());
    j["quit"] = engine.quitRequested();
    j["objects"] = objects;
    json store = json::object();
    for (const auto& [k, v] : engine.store().values()) store[k] = v;
    j["store"] = store;
    j["log"] = engine.log().lines();
    json events = json::array();
    if (auto* recorder = dynamic_cast<RecordingSoundBackend*>(&engine.sound()))
        for (const auto& e : recorder->events())
            events.push_back(
                {{"frame", e.frame}, {"object", e.object}, {"source", e.source}, {"play", e.play}});
    j["soundEvents"] = events;
    json pointers = json::array();
    const Input& in = engine.input();
    for (PointerId p = 0; p < kPointers; ++p) {
        const PointerState& pointer = in.pointer(p);
        if (!pointer.held) continue;
        json entry = json::object();
        if (p == kMousePointer) entry["pointer"] = "mouse";
        else entry = {{"pointer", "finger"}, {"finger", fingerOf(p)}};
        entry["at"] = toJson(pointer.position);
        entry["primary"] = p == kMousePointer || fingerOf(p) == in.primaryFinger();
        pointers.push_back(std::move(entry));
    }
    j["pointers"] = pointers;
    j["adverts"] = {{"showing", engine.adverts().showing()}, {"requests", engine.adverts().requests()}};
    return j;
}

}  // namespace trap
