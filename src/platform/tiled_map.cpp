/*
 * Turns a Tiled map into the object entries of a scene, then into level-file JSON whose values
 * remember the file and pointer they were written at. Layers are first flattened into objects and
 * items, then ids are indexed, parent links checked, and entries built in load order with children
 * nested inside parents. That order matters: links are looked up in the id index, and building
 * recurses through children, so cycles must be gone by then. Mistakes go to a shared problem list,
 * and reading mostly carries on so one pass can report several.
 */
#include "platform/tiled_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/loader.h"
#include "platform/tiled_types.h"

namespace trap::tiled {

using nlohmann::json;

namespace map_detail {

namespace fs = std::filesystem;

std::string q(const std::string& s) { return "\"" + s + "\""; }

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
    // An empty list reads "none", so a message never ends in a bare pair of brackets.
    return out.empty() ? "none" : out;
}

std::string trim(std::string s) {
    // For a string of blanks alone the search finds nothing and this erases everything; the next
    // line then adds 1 to npos, which wraps to 0, and erases nothing more. "  Patrol " becomes
    // "Patrol".
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

// A raw value of a map or template file, and its place.
struct Src {
    // Points into the parsed map or a cached template, so that JSON must stay alive and unmoved
    // for as long as the Src is used.
    const json* v = nullptr;
    JsonPlace at;
};

// The object settings a plain custom property may carry (besides behaviour fields).
const std::vector<Member>& objectSettings() {
    // Built once and kept for the whole run, which is why objectSetting() can hand out pointers
    // into it.
    static const std::vector<Member> settings = {
        {"name", ValueKind::String, json(), {}, {}},    {"tag", ValueKind::String, json(), {}, {}},
        {"layer", ValueKind::Layer, json(), {}, {}},    {"active", ValueKind::Bool, json(), {}, {}},
        {"z", ValueKind::Float, json(), {}, {}},        {"scale", ValueKind::Vec2, json(), {}, {}},
        {"parent", ValueKind::Link, json(), {}, {}},    {"overlay", ValueKind::Bool, json(), {}, {}},
        {"animator", ValueKind::Json, json(), {}, {}},  {"sounds", ValueKind::Json, json(), {}, {}},
        {"colliders", ValueKind::Json, json(), {}, {}},
    };
    return settings;
}
const Member* objectSetting(std::string_view name) {
    for (const auto& m : objectSettings())
        if (m.name == name) return &m;
    // Null means the property is no object setting; the callers then treat it as a behaviour's
    // field.
    return nullptr;
}
std::vector<std::string> objectSettingNames() {
    std::vector<std::string> out;
    for (const auto& m : objectSettings()) out.push_back(m.name);
    return out;
}

// What an object is drawn as decides both its collider and where its position is measured from.
// Tile is an object that shows a tile image, and it differs from Rect in having its origin at the
// bottom left.
enum class Shape { Rect, Ellipse, Point, Polygon, Polyline, Tile };

// A Tiled object with its template laid under it: every field and property keeps its own place
// (the map's, or the .tx file's for what the instance does not override).
struct Resolved {
    // The instance's place in the map, even when nearly everything comes from a template.
    JsonPlace at;
    // 0 when the map gives no id; such an object is left out of the id index and cannot be linked
    // to.
    long long tiledId = 0;
    // Tiled's own fields by key. lay() keeps "properties" and "template" out of it.
    std::map<std::string, Src> fields;
    // Properties by name, the template's first and the instance's after it.
    std::vector<std::pair<std::string, std::vector<Src>>> properties;
    // Set from the object's layer; isOverlay() lets the object's own property override it.
    bool overlayLayer = false;
    double offsetX = 0, offsetY = 0;  // of its layers, pixels

    const Src* field(const std::string& k) const {
        auto it = fields.find(k);
        return it == fields.end() ? nullptr : &it->second;
    }
    const std::vector<Src>* property(const std::string& name) const {
        // A plain search through a list, because entryOf() must see the properties in the order
        // they were written.
        for (const auto& [n, list] : properties)
            if (n == name) return &list;
        return nullptr;
    }
};

// A map item in load order: an object of an object layer or a tile layer.
struct Item {
    // -1 marks a tile layer, and then tileLayer is the part that is filled in.
    int object = -1;  // index into the resolved objects
    Src tileLayer;
    // Used for tile layers; an object carries the same offsets in its Resolved.
    double offsetX = 0, offsetY = 0;
};

// A number written as 3.0 is parsed as a floating-point value and does not count as whole here.
bool isInteger(const json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

// Base64 (the standard alphabet, '=' padding) to bytes; nullopt on anything else.
std::optional<std::string> fromBase64(const std::string& text) {
    std::string out;
    int bits = 0;
    std::uint32_t acc = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=' || c == '\n' || c == '\r' || c == ' ') continue;
        else return std::nullopt;
        // Each character adds 6 bits, and a byte is taken off the top as soon as 8 are waiting.
        // "AQAAAA==" brings 36 bits, which gives the bytes 1, 0, 0, 0 and leaves 4 bits over.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xff));
        }
    }
    // Bits left over at the end are dropped without a complaint; the caller checks that the byte
    // count is a multiple of four.
    return out;
}

class Reader {
public:
    Reader(const std::string& campaignDir, const std::string& file, const json& map, const Registry& registry,
           const std::vector<std::string>& layerNames, Problems& problems)
        : dir_(campaignDir),
          path_((fs::path(campaignDir) / file).lexically_normal().generic_string()),
          map_(map),
          registry_(registry),
          layerNames_(layerNames),
          p_(problems) {
        // The context points at this reader's data and its lambda captures this, so a reader must
        // not be copied or moved once built.
        context_.campaignDir = dir_;
        context_.layerNames = &layerNames_;
        // Turns a Tiled object number into the scene id. It finds nothing until read() has filled
        // byTiledId_, so values that may hold links are converted after that. An object without a
        // name gives an empty string rather than nullopt.
        context_.idOfObject = [this](long long ref) -> std::optional<std::string> {
            auto it = byTiledId_.find(ref);
            if (it == byTiledId_.end()) return std::nullopt;
            return idOf(objects_[it->second]);
        };
    }

    MapScene read() {
        const JsonPlace root{path_, ""};
        if (!map_.is_object()) {
            addProblem(p_, root, "expected a Tiled map, got " + describeJson(map_));
            return {};
        }
        // A map that leaves out "type" or "orientation" is accepted; it is refused just when the
        // key is there with another value.
        if (map_.contains("type") && map_["type"] != "map") {
            addProblem(p_, root / "type",
                       "expected a Tiled map (\"type\": \"map\"), got " + map_["type"].dump());
            return {};
        }
        if (map_.contains("orientation") && map_["orientation"] != "orthogonal") {
            addProblem(p_, root / "orientation",
                       "expected an orthogonal map, got " + map_["orientation"].dump() +
                           " (scenes are side views: one tile is one world unit square)");
            return {};
        }
        // Both sizes are needed before anything else, since worldX(), worldY() and the shape sizes
        // divide by them; a zero would be a division by zero.
        if (!positiveInt(root, "tilewidth", tileW_) || !positiveInt(root, "tileheight", tileH_)) return {};
        const bool infinite =
            map_.contains("infinite") && map_["infinite"].is_boolean() && map_["infinite"].get<bool>();
        // Tiled measures y downwards from the top, so a fixed map needs its pixel height to put y
        // = 0 at the bottom. An infinite map has no bottom: heightPx_ stays 0 and the origin is
        // then at pixel row 0.
        if (!infinite) {
            int h = 0;
            if (!map_.contains("height") || !isInteger(map_["height"]) ||
                (h = map_["height"].get<int>()) < 0) {
                addProblem(p_, root / "height",
                           "expected the map's height in tiles (a whole number, 0 or more)");
                return {};
            }
            heightPx_ = static_cast<double>(h) * tileH_;
        }
        MapScene scene;
        scene.readable = true;
        // Run before the entries are built, because it sets the origin that worldX() and worldY()
        // add.
        readMapProperties(root, scene);
        if (!map_.contains("layers")) {
            addProblem(p_, root, "expected \"layers\": the map's layers");
            // Returns a fresh scene instead of the one above, which was already marked readable.
            return {};
        }
        readLayers(map_["layers"], root / "layers", 0, 0, false);
        // Indexed after the layers are read in full, so an object may refer to one that comes
        // later in the map. With a repeated id the first object keeps it and the later one is
        // reported.
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].tiledId != 0 && !byTiledId_.emplace(objects_[i].tiledId, i).second)
                addProblem(p_, objects_[i].at / "id",
                           "duplicate object id " + std::to_string(objects_[i].tiledId));
        findParents();
        for (const Item& item : items_) {
            if (item.object >= 0) {
                // An object with a parent is skipped here, because entryOf() puts it inside its
                // parent's entry; adding it at this level too would build it twice.
                if (parent_[static_cast<std::size_t>(item.object)] < 0)
                    scene.objects.push_back(entryOf(static_cast<std::size_t>(item.object)));
            } else {
                tileGround(item, scene.objects);
            }
        }
        return scene;
    }

