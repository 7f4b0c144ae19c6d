// Helpers for the Tiled map tests: a scratch campaign whose scene is a map written from JSON built
// in the test, a probe behaviour with a field of every kind, and the small pieces of a map.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/loader.h"
#include "platform/reflect.h"

namespace trap::test {

// One field of each kind a map can set.
class TiledProbe : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Vec2 v2{};
    Vec3 v3{};
    Color tint{};
    LayerMask mask{};
    SceneObject* target = nullptr;
    Body* body = nullptr;
    SoundSource* sound = nullptr;
    std::vector<std::string> names;
    std::vector<SceneObject*> targets;
    int secret = 7;

    static void describe(TypeBuilder<TiledProbe>& t);
};

// A campaign in a fresh scratch folder (removed with the object): layers Ground (9) and Player
// (10), one scene "S" whose file is scenes/s.tmj.
class TiledCampaign {
public:
    TiledCampaign();
    ~TiledCampaign();
    TiledCampaign(const TiledCampaign&) = delete;
    TiledCampaign& operator=(const TiledCampaign&) = delete;

    void write(const std::string& relative, const std::string& text) const;
    [[nodiscard]] const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// A built map scene with the engine it belongs to.
struct LoadedMap {
    std::unique_ptr<Engine> engine;
    SceneBuild build;
    [[nodiscard]] bool ok() const { return build.scene != nullptr && build.problems.empty(); }
    [[nodiscard]] Scene& scene() const { return *build.scene; }
    // The object of that id (fails the test when there is none).
    [[nodiscard]] SceneObject& object(const std::string& id) const;
};

// Writes `map` as scenes/s.tmj (and the campaign) and builds it, game behaviours and TiledProbe
// registered.
LoadedMap loadMap(const TiledCampaign& c, const nlohmann::json& map);

// ---- pieces of a map (pixels, y down; 16-pixel tiles, 10 tiles high: world y = (160 - py) / 16) ----

// A map of one object layer holding `objects`, with map `properties`.
nlohmann::json mapOf(const nlohmann::json& objects,
                     const nlohmann::json& properties = nlohmann::json::array());
// A custom property.
nlohmann::json prop(const std::string& name, const std::string& type, const nlohmann::json& value,
                    const std::string& propertyType = "");
// A rectangle object.
nlohmann::json rect(int id, const std::string& name, double x, double y, double w, double h,
                    const std::string& cls = "", const nlohmann::json& properties = nlohmann::json::array());
// A point object.
nlohmann::json point(int id, const std::string& name, double x, double y, const std::string& cls = "",
                     const nlohmann::json& properties = nlohmann::json::array());

// `object` with `key` set to `value`.
inline nlohmann::json with(nlohmann::json object, const std::string& key, nlohmann::json value) {
    object[key] = std::move(value);
    return object;
}

// A test name made of a case's description (letters and digits kept, the rest '_').
std::string testName(const std::string& text);

// "file:pointer: message" lines, for failure output.
std::string describe(const std::vector<LoadProblem>& problems);

}  // namespace trap::test
