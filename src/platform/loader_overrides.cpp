// Overrides: what a run or a campaign lays over the scene files once a scene is built. A scene
// entry's "overrides" in campaign.json move objects ("place") and switch them on or off
// ("activate", "deactivate"); `--set TYPE.FIELD=VALUE` (a FieldOverride) sets one public field of
// every behaviour of a type in every scene. Both run after the scene's own values and links, so
// they win over the level files; both are checked for form before anything loads and for the ids
// they name as each scene builds, and a scene whose overrides fail is not handed out.
#include <set>

#include "platform/loader_passes.h"

namespace trap {

using nlohmann::json;

namespace loading {

// Expects a scene that is already built, since ids are looked up in it. An unknown id is reported
// and skipped while the other overrides still apply; entries of the wrong form are passed over in
// silence because checkOverrideShape has reported them.
void applyOverrides(Scene& scene, const json& overrides, const JsonPlace& at, Problems& p) {
    if (!overrides.is_object()) return;  // reported by loadCampaign
    auto find = [&](const std::string& id, const JsonPlace& where) -> SceneObject* {
        SceneObject* o = scene.findById(id);
        if (o == nullptr) addProblem(p, where, "no object with id " + inQuotes(id) + " in the scene");
        return o;
    };
    if (overrides.contains("place") && overrides["place"].is_object()) {
        const json& place = overrides["place"];
        // Entries run in key order and take effect at once, so a spot that was itself moved
        // earlier gives its new position. With "a": [5, 0] and "b": "a", b lands on a's new place;
        // with "a": "b" and "b": [5, 0], a gets the place b had before.
        for (auto it = place.begin(); it != place.end(); ++it) {
            const JsonPlace where = at / "place" / it.key();
            SceneObject* o = find(it.key(), where);
            if (o == nullptr) continue;
            Vec3 pos = o->transform().position();
            if (it.value().is_string()) {
                // A spot hands over its whole position, z included. If the spot is missing, the
                // object stays where it was.
                if (SceneObject* spot = find(it.value().get<std::string>(), where))
                    pos = spot->transform().position();
                else continue;
            } else if (!readVec3(it.value(), where, p, pos, pos.z)) {
                continue;
            }
            o->transform().setPosition(pos);
        }
    }
    // Deactivation goes first, so an id that stands in both lists ends up active.
    for (const char* list : {"deactivate", "activate"}) {
        if (!overrides.contains(list) || !overrides[list].is_array()) continue;
        const json& ids = overrides[list];
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (!ids[i].is_string()) continue;  // reported by loadCampaign
            if (SceneObject* o = find(ids[i].get<std::string>(), at / list / i))
                o->setActive(std::string(list) == "activate");
        }
    }
}

// Tests the form only. Whether the ids exist cannot be known until the scene is built, so that is
// left to applyOverrides. Faults are collected rather than stopping at the first.
void checkOverrideShape(const json& o, const JsonPlace& at, Problems& p) {
    if (!o.is_object()) {
        addProblem(p, at,
                   "expected an object {\"place\": {...}, \"deactivate\": [...]}, got " + describeJson(o));
        return;
    }
    checkKeys(o, at, p, "scene overrides", {"place", "deactivate", "activate"});
    if (o.contains("place")) {
        const json& place = o["place"];
        if (!place.is_object()) {
            addProblem(
                p, at / "place",
                "expected an object of id -> [x, y] or id -> \"id of a spot\", got " + describeJson(place));
        } else {
            for (auto it = place.begin(); it != place.end(); ++it) {
                // The position is read for the problems it may report and then thrown away.
                Vec3 dummy;
                if (!it.value().is_string()) readVec3(it.value(), at / "place" / it.key(), p, dummy);
            }
        }
    }
    for (const char* list : {"deactivate", "activate"}) {
        if (!o.contains(list)) continue;
        const json& ids = o[list];
        if (!ids.is_array()) {
            addProblem(p, at / list, "expected a list of object ids, got " + describeJson(ids));
            continue;
        }
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (!ids[i].is_string())
                addProblem(p, at / list / i, "expected an object id, got " + describeJson(ids[i]));
    }
}

}  // namespace loading

std::optional<FieldOverride> parseFieldOverride(const std::string& text, Problems& problems,
                                                const std::string& origin) {
    // The override has no file of its own, so this label takes the place of a file name in its
    // problems.
    const std::string file = origin.empty() ? "--set " + text : origin;
    const std::size_t eq = text.find('=');
    // The dot is searched for only before the "=", so that one inside the value does not count:
    // Door.speed=1.5 splits at the first dot, and Door=1.5 is refused.
    const std::size_t dot = text.substr(0, eq).find('.');
    // The last two tests refuse an empty type (".speed=1") and an empty field ("Door.=1").
    if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 == eq) {
        problems.push_back({file, "", "expected TYPE.FIELD=VALUE, for example Player.Computer=false"});
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value. Everything after the
    // first "=" is parsed, so a string value may contain "=" itself, while nothing after it or a
    // word without quotes is an error.
    json value = json::parse(text.substr(eq + 1), nullptr, false);
    if (value.is_discarded()) {
        problems.push_back({file, "",
                            "expected a value in the level-file form after \"=\" (true, false, a number, "
                            "\"a string\" in double quotes, [x, y], null), got " +
                                loading::inQuotes(text.substr(eq + 1))});
        return std::nullopt;
    }
    FieldOverride out;
    out.type = text.substr(0, dot);
    // For Player.Computer=false the dot is at 6 and the "=" at 15, so 15 - 6 - 1 = 8 characters
    // make up "Computer".
    out.field = text.substr(dot + 1, eq - dot - 1);
    // Shared and constant, so copies of the override use one value, and raw pointers to it hold as
    // long as one of the copies lives.
    out.value = std::make_shared<const json>(std::move(value));
    out.file = file;
    return out;
}

