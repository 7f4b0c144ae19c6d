#include "platform/loader.h"

#include <algorithm>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/animator.h"
#include "platform/animator_data.h"
#include "platform/level_json.h"
#include "platform/sprite.h"
#include "platform/sound_presets.h"

namespace trap {

using nlohmann::json;

namespace {

namespace fs = std::filesystem;

std::string joinPath(const std::string& dir, const std::string& file) {
    return (fs::path(dir) / file).lexically_normal().generic_string();
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string jsonNumberText(float f) { return json(jsonNumber(f)).dump(); }

// Where each kind of file lives, and what a message calls it.
struct AssetKindInfo {
    AssetKind kind;
    const char* what;
    const char* folder;  // relative to the campaign folder; "" = the folder itself
    bool keptInFolder;   // must stay inside `folder`, not just inside the campaign
};
constexpr AssetKindInfo kAssetKinds[] = {
    {AssetKind::Scene, "a scene file", "", false},
    {AssetKind::Template, "a template file", "templates", true},
    {AssetKind::Image, "an image file", "", false},
    {AssetKind::Sound, "a sound clip", "sounds", false},
    {AssetKind::Sprite, "a sprite file", "sprites", true},
};

// The file of a component that level data names, by block and key ("sounds" is the list of
// sound sources). `skip` marks values that name no file.
struct AssetKey {
    const char* block;
    const char* key;
    AssetKind kind;
    const char* skip;
};
constexpr AssetKey kAssetKeys[] = {
    {"renderer", "image", AssetKind::Image, nullptr},
    {"sounds", "clip", AssetKind::Sound, "preset:"},
    {"renderer", "sprite", AssetKind::Sprite, nullptr},
};

// Set while checkCampaign builds scenes: files that level data names are then also opened and
// read the way play would, and sound presets are looked up by name.
thread_local const AssetDecoder* tCheckAssets = nullptr;

bool inside(const fs::path& path, const fs::path& root) {
    const fs::path rel = path.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

std::string listOf(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
    return out.empty() ? "none" : out;
}

// Keys of a JSON object that are not in `allowed` are problems ("comment" is always allowed, so
// hand-written files can carry notes).
bool checkKeys(const json& object, const JsonPlace& at, Problems& p, std::string_view what,
               std::initializer_list<const char*> allowed) {
    bool ok = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = it.key() == "comment";
        for (const char* k : allowed) known = known || it.key() == k;
        if (!known) {
            std::string list;
            for (const char* k : allowed) list += std::string(list.empty() ? "" : ", ") + k;
            addProblem(p, at / it.key(),
                       "unknown key " + inQuotes(it.key()) + " in " + std::string(what) +
                           " (expected one of: " + list + ")");
            ok = false;
        }
    }
    return ok;
}

// An id as written in a file: non-empty, without '/' (the separator of template-local ids) or
// ':' (the separator of a sound source name in links).
bool validId(const json& v, const JsonPlace& at, Problems& p, std::string& out) {
    if (!v.is_string() || v.get<std::string>().empty()) {
        addProblem(p, at, "expected a non-empty id string, got " + describeJson(v));
        return false;
    }
    const std::string s = v.get<std::string>();
    if (s.find_first_of("/:") != std::string::npos) {
        addProblem(p, at, "expected an id without '/' or ':', got " + inQuotes(s));
        return false;
    }
    out = s;
    return true;
}

// ---- the expanded object tree: templates merged, every value keeping its file and pointer ----

// How ids written inside a template map to the ids of one instance ("hitbox" -> "player/hitbox").
struct Scope {
    const Scope* parent = nullptr;  // nullptr: the scene, where ids are used as written
    std::map<std::string, std::string, std::less<>> local;
};

std::string resolveId(const std::string& id, const Scope* scope) {
    for (const Scope* s = scope; s != nullptr; s = s->parent) {
        auto it = s->local.find(id);
        if (it != s->local.end()) return it->second;
    }
    return id;
}

struct Src {
    const json* v = nullptr;
    JsonPlace at;
    const Scope* scope = nullptr;
};

struct KeyedSrc {
    std::string key;
    Src src;
};

struct BehaviourDraft {
    std::string type;
    JsonPlace typeAt;
    std::optional<Src> enabled;
    std::vector<KeyedSrc> fields;
};

struct SoundEntry {
    std::string name;
    Src src;
};

struct ObjectDraft {
    std::string id;       // full id in the scene ("" none)
    std::string localId;  // as written
    JsonPlace at;
    std::map<std::string, Src> keys;                      // replaced whole
    std::map<std::string, std::vector<KeyedSrc>> blocks;  // merged key by key
    std::vector<SoundEntry> sounds;                       // merged by name
    std::vector<BehaviourDraft> behaviours;               // merged by type
    std::vector<ObjectDraft> children;                    // merged by id
};

constexpr std::initializer_list<const char*> kObjectKeys = {
    "id",    "template", "name",      "tag",      "layer",      "active",  "position", "rotation",
    "scale", "body",     "colliders", "renderer", "animator",   "sounds",  "camera",   "line",
    "rect",  "text",     "button",    "joystick", "behaviours", "children"};
bool isPlainKey(std::string_view k) {
    return k == "name" || k == "tag" || k == "layer" || k == "active" || k == "position" || k == "rotation" ||
           k == "scale" || k == "colliders" || k == "animator";
}
bool isBlockKey(std::string_view k) {
    return k == "body" || k == "renderer" || k == "camera" || k == "line" || k == "rect" || k == "text" ||
           k == "button" || k == "joystick";
}

class Expander {
public:
    Expander(std::string campaignDir, Problems& problems) : dir_(std::move(campaignDir)), p_(problems) {}

    // The id an object written in `scope` gets in the scene.
    std::string fullIdOf(const json& obj, const Scope* scope) const {
        if (!obj.is_object() || !obj.contains("id") || !obj["id"].is_string()) return "";
        return resolveId(obj["id"].get<std::string>(), scope);
    }

    bool expand(const json& obj, const JsonPlace& at, const Scope* scope, const std::string& fullId,
                ObjectDraft& out) {
        if (!obj.is_object()) {
            addProblem(p_, at, "expected an object, got " + describeJson(obj));
            return false;
        }
        // Children and templates nest by recursion; a runaway file must not exhaust the stack.
        if (depth_ >= kMaxDepth) {
            addProblem(p_, at,
                       "objects and templates nested more than " + std::to_string(kMaxDepth) + " deep");
            return false;
        }
        ++depth_;
        const bool ok = expandObject(obj, at, scope, fullId, out);
        --depth_;
        return ok;
    }

private:
    static constexpr int kMaxDepth = 100;

    bool expandObject(const json& obj, const JsonPlace& at, const Scope* scope, const std::string& fullId,
                      ObjectDraft& out) {
        checkKeys(obj, at, p_, "an object", kObjectKeys);
        std::string localId;
        if (obj.contains("id")) validId(obj["id"], at / "id", p_, localId);
        if (out.localId.empty()) out.localId = localId;
        out.at = at;
        out.id = fullId;
        if (obj.contains("template")) {
            const JsonPlace tAt = at / "template";
            std::string name;
            if (!readValue(obj["template"], tAt, p_, name)) return false;
            if (fullId.empty()) {
                addProblem(p_, at, "expected an \"id\": an object made from a template needs one");
                return false;
            }
            const auto* tmpl = loadTemplate(name, tAt);
            if (tmpl == nullptr) return false;
            const std::string& file = tmpl->first;
            if (std::find(stack_.begin(), stack_.end(), file) != stack_.end()) {
                std::string chain;
                for (const auto& f : stack_) chain += f + " -> ";
                addProblem(p_, tAt, "template cycle: " + chain + file);
                return false;
            }
            Scope& s = scopes_.emplace_back();
            s.parent = scope;
            collectLocalIds(tmpl->second, JsonPlace{file, ""}, fullId, true, s);
            stack_.push_back(file);
            const bool ok = expand(tmpl->second, JsonPlace{file, ""}, &s, fullId, out);
            stack_.pop_back();
            if (!ok) return false;
            out.at = at;
        }
        apply(obj, at, scope, out);
        return true;
    }

    using Template = std::pair<std::string, json>;  // file path, contents

    const Template* loadTemplate(const std::string& name, const JsonPlace& at) {
        const fs::path rel(name);
        bool escapes = rel.is_absolute() || name.empty();
        for (const auto& part : rel) escapes = escapes || part == "..";
        if (escapes) {
            addProblem(p_, at, "expected a template file under templates/, got " + inQuotes(name));
            return nullptr;
        }
        const AssetPath path = assetPath(dir_, AssetKind::Template, name);
        if (!path.problem.empty()) {
            addProblem(p_, at, path.problem);
            return nullptr;
        }
        const std::string file = joinPath(dir_, "templates/" + name);
        auto it = cache_.find(file);
        if (it == cache_.end()) {
            std::optional<json> j;
            std::error_code ec;
            if (!fs::is_regular_file(file, ec)) {
                addProblem(p_, at, "template not found: " + file);
            } else {
                j = readJsonFile(file, p_);
                if (j && !j->is_object()) {
                    addProblem(p_, JsonPlace{file, ""},
                               "expected one object in a template file, got " + describeJson(*j));
                    j.reset();
                }
            }
            it = cache_
                     .emplace(file, j ? std::optional<Template>(Template{file, std::move(*j)}) : std::nullopt)
                     .first;
        }
        return it->second ? &*it->second : nullptr;
    }

    // Ids written inside one template file map to the instance's ids: the root's own id to the
    // instance, every other id to "<instance>/<id>".
    void collectLocalIds(const json& obj, const JsonPlace& at, const std::string& instance, bool root,
                         Scope& s) {
        if (!obj.is_object()) return;
        if (obj.contains("id") && obj["id"].is_string()) {
            const std::string id = obj["id"].get<std::string>();
            const std::string full = root ? instance : instance + "/" + id;
            if (!s.local.emplace(id, full).second)
                addProblem(p_, at / "id", "duplicate id " + inQuotes(id) + " in the template");
        }
        if (obj.contains("children") && obj["children"].is_array()) {
            const json& children = obj["children"];
            for (std::size_t i = 0; i < children.size(); ++i)
                collectLocalIds(children[i], at / "children" / i, instance, false, s);
        }
    }

    static void put(std::vector<KeyedSrc>& list, const std::string& key, Src src) {
        for (auto& e : list) {
            if (e.key == key) {
                e.src = std::move(src);
                return;
            }
        }
        list.push_back({key, std::move(src)});
    }

    // Lays the keys of `obj` over what `out` holds already (a template's values).
    void apply(const json& obj, const JsonPlace& at, const Scope* scope, ObjectDraft& out) {
        const std::size_t inheritedChildren = out.children.size();
        std::map<std::string, int> behaviourSeen;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            const JsonPlace kAt = at / key;
            if (key == "id" || key == "template" || key == "comment") continue;
            if (isPlainKey(key)) {
                out.keys[key] = Src{&v, kAt, scope};
            } else if (isBlockKey(key)) {
                if (!v.is_object()) {
                    addProblem(p_, kAt,
                               "expected an object for " + inQuotes(key) + ", got " + describeJson(v));
                    continue;
                }
                auto& block = out.blocks[key];
                for (auto b = v.begin(); b != v.end(); ++b)
                    put(block, b.key(), Src{&b.value(), kAt / b.key(), scope});
            } else if (key == "sounds") {
                applySounds(v, kAt, scope, out);
            } else if (key == "behaviours") {
                applyBehaviours(v, kAt, scope, out, behaviourSeen);
            } else if (key == "children") {
                applyChildren(v, kAt, scope, out, inheritedChildren);
            }
        }
    }

    void applySounds(const json& v, const JsonPlace& at, const Scope* scope, ObjectDraft& out) {
        if (!v.is_array()) {
            addProblem(p_, at, "expected a list of sound sources, got " + describeJson(v));
            return;
        }
        const std::size_t inherited = out.sounds.size();
        for (std::size_t i = 0; i < v.size(); ++i) {
            const json& s = v[i];
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
                addProblem(p_, at / i,
                           "expected a sound source {\"name\": ..., \"clip\": ...}, got " + describeJson(s));
                continue;
            }
            const std::string name = s["name"].get<std::string>();
            Src src{&s, at / i, scope};
            // Only an inherited source is replaced; two of one name in one list are reported later.
            auto inheritedEnd = out.sounds.begin() + static_cast<std::ptrdiff_t>(inherited);
            auto found =
                std::find_if(out.sounds.begin(), inheritedEnd, [&](auto& e) { return e.name == name; });
            if (found != inheritedEnd) found->src = src;
            else out.sounds.push_back({name, src});
        }
    }

