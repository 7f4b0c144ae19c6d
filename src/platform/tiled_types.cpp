/*
 * Translates values between the scene loader's level-file form and the property values of the
 * Tiled editor, in both directions. A table of component blocks and the reflected fields of
 * behaviours are reduced to one common description, Member, which both directions switch on.
 * Outward, projectFile turns each Member into a Tiled property type with its default value.
 * Inward, levelValue checks a value written in Tiled against its Member and gives the level-file
 * value or reports a problem at its place. The two must stay mirror images: a form written by
 * tiledValue has to be one levelValue reads back.
 */
#include "platform/tiled_types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/dump.h"
#include "platform/joystick.h"
#include "platform/overlay.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace trap::tiled {

using nlohmann::json;

namespace types_detail {

namespace fs = std::filesystem;

// The fields are set by position: name, kind, shown value, choice type, words. The type becomes
// the name of a Tiled enum, which the member refers to through propertyType. `shown` should be one
// of `words`, since levelValue refuses a word outside the list.
Member choice(std::string name, std::string type, std::vector<std::string> words, std::string shown) {
    Member m{std::move(name), ValueKind::Choice, json(std::move(shown)), std::move(type), std::move(words)};
    return m;
}
Member member(std::string name, ValueKind kind, json shown) {
    return Member{std::move(name), kind, std::move(shown), {}, {}};
}

// Numbers, colours and vectors come from default-constructed Descs, so the editor shows the
// engine's own defaults and follows them when they change. The words of choices and a few plain
// values, such as the collider's "enabled", are written out here and have to be kept in step by
// hand.
std::vector<BlockType> makeBlockTypes() {
    const Body::Desc body{};
    const Collider::Desc collider{};
    const Renderer::Desc renderer{};
    const Camera::Desc camera{};
    const LineDrawer::Desc line{};
    const OverlayRect::Desc rect{};
    const OverlayText::Desc text{};
    const OverlayButton::Desc button{};
    const Joystick::Desc joystick{};
    using K = ValueKind;
    // The member names are keys of the level-file form, so renaming one changes what authors must
    // write in a map. "onClick" holds structured data and therefore has kind Json, which Tiled
    // edits as a string of JSON text.
    return {
        {"body",
         {choice("type", "bodyType", {"dynamic", "kinematic", "static"}, "dynamic"),
          member("gravityScale", K::Float, jsonNumber(body.gravityScale)),
          choice("constraints", "constraints", {"none", "freezeRotation", "freezeAll"}, "none"),
          member("velocity", K::Vec2, toJson(body.velocity)), member("mass", K::Float, jsonNumber(body.mass)),
          member("linearDamping", K::Float, jsonNumber(body.linearDamping))}},
        {"collider",
         {member("sensor", K::Bool, collider.isSensor),
          member("friction", K::Float, jsonNumber(collider.friction)),
          member("bounciness", K::Float, jsonNumber(collider.bounciness)), member("enabled", K::Bool, true)}},
        {"renderer",
         {choice("shape", "rendererShape", {"rect", "ellipse", "image"}, "rect"),
          member("color", K::Color, toJson(renderer.color)), member("size", K::Vec2, toJson(renderer.size)),
          member("offset", K::Vec2, toJson(renderer.offset)), member("order", K::Int, renderer.sortingOrder),
          member("image", K::File, ""), member("sprite", K::Sprite, ""),
          member("visible", K::Bool, renderer.visible)}},
        {"camera",
         {member("halfHeight", K::Float, jsonNumber(camera.halfHeight)),
          member("background", K::Color, toJson(camera.background))}},
        {"line",
         {member("start", K::Vec3, toJson(line.start)), member("end", K::Vec3, toJson(line.end)),
          member("world", K::Bool, line.worldSpace), member("color", K::Color, toJson(line.color)),
          member("width", K::Float, jsonNumber(line.width))}},
        {"rect",
         {member("anchor", K::Vec2, toJson(rect.anchor)), member("offset", K::Vec2, toJson(rect.offset)),
          member("size", K::Vec2, toJson(rect.size)), member("color", K::Color, toJson(rect.color)),
          member("order", K::Int, rect.order), member("blocksPointer", K::Bool, rect.blocksPointer)}},
        {"text",
         {member("text", K::String, text.text), member("size", K::Float, jsonNumber(text.fontSize)),
          member("color", K::Color, toJson(text.color)),
          choice("align", "textAlign", {"left", "center", "right"}, "center")}},
        {"button",
         {member("interactable", K::Bool, button.interactable), member("onPress", K::Bool, button.onPress),
          member("pressedTint", K::Color, toJson(button.pressedTint)),
          member("onClick", K::Json, json::array())}},
        {"joystick",
         {choice("axes", "joystickAxes", {"horizontal", "both"}, "both"),
          member("snapX", K::Bool, joystick.snapX), member("snapY", K::Bool, joystick.snapY),
          member("deadZone", K::Float, jsonNumber(joystick.deadZone))}},
    };
}

// Clamping first keeps the result within 0..255, so two digits and the terminating zero always
// fill the three-byte buffer without truncation. Halves round away from zero: 0.5 gives 127.5,
// then 128, then "80". Such a channel does not survive the trip exactly, which is why levelValue
// also takes colours as text in brackets.
std::string hexByte(float channel) {
    const long v = std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(v));
    return buf;
}