// Works from the registry alone, without a scene, so faults in an override can be reported before
// any level is loaded.
std::vector<LoadProblem> checkFieldOverrides(const std::vector<FieldOverride>& overrides,
                                             const Registry& registry,
                                             const std::vector<std::string>& layerNames) {
    Problems p;
    for (const FieldOverride& o : overrides) {
        const JsonPlace at{o.file, o.pointer};
        const TypeInfo* type = registry.find(o.type);
        if (type == nullptr) {
            addProblem(p, at,
                       "unknown behaviour type " + loading::inQuotes(o.type) +
                           didYouMean(o.type, registry.names()) + " (`trapworks behaviours` lists them)");
            continue;
        }
        // publicField reports its own problem when it returns null, so nothing is added here.
        const FieldInfo* f = loading::publicField(*type, o.field, at, p);
        if (f == nullptr || !o.value) continue;
        const json& v = *o.value;
        if (!isLinkField(*f)) {
            // The value is tried on a behaviour of its own, so every kind reads as in a level file.
            std::unique_ptr<Behaviour> scratch = type->create();
            setFieldFromJson(*scratch, *f, v, at, p, layerNames);
            continue;
        }
        // Only the form of a link can be judged here; whether its id names an object depends on
        // the scene.
        auto linkShape = [&p](const json& e, const JsonPlace& where) {
            if (!e.is_null() && !e.is_string())
                addProblem(p, where,
                           "expected a link: the id of an object (or null), got " + describeJson(e));
        };
        if (!f->isArray) {
            linkShape(v, at);
        } else if (!v.is_array()) {
            addProblem(p, at, "expected an array of links (ids or null), got " + describeJson(v));
        } else {
            for (std::size_t i = 0; i < v.size(); ++i) linkShape(v[i], at / i);
        }
    }
    return p;
}

// Sets the fields on the live behaviours of a built scene. An override whose type does not occur
// in this scene does nothing and is no problem, since the same list is applied to all scenes.
void applyFieldOverrides(Engine& engine, Scene& scene, const std::vector<FieldOverride>& overrides,
                         Problems& problems) {
    if (overrides.empty()) return;
    Problems found;
    loading::Builder builder(engine, scene, found);
    const Registry& registry = engine.registry();
    for (SceneObject* o : scene.objects()) {
        for (const auto& c : o->components()) {
            // Components that are not behaviours give a null cast, and behaviours the registry has
            // no type for are skipped as well.
            auto* b = dynamic_cast<Behaviour*>(c.get());
            const TypeInfo* type = b != nullptr ? registry.of(*b) : nullptr;
            if (type == nullptr) continue;
            // Overrides are handed over in list order. The null scope means that ids in links are
            // taken as scene ids, exactly as written.
            for (const FieldOverride& ov : overrides)
                if (ov.type == type->name && ov.value)
                    builder.setField(*b, *type, ov.field,
                                     loading::Src{ov.value.get(), JsonPlace{ov.file, ov.pointer}, nullptr});
        }
    }
    // setField only collects links, so they take effect here, after the walk over all objects.
    builder.resolveLinks();
    // One override meets many instances; each problem is worth saying once.
    std::set<std::string> seen;
    for (auto& problem : found)
        if (seen.insert(problem.text()).second) problems.push_back(std::move(problem));
}

std::vector<SceneEntry> withFieldOverrides(std::vector<SceneEntry> scenes,
                                           std::vector<FieldOverride> overrides) {
    if (overrides.empty()) return scenes;
    // The wrapped functions share one list, which lives as long as any of them does.
    auto shared = std::make_shared<const std::vector<FieldOverride>>(std::move(overrides));
    for (SceneEntry& entry : scenes) {
        // An entry without a build function stays empty; wrapping it would make it look loadable.
        if (!entry.build) continue;
        // The old function is moved into the capture before the new one is assigned, so `inner` is
        // the original build and not the wrapper calling itself.
        entry.build = [inner = std::move(entry.build), shared](Engine& engine, int buildIndex) {
            SceneBuild build = inner(engine, buildIndex);
            // The scene already failed to build; its own problems go back unchanged.
            if (build.scene == nullptr) return build;
            applyFieldOverrides(engine, *build.scene, *shared, build.problems);
            // Any problem drops the scene, so a caller never gets one with its overrides half
            // applied; the problems stay in the result to explain why.
            if (!build.problems.empty()) build.scene.reset();
            return build;
        };
    }
    return scenes;
}

}  // namespace trap
