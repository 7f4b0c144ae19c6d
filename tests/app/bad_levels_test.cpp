// Level data a hostile or unlucky author might write: numbers Box2D cannot take and file names
// that lead out of the campaign. `trapworks check` refuses each at its file and pointer, and a
// run of the same campaign stops with the same problem instead of aborting or opening the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/cli.h"
#include "app/headless.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;

// ROOT/campaign (the campaign) beside ROOT/outside, which holds files that would load fine if
// anything opened them.
class ScratchRoot {
public:
    ScratchRoot() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string that ends in them. The unique name keeps tests that run at the same time apart.
        std::string pattern = (fs::temp_directory_path() / "trap-bad-levels-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        write("outside/s.json", R"({"objects": [{"id": "stranger"}]})");
        write("outside/t.json", R"({"name": "Stranger"})");
        write("outside/x.png", "not really a picture");
        write("outside/x.wav", "not really a sound");
        // Lies where the clip "../../x.wav" leads when followed from campaign/sounds: one step up
        // to campaign, a second to ROOT.
        write("x.wav", "not really a sound");
    }
    ~ScratchRoot() {
        // Passing an error code makes a failed delete report there instead of throwing out of the
        // destructor. Symbolic links are removed themselves, not followed, so their targets are
        // not deleted through them.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void write(const std::string& relative, const std::string& text) const {
        // `relative` must not start with a slash: joining an absolute path would discard root_ and
        // write elsewhere.
        const fs::path p = root_ / relative;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the text is flushed before a
        // check or run opens the file. The string goes out by its length, which keeps the zero
        // bytes of the PNG and WAV data.
        std::ofstream(p) << text;
    }
    void link(const std::string& relative, const std::string& target) const {
        const fs::path p = root_ / relative;
        fs::create_directories(p.parent_path());
        // The target is stored as given, so a relative one is resolved from the folder of the
        // link, not from ROOT. The call throws if something already exists at `p`.
        fs::create_symlink(target, p);
    }
    [[nodiscard]] std::string path(const std::string& relative) const { return (root_ / relative).string(); }
    [[nodiscard]] std::string campaign() const { return path("campaign"); }

private:
    fs::path root_;
};