// A level-file colour value ([r, g, b, a] or "#rrggbb[aa]") as Tiled's "#aarrggbb".
std::string tiledColor(const json& v) {
    Color c;
    Problems ignored;
    // Problems are dropped because this only fills in a default to show. An unreadable colour
    // becomes "", which levelValue takes as an unset colour.
    if (!readValue(v, JsonPlace{}, ignored, c)) return "";
    return "#" + hexByte(c.a) + hexByte(c.r) + hexByte(c.g) + hexByte(c.b);
}

// Gives the comma-separated form that levelValue splits again. With names {"Default", "",
// "Ground"}, bits 5 (layers 0 and 2) give "Default,Ground". Bits whose layer has no name, or lies
// past the end of the list, are left out, so a mask using them is shown incomplete.
std::string layerMaskText(std::uint32_t bits, const std::vector<std::string>& names) {
    std::string out;
    for (int i = 0; i < 32; ++i)
        if ((bits & (1u << i)) != 0 && static_cast<std::size_t>(i) < names.size() && !names[i].empty())
            out += (out.empty() ? "" : ",") + names[i];
    return out;
}

// The Tiled type name and propertyType of a member.
std::pair<std::string, std::string> tiledTypeOf(const Member& m) {
    // Several kinds share one Tiled type: String and Json are both "string", File and Sprite both
    // "file". The Tiled type alone therefore cannot tell how to read a value back; levelValue
    // needs the Member too.
    switch (m.kind) {
        case ValueKind::Bool:
            return {"bool", ""};
        case ValueKind::Int:
            return {"int", ""};
        case ValueKind::Float:
            return {"float", ""};
        case ValueKind::String:
        case ValueKind::Json:
            return {"string", ""};
        case ValueKind::Vec2:
            return {"class", "vec2"};
        case ValueKind::Vec3:
            return {"class", "vec3"};
        case ValueKind::Color:
            return {"color", ""};
        case ValueKind::Layer:
            return {"string", "layer"};
        case ValueKind::LayerMask:
            return {"string", "layermask"};
        case ValueKind::Link:
            return {"object", ""};
        case ValueKind::File:
        case ValueKind::Sprite:
            return {"file", ""};
        case ValueKind::Choice:
            return {"string", m.choiceType};
    }
    // Reached only if `kind` holds a value outside the cases above.
    return {"string", ""};
}