    void applyBehaviours(const json& v, const JsonPlace& at, const Scope* scope, ObjectDraft& out,
                         std::map<std::string, int>& seen) {
        if (!v.is_array()) {
            addProblem(p_, at, "expected a list of behaviours, got " + describeJson(v));
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            const json& b = v[i];
            const JsonPlace bAt = at / i;
            if (!b.is_object()) {
                addProblem(p_, bAt,
                           "expected a behaviour {\"type\": ..., \"fields\": {...}}, got " + describeJson(b));
                continue;
            }
            checkKeys(b, bAt, p_, "a behaviour", {"type", "fields", "enabled"});
            std::string type;
            if (!b.contains("type")) {
                addProblem(p_, bAt, "expected a \"type\" naming the behaviour");
                continue;
            }
            if (!readValue(b["type"], bAt / "type", p_, type)) continue;
            // The n-th behaviour of a type here overrides the n-th of that type inherited.
            const int nth = seen[type]++;
            BehaviourDraft* draft = nullptr;
            int count = 0;
            for (auto& existing : out.behaviours)
                if (existing.type == type && count++ == nth) draft = &existing;
            if (draft == nullptr) {
                out.behaviours.push_back({type, bAt / "type", std::nullopt, {}});
                draft = &out.behaviours.back();
            }
            if (b.contains("enabled")) draft->enabled = Src{&b["enabled"], bAt / "enabled", scope};
            if (b.contains("fields")) {
                const json& fields = b["fields"];
                if (!fields.is_object()) {
                    addProblem(p_, bAt / "fields",
                               "expected an object of field values, got " + describeJson(fields));
                    continue;
                }
                for (auto f = fields.begin(); f != fields.end(); ++f)
                    put(draft->fields, f.key(), Src{&f.value(), bAt / "fields" / f.key(), scope});
            }
        }
    }

    void applyChildren(const json& v, const JsonPlace& at, const Scope* scope, ObjectDraft& out,
                       std::size_t inherited) {
        if (!v.is_array()) {
            addProblem(p_, at, "expected a list of child objects, got " + describeJson(v));
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            const json& c = v[i];
            const JsonPlace cAt = at / i;
            ObjectDraft* match = nullptr;
            if (c.is_object() && c.contains("id") && c["id"].is_string()) {
                const std::string id = c["id"].get<std::string>();
                for (std::size_t k = 0; k < inherited; ++k)
                    if (out.children[k].localId == id) match = &out.children[k];
            }
            if (match != nullptr) {
                if (c.contains("template")) {
                    addProblem(p_, cAt / "template",
                               "a child that overrides a template's child cannot name a template");
                    continue;
                }
                checkKeys(c, cAt, p_, "an object", kObjectKeys);
                apply(c, cAt, scope, *match);
                continue;
            }
            ObjectDraft child;
            if (expand(c, cAt, scope, fullIdOf(c, scope), child)) out.children.push_back(std::move(child));
        }
    }

