// A loaded scene: its objects (stable addresses, load order), the indexes for find-by-tag and
// find-by-name, and its physics world. Everything in it is discarded when another scene loads.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/physics.h"

namespace trap {

class Engine;
class OverlayRect;
class Renderer;
class Joystick;
class SoundSource;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] Engine& engine() const { return *engine_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int buildIndex() const { return buildIndex_; }

    // Creates an object (active, at the origin) as the last child of `parent` or at the root.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);

    // All objects in load (creation) order, and the root objects in order.
    [[nodiscard]] const std::vector<SceneObject*>& objects() const { return order_; }
    [[nodiscard]] std::vector<SceneObject*> roots() const;

    // Finders over active objects, first in load order; nullptr when none. They go through the
    // indexes, so their cost grows with the objects carrying that tag or name, not with the scene:
    // fine in every frame.
    [[nodiscard]] SceneObject* findByTag(std::string_view tag) const;
    [[nodiscard]] SceneObject* findByName(std::string_view name) const;
    [[nodiscard]] std::vector<SceneObject*> findAllByTag(std::string_view tag) const;
    // Any object, active or not, by its level-file id.
    [[nodiscard]] SceneObject* findById(std::string_view id) const;
    // The first behaviour or component of type T on an active object, in load order. It scans the
    // objects one by one: use it at creation and keep the pointer, not in every frame.
    template <class T>
    [[nodiscard]] T* findFirst() const {
        for (auto* o : order_)
            if (o->activeInHierarchy())
                if (auto* t = o->get<T>()) return t;
        return nullptr;
    }

    [[nodiscard]] PhysicsWorld& physics() const { return *physics_; }

    // The presentation's components, each list in load order (objects by load index, an object's
    // components in the order they were added), so the services that run every frame (overlay,
    // sound wake-up, joysticks, drawing) go through their own components, never the whole scene.
    // An object's overlay element is its first OverlayRect; later ones are not listed.
    [[nodiscard]] const std::vector<OverlayRect*>& overlayRects() const { return overlayRects_; }
    [[nodiscard]] const std::vector<SoundSource*>& soundSources() const { return soundSources_; }
    [[nodiscard]] const std::vector<Joystick*>& joysticks() const { return joysticks_; }
    [[nodiscard]] const std::vector<Renderer*>& renderers() const { return renderers_; }

private:
    // SceneObject and the overlay reach these through SceneInternal (platform/engine_internal.h).
    friend class SceneInternal;
    // Bumped whenever an overlay element is listed: the layout is redone only when it or the
    // screen size changed.
    [[nodiscard]] unsigned overlayVersion() const { return overlayVersion_; }
    // The overlay version and screen size the overlay was last laid out for (engine bookkeeping).
    struct OverlayLayoutMark {
        unsigned version = 0;
        float width = -1.0f;
        float height = -1.0f;
    };
    [[nodiscard]] OverlayLayoutMark& overlayLayoutMark() { return overlayLayoutMark_; }
    // Called by SceneObject::attach for every component.
    void componentAdded(Component& c);

    // Index bookkeeping (SceneObject calls these when a tag, name or id changes).
    void reindex(SceneObject& object, const std::string& oldTag, const std::string& oldName);
    void reindexId(SceneObject& object, const std::string& oldId);

    // The objects carrying each tag or name, each list in load order. Hashed, so a scene of
    // thousands of objects of one name files each under it at the cost of one lookup, or none
    // when it shares the key of the object filed before it.
    class Index {
    public:
        void add(const std::string& key, SceneObject& object);
        void remove(const std::string& key, const SceneObject& object);
        // The objects under `key`, or nullptr when there are none.
        [[nodiscard]] const std::vector<SceneObject*>* find(std::string_view key) const;
        [[nodiscard]] SceneObject* firstActive(std::string_view key) const;
        void clear();

    private:
        struct KeyHash {
            using is_transparent = void;
            std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
        };
        using Lists = std::unordered_map<std::string, std::vector<SceneObject*>, KeyHash, std::equal_to<>>;
        Lists lists_;
        Lists::value_type* last_ = nullptr;  // the entry the last add went to (entries never move)
    };

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    // Objects are made in place in blocks of kBlockObjects: an object takes no heap block of its
    // own, and its address never moves. The first made_ slots hold objects, in load order.
    union ObjectSlot {
        ObjectSlot() {}
        ~ObjectSlot() {}
        SceneObject object;
    };
    static constexpr std::size_t kBlockObjects = 32;
    std::vector<std::unique_ptr<ObjectSlot[]>> blocks_;
    std::size_t made_ = 0;
    std::vector<SceneObject*> order_;
    Index byTag_;
    Index byName_;
    std::map<std::string, SceneObject*, std::less<>> byId_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::vector<OverlayRect*> overlayRects_;
    std::vector<SoundSource*> soundSources_;
    std::vector<Joystick*> joysticks_;
    std::vector<Renderer*> renderers_;
    unsigned overlayVersion_ = 1;
    OverlayLayoutMark overlayLayoutMark_;
};

}  // namespace trap
