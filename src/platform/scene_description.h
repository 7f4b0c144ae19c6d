// A scene as its author wrote it, before templates are expanded and anything is built: what a
// front end (the scene-file reader, a map-editor importer) hands to the shared passes of the
// loader. Every value keeps the place it was written at, a file and a JSON pointer into that
// file, so every problem a later pass finds points into the file the author wrote, whatever
// form it had. docs/loader.md describes what a front end must produce.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/level_json.h"

namespace trap {

// One value and where it was written. The parts of an object (its members, in the value's own
// key order) and of an array (its elements) are values of their own with places of their own.
// A value made by describeValue describes its parts when a pass first asks for them, each at its
// JSON pointer below the value's place (so a large file is described only as far as it is read);
// a front end that assembles a value from several spots of its file gives the parts itself, or
// replaces some of the described ones through the non-const accessors.
struct SourceValue {
    using Members = std::vector<std::pair<std::string, SourceValue>>;

    const nlohmann::json* json = nullptr;  // never null in a description
    JsonPlace place;

    // The members of an object value (none for any other) and the elements of an array.
    [[nodiscard]] const Members& members() const;
    [[nodiscard]] const std::vector<SourceValue>& elements() const;
    [[nodiscard]] Members& members();
    [[nodiscard]] std::vector<SourceValue>& elements();
    // The member of that key, or nullptr.
    [[nodiscard]] const SourceValue* member(std::string_view key) const;

    // Declared here and defaulted below, where the members' own type is complete (a library may
    // not let a pair of an incomplete type be destroyed inside its own class).
    SourceValue();
    // A value whose parts are described from it when first asked for.
    SourceValue(const nlohmann::json* value, JsonPlace at);
    // A value with the parts given (none when both lists are empty).
    SourceValue(const nlohmann::json* value, JsonPlace at, Members parts, std::vector<SourceValue> items);
    SourceValue(const SourceValue&);
    SourceValue(SourceValue&&) noexcept;
    SourceValue& operator=(const SourceValue&);
    SourceValue& operator=(SourceValue&&) noexcept;
    ~SourceValue();

private:
    void describeParts() const;

    // Parts are worked out on first use, also through a const value: the lists are a cache.
    mutable bool partsKnown_ = false;
    mutable Members members_;
    mutable std::vector<SourceValue> elements_;
};

inline SourceValue::SourceValue() = default;
inline SourceValue::SourceValue(const nlohmann::json* value, JsonPlace at)
    : json(value), place(std::move(at)) {}
inline SourceValue::SourceValue(const nlohmann::json* value, JsonPlace at, Members parts,
                                std::vector<SourceValue> items)
    : json(value),
      place(std::move(at)),
      partsKnown_(true),
      members_(std::move(parts)),
      elements_(std::move(items)) {}
inline SourceValue::SourceValue(const SourceValue&) = default;
inline SourceValue::SourceValue(SourceValue&&) noexcept = default;
inline SourceValue& SourceValue::operator=(const SourceValue&) = default;
inline SourceValue& SourceValue::operator=(SourceValue&&) noexcept = default;
inline SourceValue::~SourceValue() = default;

// `value` at `at`, its parts placed at their JSON pointers below `at` (how a JSON file is
// described). `value` must outlive the result.
[[nodiscard]] SourceValue describeValue(const nlohmann::json& value, const JsonPlace& at);

struct SceneDescription {
    JsonPlace place;                                  // the file itself
    std::optional<SourceValue> unitsPerMetre;         // the scene's own physics scale, if it sets one
    std::optional<std::vector<SourceValue>> objects;  // the top-level objects; none if unreadable
    std::vector<LoadProblem> problems;                // what the front end found wrong
    // What the values point into. Keep each value here (or elsewhere for as long as the
    // description lives) before describing it.
    std::vector<std::shared_ptr<const nlohmann::json>> storage;

    const nlohmann::json& keep(nlohmann::json value);
};

// The scene-file front end: the text of a scene file (docs/level-format.md) as a description.
// `file` names the file in places. A text that is not JSON, not an object or has no list of
// objects gives a description without objects, its problems saying why.
[[nodiscard]] SceneDescription readSceneJson(const std::string& text, const std::string& file);

}  // namespace trap