private:
    // Writes `out` just on success. The result is a double so that dividing pixels by it keeps the
    // fraction: 24 pixels on a 16-pixel tile make 1.5 units.
    bool positiveInt(const JsonPlace& root, const char* key, double& out) {
        if (!map_.contains(key) || !isInteger(map_[key]) || map_[key].get<long long>() <= 0) {
            addProblem(p_, root / key,
                       std::string("expected the map's \"") + key + "\" in pixels (a whole number above 0)" +
                           (map_.contains(key) ? ", got " + map_[key].dump() : ""));
            return false;
        }
        out = static_cast<double>(map_[key].get<long long>());
        return true;
    }

    // ---- properties ----

    // A properties list: [{name, type, value, propertytype}] -> (name, property) in order.
    std::vector<std::pair<std::string, Src>> propertyList(const json& list, const JsonPlace& at) {
        std::vector<std::pair<std::string, Src>> out;
        if (!list.is_array()) {
            addProblem(p_, at, "expected a list of custom properties, got " + describeJson(list));
            return out;
        }
        // Names are unique within one list, and the first of two equals is kept. Properties that
        // appear in both a template and its instance come from separate calls, so they are not
        // duplicates here.
        std::set<std::string> seen;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& prop = list[i];
            if (!prop.is_object() || !prop.contains("name") || !prop["name"].is_string() ||
                !prop.contains("value")) {
                addProblem(
                    p_, at / i,
                    "expected a custom property {\"name\", \"type\", \"value\"}, got " + describeJson(prop));
                // One bad property is dropped and the rest of the list is still read.
                continue;
            }
            const std::string name = prop["name"].get<std::string>();
            if (!seen.insert(name).second) {
                addProblem(p_, at / i / "name", "duplicate property " + q(name));
                continue;
            }
            out.push_back({name, Src{&prop, at / i}});
        }
        return out;
    }

    static std::string propertyType(const json& prop) {
        // Empty when Tiled wrote no class or enum name, which entryOf() reports for a class
        // property.
        return prop.contains("propertytype") && prop["propertytype"].is_string()
                   ? prop["propertytype"].get<std::string>()
                   : std::string();
    }
    static bool isClass(const json& prop) { return prop.contains("type") && prop["type"] == "class"; }

    void readMapProperties(const JsonPlace& root, MapScene& scene) {
        if (!map_.contains("properties")) return;
        for (const auto& [name, src] : propertyList(map_["properties"], root / "properties")) {
            const JsonPlace vAt = src.at / "value";
            const json& v = (*src.v)["value"];
            if (name == "comment") {
                continue;
            } else if (name == "unitsPerMetre") {
                // A member made on the spot tells levelValue() the kind to expect, so the checking
                // and the error text come from the same function as for other values.
                const Member m{"unitsPerMetre", ValueKind::Float, json(), {}, {}};
                if (auto value = levelValue(m, v, vAt, p_, context_))
                    scene.unitsPerMetre = Placed{*value, vAt};
            } else if (name == "origin") {
                const Member m{"origin", ValueKind::Vec2, json(), {}, {}};
                if (auto value = levelValue(m, v, vAt, p_, context_)) {
                    // The world position of the map's bottom left corner, or of pixel (0, 0) on an
                    // infinite map. With an origin of [10, 0], an object at the left edge gets x =
                    // 10.
                    originX_ = (*value)[0].get<double>();
                    originY_ = (*value)[1].get<double>();
                }
            } else {
                addProblem(p_, src.at / "name",
                           "unknown map property " + q(name) + " (map properties: unitsPerMetre, origin)");
            }
        }
    }

    // ---- layers ----

    void readLayers(const json& layers, const JsonPlace& at, double offX, double offY, bool overlay) {
        // Recursion through group layers hands down the summed offsets and the overlay flag.
        // Layers are visited in file order, so items_ and objects_ end up in load order.
        if (!layers.is_array()) {
            addProblem(p_, at, "expected a list of layers, got " + describeJson(layers));
            return;
        }
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const json& layer = layers[i];
            const JsonPlace lAt = at / i;
            if (!layer.is_object() || !layer.contains("type") || !layer["type"].is_string()) {
                addProblem(p_, lAt, "expected a layer with a \"type\", got " + describeJson(layer));
                continue;
            }
            const std::string type = layer["type"].get<std::string>();
            // Offsets add up through groups: a layer moved 8 pixels inside a group moved 16 starts
            // at 24.
            double x = offX, y = offY;
            if (layer.contains("offsetx") && layer["offsetx"].is_number())
                x += layer["offsetx"].get<double>();
            if (layer.contains("offsety") && layer["offsety"].is_number())
                y += layer["offsety"].get<double>();
            // A layer starts with its group's setting and its own "overlay" property replaces it,
            // so a layer can also switch it off with false.
            bool layerOverlay = overlay;
            // A tile layer takes other properties, which tileGround() reads and reports; going
            // through them here would flag them as unknown.
            if (type != "tilelayer" && layer.contains("properties")) {
                for (const auto& [name, src] : propertyList(layer["properties"], lAt / "properties")) {
                    if (name == "comment") {
                        continue;
                    } else if (name == "overlay") {
                        const Member m{"overlay", ValueKind::Bool, json(), {}, {}};
                        if (auto v = levelValue(m, (*src.v)["value"], src.at / "value", p_, context_))
                            layerOverlay = v->get<bool>();
                    } else {
                        addProblem(p_, src.at / "name",
                                   "unknown property " + q(name) +
                                       " of an object layer (layer properties: overlay)");
                    }
                }
            }
            if (type == "objectgroup") {
                if (!layer.contains("objects") || !layer["objects"].is_array()) {
                    addProblem(p_, lAt, "expected \"objects\": the layer's objects");
                    continue;
                }
                const json& objects = layer["objects"];
                for (std::size_t k = 0; k < objects.size(); ++k) {
                    Resolved r;
                    // An object that cannot be resolved gets neither an item nor an index, so the
                    // three lists of objects, parents and children stay in step.
                    if (!resolve(objects[k], lAt / "objects" / k, r)) continue;
                    r.overlayLayer = layerOverlay;
                    r.offsetX = x;
                    r.offsetY = y;
                    // The index is taken before the push below, so it is the slot the object is
                    // about to get.
                    items_.push_back({static_cast<int>(objects_.size()), {}, x, y});
                    objects_.push_back(std::move(r));
                }
            } else if (type == "group") {
                // A group without "layers" is simply empty.
                if (layer.contains("layers")) readLayers(layer["layers"], lAt / "layers", x, y, layerOverlay);
            } else if (type == "tilelayer") {
                // Only noted here. Its cells are decoded when read() goes through the items, which
                // keeps its boxes in their place among the objects.
                items_.push_back({-1, Src{&layer, lAt}, x, y});
            } else {
                addProblem(
                    p_, lAt / "type",
                    "a " + q(type) + " layer is not part of a scene (object, tile and group layers are)");
            }
        }
    }

    // ---- objects and templates ----

    const json* loadTemplate(const std::string& name, const JsonPlace& at, std::string& file) {
        // The name is relative to the map's folder. For a map in maps/, "../templates/crate.tx"
        // becomes the campaign's templates/crate.tx, and then "crate.tx" below the templates
        // folder.
        const fs::path mapDir = fs::path(path_).parent_path();
        const fs::path full = (mapDir / name).lexically_normal();
        const fs::path templates = (fs::path(dir_) / "templates").lexically_normal();
        const fs::path rel = full.lexically_relative(templates);
        // Refused when the cleaned path leaves the templates folder. Cleaning it first matters, as
        // ".." in the middle of the name would otherwise hide where it leads.
        if (fs::path(name).is_absolute() || rel.empty() || *rel.begin() == "..") {
            addProblem(p_, at, "expected a Tiled template under the campaign's templates/, got " + q(name));
            return nullptr;
        }
        const AssetPath a = assetPath(dir_, AssetKind::Template, rel.generic_string());
        if (!a.problem.empty()) {
            addProblem(p_, at, a.problem);
            return nullptr;
        }
        // Handed back for the places of the template's values, and also the cache key, so two ways
        // of writing one path share an entry.
        file = full.generic_string();
        auto it = templates_.find(file);
        if (it == templates_.end()) {
            std::optional<json> j;
            std::error_code ec;
            if (!fs::is_regular_file(a.path, ec)) {
                addProblem(p_, at, "template not found: " + file);
            } else if (savedAsXml(a.path)) {
                // Tiled's own default for templates; only the JSON form is read.
                addProblem(p_, JsonPlace{file, ""},
                           "this Tiled template is saved as XML: save it in Tiled as a JSON template "
                           "(Save As, JSON template files) and use that file");
            } else {
                j = readJsonFile(a.path, p_);
                if (j && (!j->is_object() || !j->contains("object") || !(*j)["object"].is_object())) {
                    addProblem(p_, JsonPlace{file, ""},
                               "expected a Tiled template {\"type\": \"template\", \"object\": {...}}");
                    j.reset();
                }
            }
            // Failures are cached too, as an empty optional. A broken template is therefore read
            // and reported once, however many objects use it, and those later objects are left out
            // without another message.
            it = templates_.emplace(file, std::move(j)).first;
        }
        // The pointer leads into the cache. Map nodes do not move when others are added, so it
        // holds while the reader lives.
        return it->second ? &(*it->second)["object"] : nullptr;
    }

    // No corner turns against the others (straight and repeated corners are fine).
    static bool convex(const json& points) {
        const std::size_t n = points.size();
        double extent = 0;
        for (const auto& p : points)
            extent = std::max({extent, std::abs(p[0].get<double>()), std::abs(p[1].get<double>())});
        // The tolerance grows with the square of the largest coordinate, because the cross
        // products below do too. A shape within 1 unit uses 1e-9, one reaching 10 units uses 1e-7.
        const double eps = 1e-9 * std::max(1.0, extent * extent);
        bool left = false, right = false;
        for (std::size_t i = 0; i < n; ++i) {
            const json &a = points[i], &b = points[(i + 1) % n], &c = points[(i + 2) % n];
            // The cross product of two edges that meet: its sign says which way the corner turns,
            // and near zero means straight on or a repeated point. The index wraps round, so the
            // last corners use the first points.
            const double cross =
                (b[0].get<double>() - a[0].get<double>()) * (c[1].get<double>() - b[1].get<double>()) -
                (b[1].get<double>() - a[1].get<double>()) * (c[0].get<double>() - b[0].get<double>());
            left = left || cross > eps;
            right = right || cross < -eps;
        }
        // Turns to both sides mean a dent, as in an L. A square turns one way at its four corners
        // and passes, whichever way round it was drawn.
        return !(left && right);
    }

    static bool savedAsXml(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        char c = 0;
        while (in.get(c) && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
        }
        // When the file cannot be opened or holds nothing but blanks, the stream has failed and
        // the answer is false, which leaves the error to the JSON reader.
        return in && c == '<';
    }

    void lay(const json& obj, const JsonPlace& at, Resolved& r) {
        // Called for the template and then for the instance. A field laid later replaces the
        // earlier one along with its place, so an error points at the file that really set the
        // value.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (it.key() == "properties") {
                for (auto& [name, src] : propertyList(it.value(), at / "properties")) {
                    bool found = false;
                    for (auto& [n, list] : r.properties)
                        if (n == name) {
                            // Properties are stacked instead of replaced, because a class property
                            // may override just some members. plain() takes the last of the stack,
                            // classMembers() merges the whole of it.
                            list.push_back(src);
                            found = true;
                        }
                    if (!found) r.properties.push_back({name, {src}});
                }
            } else if (it.key() != "template") {
                r.fields[it.key()] = Src{&it.value(), at / it.key()};
            }
        }
    }

    bool resolve(const json& obj, const JsonPlace& at, Resolved& r) {
        if (!obj.is_object()) {
            addProblem(p_, at, "expected an object, got " + describeJson(obj));
            return false;
        }
        r.at = at;
        // Taken from the instance itself; an id inside the template is not a number other objects
        // could refer to.
        if (obj.contains("id") && isInteger(obj["id"])) r.tiledId = obj["id"].get<long long>();
        if (obj.contains("template")) {
            if (!obj["template"].is_string()) {
                addProblem(p_, at / "template",
                           "expected the template's file, got " + describeJson(obj["template"]));
                return false;
            }
            std::string file;
            const json* t = loadTemplate(obj["template"].get<std::string>(), at / "template", file);
            // loadTemplate() has reported why, unless an earlier object already did.
            if (t == nullptr) return false;
            lay(*t, JsonPlace{file, "/object"}, r);
        }
        // Must follow the template, since whatever is laid last wins.
        lay(obj, at, r);
        // Tiled always writes these with their kinds; another kind is a hand edit gone wrong, and
        // reading it as nothing would move, resize or retype the object without a word.
        bool ok = true;
        // Works on the merged fields, so a wrong kind in the template is caught as well. A missing
        // field is fine, and each wrong one is reported before the object is refused.
        auto expect = [&](const char* key, bool (json::*is)() const noexcept, const char* what) {
            if (const Src* s = r.field(key); s && !((*s->v).*is)()) {
                addProblem(
                    p_, s->at,
                    std::string("expected ") + what + " for " + q(key) + ", got " + describeJson(*s->v));
                ok = false;
            }
        };
        for (const char* key : {"x", "y", "width", "height", "rotation"})
            expect(key, &json::is_number, "a number");
        for (const char* key : {"name", "type", "class"}) expect(key, &json::is_string, "a string");
        for (const char* key : {"ellipse", "point"}) expect(key, &json::is_boolean, "true or false");
        return ok;
    }

    // Unnamed objects give an empty string, and entryOf() then writes no id.
    static std::string nameOf(const Resolved& r) {
        const Src* n = r.field("name");
        return n && n->v->is_string() ? n->v->get<std::string>() : std::string();
    }
    static std::string idOf(const Resolved& r) { return nameOf(r); }

    // The value of a plain property (the last one laid), or nullptr.
    static const Src* plain(const Resolved& r, const std::string& name) {
        const std::vector<Src>* list = r.property(name);
        // The last entry is the instance's value when it has one, else the template's.
        return list && !list->empty() ? &list->back() : nullptr;
    }

    void findParents() {
        // Sized for each object up front, with -1 for "no parent", so later code can index it
        // without a check.
        parent_.assign(objects_.size(), -1);
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            const Src* prop = plain(objects_[i], "parent");
            if (prop == nullptr) continue;
            const json& v = (*prop->v)["value"];
            const JsonPlace vAt = prop->at / "value";
            if (!isInteger(v)) {
                addProblem(p_, vAt, "expected an object reference for \"parent\", got " + describeJson(v));
                continue;
            }
            // Tiled writes 0 for an object reference that is not set.
            if (v.get<long long>() == 0) continue;
            auto it = byTiledId_.find(v.get<long long>());
            if (it == byTiledId_.end()) {
                addProblem(p_, vAt,
                           "reference to object " + std::to_string(v.get<long long>()) +
                               " for \"parent\", but the map has no object with that id");
                continue;
            }
            // Links are stored before they are judged, because a cycle shows up just when the
            // whole table is known.
            parent_[i] = static_cast<int>(it->second);
        }
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            // Walks up from each object. The set holds the object itself too, so 99 ancestors pass
            // and the hundredth cuts the link. With A and B as each other's parent, the walk from
            // A returns to A and cuts A's link; the walk from B then ends at A, and B stays its
            // child.
            std::set<std::size_t> seen{i};
            for (int k = parent_[i]; k >= 0; k = parent_[static_cast<std::size_t>(k)]) {
                const bool cycle = !seen.insert(static_cast<std::size_t>(k)).second;
                if (cycle || seen.size() > kMaxNesting) {
                    const Src* prop = plain(objects_[i], "parent");
                    addProblem(p_, prop->at / "value",
                               cycle ? "the object is its own ancestor through \"parent\""
                                     : "objects nested more than " + std::to_string(kMaxNesting) +
                                           " deep through \"parent\"");
                    parent_[i] = -1;
                    break;
                }
            }
        }
        // Built after the cuts, so following children always ends and never goes deeper than the
        // limit. Children keep the map's order.
        children_.assign(objects_.size(), {});
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (parent_[i] >= 0) children_[static_cast<std::size_t>(parent_[i])].push_back(i);
    }

    // ---- geometry ----

    double num(const Resolved& r, const char* key, double fallback = 0) const {
        const Src* s = r.field(key);
        // Another kind also gives the fallback, though resolve() has already refused objects with
        // such fields.
        return s && s->v->is_number() ? s->v->get<double>() : fallback;
    }
    Shape shapeOf(const Resolved& r) const {
        auto flag = [&](const char* k) {
            const Src* s = r.field(k);
            return s && s->v->is_boolean() && s->v->get<bool>();
        };
        // The explicit marks come first, because points, polygons and tiles may carry width and
        // height as well. A plain rectangle is what remains, as Tiled gives it no mark.
        if (flag("point")) return Shape::Point;
        if (flag("ellipse")) return Shape::Ellipse;
        if (r.field("polygon")) return Shape::Polygon;
        if (r.field("polyline")) return Shape::Polyline;
        if (r.field("gid")) return Shape::Tile;
        // An object with no size at all is a place, not a box. With just one side at 0 it stays a
        // rectangle, and entryOf() reports the size.
        if (num(r, "width") == 0 && num(r, "height") == 0) return Shape::Point;
        return Shape::Rect;
    }
    double worldX(double px) const { return originX_ + px / tileW_; }
    // Flips y: with 10 rows of 16 pixels, pixel row 0 is y = 10 and row 160 is y = 0, before the
    // origin is added.
    double worldY(double py) const { return originY_ + (heightPx_ - py) / tileH_; }

    // Where the object sits in the world: the centre of a rectangle, ellipse or tile, the point of
    // a point, the first point of a polygon or polyline.
    std::pair<double, double> worldPosition(const Resolved& r) const {
        // Works in pixels with y down and converts at the very end, so the turn is done in Tiled's
        // own directions.
        const double x = num(r, "x") + r.offsetX, y = num(r, "y") + r.offsetY;
        const Shape shape = shapeOf(r);
        if (shape != Shape::Rect && shape != Shape::Ellipse && shape != Shape::Tile)
            return {worldX(x), worldY(y)};
        const double w = num(r, "width"), h = num(r, "height");
        // Tiled turns an object clockwise on screen (y down) about its origin: the top left corner,
        // or the bottom left one of a tile.
        const double dx = w / 2, dy = shape == Shape::Tile ? -h / 2 : h / 2;
        const double a = num(r, "rotation") * M_PI / 180.0;
        // Unturned, a 32 x 16 rectangle at (32, 48) has its centre at (48, 56): on 16-pixel tiles
        // and 10 rows that is world (3, 6.5). Turned by 90 degrees, the step (16, 8) becomes (-8,
        // 16) and the centre is (24, 64).
        const double cx = x + dx * std::cos(a) - dy * std::sin(a);
        const double cy = y + dx * std::sin(a) + dy * std::cos(a);
        return {worldX(cx), worldY(cy)};
    }
    bool isOverlay(const Resolved& r) {
        // The object's own property wins even when it is false; a value of another kind is passed
        // over and the layer decides.
        if (const Src* s = plain(r, "overlay"); s && (*s->v)["value"].is_boolean())
            return (*s->v)["value"].get<bool>();
        return r.overlayLayer;
    }

    // ---- scene objects ----

    std::optional<json> convert(const Member& m, const Src& prop) {
        // An object reference is written as the object's number, which every number-kind value
        // would take as it stands.
        if (const json& type = (*prop.v)["type"]; type == "object" && m.kind != ValueKind::Link) {
            addProblem(p_, prop.at / "type",
                       "expected a property of another type for " + q(m.name) +
                           " (it is not a link), got an object reference");
            return std::nullopt;
        }
        return levelValue(m, (*prop.v)["value"], prop.at / "value", p_, contextFor(prop.at));
    }
    ValueContext contextFor(const JsonPlace& at) {
        // A copy of the shared context with the folder of the file the value stands in, so a value
        // from a template carries the template's folder and not the map's.
        ValueContext c = context_;
        c.mapDir = fs::path(at.file()).parent_path().generic_string();
        return c;
    }

    // The members of a class property laid one over the other (template first), converted.
    PlacedBlock classMembers(const std::vector<Src>& layers, const std::vector<Member>& members,
                             const std::string& className) {
        PlacedBlock out;
        for (const Src& layer : layers) {
            const json& value = (*layer.v)["value"];
            const JsonPlace vAt = layer.at / "value";
            if (!value.is_object()) {
                addProblem(p_, vAt, "expected the members of " + className + ", got " + describeJson(value));
                // Goes on with the next layer, so a broken override leaves the template's members
                // in force.
                continue;
            }
            for (auto it = value.begin(); it != value.end(); ++it) {
                // Matched by name against the members the caller allows; others are reported with
                // the nearest name and the full list.
                const Member* m = nullptr;
                for (const auto& candidate : members)
                    if (candidate.name == it.key()) m = &candidate;
                if (m == nullptr) {
                    std::vector<std::string> names;
                    for (const auto& candidate : members) names.push_back(candidate.name);
                    addProblem(p_, vAt / it.key(),
                               "unknown member " + q(it.key()) + " of " + className +
                                   didYouMean(it.key(), names) + " (its members: " + joined(names) + ")");
                    continue;
                }
                std::optional<json> v = levelValue(*m, it.value(), vAt / it.key(), p_, contextFor(vAt));
                // A failed or null value does not erase what the layer below gave.
                if (!v || v->is_null()) continue;
                // Replaced in place, so a key appears once in the result. If the template sets
                // speed and range and the instance sets speed, the outcome is the instance's
                // speed, the template's range, each with its own place.
                auto found =
                    std::find_if(out.begin(), out.end(), [&](auto& e) { return e.first == it.key(); });
                if (found != out.end()) found->second = Placed{*v, vAt / it.key()};
                else out.push_back({it.key(), Placed{*v, vAt / it.key()}});
            }
        }
        return out;
    }

    std::vector<Member> fieldMembers(const TypeInfo& type) const {
        std::vector<Member> out;
        for (const auto& f : type.fields)
            if (auto m = memberOfField(registry_, f)) out.push_back(std::move(*m));
        return out;
    }

    // Builds one entry and, by recursion, its children. The steps depend on each other: the shape
    // makes the collider, its size is checked while its last member is still the size or points,
    // properties then add to it, and the renderer takes its defaults at the end.
    ObjectEntry entryOf(std::size_t index) {
        const Resolved& r = objects_[index];
        ObjectEntry e;
        e.at = r.at;
        const std::string id = idOf(r);
        if (!id.empty()) {
            // A refused name leaves e.id empty, so the object is still built but has no id.
            if (id.find_first_of("/:") != std::string::npos)
                addProblem(p_, r.field("name")->at,
                           "expected a name without '/' or ':' (it is the object's id), got " + q(id));
            else e.id = id;
            e.idAt = r.field("name")->at;
        }
        if (const Src* t = r.field("text"))
            addProblem(p_, t->at,
                       "a text object is not part of a scene (give an object a \"text\" class property)");
        const Shape shape = shapeOf(r);
        const double tw = tileW_, th = tileH_;
        // Sizes in world units: 32 pixels on a 16-pixel tile are 2. Width and height are divided
        // separately, as tiles need not be square.
        const double w = num(r, "width") / tw, h = num(r, "height") / th;

        // The class: one of our templates, or the behaviours the object carries in order.
        std::vector<std::string> listed;
        // Either key is accepted, and "type" comes first.
        const Src* cls = r.field("type");
        if (cls == nullptr) cls = r.field("class");
        if (cls != nullptr && cls->v->is_string() && !cls->v->get<std::string>().empty()) {
            const std::string text = cls->v->get<std::string>();
            // A class ending in .json names a level template; anything else is a list of
            // behaviours.
            if (text.ends_with(".json")) {
                e.templateName = Placed{json(text), cls->at};
            } else {
                std::size_t start = 0;
                // The end of the text closes the last word, and `start` then passes the size and
                // stops the loop. "Patrol, Hurt," gives Patrol and Hurt; the empty piece after the
                // last comma is dropped.
                while (start <= text.size()) {
                    std::size_t end = text.find(',', start);
                    if (end == std::string::npos) end = text.size();
                    if (std::string word = trim(text.substr(start, end - start)); !word.empty())
                        listed.push_back(word);
                    start = end + 1;
                }
            }
        }
        for (const auto& type : listed) e.behaviours.push_back({type, cls->at, {}});
        std::vector<bool> claimed(e.behaviours.size(), false);

        // Position (world units; local to the parent), rotation.
        const int parent = parent_[index];
        // An overlay object gets no position, as it is not placed in the world.
        if (!isOverlay(r)) {
            auto [wx, wy] = worldPosition(r);
            // Beneath an overlay parent the world position is kept, because that parent has no
            // position to be measured from.
            if (parent >= 0 && !isOverlay(objects_[static_cast<std::size_t>(parent)])) {
                const Resolved& pr = objects_[static_cast<std::size_t>(parent)];
                auto [px, py] = worldPosition(pr);
                double lx = wx - px, ly = wy - py;
                const double turn = num(pr, "rotation");  // ours is minus this; undo it
                // Undoes the parent's turn so the offset is in the parent's own axes. A parent
                // turned 90 degrees clockwise with a child one unit below it has the offset (0,
                // -1), which comes out as (1, 0): straight along the parent's x.
                if (turn != 0) {
                    const double a = turn * M_PI / 180.0;
                    const double rx = lx * std::cos(a) - ly * std::sin(a),
                                 ry = lx * std::sin(a) + ly * std::cos(a);
                    lx = rx;
                    ly = ry;
                }
                wx = lx;
                wy = ly;
            }
            json position = json::array({wx, wy});
            // Adds a third number to the position. Without "z" it keeps two.
            if (const Src* z = plain(r, "z"))
                if (auto v = convert(*objectSetting("z"), *z)) position.push_back(*v);
            const Src* x = r.field("x");
            e.keys["position"] = Placed{position, x ? x->at : r.at};
        }
        if (const Src* rot = r.field("rotation"); rot && rot->v->is_number() && rot->v->get<double>() != 0)
            e.keys["rotation"] = Placed{json(-rot->v->get<double>()), rot->at};

        // The shape's collider.
        std::optional<PlacedBlock> collider;
        JsonPlace colliderAt = r.at;
        // Tiled's width is the best place to point at for a wrong size; without one the object
        // itself is used.
        auto sizeAt = [&]() { return r.field("width") ? r.field("width")->at : r.at; };
        // Starts the collider with its shape, so the size, radius or points pushed next is its
        // last member, which the checks below read with back().
        auto make = [&](const char* kind, const JsonPlace& shapeAt) {
            colliderAt = shapeAt;
            collider = PlacedBlock{{"shape", Placed{json(kind), shapeAt}}};
        };
        switch (shape) {
            case Shape::Rect:
            case Shape::Tile:
                make("box", sizeAt());
                collider->push_back({"size", Placed{json::array({w, h}), sizeAt()}});
                break;
            case Shape::Ellipse:
                // Compared in world units, not pixels: 48 x 32 pixels on tiles of 24 x 16 are 2 x
                // 2 and make a circle. The tolerance absorbs rounding in the two divisions.
                if (std::abs(w - h) < 1e-9) {
                    make("circle", sizeAt());
                    collider->push_back({"radius", Placed{json(w / 2), sizeAt()}});
                } else {
                    make("capsule", sizeAt());
                    collider->push_back({"size", Placed{json::array({w, h}), sizeAt()}});
                }
                break;
            case Shape::Polygon:
            case Shape::Polyline: {
                const Src* pts = r.field(shape == Shape::Polygon ? "polygon" : "polyline");
                json points = json::array();
                // Stops at the first bad point, and then no collider is made. An empty list gets
                // through and is reported below for its number of points.
                bool ok = pts->v->is_array();
                for (std::size_t i = 0; ok && i < pts->v->size(); ++i) {
                    const json& pt = (*pts->v)[i];
                    ok = pt.is_object() && pt.contains("x") && pt["x"].is_number() && pt.contains("y") &&
                         pt["y"].is_number();
                    // Points are relative to the object, so they are scaled without the origin. y
                    // changes sign: (16, 8) on 16-pixel tiles becomes (1, -0.5).
                    if (ok) points.push_back({pt["x"].get<double>() / tw, -pt["y"].get<double>() / th});
                }
                if (!ok) {
                    addProblem(p_, pts->at, "expected a list of points {\"x\", \"y\"}");
                } else {
                    make(shape == Shape::Polygon ? "polygon" : "edge", pts->at);
                    collider->push_back({"points", Placed{points, pts->at}});
                }
                break;
            }
            case Shape::Point:
                // A point makes no collider.
                break;
        }
        // The shape's own mistakes are reported at the shape (the collider's reader would only
        // know the collider it was given), and the shape makes no collider.
        if (collider) {
            std::optional<std::pair<JsonPlace, std::string>> wrong;
            if (shape == Shape::Rect || shape == Shape::Tile || shape == Shape::Ellipse) {
                // Written as "not greater" so that negative sizes are caught together with 0. The
                // width is looked at first and one problem is reported, even if both sides are
                // wrong.
                if (!(w > 0)) wrong = {sizeAt(), "expected a size with both sides greater than 0"};
                else if (!(h > 0))
                    wrong = {r.field("height") ? r.field("height")->at : r.at,
                             "expected a size with both sides greater than 0"};
            } else if (const std::size_t n = collider->back().second.value.size();
                       shape == Shape::Polygon && (n < 3 || n > 8)) {
                wrong = {colliderAt, "expected 3 to 8 points for a polygon, got " + std::to_string(n)};
            } else if (shape == Shape::Polygon && !convex(collider->back().second.value)) {
                // Tiled draws any polygon; the physics fills one to its convex hull.
                wrong = {colliderAt,
                         "expected a convex polygon (the physics would fill it out to its hull): "
                         "draw it as convex pieces"};
            } else if (shape == Shape::Polyline && n < 2) {
                wrong = {colliderAt, "expected at least 2 points for an edge, got " + std::to_string(n)};
            }
            if (wrong) {
                addProblem(p_, wrong->first, wrong->second);
                // The object itself is kept; it just has no collider from its shape.
                collider.reset();
            }
        }

        // Custom properties.
        for (const auto& [name, layers] : r.properties) {
            // Decides what kind of property this is, instance before template. Class properties
            // use the whole stack, plain ones just this value.
            const Src& last = layers.back();
            const json& prop = *last.v;
            if (name == "comment") continue;
            const bool vector = propertyType(prop) == "vec2" || propertyType(prop) == "vec3";
            // Vectors are written as class properties too. One named after an object setting, such
            // as "scale", is a plain value and goes on to the settings below.
            if (isClass(prop) && !(vector && objectSetting(name))) {
                const std::string className = propertyType(prop);
                if (className.empty()) {
                    // Tiled leaves the class out when the map is saved without our project open.
                    addProblem(p_, last.at,
                               "a class property without its class (\"propertytype\"): open the campaign's "
                               ".tiled-project in Tiled and set " +
                                   q(name) + " again");
                    continue;
                }
                // Fixed blocks are looked up before behaviours, so a behaviour with a block's name
                // could not be reached by a class property.
                if (const BlockType* block = findBlockType(className)) {
                    PlacedBlock members = classMembers(layers, block->members, className);
                    if (className == "collider") {
                        if (!collider) {
                            addProblem(p_, last.at,
                                       "a \"collider\" property on an object without a shape (a point has no "
                                       "collider)");
                            continue;
                        }
                        for (auto& m : members) {
                            // Checked here, at the member: the collider's reader would only
                            // know the list it was given.
                            float checked = 0;
                            if ((m.first == "friction" || m.first == "bounciness") &&
                                !readFiniteNonNegative(m.second.value, m.second.at, p_, checked))
                                continue;
                            // Added after the shape's own members. objectJson() writes them in
                            // order, so for a member given twice the later value stays.
                            collider->push_back(std::move(m));
                        }
                    } else {
                        // Creates the block even when it has no members, so an empty "body"
                        // property still adds a body with defaults.
                        auto& out = e.blocks[className];
                        for (auto& m : members) out.push_back(std::move(m));
                    }
                } else if (const TypeInfo* type = registry_.find(className)) {
                    PlacedBlock fields = classMembers(layers, fieldMembers(*type), className);
                    BehaviourEntry* target = nullptr;
                    for (std::size_t i = 0; i < e.behaviours.size() && target == nullptr; ++i)
                        if (!claimed[i] && e.behaviours[i].type == className && i < listed.size()) {
                            claimed[i] = true;
                            target = &e.behaviours[i];
                        }
                    // No listed behaviour is left for this class, so the property adds one itself
                    // and its type is placed at the property's class.
                    if (target == nullptr) {
                        e.behaviours.push_back({className, last.at / "propertytype", {}});
                        claimed.push_back(true);
                        target = &e.behaviours.back();
                    }
                    for (auto& f : fields) target->fields.push_back(std::move(f));
                } else {
                    std::vector<std::string> names = registry_.names();
                    for (const auto& b : blockTypes()) names.push_back(b.name);
                    addProblem(
                        p_, last.at / "propertytype",
                        "unknown class " + q(className) + didYouMean(className, names) +
                            " (a class property is a behaviour or one of: body, collider, renderer, camera, "
                            "line, rect, text, button, joystick)");
                }
                continue;
            }
            if (const Member* setting = objectSetting(name)) {
                // Used elsewhere: findParents() reads "parent", isOverlay() reads "overlay", and
                // "z" went into the position above.
                if (name == "parent" || name == "overlay" || name == "z") continue;
                Member m = *setting;
                // The table lists scale as two numbers; a property of class vec3 gives three.
                if (name == "scale" && propertyType(prop) == "vec3") m.kind = ValueKind::Vec3;
                std::optional<json> v = convert(m, last);
                // Null counts as not set, so no key is written.
                if (!v || v->is_null()) continue;
                const Placed placed{*v, last.at / "value"};
                if (name == "sounds") e.sounds = placed;
                else if (name == "colliders") {
                    e.keys["colliders"] = placed;
                    // A list given by hand replaces the collider of the shape.
                    collider.reset();
                } else e.keys[name] = placed;
                continue;
            }
            setFieldProperty(name, last, e, listed.size());
        }
        // objectJson() writes shapeCollider to the same "colliders" key after the plain keys, so
        // with both set it would overwrite the list.
        if (collider && !e.keys.count("colliders")) {
            e.shapeCollider = std::move(*collider);
            e.shapeAt = colliderAt;
        }

        // A renderer on a shape takes the shape's size (and an ellipse's shape) unless it says otherwise.
        if (auto it = e.blocks.find("renderer"); it != e.blocks.end()) {
            auto has = [&](const char* k) {
                return std::any_of(it->second.begin(), it->second.end(),
                                   [&](auto& m) { return m.first == k; });
            };
            // Adds to a renderer the object already has; a shape alone does not get one and stays
            // invisible. Members set in the property are left as they are.
            if ((shape == Shape::Rect || shape == Shape::Ellipse || shape == Shape::Tile) && !has("size"))
                it->second.push_back({"size", Placed{json::array({w, h}), sizeAt()}});
            if (shape == Shape::Ellipse && !has("shape"))
                it->second.push_back({"shape", Placed{json("ellipse"), r.at}});
        }

        // The recursion ends because findParents() removed the cycles and limited the depth.
        for (std::size_t k : children_[index]) e.children.push_back(entryOf(k));
        return e;
    }

    // A plain property that names a behaviour's field: "Type.Field", or "Field" when exactly one
    // of the object's listed behaviours has it.
    void setFieldProperty(const std::string& name, const Src& prop, ObjectEntry& e, std::size_t listedCount) {
        std::string typeName, fieldName = name;
        // Split at the first dot: "Patrol.speed" is the field speed of Patrol, while "speed" alone
        // is searched for in the behaviours.
        if (auto dot = name.find('.'); dot != std::string::npos) {
            typeName = name.substr(0, dot);
            fieldName = name.substr(dot + 1);
        }
        BehaviourEntry* target = nullptr;
        if (!typeName.empty()) {
            // With several behaviours of one type, the first gets the value.
            for (auto& b : e.behaviours)
                if (target == nullptr && b.type == typeName) target = &b;
            if (target == nullptr) {
                if (!e.templateName) {
                    addProblem(p_, prop.at / "name",
                               "property " + q(name) + " sets a field of " + typeName +
                                   ", which the object's class does not list");
                    return;
                }
                // A behaviour of the template: the instance's values are laid over it.
                e.behaviours.push_back({typeName, prop.at / "name", {}});
                target = &e.behaviours.back();
            }
        } else {
            // Gathers behaviours with a public field of this name, one for each type. Two of the
            // same type are not ambiguous: the first is used. Patrol and Chase both having "speed"
            // are, and the property is then refused.
            std::vector<BehaviourEntry*> having;
            for (auto& b : e.behaviours) {
                const TypeInfo* t = registry_.find(b.type);
                const FieldInfo* f = t ? t->field(fieldName) : nullptr;
                if (f != nullptr && f->access == Access::Public &&
                    std::none_of(having.begin(), having.end(), [&](auto* h) { return h->type == b.type; }))
                    having.push_back(&b);
            }
            if (having.size() != 1) {
                std::vector<std::string> types;
                for (const auto& b : e.behaviours) types.push_back(b.type);
                addProblem(p_, prop.at / "name",
                           having.empty()
                               ? "unknown property " + q(name) + ": neither an object setting (" +
                                     joined(objectSettingNames()) +
                                     ") nor a public field of the object's behaviours (" + joined(types) +
                                     "); a field of a template's behaviour is written Type.Field"
                               : "property " + q(name) +
                                     " is a field of several of the object's behaviours; write Type.Field");
                return;
            }
            target = having.front();
        }
        const TypeInfo* type = registry_.find(target->type);
        if (type == nullptr) return;  // the unknown type is reported where it is named
        const FieldInfo* f = type->field(fieldName);
        std::optional<Member> m = f ? memberOfField(registry_, *f) : std::nullopt;
        // The raw value is passed on unconverted under the name it was given.
        if (!m) {
            // Reported by the shared rules (unknown or private field), at this property.
            target->fields.push_back({fieldName, Placed{(*prop.v)["value"], prop.at / "value"}});
            return;
        }
        // Null is kept for a link, where it is a value of its own. For other kinds it leaves the
        // field unset.
        if (std::optional<json> v = convert(*m, prop); v && !(v->is_null() && m->kind != ValueKind::Link))
            target->fields.push_back({fieldName, Placed{*v, prop.at / "value"}});
    }

    // ---- tile layers ----

    // The tiles of a layer as rows of solid cells: cell (x, y) in tiles, y down.
    bool tileCells(const json& layer, const JsonPlace& at, std::set<std::pair<long long, long long>>& cells) {
        // Decodes one block of tiles and adds its solid cells, shifted by (x0, y0). It serves
        // whole layers and chunks alike, with encoding and compression read from the layer. On
        // false the caller drops the whole layer, so cells added before that do not matter.
        auto decode = [&](const json& data, const JsonPlace& dAt, long long x0, long long y0, long long width,
                          long long height) {
            std::vector<std::uint32_t> gids;
            const std::string encoding = layer.contains("encoding") && layer["encoding"].is_string()
                                             ? layer["encoding"].get<std::string>()
                                             : "csv";
            const std::string compression = layer.contains("compression") && layer["compression"].is_string()
                                                ? layer["compression"].get<std::string>()
                                                : "";
            if (!compression.empty()) {
                addProblem(p_, at / "compression",
                           "compressed tile data (" + compression +
                               ") is not read: save the map with the tile layer format CSV or Base64 "
                               "(uncompressed)");
                return false;
            }
            if (encoding == "base64") {
                std::optional<std::string> bytes =
                    data.is_string() ? fromBase64(data.get<std::string>()) : std::nullopt;
                // A tile number takes four bytes, so any other length means damaged data.
                if (!bytes || bytes->size() % 4 != 0) {
                    addProblem(p_, dAt, "expected Base64 tile data");
                    return false;
                }
                for (std::size_t i = 0; i < bytes->size(); i += 4) {
                    // Put together from the lowest byte up, whatever the byte order of the
                    // machine: the bytes 1, 1, 0, 0 are tile 257.
                    std::uint32_t g = 0;
                    for (int b = 0; b < 4; ++b)
                        g |= static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[i + b]))
                             << (8 * b);
                    gids.push_back(g);
                }
            } else {
                if (!data.is_array()) {
                    addProblem(p_, dAt, "expected the layer's tiles, a list of tile numbers");
                    return false;
                }
                for (std::size_t i = 0; i < data.size(); ++i) {
                    // The upper limit is the largest 32-bit value, since flipped tiles use the top
                    // bits. The cast below would otherwise cut larger numbers down to some other
                    // tile.
                    if (!isInteger(data[i]) || data[i].get<long long>() < 0 ||
                        data[i].get<long long>() > 0xffffffffll) {
                        addProblem(p_, dAt / i, "expected a tile number, got " + describeJson(data[i]));
                        return false;
                    }
                    gids.push_back(static_cast<std::uint32_t>(data[i].get<long long>()));
                }
            }
            // Tiled writes every cell, row by row: a list of another length is a damaged layer,
            // whose tiles would land in the wrong rows.
            const auto count = static_cast<long long>(gids.size());
            // Compares by division, so a huge width and height cannot overflow a product. Width 3
            // and height 2 need 6 numbers: 6 % 3 is 0 and 6 / 3 is 2. Width 0 is tested separately
            // to avoid dividing by it, and then allows no tiles.
            if (width < 0 || height < 0 ||
                (width == 0 ? count != 0 : count % width != 0 || count / width != height)) {
                addProblem(p_, dAt,
                           "expected " + std::to_string(width) + " x " + std::to_string(height) +
                               " tile numbers (the \"width\" and \"height\" in tiles), got " +
                               std::to_string(count));
                return false;
            }
            // A cell's index gives its column by remainder and its row by division: index 7 in a
            // width of 5 is column 2, row 1. Number 0 is an empty cell.
            for (std::size_t i = 0; i < gids.size(); ++i)
                if ((gids[i] & 0x1fffffffu) != 0)  // the top bits flip a tile; any tile is solid
                    cells.insert(
                        {x0 + static_cast<long long>(i) % width, y0 + static_cast<long long>(i) / width});
            return true;
        };
        auto intOf = [&](const json& o, const char* k) {
            // A missing position or size reads 0; with a width of 0, data that holds tiles is then
            // refused by the count check.
            return o.contains(k) && isInteger(o[k]) ? o[k].get<long long>() : 0;
        };
        // Infinite maps store their tiles in chunks, each with its own corner, which may be
        // negative. The cells of all chunks go into one set, so boxes can run across chunk
        // borders.
        if (layer.contains("chunks")) {
            const json& chunks = layer["chunks"];
            if (!chunks.is_array()) {
                addProblem(p_, at / "chunks", "expected a list of chunks");
                return false;
            }
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                const json& c = chunks[i];
                if (!c.is_object() || !c.contains("data")) {
                    addProblem(p_, at / "chunks" / i, "expected a chunk {x, y, width, height, data}");
                    return false;
                }
                if (!decode(c["data"], at / "chunks" / i / "data", intOf(c, "x"), intOf(c, "y"),
                            intOf(c, "width"), intOf(c, "height")))
                    return false;
            }
            return true;
        }
        // A layer without data is empty, not wrong.
        if (!layer.contains("data")) return true;
        return decode(layer["data"], at / "data", intOf(layer, "x"), intOf(layer, "y"), intOf(layer, "width"),
                      intOf(layer, "height"));
    }

    // Solid cells merged into boxes: each row's runs grow downwards while the rows below repeat
    // them, so a solid rectangle of tiles is one box.
    static std::vector<std::array<long long, 4>> mergeCells(std::set<std::pair<long long, long long>> cells) {
        std::vector<std::array<long long, 4>> boxes;  // x, y, width, height in tiles
        // Row-major order: by y, then x.
        std::set<std::pair<long long, long long>> byRow;
        // The pairs are turned round to (y, x), so the set's first element is the leftmost cell of
        // the top row.
        for (auto [x, y] : cells) byRow.insert({y, x});
        while (!byRow.empty()) {
            // Copied out of the set, so the values survive the erasing below. Nothing remains to
            // the left in this row, so the run can grow to the right alone.
            auto [y, x] = *byRow.begin();
            long long w = 1;
            while (byRow.count({y, x + w})) ++w;
            long long h = 1;
            // Adds a row below when it has each cell of the run. Cells (0,0), (1,0), (0,1), (1,1),
            // (2,1) give a 2 x 2 box at (0, 0) and then a single one at (2, 1).
            for (;;) {
                bool full = true;
                for (long long k = 0; k < w && full; ++k) full = byRow.count({y + h, x + k}) != 0;
                if (!full) break;
                ++h;
            }
            // The box's cells are taken out, so boxes never overlap and each round makes the set
            // smaller, which ends the loop.
            for (long long dy = 0; dy < h; ++dy)
                for (long long k = 0; k < w; ++k) byRow.erase({y + dy, x + k});
            boxes.push_back({x, y, w, h});
        }
        return boxes;
    }

    void tileGround(const Item& item, std::vector<ObjectEntry>& out) {
        const json& layer = *item.tileLayer.v;
        const JsonPlace& at = item.tileLayer.at;
        std::set<std::pair<long long, long long>> cells;
        // The cause is already reported; a damaged layer makes no ground at all rather than part
        // of it.
        if (!tileCells(layer, at, cells)) return;
        const std::string layerName =
            layer.contains("name") && layer["name"].is_string() ? layer["name"].get<std::string>() : "Tiles";
        // What every box of the layer gets: ground by default, the layer's properties over it.
        std::map<std::string, Placed> keys;
        keys["name"] = Placed{json(layerName), at / "name"};
        keys["tag"] = Placed{json("Ground"), at};
        // Set just when the campaign has a layer of that name, as the reader of the entry would
        // not know it otherwise.
        if (std::find(layerNames_.begin(), layerNames_.end(), "Ground") != layerNames_.end())
            keys["layer"] = Placed{json("Ground"), at};
        PlacedBlock collider = {{"shape", Placed{json("box"), at}}};
        PlacedBlock renderer = {{"color", Placed{json("#4a5868"), at}}};
        if (layer.contains("properties")) {
            for (const auto& [name, src] : propertyList(layer["properties"], at / "properties")) {
                const json& prop = *src.v;
                if (name == "comment") continue;
                if (isClass(prop) && propertyType(prop) == "collider") {
                    for (auto& m : classMembers({src}, findBlockType("collider")->members, "collider"))
                        collider.push_back(m);
                } else if (isClass(prop) && propertyType(prop) == "renderer") {
                    for (auto& m : classMembers({src}, findBlockType("renderer")->members, "renderer")) {
                        // Replaces the default colour where the property gives one, so the list
                        // holds each member once.
                        auto found = std::find_if(renderer.begin(), renderer.end(),
                                                  [&](auto& e) { return e.first == m.first; });
                        if (found != renderer.end()) found->second = m.second;
                        else renderer.push_back(m);
                    }
                } else if (name == "name" || name == "tag" || name == "layer") {
                    // When the value is wrong the default stays in place.
                    if (auto v = convert(*objectSetting(name), src))
                        keys[name] = Placed{*v, src.at / "value"};
                } else {
                    addProblem(
                        p_, src.at / "name",
                        "unknown property " + q(name) +
                            " of a tile layer (tile layer properties: name, tag, layer, collider, renderer)");
                }
            }
        }
        for (const auto& box : mergeCells(std::move(cells))) {
            // The centre of the box in pixels. A box at column 2, row 3, 4 wide and 1 high on
            // 16-pixel tiles has its centre at (64, 56); with 10 rows and no offset that is world
            // (4, 6.5).
            const double px = (static_cast<double>(box[0]) + box[2] / 2.0) * tileW_ + item.offsetX;
            const double py = (static_cast<double>(box[1]) + box[3] / 2.0) * tileH_ + item.offsetY;
            ObjectEntry e;
            e.at = at;
            e.keys = keys;
            e.keys["position"] = Placed{json::array({worldX(px), worldY(py)}), at / "data"};
            e.shapeCollider = collider;
            // Cells are one unit square, so the counts are the size. Pushed last, the box's own
            // size is the one objectJson() keeps.
            e.shapeCollider->push_back(
                {"size", Placed{json::array({static_cast<double>(box[2]), static_cast<double>(box[3])}),
                                at / "data"}});
            e.shapeAt = at / "data";
            PlacedBlock r = renderer;
            // A size from the layer's renderer property is respected and then applies to each box
            // alike.
            if (std::none_of(r.begin(), r.end(), [](auto& m) { return m.first == "size"; }))
                r.push_back(
                    {"size", Placed{json::array({static_cast<double>(box[2]), static_cast<double>(box[3])}),
                                    at / "data"}});
            e.blocks["renderer"] = std::move(r);
            out.push_back(std::move(e));
        }
    }

    std::string dir_;
    std::string path_;
    // Held by reference, and objects_ and items_ point into it, so the caller's map must outlive
    // the reader.
    const json& map_;
    const Registry& registry_;
    const std::vector<std::string>& layerNames_;
    Problems& p_;
    ValueContext context_;
    // Pixels per tile, map height in pixels, and world origin. read() fills them before an object
    // is converted.
    double tileW_ = 1, tileH_ = 1, heightPx_ = 0, originX_ = 0, originY_ = 0;
    std::vector<Resolved> objects_;
    std::vector<Item> items_;
    // From Tiled's id to an index in objects_. Indices are used because pointers would break when
    // the vector grows.
    std::map<long long, std::size_t> byTiledId_;
    // Runs parallel to objects_, as children_ does; both are filled by findParents().
    std::vector<int> parent_;
    std::vector<std::vector<std::size_t>> children_;
    // Deeper chains of parents are refused before they are followed (as the loader refuses
    // deeper nesting of children and templates).
    static constexpr std::size_t kMaxNesting = 100;
    std::map<std::string, std::optional<json>> templates_;
};

