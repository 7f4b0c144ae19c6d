// Campaign-wide field overrides (`--set TYPE.FIELD=VALUE`): every behaviour of the type gets the
// value in every scene, after the scene's own values; bad ones are refused before anything loads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "loader/loader_support.h"
#include "platform/scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A text that fails to parse records a test failure listing the problems and yields a default
// FieldOverride, so the calling test runs on. EXPECT is used because gtest's ASSERT macros need a
// function that returns void, and this one returns a value so that it can be called inside the
// brace lists below.
FieldOverride parsed(const std::string& text) {
    std::vector<LoadProblem> problems;
    std::optional<FieldOverride> o = parseFieldOverride(text, problems);
    EXPECT_TRUE(o.has_value()) << describe(problems);
    return o.value_or(FieldOverride{});
}

// Builds scene "S" of a scratch campaign through its entry with the overrides applied.
SceneBuild buildWith(const ScratchCampaign& c, const std::string& scene, std::vector<FieldOverride> overrides,
                     std::unique_ptr<Engine>& engine) {
    // Both files must be on disk before loadCampaign and the entry's build run, since the scene
    // comes from the file and not from the string.
    c.writeCampaign();
    c.write("scenes/s.json", scene);
    CampaignLoad load = loadCampaign(c.dir());
    EXPECT_TRUE(load.ok()) << describe(load.problems);
    // The engine goes out through the caller's reference because the scene is built against it.
    // Callers declare it before their SceneBuild, so the scene is destroyed first and the engine
    // outlives it.
    engine = engineFor(load.campaign);
    // The overrides are attached to the scene entries rather than written into the files, so their
    // effect shows when the entry's build runs on the next line.
    std::vector<SceneEntry> list = withFieldOverrides(load.campaign.scenes, std::move(overrides));
    return list.at(0).build(*engine, 0);
}

TEST(FieldOverrides, SetEveryInstanceAfterTheScenesOwnValuesIncludingLinksAndInactiveObjects) {
    ScratchCampaign c;
    std::unique_ptr<Engine> engine;
    // Object "a" sets its own count, label and targets, while "b" is inactive and sets no fields
    // at all. Together they show that an override neither needs a value in the file nor skips
    // inactive objects.
    SceneBuild build = buildWith(c, R"({"objects": [
        {"id": "a", "behaviours": [{"type": "Everything", "fields": {"count": 1, "label": "file", "targets": ["a"]}}]},
        {"id": "b", "active": false, "behaviours": [{"type": "Everything"}]},
        {"id": "m", "behaviours": [{"type": "Marker", "fields": {"value": 2}}]}]})",
                                 {parsed("Everything.count=5"), parsed(R"(Everything.targets=["m", null])"),
                                  parsed("Marker.value=3"), parsed("Marker.value=9")},
                                 engine);
    ASSERT_TRUE(build.scene && build.problems.empty()) << describe(build.problems);
    Scene& scene = *build.scene;
    SceneObject* m = scene.findById("m");
    for (const char* id : {"a", "b"}) {
        const auto& e = *scene.findById(id)->get<Everything>();
        EXPECT_EQ(e.count, 5) << id;
        // The file gave "a" the one-entry list ["a"]. The override ["m", null] leaves exactly two
        // entries, the object m and a null link, so nothing is appended or merged.
        EXPECT_EQ(e.targets, (std::vector<SceneObject*>{m, nullptr}))
            << id << ": the override replaces the list";
    }
    EXPECT_EQ(scene.findById("a")->get<Everything>()->label, "file")
        << "fields not overridden keep the file's";
    // Marker.value is 2 in the file, then 3 and then 9 from the overrides in list order, so 9
    // remains.
    EXPECT_EQ(m->get<Marker>()->value, 9) << "the last override of a field wins";
}

// Two objects carry Everything, so the bad link applies twice, yet one problem is expected: it
// belongs to the override and not to each instance.
TEST(FieldOverrides, ALinkToAnIdTheSceneLacksFailsThatSceneOnceNamingTheOverride) {
    ScratchCampaign c;
    std::unique_ptr<Engine> engine;
    SceneBuild build = buildWith(c, R"({"objects": [
        {"id": "a", "behaviours": [{"type": "Everything"}]}, {"id": "b", "behaviours": [{"type": "Everything"}]}]})",
                                 {parsed(R"(Everything.target="ghost")")}, engine);
    EXPECT_EQ(build.scene, nullptr);
    ASSERT_EQ(build.problems.size(), 1u) << describe(build.problems);
    EXPECT_EQ(build.problems[0].text(), R"(--set Everything.target="ghost": link to a missing id "ghost")");
}

