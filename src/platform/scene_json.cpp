// The scene-file front end: a scene file's JSON described value by value, each part placed at its
// JSON pointer in the file. It checks only the frame of the file (an object with "settings" and
// "objects"); the objects themselves are checked by the shared passes as they expand and build.
#include "platform/scene_description.h"

#include <tuple>

#include "platform/loader_passes.h"

namespace trap {

using nlohmann::json;

const SourceValue* SourceValue::member(std::string_view key) const {
    for (const auto& [k, v] : members())
        if (k == key) return &v;
    return nullptr;
}

const SourceValue::Members& SourceValue::members() const {
    if (!partsKnown_) describeParts();
    return members_;
}

const std::vector<SourceValue>& SourceValue::elements() const {
    if (!partsKnown_) describeParts();
    return elements_;
}

SourceValue::Members& SourceValue::members() {
    if (!partsKnown_) describeParts();
    return members_;
}

std::vector<SourceValue>& SourceValue::elements() {
    if (!partsKnown_) describeParts();
    return elements_;
}

// One level: each part is described in turn when it is asked for its own parts.
void SourceValue::describeParts() const {
    partsKnown_ = true;
    if (json == nullptr) return;
    if (json->is_object()) {
        members_.reserve(json->size());
        for (auto it = json->begin(); it != json->end(); ++it)
            members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(it.key()),
                                  std::forward_as_tuple(&it.value(), place / it.key()));
    } else if (json->is_array()) {
        elements_.reserve(json->size());
        for (std::size_t i = 0; i < json->size(); ++i) elements_.emplace_back(&(*json)[i], place / i);
    }
}

SourceValue describeValue(const json& value, const JsonPlace& at) { return SourceValue(&value, at); }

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
    out.objects = std::move(describeValue(j["objects"], root / "objects").elements());
    return out;
}

}  // namespace trap