// The value Tiled shows for a member, from its level-file form.
json tiledValue(const Member& m, const std::vector<std::string>& layerNames) {
    // Each case checks the JSON type before using it, because `shown` may be null or of another
    // form when no default was found. The fallback is an empty or zero value of the type Tiled
    // expects.
    const json& v = m.shown;
    switch (m.kind) {
        case ValueKind::Vec2:
            if (v.is_array() && v.size() >= 2) return {{"x", v[0]}, {"y", v[1]}};
            return json::object();
        case ValueKind::Vec3:
            // Two elements are enough for a vec3: [1, 2] is shown as x 1, y 2, z 0.
            if (v.is_array() && v.size() >= 2)
                return {{"x", v[0]}, {"y", v[1]}, {"z", v.size() > 2 ? v[2] : json(0)}};
            return json::object();
        case ValueKind::Color:
            return tiledColor(v);
        case ValueKind::LayerMask:
            // Going through long long to 32 bits keeps the bit pattern of a negative mask: -1
            // becomes all 32 bits set and so lists every named layer.
            return v.is_number_unsigned() || v.is_number_integer()
                       ? json(layerMaskText(static_cast<std::uint32_t>(v.get<long long>()), layerNames))
                       : json("");
        case ValueKind::Link:
            // Object 0 is Tiled's "no object". A default link is never shown as anything else, and
            // levelValue turns 0 back into null.
            return 0;
        case ValueKind::File:
        case ValueKind::Sprite:
            return v.is_string() ? v : json("");
        case ValueKind::Json:
            // Null and "" stand for each other here and in levelValue. Anything else is dumped as
            // JSON text, so a string keeps its quotes: the value abc is shown as "abc" with them.
            return v.is_null() ? json("") : json(v.dump());
        case ValueKind::Bool:
            return v.is_boolean() ? v : json(false);
        case ValueKind::Int:
        case ValueKind::Float:
            return v.is_number() ? v : json(0);
        default:
            return v.is_string() ? v : json("");
    }
}