// ---- the scene description ----

// An entry in the level-file form of an object.
json objectJson(const ObjectEntry& e) {
    // Rebuilds the form a level file has, without places. describeEntry() walks the result next to
    // the entry to put them back, so a key added here needs a matching branch there.
    json o = json::object();
    if (!e.id.empty()) o["id"] = e.id;
    if (e.templateName) o["template"] = e.templateName->value;
    for (const auto& [k, v] : e.keys) o[k] = v.value;
    for (const auto& [name, block] : e.blocks) {
        json b = json::object();
        for (const auto& [k, v] : block) b[k] = v.value;
        o[name] = std::move(b);
    }
    // Becomes a list of one, because the level form holds "colliders" as a list.
    if (e.shapeCollider) {
        json c = json::object();
        for (const auto& [k, v] : *e.shapeCollider) c[k] = v.value;
        o["colliders"] = json::array({std::move(c)});
    }
    if (e.sounds) o["sounds"] = e.sounds->value;
    if (!e.behaviours.empty()) {
        json list = json::array();
        for (const auto& b : e.behaviours) {
            json fields = json::object();
            for (const auto& [k, v] : b.fields) fields[k] = v.value;
            json entry = {{"type", b.type}};
            // Left out when there is nothing to set; describeEntry() goes by the keys present, so
            // it copes with both forms.
            if (!fields.empty()) entry["fields"] = std::move(fields);
            list.push_back(std::move(entry));
        }
        o["behaviours"] = std::move(list);
    }
    if (!e.children.empty()) {
        json list = json::array();
        // Each child is written, in order, so position i here is position i in e.children, which
        // describeEntry() relies on. Behaviours follow the same rule.
        for (const auto& c : e.children) list.push_back(objectJson(c));
        o["children"] = std::move(list);
    }
    return o;
}