    std::string dir_;
    Problems& p_;
    std::map<std::string, std::optional<Template>> cache_;
    std::deque<Scope> scopes_;
    std::vector<std::string> stack_;
    int depth_ = 0;
};

// ---- building the scene from the expanded tree ----

const char* engineComponentName(const Component& c) {
    if (dynamic_cast<const Body*>(&c)) return componentTypeName<Body>();
    if (dynamic_cast<const Collider*>(&c)) return componentTypeName<Collider>();
    if (dynamic_cast<const Animator*>(&c)) return componentTypeName<Animator>();
    if (dynamic_cast<const SoundSource*>(&c)) return componentTypeName<SoundSource>();
    if (dynamic_cast<const Renderer*>(&c)) return componentTypeName<Renderer>();
    if (dynamic_cast<const LineDrawer*>(&c)) return componentTypeName<LineDrawer>();
    if (dynamic_cast<const Camera*>(&c)) return componentTypeName<Camera>();
    if (dynamic_cast<const OverlayRect*>(&c)) return componentTypeName<OverlayRect>();
    if (dynamic_cast<const OverlayText*>(&c)) return componentTypeName<OverlayText>();
    if (dynamic_cast<const OverlayButton*>(&c)) return componentTypeName<OverlayButton>();
    if (dynamic_cast<const Joystick*>(&c)) return componentTypeName<Joystick>();
    return nullptr;
}

// Whether the object carries a behaviour of the registered type `target`, or the engine
// component of that name.
bool carries(const SceneObject& o, const std::string& target, const Registry& registry) {
    for (const auto& c : o.components()) {
        if (const auto* b = dynamic_cast<const Behaviour*>(c.get())) {
            const TypeInfo* t = registry.of(*b);
            if (t != nullptr && t->name == target) return true;
        } else if (const char* name = engineComponentName(*c); name != nullptr && target == name) {
            return true;
        }
    }
    return false;
}

std::string describeCarried(const SceneObject& o, const Registry& registry) {
    std::vector<std::string> names;
    for (const auto& c : o.components()) {
        if (const auto* b = dynamic_cast<const Behaviour*>(c.get())) {
            const TypeInfo* t = registry.of(*b);
            names.push_back(t ? t->name : "an unregistered behaviour");
        } else if (const char* name = engineComponentName(*c)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names.empty() ? "nothing" : listOf(names);
}

// The field of that name that files may set, or nullptr with the problem reported.
const FieldInfo* publicField(const TypeInfo& type, const std::string& name, const JsonPlace& at,
                             Problems& p) {
    const FieldInfo* f = type.field(name);
    if (f == nullptr) {
        std::vector<std::string> names;
        for (const auto& field : type.fields)
            if (field.access == Access::Public) names.push_back(field.name);
        addProblem(p, at,
                   "unknown field " + inQuotes(name) + " of " + type.name + didYouMean(name, names) +
                       " (public fields: " + listOf(names) + ")");
        return nullptr;
    }
    if (f->access == Access::Private) {
        addProblem(p, at,
                   "field " + inQuotes(name) + " of " + type.name +
                       " is private (run-time state); only public fields can be set");
        return nullptr;
    }
    return f;
}

class Builder {
public:
    Builder(Engine& engine, Scene& scene, Problems& problems, std::string campaignDir = {}, int buildIndex = -1)
        : engine_(engine),
          scene_(scene),
          p_(problems),
          layers_(engine.settings().physics.layerNames),
          dir_(std::move(campaignDir)),
          buildIndex_(buildIndex) {}

    void build(const ObjectDraft& draft, SceneObject* parent) {
        std::string name = draft.localId.empty() ? "Object" : draft.localId;
        if (auto* v = key(draft, "name")) readValue(*v->v, v->at, p_, name);
        SceneObject& o = scene_.create(name, parent);
        drafts_[&o] = &draft;
        if (!draft.id.empty()) {
            auto [it, fresh] = idPlaces_.emplace(draft.id, draft.at);
            if (!fresh) {
                const JsonPlace& first = it->second;
                addProblem(p_, draft.at / "id",
                           "duplicate id " + inQuotes(draft.id) + " (first used at " + first.file + ":" +
                               first.pointer + ")");
            } else {
                o.setId(draft.id);
            }
        }
        if (auto* v = key(draft, "tag")) {
            std::string tag;
            if (readValue(*v->v, v->at, p_, tag)) o.setTag(tag);
        }
        if (auto* v = key(draft, "layer")) {
            int layer = 0;
            if (readLayer(*v->v, v->at, p_, layers_, layer)) o.setLayer(layer);
        }
        if (auto* v = key(draft, "position")) {
            Vec3 pos;
            if (readVec3(*v->v, v->at, p_, pos, 0.0f)) o.transform().setLocalPosition(pos);
        }
        if (auto* v = key(draft, "rotation")) {
            float deg = 0;
            if (readValue(*v->v, v->at, p_, deg)) o.transform().setLocalRotation(deg);
        }
        if (auto* v = key(draft, "scale")) {
            Vec3 scale{1, 1, 1};
            if (readVec3(*v->v, v->at, p_, scale, 1.0f)) o.transform().setLocalScale(scale);
        }
        addComponents(draft, o);
        checkFiles(draft);
        addBehaviours(draft, o);
        for (const auto& child : draft.children) build(child, &o);
        if (auto* v = key(draft, "active")) {
            bool active = true;
            if (readValue(*v->v, v->at, p_, active)) o.setActive(active);
        }
    }

    // Refuses bodies and colliders whose numbers Box2D could not take (after the scene's
    // unitsPerMetre), at the value that puts them out of range.
    void checkPhysicsRange() {
        const float upm = scene_.physics().unitsPerMetre();
        for (const auto& problem : scene_.physics().rangeProblems()) {
            const SceneObject& o = problem.component->object();
            auto d = drafts_.find(&o);
            if (d == drafts_.end()) continue;
            const ObjectDraft& draft = *d->second;
            JsonPlace at = draft.at;
            std::string what = problem.field;
            if (problem.field == "position") {
                what = "world position";
                if (const Src* v = key(draft, "position")) at = v->at;
            } else if (auto c = colliderPlaces_.find(problem.component); c != colliderPlaces_.end()) {
                at = c->second.second;
                if (problem.field != "shape" && c->second.first->contains(problem.field)) at = at / problem.field;
                what = problem.field == "shape" ? "collider" : "collider " + problem.field;
            } else if (const auto* block = blockIn(draft, "body")) {
                at = at / "body";
                for (const auto& e : *block)
                    if (e.key == problem.field) at = e.src.at;
                what = "body " + problem.field;
            }
            const std::string scale =
                upm == 1.0f ? std::string() : " (after dividing by unitsPerMetre " + jsonNumberText(upm) + ")";
            addProblem(p_, at, "the " + what + " cannot be simulated" + scale + ": " + problem.message);
        }
    }

    void resolveLinks() {
        for (auto& link : links_) resolveLink(link);
        for (auto& button : buttons_) resolveButton(button);
    }

    // Sets one field of `b` from a file's value; links are set by resolveLinks.
    void setField(Behaviour& b, const TypeInfo& type, const std::string& name, const Src& src) {
        const FieldInfo* f = publicField(type, name, src.at, p_);
        if (f == nullptr) return;
        if (isLinkField(*f)) links_.push_back({&b, &type, f, src});
        else setFieldFromJson(b, *f, *src.v, src.at, p_, layers_);
    }

private:
    struct PendingLink {
        Behaviour* behaviour;
        const TypeInfo* type;
        const FieldInfo* field;
        Src src;
    };
    struct MadeBehaviour {
        Behaviour* behaviour;
        const TypeInfo* type;
        const BehaviourDraft* draft;
    };
    struct PendingButton {
        OverlayButton* button;
        std::vector<ButtonBindingData> bindings;
        const Scope* scope;
    };

    static const Src* key(const ObjectDraft& draft, const std::string& k) {
        auto it = draft.keys.find(k);
        return it == draft.keys.end() ? nullptr : &it->second;
    }

    static JsonBlock toBlock(const std::vector<KeyedSrc>& list) {
        JsonBlock block;
        for (const auto& e : list) block.push_back({e.key, {e.src.v, e.src.at}});
        return block;
    }

    const std::vector<KeyedSrc>* blockIn(const ObjectDraft& draft, const std::string& k) const {
        auto it = draft.blocks.find(k);
        return it == draft.blocks.end() ? nullptr : &it->second;
    }

    void addComponents(const ObjectDraft& draft, SceneObject& o) {
        if (auto* b = blockIn(draft, "body"))
            if (auto d = bodyFromJson(toBlock(*b), p_)) o.add<Body>(*d);
        if (auto* v = key(draft, "colliders")) {
            if (!v->v->is_array()) {
                addProblem(p_, v->at, "expected a list of colliders, got " + describeJson(*v->v));
            } else {
                for (std::size_t i = 0; i < v->v->size(); ++i) {
                    const JsonPlace at = v->at / i;
                    const json& c = (*v->v)[i];
                    if (!c.is_object()) {
                        addProblem(p_, at, "expected a collider object, got " + describeJson(c));
                        continue;
                    }
                    if (auto draft = colliderFromJson(blockOf(c, at, p_, "a collider"), p_)) {
                        auto& collider = o.add<Collider>(draft->desc);
                        colliderPlaces_[&collider] = {&c, at};
                        if (!draft->enabled) collider.setEnabled(false);
                    }
                }
            }
        }
        if (auto* b = blockIn(draft, "renderer"))
            if (auto d = rendererFromJson(toBlock(*b), p_)) o.add<Renderer>(*d);
        if (auto* v = key(draft, "animator")) {
            if (auto controller = animatorControllerFromJson(*v->v, v->at.file, v->at.pointer, p_))
                o.add<Animator>(std::move(controller));
        }
        std::set<std::string> soundNames;
        for (const auto& s : draft.sounds) {
            if (auto d = soundFromJson(blockOf(*s.src.v, s.src.at, p_, "a sound source"), p_)) {
                if (!soundNames.insert(d->name).second) {
                    addProblem(p_, s.src.at / "name",
                               "duplicate sound source name " + inQuotes(d->name) + " on this object");
                    continue;
                }
                o.add<SoundSource>(*d);
            }
        }
        if (auto* b = blockIn(draft, "camera"))
            if (auto d = cameraFromJson(toBlock(*b), p_)) o.add<Camera>(*d);
        if (auto* b = blockIn(draft, "line"))
            if (auto d = lineFromJson(toBlock(*b), p_)) o.add<LineDrawer>(*d);
        if (auto* b = blockIn(draft, "rect"))
            if (auto d = rectFromJson(toBlock(*b), p_)) o.add<OverlayRect>(*d);
        if (auto* b = blockIn(draft, "text"))
            if (auto d = textFromJson(toBlock(*b), p_)) o.add<OverlayText>(*d);
        if (auto* b = blockIn(draft, "button")) {
            if (auto d = buttonFromJson(toBlock(*b), p_)) {
                auto& button = o.add<OverlayButton>(d->desc);
                const Scope* scope = nullptr;
                for (const auto& e : *b)
                    if (e.key == "onClick") scope = e.src.scope;
                buttons_.push_back({&button, std::move(d->bindings), scope});
            }
        }
        if (auto* b = blockIn(draft, "joystick"))
            if (auto d = joystickFromJson(toBlock(*b), p_)) o.add<Joystick>(*d);
    }

    // Every file a component names must lie inside the campaign.
    void checkFiles(const ObjectDraft& draft) {
        for (const AssetKey& k : kAssetKeys) {
            auto check = [&](const json& v, const JsonPlace& at) {
                if (!v.is_string()) return;  // the block's reader reports the wrong kind
                const std::string name = v.get<std::string>();
                if (name.empty()) return;
                if (k.skip != nullptr && name.starts_with(k.skip)) {
                    if (tCheckAssets != nullptr && k.kind == AssetKind::Sound) checkPreset(name, at);
                    return;
                }
                AssetPath a = assetPath(dir_, k.kind, name);
                if (!a.problem.empty()) {
                    addProblem(p_, at, a.problem);
                } else if (k.kind == AssetKind::Sprite) {
                    // Playing needs no sprite (the window draws the shape instead), but one that
                    // is not there is an authoring mistake check must find at its pointer; the
                    // contents of every sprite file are read by check itself.
                    std::error_code ec;
                    if (tCheckAssets != nullptr && !fs::is_regular_file(a.path, ec))
                        addProblem(p_, at, "no sprite file " + inQuotes(name) + " under sprites/");
                } else if (tCheckAssets != nullptr && *tCheckAssets) {
                    if (std::string why = (*tCheckAssets)(k.kind, a.path); !why.empty())
                        addProblem(p_, at, "cannot use " + inQuotes(name) + ": " + why);
                }
            };
            if (std::string_view(k.block) == "sounds") {
                for (const auto& sound : draft.sounds)
                    if (sound.src.v->is_object() && sound.src.v->contains(k.key))
                        check((*sound.src.v)[k.key], sound.src.at / k.key);
            } else if (const auto* block = blockIn(draft, k.block)) {
                for (const auto& e : *block)
                    if (e.key == k.key) check(*e.src.v, e.src.at);
            }
        }
    }

    void checkPreset(const std::string& clip, const JsonPlace& at) {
        const std::string name = clip.substr(kSoundPresetPrefix.size());
        const auto& names = soundPresetNames();
        if (std::find(names.begin(), names.end(), name) != names.end()) return;
        std::vector<std::string> prefixed;
        for (const auto& n : names) prefixed.push_back(std::string(kSoundPresetPrefix) + n);
        addProblem(p_, at,
                   "unknown sound preset " + inQuotes(clip) + didYouMean(clip, prefixed) +
                       " (presets: " + listOf(names) + ")");
    }

public:
    // Likely mistakes that do not stop the scene from loading: exits and load buttons that lead
    // past the scene list, needed links left empty, looked-up tags that no object carries.
    void collectWarnings(Problems& warnings) const {
        const Registry& registry = engine_.registry();
        const int scenes = static_cast<int>(engine_.sceneList().size());
        auto offsetOutside = [&](int offset) {
            const long long target = static_cast<long long>(buildIndex_) + offset;
            return buildIndex_ >= 0 && scenes > 0 && (target < 0 || target >= scenes);
        };
        auto landing = [&](int offset) {
            return "scene " + std::to_string(static_cast<long long>(buildIndex_) + offset) + " (this is scene " +
                   std::to_string(buildIndex_) + ", " + (offset < 0 ? "" : "+") + std::to_string(offset) +
                   "), but the campaign has scenes 0 to " + std::to_string(scenes - 1);
        };
        std::set<std::string> tags;
        for (const SceneObject* o : scene_.objects()) tags.insert(o->tag());
        const std::vector<std::string> tagList(tags.begin(), tags.end());
        for (const MadeBehaviour& m : made_) {
            const TypeInfo& type = *m.type;
            auto placeOf = [&](const std::string& field) {
                for (const auto& f : m.draft->fields)
                    if (f.key == field) return f.src.at;
                return m.draft->typeAt;
            };
            for (const FieldInfo& f : type.fields) {
                if (!f.needed || !f.linkedObject || !m.behaviour->enabled()) continue;
                if (f.neededWhen && !f.neededWhen(*m.behaviour)) continue;
                const void* slot = f.address(*m.behaviour);
                const bool empty = f.isArray ? f.arraySize(slot) == 0 : f.linkedObject(slot, 0) == nullptr;
                if (empty)
                    addProblem(warnings, placeOf(f.name),
                               type.name + "'s link " + inQuotes(f.name) +
                                   " is empty, but the behaviour uses it while it plays");
            }
            // A behaviour created with the scene finds only active objects; one on an object
            // activated later may find an object activated before it. A disabled one (a holder of
            // settings, such as a menu's player) looks nothing up.
            const bool createdNow = m.behaviour->object().activeInHierarchy();
            for (const auto& [tag, when] : type.tagsNeeded) {
                if (!m.behaviour->enabled() || (when && !when(*m.behaviour))) continue;
                if (createdNow ? scene_.findByTag(tag) != nullptr : tags.count(tag) != 0) continue;
                addProblem(warnings, m.draft->typeAt,
                           type.name + " looks up an object tagged " + inQuotes(tag) + " when it is created, and " +
                               (createdNow ? "no active object" : "no object") + " in this scene carries it" +
                               didYouMean(tag, tagList));
            }
            if (type.scenesLoaded)
                for (const SceneJump& jump : type.scenesLoaded(*m.behaviour))
                    if (offsetOutside(jump.offset))
                        addProblem(warnings, placeOf(jump.field),
                                   type.name + " loads " + landing(jump.offset));
        }
        for (const PendingButton& button : buttons_)
            for (const auto& binding : button.bindings) {
                const TypeInfo* type = registry.find(binding.behaviour);
                const MethodInfo* method = type ? type->method(binding.method) : nullptr;
                if (method != nullptr && method->sceneOffset && offsetOutside(*method->sceneOffset))
                    addProblem(warnings, binding.methodPlace,
                               binding.behaviour + "." + binding.method + " loads " + landing(*method->sceneOffset));
            }
    }

private:
    void addBehaviours(const ObjectDraft& draft, SceneObject& o) {
        const Registry& registry = engine_.registry();
        for (const auto& bs : draft.behaviours) {
            const TypeInfo* type = registry.find(bs.type);
            if (type == nullptr) {
                addProblem(
                    p_, bs.typeAt,
                    "unknown behaviour type " + inQuotes(bs.type) + didYouMean(bs.type, registry.names()) +
                        " (`trapworks behaviours` lists them)");
                continue;
            }
            std::unique_ptr<Behaviour> b = type->create();
            for (const auto& [name, src] : bs.fields) setField(*b, *type, name, src);
            bool enabled = true;
            if (bs.enabled) readValue(*bs.enabled->v, bs.enabled->at, p_, enabled);
            Behaviour& ref = *b;
            made_.push_back({&ref, type, &bs});
            o.attach(std::move(b));
            if (!enabled) ref.setEnabled(false);
        }
    }

    // One element of a link field: null, "id" or "id:sound".
    void resolveOne(const PendingLink& link, void* slot, const json& v, const JsonPlace& at) {
        const FieldInfo& f = *link.field;
        if (v.is_null()) {
            f.assignLink(slot, nullptr);
            return;
        }
        if (!v.is_string()) {
            addProblem(p_, at, "expected a link: the id of an object (or null), got " + describeJson(v));
            return;
        }
        std::string written = v.get<std::string>();
        std::string soundName;
        bool namedSound = false;
        if (auto colon = written.rfind(':'); colon != std::string::npos) {
            soundName = written.substr(colon + 1);
            written = written.substr(0, colon);
            namedSound = true;
        }
        const bool soundField =
            f.kind == FieldKind::Component && f.targetType == std::type_index(typeid(SoundSource));
        if (namedSound && !soundField) {
            addProblem(
                p_, at,
                "a link of the form \"id:name\" names a sound source; field " + inQuotes(f.name) + " of " +
                    link.type->name + " links to " +
                    (engine_.registry().targetOf(f).empty() ? "an object" : engine_.registry().targetOf(f)));
            return;
        }
        const std::string id = resolveId(written, link.src.scope);
        SceneObject* target = scene_.findById(id);
        if (target == nullptr) {
            addProblem(p_, at,
                       "link to a missing id " + inQuotes(written) +
                           (id != written ? " (" + inQuotes(id) + " here)" : ""));
            return;
        }
        if (namedSound) {
            SoundSource* sound = target->sound(soundName);
            if (sound == nullptr) {
                std::vector<std::string> names;
                for (auto* s : target->getAll<SoundSource>()) names.push_back(inQuotes(s->desc().name));
                addProblem(p_, at,
                           "object " + inQuotes(id) + " has no sound source named " + inQuotes(soundName) +
                               " (its sources: " + listOf(names) + ")");
                return;
            }
            if (f.isArray) static_cast<std::vector<SoundSource*>*>(slot)->push_back(sound);
            else *static_cast<SoundSource**>(slot) = sound;
            return;
        }
        const std::string need = engine_.registry().targetOf(f);
        bool ok = need.empty() || carries(*target, need, engine_.registry());
        if (ok) ok = f.assignLink(slot, target);
        if (!ok) {
            addProblem(p_, at,
                       "object " + inQuotes(id) + " has no " + need + ", which field " + inQuotes(f.name) +
                           " of " + link.type->name +
                           " needs (it has: " + describeCarried(*target, engine_.registry()) + ")");
        }
    }

    void resolveLink(const PendingLink& link) {
        const FieldInfo& f = *link.field;
        void* slot = f.address(*link.behaviour);
        const json& v = *link.src.v;
        if (!f.isArray) {
            resolveOne(link, slot, v, link.src.at);
            return;
        }
        if (!v.is_array()) {
            addProblem(p_, link.src.at, "expected an array of links (ids or null), got " + describeJson(v));
            return;
        }
        // The file's list is the whole list, as for arrays of values.
        f.clearArray(slot);
        for (std::size_t i = 0; i < v.size(); ++i) resolveOne(link, slot, v[i], link.src.at / i);
    }

    void resolveButton(const PendingButton& pending) {
        const Registry& registry = engine_.registry();
        for (const auto& draft : pending.bindings) {
            OverlayButton::Binding binding;
            SceneObject* target = &pending.button->object();
            const json& objectValue = *draft.object.value;
            if (objectValue.is_string()) {
                const std::string written = objectValue.get<std::string>();
                const std::string id = resolveId(written, pending.scope);
                target = scene_.findById(id);
                if (target == nullptr) {
                    addProblem(p_, draft.object.place,
                               "link to a missing id " + inQuotes(written) +
                                   (id != written ? " (" + inQuotes(id) + " here)" : ""));
                    continue;
                }
                binding.target = target;
            } else if (!objectValue.is_null()) {
                addProblem(p_, draft.object.place,
                           "expected the id of an object (or null for the button's own), got " +
                               describeJson(objectValue));
                continue;
            }
            const TypeInfo* type = registry.find(draft.behaviour);
            if (type == nullptr) {
                addProblem(p_, draft.behaviourPlace,
                           "unknown behaviour type " + inQuotes(draft.behaviour) +
                               didYouMean(draft.behaviour, registry.names()));
                continue;
            }
            if (!carries(*target, draft.behaviour, registry)) {
                addProblem(p_, draft.behaviourPlace,
                           "object " + inQuotes(dumpNameOf(*target)) + " has no " + draft.behaviour +
                               " (it has: " + describeCarried(*target, registry) + ")");
                continue;
            }
            const MethodInfo* method = type->method(draft.method);
            if (method == nullptr) {
                std::vector<std::string> names;
                for (const auto& m : type->methods) names.push_back(m.name);
                addProblem(p_, draft.methodPlace,
                           draft.behaviour + " has no public method " + inQuotes(draft.method) +
                               didYouMean(draft.method, names) + " (its methods: " + listOf(names) + ")");
                continue;
            }
            if (!bindArg(*method, draft, binding)) continue;
            binding.behaviour = draft.behaviour;
            binding.method = draft.method;
            pending.button->desc.onClick.push_back(std::move(binding));
        }
    }

    bool bindArg(const MethodInfo& method, const ButtonBindingData& draft, OverlayButton::Binding& binding) {
        if (method.arg == ArgKind::None) {
            if (draft.arg) {
                addProblem(p_, draft.arg->place, "method " + inQuotes(draft.method) + " takes no argument");
                return false;
            }
            return true;
        }
        static constexpr const char* kArgNames[] = {"no", "a true/false", "an integer", "a number",
                                                    "a string"};
        const char* wanted = kArgNames[static_cast<int>(method.arg)];
        if (!draft.arg) {
            addProblem(p_, draft.place,
                       "method " + inQuotes(draft.method) + " takes " + wanted + " argument (\"arg\")");
            return false;
        }
        const json& a = *draft.arg->value;
        bool ok = false;
        switch (method.arg) {
            case ArgKind::Bool:
                ok = a.is_boolean();
                if (ok) binding.arg = a.get<bool>() ? "true" : "false";
                break;
            case ArgKind::Int: {
                int n = 0;
                Problems ignored;
                ok = readValue(a, draft.arg->place, ignored, n);
                if (ok) binding.arg = std::to_string(n);
                break;
            }
            case ArgKind::Float:
                ok = a.is_number();
                if (ok) binding.arg = a.dump();
                break;
            case ArgKind::String:
                ok = a.is_string();
                if (ok) binding.arg = a.get<std::string>();
                break;
            case ArgKind::None:
                break;
        }
        if (!ok) {
            addProblem(p_, draft.arg->place,
                       "expected " + std::string(wanted) + " argument for method " + inQuotes(draft.method) +
                           ", got " + describeJson(a));
            return false;
        }
        binding.hasArg = true;
        return true;
    }

    Engine& engine_;
    Scene& scene_;
    Problems& p_;
    const std::vector<std::string>& layers_;
    std::map<std::string, JsonPlace> idPlaces_;
    std::vector<PendingLink> links_;
    std::vector<PendingButton> buttons_;
    std::vector<MadeBehaviour> made_;
    std::string dir_;
    int buildIndex_ = -1;
    std::map<const SceneObject*, const ObjectDraft*> drafts_;
    std::map<const Component*, std::pair<const json*, JsonPlace>> colliderPlaces_;
};

// ---- campaign overrides ----

void applyOverrides(Scene& scene, const json& overrides, const JsonPlace& at, Problems& p) {
    if (!overrides.is_object()) return;  // reported by loadCampaign
    auto find = [&](const std::string& id, const JsonPlace& where) -> SceneObject* {
        SceneObject* o = scene.findById(id);
        if (o == nullptr) addProblem(p, where, "no object with id " + inQuotes(id) + " in the scene");
        return o;
    };
    if (overrides.contains("place") && overrides["place"].is_object()) {
        const json& place = overrides["place"];
        for (auto it = place.begin(); it != place.end(); ++it) {
            const JsonPlace where = at / "place" / it.key();
            SceneObject* o = find(it.key(), where);
            if (o == nullptr) continue;
            Vec3 pos = o->transform().position();
            if (it.value().is_string()) {
                if (SceneObject* spot = find(it.value().get<std::string>(), where))
                    pos = spot->transform().position();
                else continue;
            } else if (!readVec3(it.value(), where, p, pos, pos.z)) {
                continue;
            }
            o->transform().setPosition(pos);
        }
    }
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

void readPhysics(const json& v, const JsonPlace& at, Problems& p, PhysicsSettings& s) {
    if (!v.is_object()) {
        addProblem(p, at, "expected an object of physics settings, got " + describeJson(v));
        return;
    }
    checkKeys(v, at, p, "physics settings",
              {"gravity", "fixedStep", "maxStepsPerFrame", "unitsPerMetre", "queriesHitTriggers",
               "queriesStartInColliders"});
    if (v.contains("gravity")) readValue(v["gravity"], at / "gravity", p, s.gravity);
    if (v.contains("fixedStep")) {
        float step = s.fixedStep;
        if (readPositive(v["fixedStep"], at / "fixedStep", p, step)) {
            if (step > 1.0f)
                addProblem(p, at / "fixedStep",
                           "expected a fixed step of at most 1 second, got " + v["fixedStep"].dump());
            else s.fixedStep = step;
        }
    }
    if (v.contains("maxStepsPerFrame")) {
        int n = s.maxStepsPerFrame;
        if (readValue(v["maxStepsPerFrame"], at / "maxStepsPerFrame", p, n)) {
            if (n < 1 || n > 100)
                addProblem(p, at / "maxStepsPerFrame", "expected 1..100 steps, got " + std::to_string(n));
            else s.maxStepsPerFrame = n;
        }
    }
    if (v.contains("unitsPerMetre")) {
        float units = s.unitsPerMetre;
        if (readPositive(v["unitsPerMetre"], at / "unitsPerMetre", p, units)) {
            if (std::string why = PhysicsLimits::checkUnitsPerMetre(units); !why.empty())
                addProblem(p, at / "unitsPerMetre", "expected a scale Box2D can work at: " + why);
            else s.unitsPerMetre = units;
        }
    }
    if (std::string why = PhysicsLimits::checkAcceleration(s.gravity * (1.0f / s.unitsPerMetre)); !why.empty())
        addProblem(p, v.contains("gravity") ? at / "gravity" : at / "unitsPerMetre",
                   "the gravity cannot be simulated (after dividing by unitsPerMetre): " + why);
    if (v.contains("queriesHitTriggers"))
        readValue(v["queriesHitTriggers"], at / "queriesHitTriggers", p, s.queriesHitTriggers);
    if (v.contains("queriesStartInColliders"))
        readValue(v["queriesStartInColliders"], at / "queriesStartInColliders", p, s.queriesStartInColliders);
}

void readLayers(const json& v, const JsonPlace& at, Problems& p, std::vector<std::string>& names) {
    if (!v.is_object()) {
        addProblem(p, at, "expected an object of layer number -> name, got " + describeJson(v));
        return;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const JsonPlace where = at / it.key();
        int index = -1;
        const std::string& k = it.key();
        if (!k.empty() && k.size() <= 2 &&
            std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }))
            index = std::stoi(k);
        if (index < 0 || index > 31) {
            addProblem(p, where, "expected a layer number 0..31 as the key, got " + inQuotes(k));
            continue;
        }
        std::string name;
        if (!readValue(it.value(), where, p, name)) continue;
        if (name.empty()) {
            addProblem(p, where, "expected a non-empty layer name");
            continue;
        }
        names[index] = name;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (!names[i].empty() && names[i] == names[j])
                addProblem(
                    p, at / std::to_string(j),
                    "duplicate layer name " + inQuotes(names[j]) + " (also layer " + std::to_string(i) + ")");
}

void readCollisions(const json& v, const JsonPlace& at, Problems& p, PhysicsSettings& s) {
    if (!v.is_object()) {
        addProblem(p, at, "expected an object {\"ignore\": [[layer, layer], ...]}, got " + describeJson(v));
        return;
    }
    checkKeys(v, at, p, "collisions", {"ignore"});
    if (!v.contains("ignore")) return;
    const json& pairs = v["ignore"];
    if (!pairs.is_array()) {
        addProblem(p, at / "ignore", "expected a list of layer pairs, got " + describeJson(pairs));
        return;
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const JsonPlace where = at / "ignore" / i;
        if (!pairs[i].is_array() || pairs[i].size() != 2) {
            addProblem(p, where, "expected a pair [layer, layer], got " + describeJson(pairs[i]));
            continue;
        }
        int a = 0;
        int b = 0;
        if (!readLayer(pairs[i][0], where / 0, p, s.layerNames, a) ||
            !readLayer(pairs[i][1], where / 1, p, s.layerNames, b))
            continue;
        s.collides[a] &= ~(1u << b);
        s.collides[b] &= ~(1u << a);
    }
}

// A scene reference: a build index or a scene name.
std::optional<int> readSceneRef(const json& v, const JsonPlace& at, Problems& p,
                                const std::vector<SceneEntry>& scenes) {
    if (v.is_string()) {
        for (std::size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].name == v.get<std::string>()) return static_cast<int>(i);
        addProblem(p, at, "no scene named " + v.dump() + " in \"scenes\"");
        return std::nullopt;
    }
    int index = 0;
    if (!readValue(v, at, p, index)) return std::nullopt;
    if (index < 0 || index >= static_cast<int>(scenes.size())) {
        addProblem(p, at,
                   "expected a build index 0.." + std::to_string(static_cast<int>(scenes.size()) - 1) +
                       ", got " + v.dump());
        return std::nullopt;
    }
    return index;
}

}  // namespace

namespace {

CampaignLoad campaignFrom(const std::string& dir, const std::optional<std::string>& text, Problems&& early) {
    CampaignLoad out;
    out.problems = std::move(early);
    Campaign& c = out.campaign;
    Problems& p = out.problems;
    c.dir = dir;
    const std::string file = joinPath(dir, "campaign.json");
    const JsonPlace root{file, ""};
    PhysicsSettings& physics = c.settings.physics;
    physics.layerNames[0] = "Default";
    physics.layerNames[kIgnoreRaycastLayer] = "Ignore Raycast";

    if (!text) return out;
    std::optional<json> j = parseJsonText(*text, file, p);
    if (!j) return out;
    if (!j->is_object()) {
        addProblem(p, root, "expected a campaign object {\"scenes\": [...], ...}, got " + describeJson(*j));
        return out;
    }
    checkKeys(*j, root, p, "the campaign",
              {"title", "referenceResolution", "physics", "layers", "collisions", "startScene", "demoScene",
               "scenes"});
    if (j->contains("title")) readValue((*j)["title"], root / "title", p, c.title);
    if (j->contains("referenceResolution")) {
        Vec2 res = c.settings.referenceResolution;
        if (readValue((*j)["referenceResolution"], root / "referenceResolution", p, res)) {
            if (res.x < 1 || res.y < 1)
                addProblem(p, root / "referenceResolution",
                           "expected a resolution of at least [1, 1] pixels");
            else c.settings.referenceResolution = res;
        }
    }
    if (j->contains("physics")) readPhysics((*j)["physics"], root / "physics", p, physics);
    if (j->contains("layers")) readLayers((*j)["layers"], root / "layers", p, physics.layerNames);
    if (j->contains("collisions")) readCollisions((*j)["collisions"], root / "collisions", p, physics);

    if (!j->contains("scenes") || !(*j)["scenes"].is_array() || (*j)["scenes"].empty()) {
        addProblem(p, j->contains("scenes") ? root / "scenes" : root,
                   "expected \"scenes\": a non-empty list of {\"name\": ..., \"file\": ...}");
        return out;
    }
    const json& scenes = (*j)["scenes"];
    std::map<std::string, std::size_t> names;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const JsonPlace at = root / "scenes" / i;
        const json& e = scenes[i];
        SceneEntry entry;
        if (!e.is_object()) {
            addProblem(p, at,
                       "expected a scene entry {\"name\": ..., \"file\": ...}, got " + describeJson(e));
            c.scenes.push_back(std::move(entry));
            continue;
        }
        checkKeys(e, at, p, "a scene entry", {"name", "file", "overrides"});
        std::string sceneFile;
        if (!e.contains("name") || !readValue(e["name"], at / "name", p, entry.name) || entry.name.empty()) {
            if (!e.contains("name") || (e["name"].is_string() && entry.name.empty()))
                addProblem(p, at, "expected a non-empty scene \"name\"");
        } else if (auto [it, fresh] = names.emplace(entry.name, i); !fresh) {
            addProblem(p, at / "name",
                       "duplicate scene name " + inQuotes(entry.name) + " (also scene " +
                           std::to_string(it->second) + ")");
        }
        if (!e.contains("file")) {
            addProblem(p, at, "expected a scene \"file\"");
        } else if (readValue(e["file"], at / "file", p, sceneFile)) {
            if (sceneFile.empty()) {
                addProblem(p, at / "file", "expected a non-empty file name");
            } else if (AssetPath a = assetPath(dir, AssetKind::Scene, sceneFile); !a.problem.empty()) {
                addProblem(p, at / "file", a.problem);
                sceneFile.clear();
            }
        }
        std::shared_ptr<const json> overrides;
        if (e.contains("overrides")) {
            checkOverrideShape(e["overrides"], at / "overrides", p);
            overrides = std::make_shared<const json>(e["overrides"]);
        }
        if (!sceneFile.empty()) {
            entry.build = [dir, sceneFile, overrides, name = entry.name](Engine& engine, int buildIndex) {
                return loadSceneFile(engine, dir, sceneFile, overrides.get(), name, buildIndex);
            };
        }
        c.scenes.push_back(std::move(entry));
    }
    if (j->contains("startScene")) {
        if (auto s = readSceneRef((*j)["startScene"], root / "startScene", p, c.scenes)) c.startScene = *s;
    }
    c.demoScene = c.startScene;
    if (j->contains("demoScene")) {
        if (auto s = readSceneRef((*j)["demoScene"], root / "demoScene", p, c.scenes)) c.demoScene = *s;
    }
    return out;
}

}  // namespace

