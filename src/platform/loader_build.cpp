// Scene building: the drafts of the expanded tree become objects in a scene, in the order they
// were written, parents before children. An object gets its name, id and transform first, then
// its engine components (body, colliders, renderer, animator, sounds, camera, overlay pieces),
// then its behaviours with their non-link fields set, then its children; "active" is set last so
// that an inactive parent still builds its children. Links between objects and button bindings
// only gather here and are resolved once every object exists (resolveLinks), so a link may point
// forward in the file. The Builder also places physics-range problems at the value that caused
// them and gathers the warnings of a built scene.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "platform/loader_passes.h"
#include "platform/sound_presets.h"

namespace trap::loading {

using nlohmann::json;

namespace {

std::string jsonNumberText(float f) { return json(jsonNumber(f)).dump(); }

// Whether the object carries a behaviour of the registered type `target`, or the engine
// component of that name.
bool carries(const SceneObject& o, const std::string& target, const Registry& registry) {
    // A behaviour is matched by its registered name alone; an unregistered one matches nothing and
    // is not tried as an engine component. Links and button bindings both depend on this test.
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

// Sorting and removing repeats keeps the message independent of component order and names a type
// once even when the object has several of it.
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

}  // namespace

// Null means the problem has already been reported, so the caller just stops. The suggestions
// offer public names only; a private field that does exist gets its own message instead of being
// called unknown.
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

// `campaignDir` is the root that checkFiles confines names to. A negative `buildIndex` means the
// scene has no position in the scene list, which turns off the scene-offset warnings in
// collectWarnings.
Builder::Builder(Engine& engine, Scene& scene, Problems& problems, std::string campaignDir, int buildIndex)
    : engine_(engine),
      scene_(scene),
      p_(problems),
      layers_(engine.settings().physics.layerNames),
      dir_(std::move(campaignDir)),
      buildIndex_(buildIndex) {}

// Runs once for each root draft and recurses into the children. The later passes keep pointers
// into the drafts, so the draft tree must outlive checkPhysicsRange, resolveLinks and
// collectWarnings, and must not be moved in between.
void Builder::build(const ObjectDraft& draft, SceneObject* parent) {
    std::string name = draft.localId.empty() ? "Object" : draft.localId;
    if (auto* v = key(draft, "name")) readValue(*v->v, v->at, p_, name);
    SceneObject& o = scene_.create(name, parent);
    drafts_.emplace_back(&o, &draft);
    if (!draft.id.empty()) {
        // The first object to claim an id keeps it. A later one is still built, so its own
        // mistakes are reported too, but it does not receive the id and links go on pointing at
        // the first.
        auto [it, fresh] = idPlaces_.emplace(draft.id, draft.at);
        if (!fresh) {
            const JsonPlace& first = it->second;
            addProblem(p_, draft.idAt,
                       "duplicate id " + inQuotes(draft.id) + " (first used at " + first.file() + ":" +
                           std::string(first.pointer()) + ")");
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
    // Works from the draft rather than from the finished components, so a bad file name can be
    // reported at the exact value that holds it.
    checkFiles(draft);
    addBehaviours(draft, o);
    for (const auto& child : draft.children) build(child, &o);
    if (auto* v = key(draft, "active")) {
        bool active = true;
        if (readValue(*v->v, v->at, p_, active)) o.setActive(active);
    }
}

// Needs the objects to be built first, because it asks the physics world for its problems and then
// walks back from component to draft to find the JSON place. With no problems it returns before
// building the lookup tables.
void Builder::checkPhysicsRange() {
    const std::vector<PhysicsWorld::RangeProblem> problems = scene_.physics().rangeProblems();
    if (problems.empty()) return;
    const float upm = scene_.physics().unitsPerMetre();
    const std::unordered_map<const SceneObject*, const ObjectDraft*> drafts(drafts_.begin(), drafts_.end());
    std::unordered_map<const Component*, const ColliderPlace*> colliders;
    for (const ColliderPlace& c : colliderPlaces_) colliders.emplace(c.collider, &c);
    for (const auto& problem : problems) {
        const SceneObject& o = problem.component->object();
        auto d = drafts.find(&o);
        // An object without a draft here has no place in the file to point at, so it is passed
        // over.
        if (d == drafts.end()) continue;
        const ObjectDraft& draft = *d->second;
        JsonPlace at = draft.at;
        std::string what = problem.field;
        // If no position was written, the problem stays at the object itself; a world position can
        // also be out of range because of its parents.
        if (problem.field == "position") {
            what = "world position";
            if (const Src* v = key(draft, "position")) at = v->at;
        } else if (auto c = colliders.find(problem.component); c != colliders.end()) {
            // Starts at the collider's own JSON and narrows to the field when that field was
            // written there. A value left at its default has no pointer, and "shape" concerns the
            // collider as a whole, so both stay at the collider.
            at = c->second->at;
            if (problem.field != "shape" && c->second->written->contains(problem.field))
                at = at / problem.field;
            what = problem.field == "shape" ? "collider" : "collider " + problem.field;
        } else if (const auto* block = blockIn(draft, "body")) {
            // Falls back to the body block, then takes the place stored with the matching entry,
            // if there is one. That stored place is used instead of a path built from the key.
            at = at / "body";
            for (const auto& e : *block)
                if (e.key == problem.field) at = e.src.at;
            what = "body " + problem.field;
        }
        // The scale is mentioned when it changes the number: with 100 units per metre a written
        // 500 is simulated as 5, and the message would otherwise seem to disagree with the file.
        const std::string scale =
            upm == 1.0f ? std::string() : " (after dividing by unitsPerMetre " + jsonNumberText(upm) + ")";
        addProblem(p_, at, "the " + what + " cannot be simulated" + scale + ": " + problem.message);
    }
}

// Call once, after the last build(). Before that a forward link would be reported as missing, and
// a second call would append the same button bindings again.
void Builder::resolveLinks() {
    for (auto& link : links_) resolveLink(link);
    for (auto& button : buttons_) resolveButton(button);
}

void Builder::setField(Behaviour& b, const TypeInfo& type, const std::string& name, const Src& src) {
    const FieldInfo* f = publicField(type, name, src.at, p_);
    if (f == nullptr) return;
    // A link is queued with its source instead of being set, since its target may not exist yet.
    // The queue holds a plain pointer to the behaviour, so the behaviour must stay at the same
    // address until resolveLinks has run.
    if (isLinkField(*f)) links_.push_back({&b, &type, f, src});
    else setFieldFromJson(b, *f, *src.v, src.at, p_, layers_);
}

// Null means the key was not written, which lets callers leave the object's default untouched.
const Src* Builder::key(const ObjectDraft& draft, std::string_view k) { return draft.keys.find(k); }

const std::vector<KeyedSrc>* Builder::blockIn(const ObjectDraft& draft, std::string_view k) {
    return draft.blocks.find(k);
}

void Builder::addComponents(const ObjectDraft& draft, SceneObject& o) {
    // Components are made in the order of the componentBlocks() rows, not in the order of the keys
    // in the file.
    for (const ComponentBlock& row : componentBlocks()) {
        // Made afresh for each row, so the reader sees just the input its form calls for. Passing
        // the Builder gives readers access to noteCollider and noteButton.
        ComponentInput in{o, p_, *this};
        // Inside this switch `continue` moves on to the next row, so an absent key makes no
        // component, while `break` leads to row.read below.
        switch (row.form) {
            case BlockForm::Block:
                in.block = blockIn(draft, row.key);
                if (in.block == nullptr) continue;
                break;
            case BlockForm::Value:
                in.value = key(draft, row.key);
                if (in.value == nullptr) continue;
                break;
            case BlockForm::NamedList:
                // The named list comes from draft.sounds whatever the row's key is.
                in.list = &draft.sounds;
                if (draft.sounds.empty()) continue;
                break;
        }
        row.read(in);
    }
}

// Stores addresses, not copies: both the collider and its JSON must still exist when
// checkPhysicsRange looks up where a bad value was written.
void Builder::noteCollider(const Collider& collider, const json& written, const JsonPlace& at) {
    colliderPlaces_.push_back({&collider, &written, at});
}

// The bindings are kept after resolveButton has used them, because collectWarnings reads them
// again. `scope` is borrowed and must last until the ids are resolved.
void Builder::noteButton(OverlayButton& button, std::vector<ButtonBindingData> bindings, const Scope* scope) {
    buttons_.push_back({&button, std::move(bindings), scope});
}

// Every file a component names must lie inside the campaign.
void Builder::checkFiles(const ObjectDraft& draft) {
    // Each table row names a block, a key in it, the kind of file expected there and, optionally,
    // a prefix marking values that are not files.
    for (const AssetKey& k : kAssetKeys) {
        auto check = [&](const json& v, const JsonPlace& at) {
            if (!v.is_string()) return;  // the block's reader reports the wrong kind
            const std::string name = v.get<std::string>();
            // Has to come before assetPath, which would report an empty name as a problem.
            if (name.empty()) return;
            // A value with this prefix has no path to confine. For sounds it is looked up among
            // the presets, but only while assets are being checked.
            if (k.skip != nullptr && name.starts_with(k.skip)) {
                if (tCheckAssets != nullptr && k.kind == AssetKind::Sound) checkPreset(name, at);
                return;
            }
            // Confinement is tested whether or not assets are being checked, so a name leading out
            // of the campaign is a problem in ordinary loading as well.
            AssetPath a = assetPath(dir_, k.kind, name);
            if (!a.problem.empty()) {
                addProblem(p_, at, a.problem);
            } else if (k.kind == AssetKind::Sprite) {
                // Playing needs no sprite (the window draws the shape instead), but one that
                // is not there is an authoring mistake check must find at its pointer; the
                // contents of every sprite file are read by check itself.
                std::error_code ec;
                // With the error_code form a failed lookup counts as a missing file and is
                // reported instead of throwing.
                if (tCheckAssets != nullptr && !fs::is_regular_file(a.path, ec))
                    addProblem(p_, at, "no sprite file " + inQuotes(name) + " under sprites/");
            } else if (tCheckAssets != nullptr && *tCheckAssets) {
                // The decoder answers with an empty string when it accepts the file; any other
                // text becomes the reason in the message.
                if (std::string why = (*tCheckAssets)(k.kind, a.path); !why.empty())
                    addProblem(p_, at, "cannot use " + inQuotes(name) + ": " + why);
            }
        };
        // Sounds are kept as a list of JSON objects rather than as a keyed block, so the key is
        // looked up in each of them. An entry that is not an object is passed over here.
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

void Builder::checkPreset(const std::string& clip, const JsonPlace& at) {
    // `clip` must be at least as long as the prefix, or substr throws; the caller has already
    // matched a prefix.
    const std::string name = clip.substr(kSoundPresetPrefix.size());
    const auto& names = soundPresetNames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    std::vector<std::string> prefixed;
    // The suggestion is compared in its prefixed form so that it can be pasted as it stands, while
    // the list that follows shows the bare names.
    for (const auto& n : names) prefixed.push_back(std::string(kSoundPresetPrefix) + n);
    addProblem(p_, at,
               "unknown sound preset " + inQuotes(clip) + didYouMean(clip, prefixed) +
                   " (presets: " + listOf(names) + ")");
}

// Run after resolveLinks: before it, the links written in the file are still empty and would be
// warned about. Findings go to `warnings`, apart from the problems gathered in p_.
void Builder::collectWarnings(Problems& warnings) const {
    const Registry& registry = engine_.registry();
    const int scenes = static_cast<int>(engine_.sceneList().size());
    // With three scenes and this one at index 2, an offset of +1 gives 3 and is outside, while -2
    // gives 0 and is inside. The sum is made in long long so that a huge offset cannot overflow.
    auto offsetOutside = [&](int offset) {
        const long long target = static_cast<long long>(buildIndex_) + offset;
        return buildIndex_ >= 0 && scenes > 0 && (target < 0 || target >= scenes);
    };
    // For that +1 the text reads "scene 3 (this is scene 2, +1), but the campaign has scenes 0 to
    // 2". The plus is added by hand because to_string writes a sign for negative numbers only.
    auto landing = [&](int offset) {
        return "scene " + std::to_string(static_cast<long long>(buildIndex_) + offset) + " (this is scene " +
               std::to_string(buildIndex_) + ", " + (offset < 0 ? "" : "+") + std::to_string(offset) +
               "), but the campaign has scenes 0 to " + std::to_string(scenes - 1);
    };
    // Serves both as the source of suggestions and as the test for behaviours whose object is not
    // active yet.
    std::set<std::string> tags;
    for (const SceneObject* o : scene_.objects()) tags.insert(o->tag());
    const std::vector<std::string> tagList(tags.begin(), tags.end());
    for (const MadeBehaviour& m : made_) {
        const TypeInfo& type = *m.type;
        // Points at the field if the file sets it, otherwise at the behaviour's type, since a
        // field that was left out has no place of its own.
        auto placeOf = [&](const std::string& field) {
            for (const auto& f : m.draft->fields)
                if (f.key == field) return f.src.at;
            return m.draft->typeAt;
        };
        for (const FieldInfo& f : type.fields) {
            if (!f.needed || !f.linkedObject || !m.behaviour->enabled()) continue;
            // Some links matter only under certain settings, so the predicate is asked with the
            // behaviour's final values.
            if (f.neededWhen && !f.neededWhen(*m.behaviour)) continue;
            const void* slot = f.address(*m.behaviour);
            // For an array only the length counts: a list holding a null is not considered empty.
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
                       type.name + " looks up an object tagged " + inQuotes(tag) +
                           " when it is created, and " + (createdNow ? "no active object" : "no object") +
                           " in this scene carries it" + didYouMean(tag, tagList));
        }
        // The jumps are computed from this behaviour's own values, and each names the field it
        // came from so the warning can point there.
        if (type.scenesLoaded)
            for (const SceneJump& jump : type.scenesLoaded(*m.behaviour))
                if (offsetOutside(jump.offset))
                    addProblem(warnings, placeOf(jump.field), type.name + " loads " + landing(jump.offset));
    }
    for (const PendingButton& button : buttons_)
        for (const auto& binding : button.bindings) {
            // An unknown type or method gives null and is passed over in silence, because
            // resolveButton has already reported it as a problem.
            const TypeInfo* type = registry.find(binding.behaviour);
            const MethodInfo* method = type ? type->method(binding.method) : nullptr;
            if (method != nullptr && method->sceneOffset && offsetOutside(*method->sceneOffset))
                addProblem(
                    warnings, binding.methodPlace,
                    binding.behaviour + "." + binding.method + " loads " + landing(*method->sceneOffset));
        }
}

// An unknown type is reported and skipped, and the remaining behaviours are still added, so one
// load can show several mistakes.
void Builder::addBehaviours(const ObjectDraft& draft, SceneObject& o) {
    const Registry& registry = engine_.registry();
    for (const auto& bs : draft.behaviours) {
        const TypeInfo* type = registry.find(bs.type);
        if (type == nullptr) {
            addProblem(p_, bs.typeAt,
                       "unknown behaviour type " + inQuotes(bs.type) + didYouMean(bs.type, registry.names()) +
                           " (`trapworks behaviours` lists them)");
            continue;
        }
        std::unique_ptr<Behaviour> b = type->create();
        for (const auto& [name, src] : bs.fields) setField(*b, *type, name, src);
        bool enabled = true;
        if (bs.enabled) readValue(*bs.enabled->v, bs.enabled->at, p_, enabled);
        // Taken before the move below, which leaves `b` empty. Moving the unique_ptr changes the
        // owner but not the address, so this reference and the pointers in links_ and made_ stay
        // valid.
        Behaviour& ref = *b;
        made_.push_back({&ref, type, &bs});
        o.attach(std::move(b));
        if (!enabled) ref.setEnabled(false);
    }
}

// One element of a link field: null, "id" or "id:sound".
void Builder::resolveOne(const PendingLink& link, void* slot, const json& v, const JsonPlace& at) {
    // `slot` is the field itself: a single pointer for a plain link, the whole vector for an
    // array, to which each call adds one element. On a problem the function reports it and returns
    // without stopping the other links.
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
    // Splits at the last colon, so "hall:door:creak" means the source "creak" on the object
    // "hall:door". A trailing colon still counts as naming a source, one with an empty name.
    if (auto colon = written.rfind(':'); colon != std::string::npos) {
        soundName = written.substr(colon + 1);
        written = written.substr(0, colon);
        namedSound = true;
    }
    // Besides giving a clear message, this test is what makes the casts to SoundSource pointers
    // further down valid; a named sound must not reach them for a field of another type.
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
    // The written id is interpreted within the scope of its source. When the result differs, the
    // message shows both forms, so the author recognises the text and sees what was searched for.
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
        // Written directly because assignLink receives just the object and could not tell which of
        // its several sources was meant.
        if (f.isArray) static_cast<std::vector<SoundSource*>*>(slot)->push_back(sound);
        else *static_cast<SoundSource**>(slot) = sound;
        return;
    }
    // An empty `need` means the field accepts any object. Otherwise the carried components are
    // checked first, and assignLink can still refuse; both cases share one message.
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

void Builder::resolveLink(const PendingLink& link) {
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
    // A missing id is reported and adds nothing, so later elements move up: "a", a missing id and
    // "b" leave two entries, not three.
    for (std::size_t i = 0; i < v.size(); ++i) resolveOne(link, slot, v[i], link.src.at / i);
}

// Each binding is judged separately. One that fails is reported and left out, and those that pass
// are appended to onClick in the order written.
void Builder::resolveButton(const PendingButton& pending) {
    const Registry& registry = engine_.registry();
    for (const auto& draft : pending.bindings) {
        OverlayButton::Binding binding;
        // Null in the file means the button's own object. It is used for the checks below, but
        // binding.target is set only when an id was written.
        SceneObject* target = &pending.button->object();
        // Dereferenced without a test, so a binding that names no object must still point at a
        // JSON null.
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
        // Knowing the type is not enough: the method needs an instance on the target, so the
        // object has to carry that behaviour.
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
        // bindArg has reported the reason itself when it returns false.
        if (!bindArg(*method, draft, binding)) continue;
        binding.behaviour = draft.behaviour;
        binding.method = draft.method;
        pending.button->desc.onClick.push_back(std::move(binding));
    }
}

// Checks the argument against the method's kind and stores it as text, whatever its kind. False
// means one problem has been added and the binding must be dropped.
bool Builder::bindArg(const MethodInfo& method, const ButtonBindingData& draft,
                      OverlayButton::Binding& binding) {
    if (method.arg == ArgKind::None) {
        // A superfluous argument is an error rather than being ignored, as it suggests that the
        // wrong method was named.
        if (draft.arg) {
            addProblem(p_, draft.arg->place, "method " + inQuotes(draft.method) + " takes no argument");
            return false;
        }
        return true;
    }
    // Indexed by the number of the ArgKind value, so the order must follow the enum. The words are
    // chosen to stand before "argument" in both messages below.
    static constexpr const char* kArgNames[] = {"no", "a true/false", "an integer", "a number", "a string"};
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
            // The reader's own message is thrown away so that a bad integer is reported once, by
            // the common message below, which also names the method.
            Problems ignored;
            ok = readValue(a, draft.arg->place, ignored, n);
            if (ok) binding.arg = std::to_string(n);
            break;
        }
        case ArgKind::Float:
            // Whole numbers are accepted too: 3 is stored as "3" and 0.5 as "0.5".
            ok = a.is_number();
            if (ok) binding.arg = a.dump();
            break;
        case ArgKind::String:
            ok = a.is_string();
            if (ok) binding.arg = a.get<std::string>();
            break;
        // Already handled at the top of the function; listed so that the switch covers the kinds
        // without a default.
        case ArgKind::None:
            break;
    }
    if (!ok) {
        addProblem(p_, draft.arg->place,
                   "expected " + std::string(wanted) + " argument for method " + inQuotes(draft.method) +
                       ", got " + describeJson(a));
        return false;
    }
    // Set after the check has passed, so a method without an argument leaves the flag at its
    // initial value.
    binding.hasArg = true;
    return true;
}

}  // namespace trap::loading