const Placed* placedIn(const PlacedBlock& block, const std::string& key) {
    for (const auto& [k, v] : block)
        if (k == key) return &v;
    // Null sends describeBlock() to the place of the whole block.
    return nullptr;
}

// An object of members, each at its own place.
SourceValue describeBlock(const json& value, const JsonPlace& at, const PlacedBlock& block) {
    // Stores the address of `value`, not a copy, so the JSON must stay where it is as long as the
    // description is used.
    SourceValue out{&value, at, {}, {}};
    for (auto it = value.begin(); it != value.end(); ++it) {
        const Placed* placed = placedIn(block, it.key());
        out.members().emplace_back(it.key(), describeValue(it.value(), placed ? placed->at : at));
    }
    return out;
}

// `value` (objectJson(e), kept in the description) with every part at the place it was written.
SourceValue describeEntry(const json& value, const ObjectEntry& e) {
    SourceValue out{&value, e.at, {}, {}};
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        SourceValue part;
        if (k == "id") {
            part = describeValue(v, e.idAt);
        } else if (k == "template") {
            part = describeValue(v, e.templateName->at);
        } else if (auto key = e.keys.find(k); key != e.keys.end()) {
            part = describeValue(v, key->second.at);
        } else if (auto block = e.blocks.find(k); block != e.blocks.end()) {
            part = describeBlock(v, e.at, block->second);
        } else if (k == "colliders") {
            part = SourceValue{&v, e.shapeAt, {}, {}};
            // The shape's list has exactly one element, written by objectJson().
            part.elements().push_back(describeBlock(v[0], e.shapeAt, *e.shapeCollider));
        } else if (k == "sounds") {
            part = describeValue(v, e.sounds->at);
        } else if (k == "behaviours") {
            part = SourceValue{&v, e.at, {}, {}};
            for (std::size_t i = 0; i < v.size(); ++i) {
                // Matched by position with the behaviours objectJson() wrote, so the entry must
                // not change between the two calls.
                const BehaviourEntry& b = e.behaviours[i];
                SourceValue entry{&v[i], b.typeAt, {}, {}};
                for (auto m = v[i].begin(); m != v[i].end(); ++m)
                    entry.members().emplace_back(m.key(), m.key() == "fields"
                                                              ? describeBlock(m.value(), b.typeAt, b.fields)
                                                              : describeValue(m.value(), b.typeAt));
                part.elements().push_back(std::move(entry));
            }
        } else if (k == "children") {
            part = SourceValue{&v, e.at, {}, {}};
            for (std::size_t i = 0; i < v.size(); ++i)
                part.elements().push_back(describeEntry(v[i], e.children[i]));
        } else {
            part = describeValue(v, e.at);
        }
        out.members().emplace_back(k, std::move(part));
    }
    return out;
}

}  // namespace map_detail

