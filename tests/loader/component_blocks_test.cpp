// The table of component blocks is what the loader, links and the state dump go by: every row's
// key must build its component, be named by the unknown-key message, let a link ask for the
// component by its type name, and (for rows with a dump entry) show in the dump under its key.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "loader/loader_support.h"
#include "platform/component_blocks.h"
#include "platform/dump.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A small valid value for every row's key.
const std::map<std::string, std::string, std::less<>> kSamples = {
    {"body", R"({"type": "static"})"},
    {"colliders", R"([{"shape": "box", "size": [1, 1]}])"},
    {"renderer", R"({"shape": "rect"})"},
    {"animator", R"({"states": [{"name": "Idle"}]})"},
    {"sounds", R"([{"name": "s", "clip": "preset:jump"}])"},
    {"camera", R"({"halfHeight": 5})"},
    {"line", R"({"start": [0, 0], "end": [1, 0]})"},
    {"rect", R"({"size": [10, 10]})"},
    {"text", R"({"text": "hi"})"},
    {"button", R"({"interactable": true})"},
    {"joystick", R"({"axes": "horizontal"})"},
};

TEST(ComponentBlocks, EveryRowBuildsItsComponentAndShowsInTheDump) {
    for (const ComponentBlock& row : componentBlocks()) {
        SCOPED_TRACE(std::string(row.key));
        auto sample = kSamples.find(row.key);
        ASSERT_NE(sample, kSamples.end()) << "no sample value for this row";
        ScratchCampaign campaign;
        // The second object links to the first by the row's component type name.
        Loaded loaded = loadScene(
            campaign, R"({"objects": [{"id": "a", ")" + std::string(row.key) + "\": " + sample->second + R"(},
            {"id": "b", "behaviours": [{"type": "Everything", "fields": {"target": "a"}}]}]})");
        ASSERT_TRUE(loaded.ok()) << describe(loaded.build.problems);
        SceneObject& a = loaded.object("a");
        int made = 0;
        for (const auto& c : a.components())
            if (const char* name = engineComponentName(*c)) {
                EXPECT_STREQ(name, row.component);
                ++made;
            }
        EXPECT_EQ(made, 1);
        const nlohmann::json dump = dumpObject(*loaded.engine, a);
        EXPECT_EQ(dump.contains(std::string(row.key)), row.dump != nullptr) << dump.dump();
    }
}

TEST(ComponentBlocks, TheUnknownKeyMessageListsEveryRow) {
    ScratchCampaign campaign;
    Loaded loaded = loadScene(campaign, R"({"objects": [{"id": "a", "colour": "#ffffff"}]})");
    ASSERT_EQ(loaded.build.problems.size(), 1u) << describe(loaded.build.problems);
    const std::string& message = loaded.build.problems[0].message;
    for (const ComponentBlock& row : componentBlocks())
        EXPECT_NE(message.find(", " + std::string(row.key) + ","), std::string::npos)
            << row.key << ": " << message;
}

TEST(ComponentBlocks, ALinkAsksForAComponentByItsRowsTypeName) {
    ScratchCampaign campaign;
    // "body" links to a Body; an object with only a renderer is refused, naming what it carries.
    Loaded loaded = loadScene(campaign, R"({"objects": [{"id": "a", "renderer": {"shape": "rect"}},
        {"id": "b", "behaviours": [{"type": "Everything", "fields": {"body": "a"}}]}]})");
    ASSERT_EQ(loaded.build.problems.size(), 1u) << describe(loaded.build.problems);
    EXPECT_EQ(loaded.build.problems[0].message,
              "object \"a\" has no Body, which field \"body\" of Everything needs (it has: Renderer)");
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
