// The loader's passes, shared by its files (loader.cpp tells how they fit together). Nothing here
// is for game code: front ends and tools go through loader.h and scene_description.h.
#pragma once

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/component_blocks.h"
#include "platform/level_json.h"
#include "platform/loader.h"
#include "platform/scene_description.h"

namespace trap::loading {

namespace fs = std::filesystem;

// ---- small shared helpers ----

std::string joinPath(const std::string& dir, const std::string& file);
std::string inQuotes(const std::string& s);
std::string listOf(const std::vector<std::string>& items);

// The unknown-key check of level_json.h for a described object, each problem at its key's own
// place.
bool checkKeys(const SourceValue& object, Problems& p, std::string_view what,
               std::span<const std::string_view> allowed);
bool checkKeys(const SourceValue& object, Problems& p, std::string_view what,
               std::initializer_list<std::string_view> allowed);

// ---- files named in level data (loader_assets.cpp) ----

// The file of a component that level data names, by block and key ("sounds" is the list of
// sound sources). `skip` marks values that name no file.
struct AssetKey {
    const char* block;
    const char* key;
    AssetKind kind;
    const char* skip;
};
inline constexpr AssetKey kAssetKeys[] = {
    {"renderer", "image", AssetKind::Image, nullptr},
    {"sounds", "clip", AssetKind::Sound, "preset:"},
    {"renderer", "sprite", AssetKind::Sprite, nullptr},
};

// Set while checkCampaign builds scenes: files that level data names are then also opened and
// read the way play would, and sound presets are looked up by name.
extern thread_local const AssetDecoder* tCheckAssets;

// ---- template expansion (loader_templates.cpp) ----

// How ids written inside a template map to the ids of one instance ("hitbox" -> "player/hitbox").
struct Scope {
    const Scope* parent = nullptr;  // nullptr: the scene, where ids are used as written
    std::map<std::string, std::string, std::less<>> local;
};

std::string resolveId(const std::string& id, const Scope* scope);

// A value of the expanded tree: the JSON as written, its place, and the ids it may name.
struct Src {
    const nlohmann::json* v = nullptr;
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

// A few values by key, in the order their keys were first set. An object has a handful of keys,
// so a list searched from the front costs less than a tree with a node for each.
template <class T>
struct KeyedList {
    std::vector<std::pair<std::string, T>> entries;

    T& operator[](std::string_view key) {
        for (auto& [k, v] : entries)
            if (k == key) return v;
        return entries.emplace_back(std::string(key), T{}).second;
    }
    [[nodiscard]] const T* find(std::string_view key) const {
        for (const auto& [k, v] : entries)
            if (k == key) return &v;
        return nullptr;
    }
};

// One object with its templates merged in, every value keeping its file and pointer.
struct ObjectDraft {
    std::string id;       // full id in the scene ("" none)
    std::string localId;  // as written
    JsonPlace at;
    JsonPlace idAt;                           // where the id was written
    KeyedList<Src> keys;                      // replaced whole
    KeyedList<std::vector<KeyedSrc>> blocks;  // merged key by key
    std::vector<SoundEntry> sounds;           // merged by name
    std::vector<BehaviourDraft> behaviours;   // merged by type
    std::vector<ObjectDraft> children;        // merged by id
};

// Merges each object with the templates it names. Templates are read from the campaign's
// templates/ folder once per expander; the drafts point into the expander's templates and into
// the description they came from, so both must outlive the drafts.
class Expander {
public:
    Expander(std::string campaignDir, Problems& problems) : dir_(std::move(campaignDir)), p_(problems) {}

    // The id an object written in `scope` gets in the scene.
    std::string fullIdOf(const SourceValue& obj, const Scope* scope) const;
    bool expand(const SourceValue& obj, const Scope* scope, const std::string& fullId, ObjectDraft& out);

private:
    static constexpr int kMaxDepth = 100;

    struct Template {
        std::string file;
        nlohmann::json json;
        SourceValue value;
    };