// Goes by the ending alone, in lower case; the contents are checked when the map is read.
bool isMapFile(const std::string& file) { return file.ends_with(".tmj"); }

SceneDescription readMapScene(const std::string& text, const std::string& campaignDir,
                              const std::string& file, const Registry& registry,
                              const std::vector<std::string>& layerNames) {
    SceneDescription out;
    const std::string path = (std::filesystem::path(campaignDir) / file).lexically_normal().generic_string();
    // Set before parsing, so a description that fails still says which file it belongs to.
    out.place = JsonPlace{path, ""};
    std::optional<json> parsed = parseJsonText(text, path, out.problems);
    if (!parsed) return out;
    // The parsed map moves into the description before it is read, since the reader's values point
    // into it.
    const json& map = out.keep(std::move(*parsed));
    MapScene scene = readMap(campaignDir, file, map, registry, layerNames, out.problems);
    // Returns before `objects` is assigned, whereas a readable map without objects assigns an
    // empty list.
    if (!scene.readable) return out;  // not a map we can read: nothing to build
    if (scene.unitsPerMetre) {
        // Kept for the same reason as the objects below: describeValue() is given a reference, and
        // the scene with the original goes away at the end of this function.
        const json& units = out.keep(scene.unitsPerMetre->value);
        out.unitsPerMetre = describeValue(units, scene.unitsPerMetre->at);
    }
    std::vector<SourceValue> objects;
    for (const ObjectEntry& e : scene.objects)
        objects.push_back(map_detail::describeEntry(out.keep(map_detail::objectJson(e)), e));
    out.objects = std::move(objects);
    return out;
}

MapScene readMap(const std::string& campaignDir, const std::string& file, const json& map,
                 const Registry& registry, const std::vector<std::string>& layerNames, Problems& problems) {
    // A reader serves a single map: its lists are filled as it goes and are not emptied for
    // another run.
    map_detail::Reader reader(campaignDir, file, map, registry, layerNames, problems);
    return reader.read();
}

}  // namespace trap::tiled