AssetPath assetPath(const std::string& campaignDir, AssetKind kind, const std::string& name) {
    const AssetKindInfo& info = kAssetKinds[static_cast<std::size_t>(kind)];
    const std::string expected = std::string("expected ") + info.what + " inside the campaign folder" +
                                 (info.keptInFolder ? std::string(" under ") + info.folder + "/" : "");
    if (name.empty()) return {"", expected + ", got an empty name"};
    const fs::path rel(name);
    if (rel.has_root_path()) return {"", expected + ", got the absolute path " + inQuotes(name)};
    const fs::path campaign = fs::path(campaignDir.empty() ? "." : campaignDir).lexically_normal();
    const fs::path folder = (campaign / info.folder).lexically_normal();
    const fs::path root = info.keptInFolder ? folder : campaign;
    const fs::path full = (folder / rel).lexically_normal();
    if (!inside(full, root)) return {"", expected + ", got " + inQuotes(name) + ", which leads out of it"};
    // Symbolic links are followed as far as they exist: the file and its folders must stay in.
    std::error_code ec;
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    const fs::path realFull = ec ? fs::path() : fs::weakly_canonical(full, ec);
    if (ec || !inside(realFull, realRoot))
        return {"", expected + ", got " + inQuotes(name) + ", which leads out of it through a symbolic link"};
    return {full.generic_string(), ""};
}