// Rows fill these fields by position, so inserting or reordering a field shifts the meaning of the
// values in the table.
struct BadLevel {
    const char* name;
    // Written to scenes/s.json even when sceneFile names another file. Some numbers fit a float
    // until they are converted: position 3e38 with unitsPerMetre 0.5 becomes 6e38, above the
    // largest float of about 3.4e38.
    std::string scene;                         // campaign/scenes/s.json
    // Pasted unquoted into campaign.json, so it must be a complete JSON value.
    std::string physics = "{}";                // the campaign's "physics" settings
    std::string sceneFile = "scenes/s.json";   // as the campaign's scene list names it
    std::map<std::string, std::string> links;  // symbolic links under ROOT: path -> target
    // Names the file that holds the bad value, not the one it leads to: a scene path out of the
    // campaign is reported in campaign.json.
    std::string file = "scenes/s.json";        // expected file, relative to the campaign
    // Path of keys and zero-based indexes inside `file`: /objects/0/children/0/position is the
    // position of the first child of the first object.
    std::string pointer;
    std::string message;  // part of the expected message
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadLevel; without it a failing row would be printed as raw bytes.
void PrintTo(const BadLevel& c, std::ostream* os) { *os << c.name; }

std::string one(const std::string& object) { return R"({"objects": [)" + object + "]}"; }
// A fragment without outer braces, to be pasted as the last members of an object after a comma. It
// must be defined above kBadLevels, whose initialisers read it, because such globals are built in
// order of definition.
const std::string kBox = R"("body": {}, "colliders": [{"shape": "box"}])";

// One row per case: a table reads better unwrapped.
// clang-format off
const BadLevel kBadLevels[] = {
    {"UnitsPerMetreThatOverflowsEveryPosition",
     R"({"settings": {"unitsPerMetre": 1e-38}, "objects": [{"id": "a", "position": [1, 0], )" + kBox + "}]}",
     "{}", "scenes/s.json", {}, "scenes/s.json", "/settings/unitsPerMetre", "outside the physics range"},
    {"PositionThatOverflowsAfterTheUnitsDivision",
     R"({"settings": {"unitsPerMetre": 0.5}, "objects": [{"id": "a", "position": [3e38, 0], )" + kBox + "}]}",
     "{}", "scenes/s.json", {}, "scenes/s.json", "/objects/0/position", "the world position cannot be simulated"},
    {"PositionOfAChildBeyondTheRange",
     one(R"({"id": "a", "position": [9e5, 0], "children": [{"id": "b", "position": [9e5, 0], )" + kBox + "}]}"),
     "{}", "scenes/s.json", {}, "scenes/s.json", "/objects/0/children/0/position", "beyond the physics range"},
    {"CampaignUnitsPerMetreTooSmall", one(R"({"id": "a"})"), R"({"unitsPerMetre": 1e-38})", "scenes/s.json", {},
     "campaign.json", "/physics/unitsPerMetre", "outside the physics range"},
    {"CampaignGravityBeyondTheRange", one(R"({"id": "a"})"), R"({"gravity": [0, -3e38]})", "scenes/s.json", {},
     "campaign.json", "/physics/gravity", "the gravity cannot be simulated"},
    {"NaNWrittenAsAString", one(R"({"id": "a", "position": ["NaN", 0], )" + kBox + "}"), "{}", "scenes/s.json", {},
     "scenes/s.json", "/objects/0/position/0", "expected a number"},
    {"InfinityWrittenAsAString", one(R"({"id": "a", "body": {"velocity": [0, "Infinity"]}})"), "{}", "scenes/s.json",
     {}, "scenes/s.json", "/objects/0/body/velocity/1", "expected a number"},
    {"VelocityBeyondTheRange", one(R"({"id": "a", "body": {"velocity": [3e38, 0]}, "colliders": [{}]})"), "{}",
     "scenes/s.json", {}, "scenes/s.json", "/objects/0/body/velocity", "the body velocity cannot be simulated"},
    {"HugeBoxSize", one(R"({"id": "a", "colliders": [{"shape": "box", "size": [3e38, 1]}]})"), "{}", "scenes/s.json",
     {}, "scenes/s.json", "/objects/0/colliders/0", "the collider cannot be simulated"},
    {"HugeRadius", one(R"({"id": "a", "colliders": [{"shape": "circle", "radius": 1e30}]})"), "{}", "scenes/s.json",
     {}, "scenes/s.json", "/objects/0/colliders/0", "the collider cannot be simulated"},
    {"HugeScale", one(R"({"id": "a", "scale": [1e30, 1], )" + kBox + "}"), "{}", "scenes/s.json", {},
     "scenes/s.json", "/objects/0/colliders/0", "the collider cannot be simulated"},
    {"HugePolygonPoint", one(R"({"id": "a", "colliders": [{"shape": "polygon", "points": [[0, 0], [1, 0], [0, 3e38]]}]})"),
     "{}", "scenes/s.json", {}, "scenes/s.json", "/objects/0/colliders/0", "the collider cannot be simulated"},
    {"TinyMass", one(R"({"id": "a", "body": {"mass": 1e-30}})"), "{}", "scenes/s.json", {}, "scenes/s.json",
     "/objects/0/body/mass", "outside the physics range"},
    {"HugeGravityScale", one(R"({"id": "a", "body": {"gravityScale": 1e30}})"), "{}", "scenes/s.json", {},
     "scenes/s.json", "/objects/0/body/gravityScale", "beyond the physics range"},
    {"HugeFriction", one(R"({"id": "a", "colliders": [{"friction": 1e30}]})"), "{}", "scenes/s.json", {},
     "scenes/s.json", "/objects/0/colliders/0/friction", "beyond the physics range"},
    {"SceneFileClimbingOut", one(R"({"id": "a"})"), "{}", "../outside/s.json", {}, "campaign.json", "/scenes/0/file",
     "expected a scene file inside the campaign folder"},
    {"SceneFileAbsolute", one(R"({"id": "a"})"), "{}", "@outside/s.json", {}, "campaign.json", "/scenes/0/file",
     "got the absolute path"},
    {"SceneFileLinkedOut", one(R"({"id": "a"})"), "{}", "scenes/link.json",
     {{"campaign/scenes/link.json", "@outside/s.json"}}, "campaign.json", "/scenes/0/file", "through a symbolic link"},
    {"SceneFolderLinkedOut", one(R"({"id": "a"})"), "{}", "far/s.json", {{"campaign/far", "@outside"}},
     "campaign.json", "/scenes/0/file", "through a symbolic link"},
    {"ImageClimbingOut", one(R"({"id": "a", "renderer": {"shape": "image", "image": "../outside/x.png"}})"), "{}",
     "scenes/s.json", {}, "scenes/s.json", "/objects/0/renderer/image", "expected an image file inside the campaign"},
    {"ImageAbsolute", one(R"({"id": "a", "renderer": {"shape": "image", "image": "/etc/hostname"}})"), "{}",
     "scenes/s.json", {}, "scenes/s.json", "/objects/0/renderer/image", "got the absolute path"},
    {"ImageLinkedOut", one(R"({"id": "a", "renderer": {"shape": "image", "image": "pics/x.png"}})"), "{}",
     "scenes/s.json", {{"campaign/pics/x.png", "@outside/x.png"}}, "scenes/s.json", "/objects/0/renderer/image",
     "through a symbolic link"},
    {"SoundClimbingOut", one(R"({"id": "a", "sounds": [{"name": "s", "clip": "../../x.wav"}]})"), "{}",
     "scenes/s.json", {}, "scenes/s.json", "/objects/0/sounds/0/clip", "expected a sound clip inside the campaign"},
    {"SoundAbsolute", one(R"({"id": "a", "sounds": [{"name": "s", "clip": "/etc/hostname"}]})"), "{}",
     "scenes/s.json", {}, "scenes/s.json", "/objects/0/sounds/0/clip", "got the absolute path"},
    {"SoundFolderLinkedOut", one(R"({"id": "a", "sounds": [{"name": "s", "clip": "x.wav"}]})"), "{}",
     "scenes/s.json", {{"campaign/sounds", "@outside"}}, "scenes/s.json", "/objects/0/sounds/0/clip",
     "through a symbolic link"},
    {"TemplateLinkedOut", one(R"({"id": "a", "template": "link.json"})"), "{}", "scenes/s.json",
     {{"campaign/templates/link.json", "@outside/t.json"}}, "scenes/s.json", "/objects/0/template",
     "through a symbolic link"},
    {"TemplateAbsolute", one(R"({"id": "a", "template": "/etc/hostname"})"), "{}", "scenes/s.json", {},
     "scenes/s.json", "/objects/0/template", "expected a template file under templates/"},
};
// clang-format on

// "@x" in a row stands for ROOT/x.
std::string rooted(const ScratchRoot& root, const std::string& s) {
    // Turns "@outside/s.json" into the full path of ROOT/outside/s.json and returns other strings
    // unchanged. The table needs the marker because it is built before the random name of the
    // scratch folder exists.
    return s.starts_with("@") ? root.path(s.substr(1)) : s;
}

// GoogleTest builds a new fixture for each row, so each row works in its own ScratchRoot and no
// files or links carry over.
class BadLevels : public ::testing::TestWithParam<BadLevel> {
protected:
    void SetUp() override {
        const BadLevel& c = GetParam();
        root.write("campaign/scenes/s.json", c.scene);
        // Joins the text without escaping, so the scene path must hold no quotes or backslashes.
        // The path passes through rooted first, which is how the "@outside/s.json" row gets a real
        // absolute path.
        root.write("campaign/campaign.json", R"({"physics": )" + c.physics +
                                                 R"(, "scenes": [{"name": "S", "file": ")" +
                                                 rooted(root, c.sceneFile) + R"("}]})");
        for (const auto& [link, target] : c.links) root.link(link, rooted(root, target));
        // For the TinyMass row this gives ROOT/campaign/scenes/s.json:/objects/0/body/mass: with a
        // space after the last colon.
        expected = root.campaign() + "/" + c.file + ":" + c.pointer + ": ";
    }
    ScratchRoot root;
    std::string expected;  // "file:pointer: "
};

