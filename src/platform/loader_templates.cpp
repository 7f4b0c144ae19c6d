// Template expansion: each described object becomes an ObjectDraft with the templates it names
// merged in. A template is a file under templates/ holding one object; an instance lays its own
// keys over the template's: plain keys replace the template's value, component blocks merge key
// by key, sound sources by name, behaviours by type (the n-th of a type over the n-th inherited)
// and children by id. Ids written inside a template are local to each instance ("hitbox" becomes
// "player/hitbox"), which the Scope chain of each value records for the links resolved later.
// Every merged value keeps its own place, so a problem in a template points into the template.
#include <algorithm>

#include "platform/loader_passes.h"

namespace trap::loading {

using nlohmann::json;

namespace {

// The keys of an object besides its component blocks, which are replaced whole by an instance.
constexpr std::string_view kOwnKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale"};

// Every key an object may hold, as the unknown-key message lists them.
const std::vector<std::string_view>& objectKeys() {
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> out = {"id", "template"};
        out.insert(out.end(), std::begin(kOwnKeys), std::end(kOwnKeys));
        for (const ComponentBlock& row : componentBlocks()) out.push_back(row.key);
        out.insert(out.end(), {"behaviours", "children"});
        return out;
    }();
    return keys;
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

// The id written on a described object, if it is a string.
const json* writtenId(const SourceValue& obj) {
    if (!obj.json->is_object()) return nullptr;
    const SourceValue* id = obj.member("id");
    return id != nullptr && id->json->is_string() ? id->json : nullptr;
}

void put(std::vector<KeyedSrc>& list, const std::string& key, Src src) {
    for (auto& e : list) {
        if (e.key == key) {
            e.src = std::move(src);
            return;
        }
    }
    list.push_back({key, std::move(src)});
}

}  // namespace

std::string resolveId(const std::string& id, const Scope* scope) {
    for (const Scope* s = scope; s != nullptr; s = s->parent) {
        auto it = s->local.find(id);
        if (it != s->local.end()) return it->second;
    }
    return id;
}

std::string Expander::fullIdOf(const SourceValue& obj, const Scope* scope) const {
    const json* id = writtenId(obj);
    return id == nullptr ? "" : resolveId(id->get<std::string>(), scope);
}

bool Expander::expand(const SourceValue& obj, const Scope* scope, const std::string& fullId,
                      ObjectDraft& out) {
    if (!obj.json->is_object()) {
        addProblem(p_, obj.place, "expected an object, got " + describeJson(*obj.json));
        return false;
    }
    // Children and templates nest by recursion; a runaway file must not exhaust the stack.
    if (depth_ >= kMaxDepth) {
        addProblem(p_, obj.place,
                   "objects and templates nested more than " + std::to_string(kMaxDepth) + " deep");
        return false;
    }
    ++depth_;
    const bool ok = expandObject(obj, scope, fullId, out);
    --depth_;
    return ok;
}

bool Expander::expandObject(const SourceValue& obj, const Scope* scope, const std::string& fullId,
                            ObjectDraft& out) {
    const JsonPlace& at = obj.place;
    checkKeys(obj, p_, "an object", objectKeys());
    std::string localId;
    if (const SourceValue* id = obj.member("id")) validId(*id->json, id->place, p_, localId);
    if (out.localId.empty()) out.localId = localId;
    out.at = at;
    out.id = fullId;
    if (const SourceValue* named = obj.member("template")) {
        const JsonPlace& tAt = named->place;
        std::string name;
        if (!readValue(*named->json, tAt, p_, name)) return false;
        if (fullId.empty()) {
            addProblem(p_, at, "expected an \"id\": an object made from a template needs one");
            return false;
        }
        const Template* tmpl = loadTemplate(name, tAt);
        if (tmpl == nullptr) return false;
        const std::string& file = tmpl->file;
        if (std::find(stack_.begin(), stack_.end(), file) != stack_.end()) {
            std::string chain;
            for (const auto& f : stack_) chain += f + " -> ";
            addProblem(p_, tAt, "template cycle: " + chain + file);
            return false;
        }
        Scope& s = scopes_.emplace_back();
        s.parent = scope;
        collectLocalIds(tmpl->value, fullId, true, s);
        stack_.push_back(file);
        const bool ok = expand(tmpl->value, &s, fullId, out);
        stack_.pop_back();
        if (!ok) return false;
        out.at = at;
    }
    out.idAt = obj.member("id") != nullptr ? obj.member("id")->place : at / "id";
    apply(obj, scope, out);
    return true;
}

const Expander::Template* Expander::loadTemplate(const std::string& name, const JsonPlace& at) {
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
        std::unique_ptr<Template> loaded;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            addProblem(p_, at, "template not found: " + file);
        } else if (std::optional<json> j = readJsonFile(file, p_)) {
            if (!j->is_object()) {
                addProblem(p_, JsonPlace{file, ""},
                           "expected one object in a template file, got " + describeJson(*j));
            } else {
                loaded = std::make_unique<Template>(Template{file, std::move(*j), {}});
                loaded->value = describeValue(loaded->json, JsonPlace{file, ""});
            }
        }
        it = cache_.emplace(file, std::move(loaded)).first;
    }
    return it->second.get();
}

// Ids written inside one template file map to the instance's ids: the root's own id to the
// instance, every other id to "<instance>/<id>".
void Expander::collectLocalIds(const SourceValue& obj, const std::string& instance, bool root, Scope& s) {
    if (!obj.json->is_object()) return;
    if (const json* written = writtenId(obj)) {
        const std::string id = written->get<std::string>();
        const std::string full = root ? instance : instance + "/" + id;
        if (!s.local.emplace(id, full).second)
            addProblem(p_, obj.member("id")->place, "duplicate id " + inQuotes(id) + " in the template");
    }
    if (const SourceValue* children = obj.member("children");
        children != nullptr && children->json->is_array())
        for (const SourceValue& child : children->elements()) collectLocalIds(child, instance, false, s);
}

