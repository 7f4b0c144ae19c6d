// Helpers for the loader's tests: a behaviour with a field of every kind, and campaigns written
// to a scratch folder from inline JSON.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/loader.h"
#include "platform/reflect.h"

namespace trap::test {

// One field of every kind the registry knows, single and as arrays, plus links of each sort.
class Everything : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Vec2 v2{};
    Vec3 v3{};
    Color tint{};
    LayerMask mask{};
    std::vector<bool> bools;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> names;
    std::vector<Vec2> points;
    std::vector<Vec3> spots;
    std::vector<Color> colors;
    std::vector<LayerMask> masks;
    SceneObject* target = nullptr;
    std::vector<SceneObject*> targets;
    SceneObject* marked = nullptr;  // must carry a Marker
    Body* body = nullptr;
    std::vector<Collider*> colliders;
    SoundSource* sound = nullptr;
    std::vector<SoundSource*> sounds;
    class Marker* partner = nullptr;
    HitRecord hit{};
    int secret = 7;
    int calls = 0;
    int lastArg = 0;

    void Ping() { ++calls; }
    void Add(int n) {
        calls += n;
        lastArg = n;
    }

    static void describe(TypeBuilder<Everything>& t);
};

// A behaviour to be linked to.
class Marker : public Behaviour {
public:
    int value = 0;
    static void describe(TypeBuilder<Marker>& t) { t.field("value", &Marker::value); }
};

inline void Everything::describe(TypeBuilder<Everything>& t) {
    t.field("flag", &Everything::flag);
    t.field("count", &Everything::count);
    t.field("speed", &Everything::speed);
    t.field("label", &Everything::label);
    t.field("v2", &Everything::v2);
    t.field("v3", &Everything::v3);
    t.field("tint", &Everything::tint);
    t.field("mask", &Everything::mask);
    t.field("bools", &Everything::bools);
    t.field("ints", &Everything::ints);
    t.field("floats", &Everything::floats);
    t.field("names", &Everything::names);
    t.field("points", &Everything::points);
    t.field("spots", &Everything::spots);
    t.field("colors", &Everything::colors);
    t.field("masks", &Everything::masks);
    t.field("target", &Everything::target);
    t.field("targets", &Everything::targets);
    t.link("marked", &Everything::marked, "Marker");
    t.field("body", &Everything::body);
    t.field("colliders", &Everything::colliders);
    t.field("sound", &Everything::sound);
    t.field("sounds", &Everything::sounds);
    t.field("partner", &Everything::partner);
    t.field("hit", &Everything::hit);
    t.field("secret", &Everything::secret, Access::Private);
    t.method("Ping", &Everything::Ping);
    t.method("Add", &Everything::Add);
}

inline void registerLoaderProbes(Registry& r) {
    if (r.find("Everything") != nullptr) return;
    r.add<Marker>("Marker");
    r.add<Everything>("Everything");
}

// A campaign in a fresh scratch folder, removed when the object goes.
class ScratchCampaign {
public:
    ScratchCampaign();
    ~ScratchCampaign();
    ScratchCampaign(const ScratchCampaign&) = delete;
    ScratchCampaign& operator=(const ScratchCampaign&) = delete;

    // Writes `text` to DIR/relative (folders made as needed).
    void write(const std::string& relative, const std::string& text) const;
    // A campaign.json with one scene "S" of file scenes/s.json, with the standard layers.
    void writeCampaign(const std::string& extraEntries = "") const;
    [[nodiscard]] const std::string& dir() const { return dir_; }
    [[nodiscard]] std::string path(const std::string& relative) const { return dir_ + "/" + relative; }

private:
    std::string dir_;
};

// An engine with the campaign's settings and the probes (and the game's behaviours) registered.
std::unique_ptr<Engine> engineFor(const Campaign& campaign);

// A scene built for a test, with the engine it belongs to (the scene goes first).
struct Loaded {
    std::unique_ptr<Engine> engine;
    SceneBuild build;
    [[nodiscard]] bool ok() const { return build.scene != nullptr && build.problems.empty(); }
    [[nodiscard]] Scene& scene() const { return *build.scene; }
    [[nodiscard]] SceneObject& object(const std::string& id) const;
};

// Writes the standard campaign and `scene` as scenes/s.json, then builds that scene.
Loaded loadScene(const ScratchCampaign& c, const std::string& scene);

// "file:pointer: message" lines of a list of problems, for failure output.
std::string describe(const std::vector<LoadProblem>& problems);

}  // namespace trap::test