CampaignLoad loadCampaign(const std::string& dir) {
    Problems p;
    std::optional<std::string> text = readTextFile(joinPath(dir, "campaign.json"), p);
    return campaignFrom(dir, text, std::move(p));
}

CampaignLoad loadCampaignText(const std::string& dir, const std::string& text) {
    return campaignFrom(dir, text, {});
}

SceneBuild loadSceneFile(Engine& engine, const std::string& campaignDir, const std::string& file,
                         const json* overrides, const std::string& sceneName, int buildIndex) {
    Problems p;
    const AssetPath path = assetPath(campaignDir, AssetKind::Scene, file);
    if (!path.problem.empty()) {
        p.push_back({joinPath(campaignDir, "campaign.json"), "/scenes/" + std::to_string(buildIndex) + "/file",
                     path.problem});
        return SceneBuild{nullptr, std::move(p)};
    }
    std::optional<std::string> text = readTextFile(path.path, p);
    if (!text) return SceneBuild{nullptr, std::move(p)};
    return loadSceneText(engine, campaignDir, file, *text, overrides, sceneName, buildIndex);
}

SceneBuild loadSceneText(Engine& engine, const std::string& campaignDir, const std::string& file,
                         const std::string& text, const json* overrides, const std::string& sceneName,
                         int buildIndex) {
    SceneBuild out;
    Problems& p = out.problems;
    const std::string path = joinPath(campaignDir, file);
    const JsonPlace root{path, ""};
    std::optional<json> j = parseJsonText(text, path, p);
    if (!j) return out;
    if (!j->is_object()) {
        addProblem(p, root, "expected a scene object {\"objects\": [...]}, got " + describeJson(*j));
        return out;
    }
    checkKeys(*j, root, p, "a scene", {"settings", "objects"});

    auto scene = std::make_unique<Scene>(engine, sceneName, buildIndex);
    if (j->contains("settings")) {
        const json& s = (*j)["settings"];
        if (!s.is_object()) {
            addProblem(p, root / "settings", "expected an object of scene settings, got " + describeJson(s));
        } else {
            checkKeys(s, root / "settings", p, "scene settings", {"unitsPerMetre"});
            float units = 0;
            const JsonPlace unitsAt = root / "settings" / "unitsPerMetre";
            if (s.contains("unitsPerMetre") && readPositive(s["unitsPerMetre"], unitsAt, p, units)) {
                if (std::string why = PhysicsLimits::checkUnitsPerMetre(units); !why.empty())
                    addProblem(p, unitsAt, "expected a scale Box2D can work at: " + why);
                else if (std::string g = PhysicsLimits::checkAcceleration(
                             engine.settings().physics.gravity * (1.0f / units));
                         !g.empty())
                    addProblem(p, unitsAt, "the campaign's gravity cannot be simulated at this scale: " + g);
                else scene->physics().setUnitsPerMetre(units);
            }
        }
    }
    if (!j->contains("objects") || !(*j)["objects"].is_array()) {
        addProblem(p, j->contains("objects") ? root / "objects" : root,
                   "expected \"objects\": a list of objects");
        return out;
    }
    const json& objects = (*j)["objects"];
    Expander expander(campaignDir, p);
    std::vector<ObjectDraft> drafts;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ObjectDraft draft;
        if (expander.expand(objects[i], root / "objects" / i, nullptr, expander.fullIdOf(objects[i], nullptr),
                            draft))
            drafts.push_back(std::move(draft));
    }
    Builder builder(engine, *scene, p, campaignDir, buildIndex);
    for (const auto& draft : drafts) builder.build(draft, nullptr);
    builder.resolveLinks();
    if (overrides != nullptr)
        applyOverrides(*scene, *overrides,
                       JsonPlace{joinPath(campaignDir, "campaign.json"),
                                 "/scenes/" + std::to_string(buildIndex) + "/overrides"},
                       p);
    if (p.empty()) builder.checkPhysicsRange();
    if (p.empty()) builder.collectWarnings(out.warnings);
    if (p.empty()) out.scene = std::move(scene);
    return out;
}

