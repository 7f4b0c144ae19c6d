// Level-file JSON <-> engine values: the value forms of docs/level-format.md (numbers, vectors,
// colours, layers, layer masks), the component blocks (body, collider, renderer, ...) and
// behaviour field values in both directions (level file -> field, field -> state dump).
//
// Every reader reports a wrong form as a LoadProblem naming the file, the JSON pointer and what
// was expected, and leaves its output untouched.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/overlay.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/sound.h"

namespace trap {

using Problems = std::vector<LoadProblem>;

// A key as a JSON pointer token ('~' as "~0", '/' as "~1").
[[nodiscard]] std::string pointerToken(std::string_view key);

// Where a value sits: its file and JSON pointer. A loader makes a place for every value of a
// level file and copies it into every draft, so a place is cheap to copy and to extend: the file
// name is one shared string per name for the whole program (names are few), and a pointer of up
// to kInlinePointer characters is kept in the place itself (a longer one on the heap).
class JsonPlace {
public:
    static constexpr std::size_t kInlinePointer = 62;

    JsonPlace() = default;
    JsonPlace(std::string_view file, std::string_view pointer);
    JsonPlace(const JsonPlace& other);
    JsonPlace& operator=(const JsonPlace& other);
    JsonPlace(JsonPlace&& other) noexcept;
    JsonPlace& operator=(JsonPlace&& other) noexcept;
    ~JsonPlace() = default;

    [[nodiscard]] const std::string& file() const { return *file_; }
    [[nodiscard]] std::string_view pointer() const {
        return {long_ ? long_.get() : inline_, static_cast<std::size_t>(size_)};
    }
    [[nodiscard]] JsonPlace operator/(std::string_view key) const;  // the key as a pointer token
    [[nodiscard]] JsonPlace operator/(std::size_t index) const;

private:
    static const std::string kNoFile;

    // This place's pointer followed by "/" and `token`, `escape` turning '~' and '/' into tokens.
    JsonPlace extended(std::string_view token, bool escape) const;
    void assignPointer(std::string_view pointer);

    const std::string* file_ = &kNoFile;
    std::uint32_t size_ = 0;
    char inline_[kInlinePointer];   // the pointer, when it fits
    std::unique_ptr<char[]> long_;  // the pointer, when it does not
};
void addProblem(Problems& problems, const JsonPlace& at, std::string message);

// The kind of a JSON value in words ("a string", "an array", ...), for messages.
[[nodiscard]] std::string describeJson(const nlohmann::json& v);

// ---- keys ----
// How an object's keys are checked. "comment" is allowed besides the listed keys unless
// `comment` is false, so hand-written files can carry notes. The message lists the allowed keys
// ("expected one of: a, b"), or says `expected` instead when that is set.
struct KeyCheck {
    bool comment = true;
    std::string_view expected;
};
// Reports `key`, written at `at`, unless it is allowed:
//   unknown key "KEY" in WHAT (expected one of: A, B, C)
bool checkKey(std::string_view key, const JsonPlace& at, Problems& p, std::string_view what,
              std::span<const std::string_view> allowed, KeyCheck how = {});
// The same for every key of a JSON object at `at` (a non-object has none).
bool checkKeys(const nlohmann::json& object, const JsonPlace& at, Problems& p, std::string_view what,
               std::span<const std::string_view> allowed, KeyCheck how = {});
bool checkKeys(const nlohmann::json& object, const JsonPlace& at, Problems& p, std::string_view what,
               std::initializer_list<std::string_view> allowed, KeyCheck how = {});

// A value with its place.
struct JsonValue {
    const nlohmann::json* value = nullptr;
    JsonPlace place;
};

// One key of a block and its value. The entry refers to the key, the value and the places; it
// owns none of them. A key merged from a template or an instance keeps the place it came from
// (`place`); a key read straight from a file object has its place made from the object's
// (`object`) only when it is asked for, so reading a valid block makes no place.
struct JsonEntry {
    std::string_view key;
    const nlohmann::json* value = nullptr;
    const JsonPlace* place = nullptr;   // where the value was written, or nullptr for ...
    const JsonPlace* object = nullptr;  // ... the key under this object's place
    [[nodiscard]] JsonPlace where() const { return place ? *place : *object / key; }
};

// A block of an object ("body", "renderer", ...), the keys in the order written. A block may
// be merged from a template and an instance, so a key can appear more than once (the last one
// wins). Up to kInline keys are kept in the block itself, more on the heap.
class JsonEntries {
public:
    static constexpr std::size_t kInline = 10;

    void add(const JsonEntry& entry) {
        if (size_ < kInline) std::construct_at(&inline_.entries[size_++], entry);
        else addToHeap(entry);
    }
    [[nodiscard]] std::span<const JsonEntry> entries() const {
        return more_.empty() ? std::span<const JsonEntry>(inline_.entries, size_)
                             : std::span<const JsonEntry>(more_);
    }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] const JsonEntry& front() const { return entries().front(); }

private:
    void addToHeap(const JsonEntry& entry);

    // Room for the first kInline entries, each made as it is added (a block is made for every
    // component block read, so the room is not cleared first).
    union Room {
        Room() {}  // leaves the entries unmade
        JsonEntry entries[kInline];
    };