json memberJson(const Member& m, const std::vector<std::string>& layerNames) {
    auto [type, propertyType] = tiledTypeOf(m);
    json out = {{"name", m.name}, {"type", type}};
    // The key is written only for types that refer to a class or enum defined elsewhere in the
    // project, such as "vec2" or "layermask".
    if (!propertyType.empty()) out["propertyType"] = propertyType;
    out["value"] = tiledValue(m, layerNames);
    return out;
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII text.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// True for an empty view as well, so the caller has to check the length itself.
bool hexDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// `path` (relative to `from`) relative to `base`, '/' separated.
std::string relocate(const std::string& from, const std::string& path, const std::string& base) {
    // Works on the text of the paths only: the file need not exist and symbolic links are not
    // followed. From "c/levels", "../sprites/hero.png" is "c/sprites/hero.png", which relative to
    // "c/sprites" is "hero.png". A file outside `base` comes out with leading "..". `from` and
    // `base` must both be absolute or both relative, otherwise the result is empty.
    const fs::path full = (fs::path(from) / path).lexically_normal();
    return full.lexically_relative(fs::path(base).lexically_normal()).generic_string();
}

// Goes by how the number was parsed, not by its value: 3 passes, 3.0 does not.
bool isInteger(const json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

}  // namespace types_detail

using namespace types_detail;

// Built on the first call and never changed afterwards, so references and the pointers from
// findBlockType stay valid while the program runs.
const std::vector<BlockType>& blockTypes() {
    static const std::vector<BlockType> types = makeBlockTypes();
    return types;
}

// Null when no block has that name; the match is exact, including case.
const BlockType* findBlockType(std::string_view name) {
    for (const auto& t : blockTypes())
        if (t.name == name) return &t;
    return nullptr;
}

// Gives nothing for fields an author cannot set from a map: those that are not public, and Hit
// fields. `shown` is not filled in here; projectFile does that from a live instance.
std::optional<Member> memberOfField(const Registry& registry, const FieldInfo& f) {
    if (f.access != Access::Public || f.kind == FieldKind::Hit) return std::nullopt;
    Member m;
    m.name = f.name;
    // Must come before the switch, which looks only at `kind` and would describe an array as a
    // single value. Tiled edits the whole array as one JSON text, such as [1, 2].
    if (f.isArray) {
        m.kind = ValueKind::Json;
        return m;
    }
    switch (f.kind) {
        case FieldKind::Bool:
            m.kind = ValueKind::Bool;
            break;
        case FieldKind::Int:
            m.kind = ValueKind::Int;
            break;
        case FieldKind::Float:
            m.kind = ValueKind::Float;
            break;
        case FieldKind::String:
            m.kind = ValueKind::String;
            break;
        case FieldKind::Vec2:
            m.kind = ValueKind::Vec2;
            break;
        case FieldKind::Vec3:
            m.kind = ValueKind::Vec3;
            break;
        case FieldKind::Color:
            m.kind = ValueKind::Color;
            break;
        case FieldKind::LayerMask:
            m.kind = ValueKind::LayerMask;
            break;
        case FieldKind::Object:
        case FieldKind::Component:
            // Objects and components both become a Tiled object reference, which levelValue
            // resolves to an id.
            m.kind = ValueKind::Link;
            break;
        case FieldKind::Hit:
            return std::nullopt;
    }
    return m;
}

// Collects property types in one array: vectors, layer enums, choice enums, component blocks, then
// one class per registered behaviour.
json projectFile(Engine& engine) {
    const Registry& registry = engine.registry();
    const std::vector<std::string>& layerNames = engine.settings().physics.layerNames;
    json types = json::array();
    int id = 0;
    auto add = [&](json t) {
        // Ids start at 1 and follow the order of the calls, so inserting a type earlier renumbers
        // those after it.
        t["id"] = ++id;
        types.push_back(std::move(t));
    };
    auto classType = [&](const std::string& name, const std::vector<Member>& members) {
        json list = json::array();
        for (const auto& m : members) list.push_back(memberJson(m, layerNames));
        add({{"name", name}, {"type", "class"}, {"members", std::move(list)}});
    };
    auto enumType = [&](const std::string& name, const std::vector<std::string>& values, bool flags) {
        add({{"name", name},
             {"type", "enum"},
             {"storageType", "string"},
             {"values", values},
             {"valuesAsFlags", flags}});
    };
    // These names and "layer" and "layermask" below must match the propertyType strings in
    // tiledTypeOf, or members would refer to types that are not defined.
    classType("vec2", {member("x", ValueKind::Float, 0), member("y", ValueKind::Float, 0)});
    classType("vec3", {member("x", ValueKind::Float, 0), member("y", ValueKind::Float, 0),
                       member("z", ValueKind::Float, 0)});
    std::vector<std::string> layers;
    // Unnamed layers are skipped, so a position in the enum is not a layer number: with
    // {"Default", "", "Ground"}, "Ground" is second in the enum but is layer 2. This does no harm
    // because the enums are stored as strings.
    for (const auto& n : layerNames)
        if (!n.empty()) layers.push_back(n);
    enumType("layer", layers, false);
    // As flags with string storage, Tiled saves several picked layers as one comma-separated
    // string, the form the LayerMask case of levelValue splits.
    enumType("layermask", layers, true);
    std::vector<std::string> enums;
    for (const auto& block : blockTypes())
        for (const auto& m : block.members)
            if (m.kind == ValueKind::Choice &&
                std::find(enums.begin(), enums.end(), m.choiceType) == enums.end()) {
                enums.push_back(m.choiceType);
                enumType(m.choiceType, m.choices, false);
            }
    for (const auto& block : blockTypes()) classType(block.name, block.members);
    for (const auto& name : registry.names()) {
        const TypeInfo& type = *registry.find(name);
        // One instance of each behaviour is created just to read its default field values, and
        // destroyed at the end of the iteration.
        std::unique_ptr<Behaviour> fresh = type.create();
        // Held by value, since indexing the dump gives a reference into a temporary that is gone
        // after this statement.
        const json defaults = dumpBehaviour(engine, *fresh)["fields"];
        std::vector<Member> members;
        for (const auto& f : type.fields) {
            std::optional<Member> m = memberOfField(registry, f);
            if (!m) continue;
            // A field missing from the dump keeps its empty `shown`, and tiledValue then falls
            // back to a value of the right type.
            if (defaults.contains(f.name)) m->shown = defaults[f.name];
            members.push_back(std::move(*m));
        }
        classType(type.name, members);
    }
    return {{"automappingRulesFile", ""},     {"commands", json::array()},
            {"extensionsPath", "extensions"}, {"folders", json::array({"."})},
            {"objectTypesFile", ""},          {"propertyTypes", std::move(types)}};
}

// Moves alpha from the front to the back: "#80FF0000" becomes "#ff000080". Six digits carry no
// alpha and are only lowercased. Other lengths, a missing '#' or a non-hex digit give nothing, and
// the caller decides what that means.
std::optional<std::string> colorFromTiled(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#' || !hexDigits(text.substr(1))) return std::nullopt;
    const std::string hex = lower(std::string(text.substr(1)));
    if (hex.size() == 6) return "#" + hex;
    return "#" + hex.substr(2) + hex.substr(0, 2);
}

// Three outcomes have to be kept apart: a value, a JSON null for something deliberately unset (an
// empty colour, object 0, empty JSON text), and no value at all, when the input was refused and a
// problem was added at `at`.
std::optional<json> levelValue(const Member& m, const json& v, const JsonPlace& at, Problems& p,
                               const ValueContext& context) {
    auto wrong = [&](const std::string& expected) -> std::optional<json> {
        addProblem(p, at, "expected " + expected + " for " + quoted(m.name) + ", got " + describeJson(v));
        return std::nullopt;
    };
    switch (m.kind) {
        case ValueKind::Bool:
            if (!v.is_boolean()) return wrong("true or false");
            return v;
        case ValueKind::Int:
            if (!isInteger(v)) return wrong("an integer");
            return v;
        case ValueKind::Float:
            if (!v.is_number()) return wrong("a number");
            return v;
        case ValueKind::String:
            if (!v.is_string()) return wrong("a string");
            return v;
        case ValueKind::Vec2:
        case ValueKind::Vec3: {
            if (!v.is_object())
                return wrong(std::string("a ") + (m.kind == ValueKind::Vec2 ? "vec2" : "vec3") + " {x, y" +
                             (m.kind == ValueKind::Vec3 ? ", z" : "") + "}");
            json out = json::array();
            const std::vector<std::string> axes = m.kind == ValueKind::Vec2
                                                      ? std::vector<std::string>{"x", "y"}
                                                      : std::vector<std::string>{"x", "y", "z"};
            // One unknown key refuses the whole vector, so a misspelled axis is reported rather
            // than read as 0.
            for (auto it = v.begin(); it != v.end(); ++it)
                if (std::find(axes.begin(), axes.end(), it.key()) == axes.end()) {
                    addProblem(p, at / it.key(),
                               "unknown member " + quoted(it.key()) + " of a vector (x, y" +
                                   (m.kind == ValueKind::Vec3 ? ", z" : "") + ")");
                    return std::nullopt;
                }
            for (const auto& axis : axes) {
                // A missing axis is 0, the same default projectFile gives the vector classes:
                // {"y": 3} becomes [0, 3].
                if (!v.contains(axis)) {
                    out.push_back(0);
                } else if (!v[axis].is_number()) {
                    addProblem(p, at / axis, "expected a number, got " + describeJson(v[axis]));
                    return std::nullopt;
                } else {
                    out.push_back(v[axis]);
                }
            }
            return out;
        }
        case ValueKind::Color: {
            if (!v.is_string()) return wrong("a colour \"#aarrggbb\"");
            const std::string s = v.get<std::string>();
            if (s.empty()) return json(nullptr);  // Tiled's unset colour
            if (auto c = colorFromTiled(s)) return json(*c);
            // Channels 8 bits cannot hold (0.5) are written as level-file text: "[0.5, 0.6, 0.7, 1]".
            if (s.front() == '[') {
                // Parsed without exceptions. Only the JSON syntax is checked here, not the number
                // of channels or their range; text that does not parse falls through to the
                // message below.
                json parsed = json::parse(s, nullptr, false);
                if (!parsed.is_discarded()) return parsed;
            }
            addProblem(p, at,
                       "expected a colour \"#aarrggbb\" or \"#rrggbb\" (or \"[r, g, b, a]\" with channels "
                       "0..1) for " +
                           quoted(m.name) + ", got " + quoted(s));
            return std::nullopt;
        }
        case ValueKind::Layer:
            if (!v.is_string() && !isInteger(v)) return wrong("a layer name or number");
            return v;
        case ValueKind::LayerMask: {
            if (isInteger(v)) return v;
            if (!v.is_string()) return wrong("layer names \"Ground,Player\" or an integer bit mask");
            json list = json::array();
            const std::string s = v.get<std::string>();
            std::size_t start = 0;
            // `<=` lets the last word be handled when `end` is the end of the text; `start` then
            // becomes size + 1 and the loop ends. "Ground, 3,,Player" gives ["Ground", 3,
            // "Player"], and an empty string gives an empty list, a mask with no layers.
            while (start <= s.size()) {
                std::size_t end = s.find(',', start);
                if (end == std::string::npos) end = s.size();
                std::string word = s.substr(start, end - start);
                // For a word of spaces only, nothing is found and the erase clears it; the next
                // line then gets npos + 1, which is 0, and has nothing left to remove.
                word.erase(0, word.find_first_not_of(' '));
                word.erase(word.find_last_not_of(' ') + 1);
                if (!word.empty()) {
                    const bool number =
                        std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
                    // The length limit keeps stoi far from overflow. Up to three digits count as a
                    // layer number, so a layer named "12" cannot be reached by name here; "1000"
                    // stays a string. Whether the layer exists is not checked at this point.
                    if (number && word.size() < 4) list.push_back(std::stoi(word));
                    else list.push_back(word);
                }
                start = end + 1;
            }
            return list;
        }
        case ValueKind::Link: {
            if (v.is_string()) return v;  // an id as our files write it ("player", "game_controller:bgm")
            if (!isInteger(v)) return wrong("an object reference");
            const long long ref = v.get<long long>();
            if (ref == 0) return json(nullptr);
            // No lookup function counts the same as an object that was not found. An empty
            // optional means there is no such object, while an empty string means the object
            // exists but has no name to serve as id; each has its own message.
            std::optional<std::string> id = context.idOfObject ? context.idOfObject(ref) : std::nullopt;
            if (!id) {
                addProblem(p, at,
                           "reference to object " + std::to_string(ref) + " for " + quoted(m.name) +
                               ", but the map has no object with that id");
                return std::nullopt;
            }
            if (id->empty()) {
                addProblem(p, at,
                           "reference to object " + std::to_string(ref) + " for " + quoted(m.name) +
                               ", which has no name: give it one (its name is its id in the scene)");
                return std::nullopt;
            }
            return json(*id);
        }
        case ValueKind::File:
        case ValueKind::Sprite: {
            if (!v.is_string()) return wrong("a file");
            const std::string s = v.get<std::string>();
            if (s.empty()) return v;
            if (fs::path(s).is_absolute()) return v;  // refused, at this place, by the campaign's file rules
            // Tiled writes a file relative to the map, while the level file wants it relative to
            // the campaign, or to its "sprites" folder for a sprite. With the map in "c/levels"
            // and campaign "c", "../sprites/hero.png" becomes "sprites/hero.png" as a File and
            // "hero.png" as a Sprite.
            const std::string base = m.kind == ValueKind::Sprite
                                         ? (fs::path(context.campaignDir) / "sprites").string()
                                         : context.campaignDir;
            return json(relocate(context.mapDir, s, base));
        }
        case ValueKind::Choice: {
            if (!v.is_string()) return wrong("one of the words of " + m.choiceType);
            const std::string s = v.get<std::string>();
            // Words are compared exactly, so "Dynamic" is refused where "dynamic" is expected.
            if (std::find(m.choices.begin(), m.choices.end(), s) == m.choices.end()) {
                std::string list;
                for (const auto& c : m.choices) list += (list.empty() ? "" : ", ") + c;
                addProblem(p, at,
                           "expected one of " + list + " for " + quoted(m.name) + ", got " + quoted(s));
                return std::nullopt;
            }
            return v;
        }
        case ValueKind::Json: {
            if (!v.is_string()) return wrong("level-file JSON text");
            const std::string s = v.get<std::string>();
            if (s.empty()) return json(nullptr);
            // Bare words are not JSON: abc is refused, while "abc" in quotes is a string. The
            // parsed value may have any JSON type; whether it suits the field is not decided here.
            json parsed = json::parse(s, nullptr, false);
            if (parsed.is_discarded()) {
                addProblem(p, at,
                           "expected level-file JSON text for " + quoted(m.name) + " (" +
                               (m.name.empty() ? "a value" : "for example [\"a\", \"b\"]") + "), got " +
                               quoted(s));
                return std::nullopt;
            }
            return parsed;
        }
    }
    return std::nullopt;
}

}  // namespace trap::tiled
