// How our level values are edited in the Tiled map editor: the custom property types of a Tiled
// project (one class per behaviour with its public fields, one per engine component block, the
// vectors and the campaign's layers), and the conversion of a Tiled property value back into the
// level-file form of its kind. docs/tiled.md describes the mapping for authors.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/level_json.h"
#include "platform/reflect.h"

namespace trap::tiled {

// What a property or class member holds, as our level files know it.
enum class ValueKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,       // Tiled class "vec2" {x, y}
    Vec3,       // Tiled class "vec3" {x, y, z}
    Color,      // Tiled colour "#AARRGGBB"
    Layer,      // enum "layer": one campaign layer name
    LayerMask,  // flags enum "layermask": "Ground,Player", or an integer bit mask
    Link,       // Tiled object reference (or a written id, "id:sound" for a sound source)
    File,       // Tiled file, relative to the map; becomes relative to the campaign folder
    Sprite,     // Tiled file, relative to the map; becomes relative to sprites/
    Choice,     // enum of fixed words (body type, shape, ...)
    Json,       // a string holding level-file JSON (arrays, lists of bindings, an animator)
};

// One member of a class: its name, kind, the words of a Choice and the value Tiled shows while the
// author has not set it (in the level-file form).
struct Member {
    std::string name;
    ValueKind kind = ValueKind::String;
    nlohmann::json shown;              // level-file form; null = Tiled's empty value
    std::string choiceType;            // the enum's name, for Choice
    std::vector<std::string> choices;  // for Choice
};

// An engine component block edited as one class property ("body", "renderer", ...).
struct BlockType {
    std::string name;
    std::vector<Member> members;
};
[[nodiscard]] const std::vector<BlockType>& blockTypes();
[[nodiscard]] const BlockType* findBlockType(std::string_view name);

// The member a behaviour's public field is edited as (nullopt for fields files cannot set).
[[nodiscard]] std::optional<Member> memberOfField(const Registry& registry, const FieldInfo& field);

// The whole .tiled-project for a campaign: its folder, and custom types for every registered
// behaviour (fields, kinds and starting values), every component block, vec2/vec3 and the
// campaign's layers. `engine` holds the registry and the campaign's settings.
[[nodiscard]] nlohmann::json projectFile(Engine& engine);

// What a Tiled value needs to become a level value: the map's folder and the campaign folder
// (for files), the names of Tiled object ids (for references).
struct ValueContext {
    std::string mapDir;  // folder of the map (or template) file
    std::string campaignDir;
    const std::vector<std::string>* layerNames = nullptr;
    // Our id of a Tiled object id; "" when the object has no name; nullopt when there is none.
    std::function<std::optional<std::string>(long long)> idOfObject;
};

// Converts a Tiled value of `kind` (as written in a .tmj/.tx file at `at`) into the level-file
// form. Reports a value of the wrong form and returns nullopt.
[[nodiscard]] std::optional<nlohmann::json> levelValue(const Member& member, const nlohmann::json& value,
                                                       const JsonPlace& at, Problems& problems,
                                                       const ValueContext& context);

// "#AARRGGBB" or "#RRGGBB" (Tiled) -> "#rrggbbaa" / "#rrggbb" (ours); nullopt for other text.
[[nodiscard]] std::optional<std::string> colorFromTiled(std::string_view text);

}  // namespace trap::tiled