std::optional<FieldOverride> parseFieldOverride(const std::string& text, Problems& problems,
                                                const std::string& origin) {
    const std::string file = origin.empty() ? "--set " + text : origin;
    const std::size_t eq = text.find('=');
    const std::size_t dot = text.substr(0, eq).find('.');
    if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 == eq) {
        problems.push_back({file, "", "expected TYPE.FIELD=VALUE, for example Player.Computer=false"});
        return std::nullopt;
    }
    json value = json::parse(text.substr(eq + 1), nullptr, false);
    if (value.is_discarded()) {
        problems.push_back({file, "",
                            "expected a value in the level-file form after \"=\" (true, false, a number, "
                            "\"a string\" in double quotes, [x, y], null), got " +
                                inQuotes(text.substr(eq + 1))});
        return std::nullopt;
    }
    FieldOverride out;
    out.type = text.substr(0, dot);
    out.field = text.substr(dot + 1, eq - dot - 1);
    out.value = std::make_shared<const json>(std::move(value));
    out.file = file;
    return out;
}

std::vector<LoadProblem> checkFieldOverrides(const std::vector<FieldOverride>& overrides,
                                             const Registry& registry,
                                             const std::vector<std::string>& layerNames) {
    Problems p;
    for (const FieldOverride& o : overrides) {
        const JsonPlace at{o.file, o.pointer};
        const TypeInfo* type = registry.find(o.type);
        if (type == nullptr) {
            addProblem(p, at,
                       "unknown behaviour type " + inQuotes(o.type) + didYouMean(o.type, registry.names()) +
                           " (`trapworks behaviours` lists them)");
            continue;
        }
        const FieldInfo* f = publicField(*type, o.field, at, p);
        if (f == nullptr || !o.value) continue;
        const json& v = *o.value;
        if (!isLinkField(*f)) {
            // The value is tried on a behaviour of its own, so every kind reads as in a level file.
            std::unique_ptr<Behaviour> scratch = type->create();
            setFieldFromJson(*scratch, *f, v, at, p, layerNames);
            continue;
        }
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

void applyFieldOverrides(Engine& engine, Scene& scene, const std::vector<FieldOverride>& overrides,
                         Problems& problems) {
    if (overrides.empty()) return;
    Problems found;
    Builder builder(engine, scene, found);
    const Registry& registry = engine.registry();
    for (SceneObject* o : scene.objects()) {
        for (const auto& c : o->components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            const TypeInfo* type = b != nullptr ? registry.of(*b) : nullptr;
            if (type == nullptr) continue;
            for (const FieldOverride& ov : overrides)
                if (ov.type == type->name && ov.value)
                    builder.setField(*b, *type, ov.field,
                                     Src{ov.value.get(), JsonPlace{ov.file, ov.pointer}, nullptr});
        }
    }
    builder.resolveLinks();
    // One override meets many instances; each problem is worth saying once.
    std::set<std::string> seen;
    for (auto& problem : found)
        if (seen.insert(problem.text()).second) problems.push_back(std::move(problem));
}

std::vector<SceneEntry> withFieldOverrides(std::vector<SceneEntry> scenes,
                                           std::vector<FieldOverride> overrides) {
    if (overrides.empty()) return scenes;
    auto shared = std::make_shared<const std::vector<FieldOverride>>(std::move(overrides));
    for (SceneEntry& entry : scenes) {
        if (!entry.build) continue;
        entry.build = [inner = std::move(entry.build), shared](Engine& engine, int buildIndex) {
            SceneBuild build = inner(engine, buildIndex);
            if (build.scene == nullptr) return build;
            applyFieldOverrides(engine, *build.scene, *shared, build.problems);
            if (!build.problems.empty()) build.scene.reset();
            return build;
        };
    }
    return scenes;
}

namespace {

std::uint32_t bigEndian32(const std::string& b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) | std::uint32_t(static_cast<unsigned char>(b[at + 3]));
}
std::uint32_t littleEndian(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | (at + static_cast<std::size_t>(i) < b.size() ? static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]) : 0u);
    return v;
}