    bool expandObject(const SourceValue& obj, const Scope* scope, const std::string& fullId,
                      ObjectDraft& out);
    const Template* loadTemplate(const std::string& name, const JsonPlace& at);
    void collectLocalIds(const SourceValue& obj, const std::string& instance, bool root, Scope& s);
    void apply(const SourceValue& obj, const Scope* scope, ObjectDraft& out);
    void applySounds(const SourceValue& v, const Scope* scope, ObjectDraft& out);
    void applyBehaviours(const SourceValue& v, const Scope* scope, ObjectDraft& out,
                         std::map<std::string, int>& seen);
    void applyChildren(const SourceValue& v, const Scope* scope, ObjectDraft& out, std::size_t inherited);

    std::string dir_;
    Problems& p_;
    std::map<std::string, std::unique_ptr<Template>> cache_;  // null: the file failed
    std::deque<Scope> scopes_;
    std::vector<std::string> stack_;
    int depth_ = 0;
};

// ---- building (loader_build.cpp) ----

// The field of that name that files may set, or nullptr with the problem reported.
const FieldInfo* publicField(const TypeInfo& type, const std::string& name, const JsonPlace& at, Problems& p);

class Builder;

// What the reader of a component block gets (component_blocks.cpp): the object being built and
// the block's merged value, in the form of its row.
struct ComponentInput {
    SceneObject& object;
    Problems& problems;
    Builder& builder;
    const std::vector<KeyedSrc>* block = nullptr;   // BlockForm::Block
    const Src* value = nullptr;                     // BlockForm::Value
    const std::vector<SoundEntry>* list = nullptr;  // BlockForm::NamedList
};

// Makes the objects, components and behaviours of drafts in a scene, then links them.
class Builder {
public:
    Builder(Engine& engine, Scene& scene, Problems& problems, std::string campaignDir = {},
            int buildIndex = -1);

    void build(const ObjectDraft& draft, SceneObject* parent);
    // Refuses bodies and colliders whose numbers Box2D could not take (after the scene's
    // unitsPerMetre), at the value that puts them out of range.
    void checkPhysicsRange();
    // Sets the links and button bindings that build() collected.
    void resolveLinks();
    // Sets one field of `b` from a file's value; links are set by resolveLinks.
    void setField(Behaviour& b, const TypeInfo& type, const std::string& name, const Src& src);
    // Likely mistakes that do not stop the scene from loading: exits and load buttons that lead
    // past the scene list, needed links left empty, looked-up tags that no object carries.
    void collectWarnings(Problems& warnings) const;

    // For component readers: where a collider was written (for physics-range problems), and a
    // button whose bindings resolve with the links.
    void noteCollider(const Collider& collider, const nlohmann::json& written, const JsonPlace& at);
    void noteButton(OverlayButton& button, std::vector<ButtonBindingData> bindings, const Scope* scope);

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

    static const Src* key(const ObjectDraft& draft, std::string_view k);
    static const std::vector<KeyedSrc>* blockIn(const ObjectDraft& draft, std::string_view k);
    void addComponents(const ObjectDraft& draft, SceneObject& o);
    void checkFiles(const ObjectDraft& draft);
    void checkPreset(const std::string& clip, const JsonPlace& at);
    void addBehaviours(const ObjectDraft& draft, SceneObject& o);
    void resolveOne(const PendingLink& link, void* slot, const nlohmann::json& v, const JsonPlace& at);
    void resolveLink(const PendingLink& link);
    void resolveButton(const PendingButton& pending);
    bool bindArg(const MethodInfo& method, const ButtonBindingData& draft, OverlayButton::Binding& binding);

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
    // What each object and collider was built from, in build order; read only when a value is
    // out of the physics range.
    struct ColliderPlace {
        const Component* collider;
        const nlohmann::json* written;
        JsonPlace at;
    };
    std::vector<std::pair<const SceneObject*, const ObjectDraft*>> drafts_;
    std::vector<ColliderPlace> colliderPlaces_;
};

// ---- overrides (loader_overrides.cpp) ----

// A scene entry's "overrides" (places, activations) on a built scene.
void applyOverrides(Scene& scene, const nlohmann::json& overrides, const JsonPlace& at, Problems& p);
// The form of a scene entry's "overrides", checked when the campaign is read.
void checkOverrideShape(const nlohmann::json& o, const JsonPlace& at, Problems& p);

}  // namespace trap::loading
