/*
 * Assembles Tiled map JSON for the tests and turns it into a running scene. mapOf, rect, point and
 * prop build the JSON; loadMap writes it into a TiledCampaign's folder, loads the campaign for its
 * settings, fills the engine's registry and builds the scene. Tests then reach the result through
 * LoadedMap::object. The constructor writes campaign.json but no map, so scenes/s.tmj has to be
 * written before the scene can be built.
 */
#include "tiled/tiled_support.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "game.h"
#include "platform/scene.h"

namespace trap::test {

namespace fs = std::filesystem;
using nlohmann::json;

void TiledProbe::describe(TypeBuilder<TiledProbe>& t) {
    t.field("flag", &TiledProbe::flag);
    t.field("count", &TiledProbe::count);
    t.field("speed", &TiledProbe::speed);
    t.field("label", &TiledProbe::label);
    t.field("v2", &TiledProbe::v2);
    t.field("v3", &TiledProbe::v3);
    t.field("tint", &TiledProbe::tint);
    t.field("mask", &TiledProbe::mask);
    t.field("target", &TiledProbe::target);
    t.field("body", &TiledProbe::body);
    t.field("sound", &TiledProbe::sound);
    t.field("names", &TiledProbe::names);
    t.field("targets", &TiledProbe::targets);
    // Registered with Access::Private, where the fields above take the default access.
    t.field("secret", &TiledProbe::secret, Access::Private);
}

TiledCampaign::TiledCampaign() {
    // The process id separates test programs running side by side, the counter separates campaigns
    // within one process; the atomic keeps numbers distinct across threads.
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path() /
                          ("trap_tiled_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would otherwise leak its files into
    // this campaign.
    fs::remove_all(base);
    fs::create_directories(base);
    dir_ = base.generic_string();
    write("campaign.json", R"({"layers": {"9": "Ground", "10": "Player"},
                               "scenes": [{"name": "S", "file": "scenes/s.tmj"}]})");
}

TiledCampaign::~TiledCampaign() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the program.
    fs::remove_all(dir_, ec);
}

void TiledCampaign::write(const std::string& relative, const std::string& text) const {
    const fs::path p = fs::path(dir_) / relative;
    fs::create_directories(p.parent_path());
    // Binary mode keeps line endings as given, and truncation lets a test replace a file it wrote
    // before, campaign.json included.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

SceneObject& LoadedMap::object(const std::string& id) const {
    SceneObject* o = build.scene ? build.scene->findById(id) : nullptr;
    // Throwing, unlike an ASSERT, works in a function that returns a reference; gtest reports the
    // exception as a failure of the running test.
    if (o == nullptr) throw std::runtime_error("no object " + id + " in the map's scene");
    return *o;
}

LoadedMap loadMap(const TiledCampaign& c, const json& map) {
    c.write("scenes/s.tmj", map.dump(1));
    CampaignLoad load = loadCampaign(c.dir());
    // EXPECT, because ASSERT cannot be used in a function that returns a value; loading carries on
    // and the problems are printed.
    EXPECT_TRUE(load.ok()) << describe(load.problems);
    LoadedMap out;
    out.engine = std::make_unique<Engine>(load.campaign.settings);
    // Both registrations come before loadSceneFile, which needs the type names to build the
    // behaviours a map mentions.
    registerGameBehaviours(out.engine->registry());
    out.engine->registry().add<TiledProbe>("TiledProbe");
    out.build = loadSceneFile(*out.engine, c.dir(), "scenes/s.tmj", nullptr, "S", 0);
    return out;
}

json mapOf(const json& objects, const json& properties) {
    // A braced list of one object arrives as that object.
    const json list = objects.is_array() ? objects : json::array({objects});
    return {{"type", "map"},
            {"version", "1.8"},
            {"orientation", "orthogonal"},
            {"renderorder", "right-down"},
            {"infinite", false},
            {"width", 20},
            {"height", 10},
            {"tilewidth", 16},
            {"tileheight", 16},
            {"properties", properties.is_array() ? properties : json::array({properties})},
            {"tilesets", json::array()},
            {"layers",
             json::array({{{"id", 1}, {"name", "objects"}, {"type", "objectgroup"}, {"objects", list}}})}};
}

json prop(const std::string& name, const std::string& type, const json& value,
          const std::string& propertyType) {
    json p = {{"name", name}, {"type", type}, {"value", value}};
    if (!propertyType.empty()) p["propertytype"] = propertyType;
    return p;
}

json rect(int id, const std::string& name, double x, double y, double w, double h, const std::string& cls,
          const json& properties) {
    json o = {{"id", id},   {"name", name}, {"type", cls},   {"x", x},         {"y", y},
              {"width", w}, {"height", h},  {"rotation", 0}, {"visible", true}};
    // A single property passed in braces arrives as an object and is wrapped; with none, the key
    // is left out.
    if (!properties.empty()) o["properties"] = properties.is_array() ? properties : json::array({properties});
    return o;
}

json point(int id, const std::string& name, double x, double y, const std::string& cls,
           const json& properties) {
    json o = rect(id, name, x, y, 0, 0, cls, properties);
    o["point"] = true;
    return o;
}

std::string testName(const std::string& text) {
    std::string out;
    // The cast matters for non-ASCII text: isalnum is undefined for negative char values.
    // "Type.Field" becomes "Type_Field", and a multi-byte character gives one '_' per byte in the
    // default locale.
    for (char ch : text) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return out;
}

std::string describe(const std::vector<LoadProblem>& problems) {
    std::string out;
    for (const auto& p : problems) out += p.text() + "\n";
    return out;
}

}  // namespace trap::test