    std::size_t size_ = 0;
    Room inline_;
    std::vector<JsonEntry> more_;  // every entry, once there are more than kInline
};

// The keys of a JSON object as a block (reports a non-object and returns an empty block). The
// block refers to `object` and `at`, which must outlive it.
[[nodiscard]] JsonEntries blockOf(const nlohmann::json& object, const JsonPlace& at, Problems& problems,
                                  std::string_view what);

// ---- values ----
bool readValue(const nlohmann::json& v, const JsonPlace& at, Problems& p, bool& out);
bool readValue(const nlohmann::json& v, const JsonPlace& at, Problems& p, int& out);
bool readValue(const nlohmann::json& v, const JsonPlace& at, Problems& p, float& out);
bool readValue(const nlohmann::json& v, const JsonPlace& at, Problems& p, std::string& out);
bool readValue(const nlohmann::json& v, const JsonPlace& at, Problems& p, Vec2& out);
// [x, y] or [x, y, z]; a missing z becomes `defaultZ`.
bool readVec3(const nlohmann::json& v, const JsonPlace& at, Problems& p, Vec3& out, float defaultZ = 0.0f);
bool readValue(const nlohmann::json& v, const JsonPlace& at, Problems& p, Vec3& out);
// "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with channels in 0..1.
bool readValue(const nlohmann::json& v, const JsonPlace& at, Problems& p, Color& out);
// A layer number 0..31 or one of the campaign's layer names.
bool readLayer(const nlohmann::json& v, const JsonPlace& at, Problems& p,
               const std::vector<std::string>& names, int& out);
// A list of layers (names or numbers), or an integer bit mask.
bool readLayerMask(const nlohmann::json& v, const JsonPlace& at, Problems& p,
                   const std::vector<std::string>& names, LayerMask& out);
bool readFiniteNonNegative(const nlohmann::json& v, const JsonPlace& at, Problems& p, float& out);
bool readPositive(const nlohmann::json& v, const JsonPlace& at, Problems& p, float& out);

// ---- component blocks ----
struct ColliderData {
    Collider::Desc desc;
    bool enabled = true;
};
struct ButtonBindingData {
    JsonValue object;  // the id written in the file (resolved by the loader)
    std::string behaviour;
    JsonPlace behaviourPlace;
    std::string method;
    JsonPlace methodPlace;
    std::optional<JsonValue> arg;
    JsonPlace place;
};
struct ButtonData {
    OverlayButton::Desc desc;  // without bindings
    std::vector<ButtonBindingData> bindings;
};

std::optional<Body::Desc> bodyFromJson(const JsonEntries& block, Problems& p);
std::optional<ColliderData> colliderFromJson(const JsonEntries& block, Problems& p);
std::optional<Renderer::Desc> rendererFromJson(const JsonEntries& block, Problems& p);
std::optional<Camera::Desc> cameraFromJson(const JsonEntries& block, Problems& p);
std::optional<LineDrawer::Desc> lineFromJson(const JsonEntries& block, Problems& p);
std::optional<OverlayRect::Desc> rectFromJson(const JsonEntries& block, Problems& p);
std::optional<OverlayText::Desc> textFromJson(const JsonEntries& block, Problems& p);
std::optional<ButtonData> buttonFromJson(const JsonEntries& block, Problems& p);
std::optional<Joystick::Desc> joystickFromJson(const JsonEntries& block, Problems& p);
std::optional<SoundSource::Desc> soundFromJson(const JsonEntries& block, Problems& p);

// Names used in files and dumps.
[[nodiscard]] const char* bodyTypeName(BodyType t);
[[nodiscard]] const char* constraintsName(Constraints c);
[[nodiscard]] const char* shapeName(ShapeKind s);

// ---- behaviour fields ----
// Whether the field is a link (to an object, a component or a behaviour).
[[nodiscard]] bool isLinkField(const FieldInfo& f);
// Sets a non-link field of `b` from its level-file value (arrays replace the whole array).
bool setFieldFromJson(Behaviour& b, const FieldInfo& f, const nlohmann::json& v, const JsonPlace& at,
                      Problems& p, const std::vector<std::string>& layerNames);
// A field's value for the state dump: links as the linked object's id (its name when it has no
// id), hit records as {hit, collider, point, distance}.
[[nodiscard]] nlohmann::json fieldToJson(Behaviour& b, const FieldInfo& f);
// How the state dump names an object: its id, else its name.
[[nodiscard]] std::string dumpNameOf(const SceneObject& o);

// Float for JSON output, rounded to float precision so dumps read 0.1 and not 0.100000001.
[[nodiscard]] double jsonNumber(float f);
[[nodiscard]] nlohmann::json toJson(Vec2 v);
[[nodiscard]] nlohmann::json toJson(Vec3 v);
[[nodiscard]] nlohmann::json toJson(Color c);

// Parses a whole file as JSON. On failure reports "malformed JSON at line L, column C: ..."
// (or that the file cannot be read) and returns nullopt.
std::optional<nlohmann::json> readJsonFile(const std::string& path, Problems& p);
// The bytes of a file, or a problem saying it cannot be read.
std::optional<std::string> readTextFile(const std::string& path, Problems& p);
std::optional<nlohmann::json> parseJsonText(const std::string& text, const std::string& file, Problems& p);

}  // namespace trap
