#include "platform/scene.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/overlay.h"
#include "platform/physics_internal.h"
#include "platform/render.h"
#include "platform/sound.h"

namespace trap {

namespace {

std::size_t loadIndexOf(const SceneObject* o) { return o->loadIndex(); }
std::size_t loadIndexOf(const Component* c) { return c->object().loadIndex(); }

// Puts an object or a component into a list kept in load order: after everything loaded no later
// than it (a component added to an old object at run time goes among that object's). Things made
// one after another, as a scene loads, simply go at the end.
template <class T>
void insertInLoadOrder(std::vector<T*>& list, T* e) {
    const std::size_t at = loadIndexOf(e);
    if (list.empty() || loadIndexOf(list.back()) < at) {
        list.push_back(e);
        return;
    }
    auto it = std::upper_bound(list.begin(), list.end(), at,
                               [](std::size_t index, const T* other) { return index < loadIndexOf(other); });
    list.insert(it, e);
}

}  // namespace

// Objects join a key's list at its end as they are created (load order); one renamed or retagged
// later goes to its place by load index.
void Scene::Index::add(const std::string& key, SceneObject& object) {
    if (last_ == nullptr || last_->first != key) last_ = &*lists_.try_emplace(key).first;
    insertInLoadOrder(last_->second, &object);
}

void Scene::Index::remove(const std::string& key, const SceneObject& object) {
    auto it = lists_.find(key);
    if (it == lists_.end()) return;
    std::vector<SceneObject*>& list = it->second;
    if (auto at = std::find(list.begin(), list.end(), &object); at != list.end()) list.erase(at);
    if (!list.empty()) return;
    if (last_ == &*it) last_ = nullptr;
    lists_.erase(it);
}

const std::vector<SceneObject*>* Scene::Index::find(std::string_view key) const {
    auto it = lists_.find(key);
    return it == lists_.end() ? nullptr : &it->second;
}

// The first active object under `key` in load order.
SceneObject* Scene::Index::firstActive(std::string_view key) const {
    if (const auto* list = find(key))
        for (SceneObject* o : *list)
            if (o->activeInHierarchy()) return o;
    return nullptr;
}

void Scene::Index::clear() {
    last_ = nullptr;
    lists_.clear();
}

void Scene::componentAdded(Component& c) {
    switch (c.kind()) {
        case ComponentKind::OverlayRect:
            if (c.object().get<OverlayRect>() == &c) {
                insertInLoadOrder(overlayRects_, static_cast<OverlayRect*>(&c));
                ++overlayVersion_;
            }
            break;
        case ComponentKind::SoundSource:
            insertInLoadOrder(soundSources_, static_cast<SoundSource*>(&c));
            break;
        case ComponentKind::Joystick:
            insertInLoadOrder(joysticks_, static_cast<Joystick*>(&c));
            break;
        case ComponentKind::Renderer:
            insertInLoadOrder(renderers_, static_cast<Renderer*>(&c));
            break;
        default:
            break;
    }
}

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      physics_(std::make_unique<PhysicsWorld>(engine.settings().physics)) {}

Scene::~Scene() {
    // Objects (and their bodies and colliders) go before the physics world they live in, the
    // last loaded first. Their Box2D objects go with the world.
    PhysicsInternal::close(*physics_);
    byTag_.clear();
    byName_.clear();
    byId_.clear();
    overlayRects_.clear();
    soundSources_.clear();
    joysticks_.clear();
    renderers_.clear();
    order_.clear();
    for (std::size_t i = made_; i-- > 0;)
        std::destroy_at(&blocks_[i / kBlockObjects][i % kBlockObjects].object);
    made_ = 0;
    blocks_.clear();
    physics_.reset();
}

SceneObject& Scene::create(std::string name, SceneObject* parent) {
    assert(parent == nullptr || &parent->scene() == this);
    if (made_ == blocks_.size() * kBlockObjects)
        blocks_.push_back(std::make_unique<ObjectSlot[]>(kBlockObjects));
    SceneObject& o =
        *std::construct_at(&blocks_.back()[made_ % kBlockObjects].object, *this, std::move(name));
    ++made_;
    o.loadIndex_ = order_.size();
    if (parent != nullptr) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    order_.push_back(&o);
    byTag_.add(o.tag(), o);
    byName_.add(o.name(), o);
    return o;
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto* o : order_)
        if (o->parent() == nullptr) out.push_back(o);
    return out;
}

SceneObject* Scene::findByTag(std::string_view tag) const { return byTag_.firstActive(tag); }

SceneObject* Scene::findByName(std::string_view name) const { return byName_.firstActive(name); }

std::vector<SceneObject*> Scene::findAllByTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    if (const auto* list = byTag_.find(tag))
        for (SceneObject* o : *list)
            if (o->activeInHierarchy()) out.push_back(o);
    return out;
}

SceneObject* Scene::findById(std::string_view id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void Scene::reindex(SceneObject& object, const std::string& oldTag, const std::string& oldName) {
    if (oldTag != object.tag()) {
        byTag_.remove(oldTag, object);
        byTag_.add(object.tag(), object);
    }
    if (oldName != object.name()) {
        byName_.remove(oldName, object);
        byName_.add(object.name(), object);
    }
}

void Scene::reindexId(SceneObject& object, const std::string& oldId) {
    if (auto it = byId_.find(oldId); it != byId_.end() && it->second == &object) byId_.erase(it);
    // The first object to claim an id keeps it; the loader reports duplicates.
    if (!object.id().empty()) byId_.emplace(object.id(), &object);
}

}  // namespace trap