// Lays the keys of `obj` over what `out` holds already (a template's values).
void Expander::apply(const SourceValue& obj, const Scope* scope, ObjectDraft& out) {
    const std::size_t inheritedChildren = out.children.size();
    std::map<std::string, int> behaviourSeen;
    out.keys.entries.reserve(out.keys.entries.size() + obj.members().size());
    for (const auto& [key, member] : obj.members()) {
        const json& v = *member.json;
        const JsonPlace& kAt = member.place;
        if (key == "id" || key == "template" || key == "comment") continue;
        const ComponentBlock* row = componentBlock(key);
        const bool own = std::find(std::begin(kOwnKeys), std::end(kOwnKeys), key) != std::end(kOwnKeys);
        if (own || (row != nullptr && row->form == BlockForm::Value)) {
            out.keys[key] = Src{&v, kAt, scope};
        } else if (row != nullptr && row->form == BlockForm::Block) {
            if (!v.is_object()) {
                addProblem(p_, kAt, "expected an object for " + inQuotes(key) + ", got " + describeJson(v));
                continue;
            }
            auto& block = out.blocks[key];
            for (const auto& [blockKey, value] : member.members())
                put(block, blockKey, Src{value.json, value.place, scope});
        } else if (row != nullptr && row->form == BlockForm::NamedList) {
            applySounds(member, scope, out);
        } else if (key == "behaviours") {
            applyBehaviours(member, scope, out, behaviourSeen);
        } else if (key == "children") {
            applyChildren(member, scope, out, inheritedChildren);
        }
    }
}

void Expander::applySounds(const SourceValue& v, const Scope* scope, ObjectDraft& out) {
    if (!v.json->is_array()) {
        addProblem(p_, v.place, "expected a list of sound sources, got " + describeJson(*v.json));
        return;
    }
    const std::size_t inherited = out.sounds.size();
    for (const SourceValue& source : v.elements()) {
        const json& s = *source.json;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            addProblem(p_, source.place,
                       "expected a sound source {\"name\": ..., \"clip\": ...}, got " + describeJson(s));
            continue;
        }
        const std::string name = s["name"].get<std::string>();
        Src src{&s, source.place, scope};
        // Only an inherited source is replaced; two of one name in one list are reported later.
        auto inheritedEnd = out.sounds.begin() + static_cast<std::ptrdiff_t>(inherited);
        auto found = std::find_if(out.sounds.begin(), inheritedEnd, [&](auto& e) { return e.name == name; });
        if (found != inheritedEnd) found->src = src;
        else out.sounds.push_back({name, src});
    }
}

void Expander::applyBehaviours(const SourceValue& v, const Scope* scope, ObjectDraft& out,
                               std::map<std::string, int>& seen) {
    if (!v.json->is_array()) {
        addProblem(p_, v.place, "expected a list of behaviours, got " + describeJson(*v.json));
        return;
    }
    for (const SourceValue& b : v.elements()) {
        const JsonPlace& bAt = b.place;
        if (!b.json->is_object()) {
            addProblem(
                p_, bAt,
                "expected a behaviour {\"type\": ..., \"fields\": {...}}, got " + describeJson(*b.json));
            continue;
        }
        checkKeys(b, p_, "a behaviour", {"type", "fields", "enabled"});
        std::string type;
        const SourceValue* typeValue = b.member("type");
        if (typeValue == nullptr) {
            addProblem(p_, bAt, "expected a \"type\" naming the behaviour");
            continue;
        }
        if (!readValue(*typeValue->json, typeValue->place, p_, type)) continue;
        // The n-th behaviour of a type here overrides the n-th of that type inherited.
        const int nth = seen[type]++;
        BehaviourDraft* draft = nullptr;
        int count = 0;
        for (auto& existing : out.behaviours)
            if (existing.type == type && count++ == nth) draft = &existing;
        if (draft == nullptr) {
            out.behaviours.push_back({type, typeValue->place, std::nullopt, {}});
            draft = &out.behaviours.back();
        }
        if (const SourceValue* enabled = b.member("enabled"))
            draft->enabled = Src{enabled->json, enabled->place, scope};
        if (const SourceValue* fields = b.member("fields")) {
            if (!fields->json->is_object()) {
                addProblem(p_, fields->place,
                           "expected an object of field values, got " + describeJson(*fields->json));
                continue;
            }
            for (const auto& [name, value] : fields->members())
                put(draft->fields, name, Src{value.json, value.place, scope});
        }
    }
}

void Expander::applyChildren(const SourceValue& v, const Scope* scope, ObjectDraft& out,
                             std::size_t inherited) {
    if (!v.json->is_array()) {
        addProblem(p_, v.place, "expected a list of child objects, got " + describeJson(*v.json));
        return;
    }
    for (const SourceValue& c : v.elements()) {
        ObjectDraft* match = nullptr;
        if (const json* written = writtenId(c)) {
            const std::string id = written->get<std::string>();
            for (std::size_t k = 0; k < inherited; ++k)
                if (out.children[k].localId == id) match = &out.children[k];
        }
        if (match != nullptr) {
            if (const SourceValue* named = c.member("template")) {
                addProblem(p_, named->place,
                           "a child that overrides a template's child cannot name a template");
                continue;
            }
            checkKeys(c, p_, "an object", objectKeys());
            apply(c, scope, *match);
            continue;
        }
        ObjectDraft child;
        if (expand(c, scope, fullIdOf(c, scope), child)) out.children.push_back(std::move(child));
    }
}

}  // namespace trap::loading