// The line of `text` that starts with "file:pointer: " holds the message part.
bool hasProblem(const std::string& text, const std::string& place, const std::string& message) {
    std::istringstream lines(text);
    // Place and message must match on the same line, so two unrelated problems cannot satisfy the
    // test together. The closing ": " in `place` stops a shorter pointer from matching a longer
    // one: /objects/0/colliders/0 does not accept a line about /objects/0/colliders/0/friction.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(place) && line.find(message) != std::string::npos) return true;
    return false;
}

TEST_P(BadLevels, CheckRefusesThemAtTheirPointerAndARunStopsWithTheSameProblem) {
    const BadLevel& c = GetParam();
    std::ostringstream out, err;
    // The command is called in-process with string streams, so the problems can be read from `out`
    // without starting the program.
    EXPECT_EQ(runCli({"check", root.campaign()}, out, err, {}), 1);
    EXPECT_TRUE(hasProblem(out.str(), expected, c.message))
        << "expected " << expected << "..." << c.message << "...\ngot:\n"
        << out.str();

    HeadlessOptions o;
    o.campaignDir = root.campaign();
    // Leaves room for frames to run if the load were wrongly accepted; the null dump below shows
    // that none did.
    o.frames = 30;
    const HeadlessResult r = runHeadless(o);
    EXPECT_EQ(r.exitCode, 1);
    std::string messages;
    // Puts each message on its own line, because hasProblem matches only at the start of a line.
    for (const auto& m : r.messages) messages += m + "\n";
    EXPECT_TRUE(hasProblem(messages, expected, c.message)) << messages;
    EXPECT_TRUE(r.dump.is_null()) << "nothing of the scene ran";
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores. Without the lambda the cases would be numbered.
INSTANTIATE_TEST_SUITE_P(Table, BadLevels, ::testing::ValuesIn(kBadLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the table: it fails if the path rules become so strict that they refuse links
// or ".." steps which end up inside the campaign. It is a plain TEST, so it makes its own
// ScratchRoot instead of using the fixture.
TEST(BadLevels, LinksThatStayInsideTheCampaignAndPresetsLoad) {
    ScratchRoot root;
    // Written under real/ but listed as scenes/s.json, so loading it passes through the folder
    // link made below. The clip "../sounds/y.wav" leaves the sounds folder and comes back, and so
    // stays within the campaign.
    root.write("campaign/real/s.json",
               one(R"({"id": "a", "template": "t.json", "renderer": {"shape": "image", "image": "pics/x.png"},
                       "sounds": [{"name": "s", "clip": "preset:jump"}, {"name": "t", "clip": "../sounds/y.wav"}]})"));
    root.write("campaign/templates/real.json", R"({"name": "Inside"})");
    // check opens both files as play would: a one-pixel PNG's header chunks and a WAV of one sample.
    root.write("campaign/art/x.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01", 24) +
                                         std::string(13, '\0') + "IDAT");
    // The length is given because the literal contains zero bytes; built without it, the string
    // would end at the first one.
    root.write(
        "campaign/sounds/y.wav",
        std::string("RIFF\x26\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0"
                    "data\x02\0\0\0\0\0",
                    46));
    // The scenes folder must not exist yet, which is why the scene went to real/: a file written
    // under scenes/ would create a real folder and make this link fail.
    root.link("campaign/scenes", "real");
    root.link("campaign/templates/t.json", "real.json");
    // An absolute target, unlike the two relative ones above, so both forms are covered as long as
    // they end inside the campaign.
    root.link("campaign/pics", root.path("campaign/art"));
    root.write("campaign/campaign.json", R"({"scenes": [{"name": "S", "file": "scenes/s.json"}]})");
    std::ostringstream out, err;
    // Exit code 0 is expected here against 1 in the table test; on failure the printed problems
    // show which path was refused.
    EXPECT_EQ(runCli({"check", root.campaign()}, out, err, {}), 0) << out.str();
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