std::string readablePng(const std::string& b) {
    if (b.size() < 33 || b.compare(12, 4, "IHDR") != 0) return "a PNG file without its IHDR header";
    if (bigEndian32(b, 16) == 0 || bigEndian32(b, 20) == 0) return "a PNG image of zero size";
    if (b.find("IDAT", 33) == std::string::npos) return "a PNG file without image data (no IDAT chunk)";
    return {};
}

std::string readableWav(const std::string& b) {
    if (b.size() < 12 || b.compare(8, 4, "WAVE") != 0) return "a RIFF file that is not WAVE audio";
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = littleEndian(b, at + 4, 4);
        if (id == "fmt ") {
            const std::uint32_t code = littleEndian(b, at + 8, 2), channels = littleEndian(b, at + 10, 2),
                                rate = littleEndian(b, at + 12, 4);
            if (channels == 0 || rate == 0) return "a WAVE file with no channels or no sample rate";
            if (code != 1 && code != 3 && code != 0xfffe && code != 2 && code != 0x11)
                return "a WAVE file in an encoding the window cannot play (format " + std::to_string(code) + ")";
            format = true;
        } else if (id == "data") {
            return format ? std::string() : "a WAVE file whose samples come before their format";
        }
        at += 8 + static_cast<std::size_t>(size) + (size & 1u);
    }
    return format ? "a WAVE file without samples (no data chunk)" : "a WAVE file without its format chunk";
}

}  // namespace

