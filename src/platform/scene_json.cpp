// The scene-file front end: a scene file's JSON described value by value, each part placed at its
// JSON pointer in the file. It checks only the frame of the file (an object with "settings" and
// "objects"); the objects themselves are checked by the shared passes as they expand and build.
#include "platform/scene_description.h"

#include "platform/loader_passes.h"

namespace trap {

using nlohmann::json;

const SourceValue* SourceValue::member(std::string_view key) const {
    for (const auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

namespace {

// Describes `value` into `out`, whose place is set; each part is made where it stays.
void describeInto(SourceValue& out, const json& value, int depth) {
    out.json = &value;
    if (depth >= kDescribedDepth) return;
    if (value.is_object()) {
        out.members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            SourceValue& part = out.members.emplace_back(it.key(), SourceValue{}).second;
            part.place = out.place / it.key();
            describeInto(part, it.value(), depth + 1);
        }
    } else if (value.is_array()) {
        out.elements.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            SourceValue& part = out.elements[i];
            part.place = out.place / i;
            describeInto(part, value[i], depth + 1);
        }
    }
}

}  // namespace

SourceValue describeValue(const json& value, const JsonPlace& at) {
    SourceValue out;
    out.place = at;
    describeInto(out, value, 0);
    return out;
}

namespace {

// The JSON library frees a document by moving every value of it onto one growing list first (to
// keep its stack flat), which for a large level costs more than reading it did. A kept document
// is freed leaves first instead, so each container it frees is already empty; below
// kLeavesFirstDepth the rest goes the library's way.
constexpr int kLeavesFirstDepth = 64;

void emptyLeavesFirst(json& value, int depth) {
    if (depth >= kLeavesFirstDepth) return;
    if (value.is_object()) {
        auto& members = value.get_ref<json::object_t&>();
        for (auto& [key, member] : members) emptyLeavesFirst(member, depth + 1);
        members.clear();
    } else if (value.is_array()) {
        auto& elements = value.get_ref<json::array_t&>();
        for (json& element : elements) emptyLeavesFirst(element, depth + 1);
        elements.clear();
    }
}

struct FreeLeavesFirst {
    void operator()(const json* document) const {
        emptyLeavesFirst(*const_cast<json*>(document), 0);
        delete document;
    }
};

}  // namespace

const json& SceneDescription::keep(json value) {
    storage.push_back(std::shared_ptr<const json>(new json(std::move(value)), FreeLeavesFirst{}));
    return *storage.back();
}

SceneDescription readSceneJson(const std::string& text, const std::string& file) {
    SceneDescription out;
    Problems& p = out.problems;
    out.place = JsonPlace{file, ""};
    const JsonPlace& root = out.place;
    std::optional<json> parsed = parseJsonText(text, file, p);
    if (!parsed) return out;
    const json& j = out.keep(std::move(*parsed));
    if (!j.is_object()) {
        addProblem(p, root, "expected a scene object {\"objects\": [...]}, got " + describeJson(j));
        return out;
    }
    checkKeys(j, root, p, "a scene", {"settings", "objects"});
    if (j.contains("settings")) {
        const json& s = j["settings"];
        if (!s.is_object()) {
            addProblem(p, root / "settings", "expected an object of scene settings, got " + describeJson(s));
        } else {
            checkKeys(s, root / "settings", p, "scene settings", {"unitsPerMetre"});
            if (s.contains("unitsPerMetre"))
                out.unitsPerMetre = describeValue(s["unitsPerMetre"], root / "settings" / "unitsPerMetre");
        }
    }
    if (!j.contains("objects") || !j["objects"].is_array()) {
        addProblem(p, j.contains("objects") ? root / "objects" : root,
                   "expected \"objects\": a list of objects");
        return out;
    }
    out.objects = std::move(describeValue(j["objects"], root / "objects").elements);
    return out;
}

}  // namespace trap