// One row of the refusal table: text is the override as typed after --set, and problem is what the
// first reported line must begin with.
struct BadOverride {
    const char* name;
    std::string text;
    std::string problem;  // the whole line
};

// clang-format off
const BadOverride kBadOverrides[] = {
    {"no equals sign", "Everything.count", "--set Everything.count: expected TYPE.FIELD=VALUE, for example Player.Computer=false"},
    {"no field", "Everything=3", "--set Everything=3: expected TYPE.FIELD=VALUE, for example Player.Computer=false"},
    {"a value that is not JSON", "Everything.label=text",
     R"(--set Everything.label=text: expected a value in the level-file form after "=" (true, false, a number, "a string" in double quotes, [x, y], null), got "text")"},
    {"unknown type", "Nope.count=1", R"(--set Nope.count=1: unknown behaviour type "Nope" (did you mean "Note"?) (`trapworks behaviours` lists them))"},
    {"unknown field", "Marker.valu=1", R"(--set Marker.valu=1: unknown field "valu" of Marker (did you mean "value"?) (public fields: value))"},
    {"private field", "Everything.secret=1",
     R"(--set Everything.secret=1: field "secret" of Everything is private (run-time state); only public fields can be set)"},
    {"wrong kind", "Everything.flag=1", "--set Everything.flag=1: expected true or false, got the integer 1"},
    {"unknown layer in a mask", R"(Everything.mask=["Lava"])", R"(--set Everything.mask=["Lava"]:/0: unknown layer name "Lava")"},
    {"a hit record", "Everything.hit={}", R"(--set Everything.hit={}: field "hit" holds a ray-cast hit record, which level files cannot set)"},
    {"a link that is not an id", "Everything.target=5", "--set Everything.target=5: expected a link: the id of an object (or null), got the integer 5"},
    {"a link array given one id", R"(Everything.targets="a")", R"(--set Everything.targets="a": expected an array of links (ids or null), got the string "a")"},
};
// clang-format on

void PrintTo(const BadOverride& c, std::ostream* os) { *os << c.name; }

class BadOverrides : public ::testing::TestWithParam<BadOverride> {};

TEST_P(BadOverrides, AreRefusedNamingTheOverrideAndWhatWasExpected) {
    const BadOverride& c = GetParam();
    std::vector<LoadProblem> problems;
    // Refusal can come at two stages. A text without "=" or a field, or with a value that is not
    // JSON, fails in the parser, which fills problems itself. One that parses, such as
    // Marker.valu=1, goes on to the check against the registered types, whose result replaces the
    // list.
    if (std::optional<FieldOverride> o = parseFieldOverride(c.text, problems)) {
        ScratchCampaign campaign;
        campaign.writeCampaign();
        CampaignLoad load = loadCampaign(campaign.dir());
        auto engine = engineFor(load.campaign);
        // Layer names come from the loaded campaign, which is why a mask such as ["Lava"] can't be
        // judged by the parser alone.
        problems = checkFieldOverrides({*o}, engine->registry(), load.campaign.settings.physics.layerNames);
    }
    // This has to stop the test, because the next line reads the first element.
    ASSERT_FALSE(problems.empty());
    // Comparing a prefix as long as the expected text leaves anything after it in the real message
    // unchecked.
    EXPECT_EQ(problems[0].text().substr(0, c.problem.size()), c.problem) << describe(problems);
}

// gtest accepts only letters, digits and underscores in parameter names, so "no equals sign"
// becomes no_equals_sign. Row names must stay distinct after that replacement.
INSTANTIATE_TEST_SUITE_P(Table, BadOverrides, ::testing::ValuesIn(kBadOverrides), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(FieldOverrides, GoodOnesPassTheCheckWithTheValueAsWritten) {
    ScratchCampaign campaign;
    campaign.writeCampaign();
    CampaignLoad load = loadCampaign(campaign.dir());
    auto engine = engineFor(load.campaign);
    // These values cover a plain bool, a layer known to the campaign, a string containing both
    // separators and a null link.
    std::vector<FieldOverride> overrides = {
        parsed("Everything.flag=false"), parsed(R"(Everything.mask=["Ground"])"),
        parsed(R"(Everything.label="a=b.c")"), parsed("Everything.target=null")};
    EXPECT_TRUE(checkFieldOverrides(overrides, engine->registry(), load.campaign.settings.physics.layerNames)
                    .empty());
    EXPECT_EQ(overrides[2].type, "Everything");
    EXPECT_EQ(overrides[2].field, "label");
    // In Everything.label="a=b.c" the later "=" and "." lie inside the JSON string and must
    // survive, while the quotes are gone because the value is held parsed.
    EXPECT_EQ(*overrides[2].value, "a=b.c") << "only the first '=' splits";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