std::string readableAsset(AssetKind kind, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the file " + path;
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto starts = [&](std::string_view magic) { return b.size() >= magic.size() && b.compare(0, magic.size(), magic) == 0; };
    if (kind == AssetKind::Image) {
        if (starts("\x89PNG\r\n\x1a\n")) return readablePng(b);
        if (starts("\xff\xd8\xff") || starts("BM") || starts("GIF87a") || starts("GIF89a")) return {};
        return path + " is not an image the window reads (PNG, JPEG, BMP or GIF)";
    }
    if (kind == AssetKind::Sound) {
        if (starts("RIFF")) {
            std::string why = readableWav(b);
            return why.empty() ? why : path + " is " + why;
        }
        if (starts("OggS") || starts("fLaC") || starts("ID3") ||
            (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xff && (static_cast<unsigned char>(b[1]) & 0xe0) == 0xe0))
            return {};
        return path + " is not a sound the window plays (WAV, OGG, FLAC or MP3)";
    }
    return {};
}

std::vector<LoadProblem> checkCampaign(const std::string& dir, void (*registerBehaviours)(Registry&)) {
    return checkCampaignFully(dir, registerBehaviours).problems;
}

CampaignCheck checkCampaignFully(const std::string& dir, void (*registerBehaviours)(Registry&),
                                 const AssetDecoder& decode) {
    CampaignLoad load = loadCampaign(dir);
    std::vector<LoadProblem> problems = load.problems;
    std::vector<LoadProblem> warnings;
    Engine engine(load.campaign.settings);
    if (registerBehaviours != nullptr) registerBehaviours(engine.registry());
    engine.setSceneList(load.campaign.scenes);
    const AssetDecoder decoder = decode ? decode : AssetDecoder(readableAsset);
    struct Checking {
        explicit Checking(const AssetDecoder* d) { tCheckAssets = d; }
        ~Checking() { tCheckAssets = nullptr; }
        Checking(const Checking&) = delete;
        Checking& operator=(const Checking&) = delete;
    } checking(&decoder);
    for (std::size_t i = 0; i < load.campaign.scenes.size(); ++i) {
        const SceneEntry& entry = load.campaign.scenes[i];
        if (!entry.build) continue;
        SceneBuild build = entry.build(engine, static_cast<int>(i));
        problems.insert(problems.end(), build.problems.begin(), build.problems.end());
        warnings.insert(warnings.end(), build.warnings.begin(), build.warnings.end());
    }
    // Every template, used or not, must at least be valid JSON.
    std::error_code ec;
    const fs::path templates = fs::path(dir) / "templates";
    if (fs::is_directory(templates, ec)) {
        std::vector<std::string> files;
        // Incremented with an error code: an unreadable subfolder must not throw out of check.
        for (fs::recursive_directory_iterator it(templates, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                files.push_back(it->path().lexically_normal().generic_string());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            const std::string name = fs::path(f).lexically_relative(templates.lexically_normal()).generic_string();
            if (AssetPath a = assetPath(dir, AssetKind::Template, name); !a.problem.empty())
                problems.push_back({f, "", a.problem});
            else readJsonFile(f, problems);
        }
    }
    // Every sprite file, used or not, must parse.
    loadSpriteFolder(dir, problems);
    // A template shared by several scenes reports its problem once.
    auto unique = [](std::vector<LoadProblem>& list) {
        std::vector<LoadProblem> out;
        std::set<std::string> seen;
        for (auto& problem : list)
            if (seen.insert(problem.text()).second) out.push_back(std::move(problem));
        return out;
    };
    return {unique(problems), unique(warnings)};
}

}  // namespace trap
