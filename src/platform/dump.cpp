/*
 * Builds the dump from the outside in: dumpState() walks the current scene's objects, dumpObject()
 * adds the entries of the component table, and dumpBehaviour() supplies the reflected fields. Each
 * returns a finished JSON value that its caller nests, so the three share nothing but the engine
 * they read.
 */
#include "platform/dump.h"

#include "platform/component_blocks.h"
#include "platform/level_json.h"

namespace trap {

using nlohmann::json;

json dumpBehaviour(Engine& engine, Behaviour& b) {
    const TypeInfo* type = engine.registry().of(b);
    json fields = json::object();
    // A behaviour whose type the registry does not know still gets an entry, with a null "type"
    // and empty "fields".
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
    // Each row writes straight into the object's own JSON, so its keys must not clash with those
    // set above or with "behaviours".
    for (const ComponentBlock& row : componentBlocks())
        if (row.dump != nullptr) row.dump(o, j);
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
    // setScene() zeroes the time but not the frame count: a scene swapped in at the end of frame
    // 10 dumps a time of 0 beside a count that keeps running.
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
    // Only the recording backend keeps events; with another one "soundEvents" is an empty array.
    if (auto* recorder = dynamic_cast<RecordingSoundBackend*>(&engine.sound()))
        for (const auto& e : recorder->events())
            events.push_back(
                {{"frame", e.frame}, {"object", e.object}, {"source", e.source}, {"play", e.play}});
    j["soundEvents"] = events;
    json pointers = json::array();
    const Input& in = engine.input();
    for (PointerId p = 0; p < kPointers; ++p) {
        const PointerState& pointer = in.pointer(p);
        // A press that began and ended within one frame is no longer held, so it is not listed.
        if (!pointer.held) continue;
        json entry = json::object();
        if (p == kMousePointer) entry["pointer"] = "mouse";
        else entry = {{"pointer", "finger"}, {"finger", fingerOf(p)}};
        entry["at"] = toJson(pointer.position);
        // The mouse is always primary, so it and one finger can both be marked.
        entry["primary"] = p == kMousePointer || fingerOf(p) == in.primaryFinger();
        pointers.push_back(std::move(entry));
    }
    j["pointers"] = pointers;
    j["adverts"] = {{"showing", engine.adverts().showing()}, {"requests", engine.adverts().requests()}};
    return j;
}

}  // namespace trap
