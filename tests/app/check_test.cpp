// `trapworks check` as a level author meets it: every file a scene names is opened as play would
// open it, likely mistakes come as warnings that fail the check only with --strict, and a name
// that is nearly right gets a suggestion.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli.h"
#include "support/program_build.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;

// A campaign of three scenes in a scratch folder: "S" (scenes/s.json, the scene under test) at
// index 1 between two empty ones, so offsets -1 and +1 land and -2 and +2 do not.
class CheckCampaign {
public:
    // Each instance owns a fresh folder, so cases do not see one another's files. The constructor
    // writes the campaign file, the shared empty scene and the scene under test; further assets
    // must be added with write() before check() runs.
    explicit CheckCampaign(const std::string& scene) {
        // mkdtemp needs the six trailing X characters and overwrites them in place with the name
        // it picked, which is why the pattern is a mutable string passed through data().
        std::string pattern = (fs::temp_directory_path() / "trap-check-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        // The layer table names "Ground" alone, which gives the misspelt "ground" case its
        // suggestion. Both neighbours point at one empty file, so a finding can come only from
        // s.json or from this campaign file.
        write("campaign.json", R"({"title": "Check", "layers": {"8": "Ground"},
            "scenes": [{"name": "Before", "file": "scenes/empty.json"}, {"name": "S", "file": "scenes/s.json"},
                       {"name": "After", "file": "scenes/empty.json"}]})");
        write("scenes/empty.json", R"({"objects": []})");
        write("scenes/s.json", scene);
    }
    ~CheckCampaign() {
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        fs::remove_all(dir_, ec);
    }
    // A copy would share the folder, and the first of the two to be destroyed would delete it
    // under the other.
    CheckCampaign(const CheckCampaign&) = delete;
    CheckCampaign& operator=(const CheckCampaign&) = delete;
    // Creates the folders on the way, so "sounds/die.wav" works without setup. An existing file is
    // replaced, which the decoding test uses to swap box.png between runs.
    void write(const std::string& relative, const std::string& bytes) const {
        const fs::path p = dir_ / relative;
        fs::create_directories(p.parent_path());
        // Binary mode keeps image and sound bytes as given. The stream is a temporary, so the file
        // is flushed and closed at the end of this statement, before a check can read it.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    [[nodiscard]] std::string dir() const { return dir_.string(); }

private:
    fs::path dir_;
};

struct CheckRun {
    int code = 0;
    std::string out;
    std::string err;
};
// Runs the command inside the test process, with the two streams captured apart: the tests look
// for findings in out and for the closing count in err.
CheckRun check(std::vector<std::string> args) {
    std::ostringstream out, err;
    CheckRun r;
    r.code = runCli(args, out, err, {});
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Little-endian helpers for a real WAV file.
std::string le(std::uint32_t v, int bytes) {
    std::string s;
    // Emits the lowest byte first: le(44100, 4) takes 0xAC44 and gives 44 AC 00 00.
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xffu);
    return s;
}
// Four silent 16-bit mono samples, 52 bytes in total. The RIFF size is 36 + 8 = 44 because it
// leaves out the first 8 bytes, and 88200 is 44100 samples of 2 bytes a second. The first 36 bytes
// end right before "data", so the case that cuts there keeps a valid format but has no samples.
std::string wav() {
    const std::string samples(8, '\0');
    return "RIFF" + le(36 + 8, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) +
           le(88200, 4) + le(2, 2) + le(16, 2) + "data" + le(8, 4) + samples;
}
// Builds only what a header check looks at: the signature, an IHDR of 13 bytes (two 4-byte sizes
// and 5 zeros) and an empty IDAT. The checksums are zero, not computed, so a real decoder refuses
// the picture whatever its width.
std::string png(std::uint32_t width) {
    auto be = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + "IHDR" + be(width) + be(1) + std::string(5, '\0') +
           be(0) + be(0) + "IDAT" + be(0);
}

std::string scene(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }
// Must stay above kCases: both are initialised at run time in the order they stand in the file,
// and two rows of the table build their scene from this string.
const std::string kPlayer = R"({"id": "hero", "tag": "Player"})";

// One mistake and the line it must produce. A row's scene should hold that single mistake, because
// the strict run also looks at how many problems were counted.
struct CheckCase {
    // Becomes the test name unchanged, so it must be unique and made of letters and digits.
    const char* name;
    std::string scene;
    std::vector<std::pair<std::string, std::string>> files;  // more files of the campaign
    bool warning;         // a warning (passes unless --strict) rather than a problem
    std::string pointer;  // in scenes/s.json
    std::string message;  // part of the line
};
// GoogleTest finds this by argument type and prints the name for a failing case instead of the
// bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// One row per case: a table reads better unwrapped.
// clang-format off
const CheckCase kCases[] = {
    {"UnknownSoundPresetWithASuggestion",
     scene(R"({"id": "s", "sounds": [{"name": "die", "clip": "preset:slim"}]})"), {}, false,
     "/objects/0/sounds/0/clip", "unknown sound preset \"preset:slim\" (did you mean \"preset:slime\"?)"},
    {"MissingSoundFile",
     scene(R"({"id": "s", "sounds": [{"name": "die", "clip": "gone.wav"}]})"), {}, false,
     "/objects/0/sounds/0/clip", "cannot use \"gone.wav\": cannot read the file"},
    {"SoundFileThatIsNoSound",
     scene(R"({"id": "s", "sounds": [{"name": "die", "clip": "die.wav"}]})"), {{"sounds/die.wav", "not a sound"}},
     false, "/objects/0/sounds/0/clip", "is not a sound the window plays"},
    {"WaveFileWithoutSamples",
     scene(R"({"id": "s", "sounds": [{"name": "die", "clip": "die.wav"}]})"),
     {{"sounds/die.wav", wav().substr(0, 36)}}, false, "/objects/0/sounds/0/clip", "without samples"},
    {"MissingImage",
     scene(R"({"id": "s", "renderer": {"image": "art/box.png"}})"), {}, false,
     "/objects/0/renderer/image", "cannot use \"art/box.png\": cannot read the file"},
    {"ImageOfZeroSize",
     scene(R"({"id": "s", "renderer": {"image": "box.png"}})"), {{"box.png", png(0)}}, false,
     "/objects/0/renderer/image", "a PNG image of zero size"},
    {"UnknownTypeWithASuggestion",
     scene(R"({"id": "s", "behaviours": [{"type": "Plyer"}]})"), {}, false,
     "/objects/0/behaviours/0/type", "unknown behaviour type \"Plyer\" (did you mean \"Player\"?)"},
    {"UnknownFieldWithASuggestion",
     scene(R"({"id": "s", "behaviours": [{"type": "LoadMap", "fields": {"LevelNumbr": 1}}]})"), {}, false,
     "/objects/0/behaviours/0/fields/LevelNumbr", "(did you mean \"LevelNumber\"?)"},
    {"UnknownLayerWithASuggestion",
     scene(R"({"id": "s", "layer": "ground"})"), {}, false,
     "/objects/0/layer", "unknown layer name \"ground\" (did you mean \"Ground\"?)"},
    {"UnknownMethodWithASuggestion",
     scene(R"({"id": "gm", "behaviours": [{"type": "GameManager"}]},
              {"id": "b", "button": {"onClick": [{"object": "gm", "behaviour": "GameManager", "method": "LoadScen1"}]}})"),
     {}, false, "/objects/1/button/onClick/0/method", "(did you mean \"LoadScene1\"?)"},
    {"ExitWhoseOffsetLandsPastTheSceneList",
     scene(R"({"id": "exit", "behaviours": [{"type": "LoadMap", "fields": {"LoadByMe": true, "LevelNumber": 2}}]})"),
     {}, true, "/objects/0/behaviours/0/fields/LevelNumber",
     "LoadMap loads scene 3 (this is scene 1, +2), but the campaign has scenes 0 to 2"},
    {"ExitWhoseOffsetLandsBeforeTheFirstScene",
     scene(R"({"id": "exit", "behaviours": [{"type": "LoadMap", "fields": {"LoadByMe": true, "LevelNumber": -2}}]})"),
     {}, true, "/objects/0/behaviours/0/fields/LevelNumber", "loads scene -1"},
    {"LoadButtonPastTheSceneList",
     scene(R"({"id": "gm", "behaviours": [{"type": "GameManager"}]},
              {"id": "b", "button": {"onClick": [{"object": "gm", "behaviour": "GameManager", "method": "LoadScene2"}]}})"),
     {}, true, "/objects/1/button/onClick/0/method", "GameManager.LoadScene2 loads scene 4"},
    {"NeededLinkLeftEmpty",
     scene(kPlayer + R"(, {"id": "t", "behaviours": [{"type": "TriggerSetActive", "fields": {"BeSetActiveTrue": "t"}}]})"),
     {}, true, "/objects/1/behaviours/0/type", "TriggerSetActive's link \"Trigger\" is empty"},
    {"LinkNeededOnlyInOneSetting",
     scene(kPlayer + R"(, {"id": "n", "behaviours": [{"type": "NumberTrigger", "fields": {"ShowNumber": true}}]})"),
     {}, true, "/objects/1/behaviours/0/type", "NumberTrigger's link \"Text\" is empty"},
    {"LookedUpTagMissingWithASuggestion",
     scene(R"({"id": "hero", "tag": "player"}, {"id": "slime", "behaviours": [{"type": "SHIlaimu"}]})"), {}, true,
     "/objects/1/behaviours/0/type",
     "SHIlaimu looks up an object tagged \"Player\" when it is created, and no active object in this scene "
     "carries it (did you mean \"player\"?)"},
};
// clang-format on

class Check : public ::testing::TestWithParam<CheckCase> {};

// Checks the scene twice. The plain run fixes the place, the wording and the severity; the strict
// run shows that a warning then fails too, while still being counted as a warning.
TEST_P(Check, ReportsTheMistakeAtItsFileAndPointer) {
    const CheckCase& c = GetParam();
    CheckCampaign campaign(c.scene);
    for (const auto& [file, bytes] : c.files) campaign.write(file, bytes);
    // The report is compared as text, so the path is brought to a normal form with forward
    // slashes.
    const std::string file = (fs::path(campaign.dir()) / "scenes/s.json").lexically_normal().generic_string();
    // For the layer case this gives the path of s.json followed by ":/objects/0/layer: ". Without
    // "warning: " the prefix would also match a warning line at the same place, so for problems
    // the exit code below is what tells the two apart.
    const std::string place = file + ":" + c.pointer + ": " + (c.warning ? "warning: " : "");

    const CheckRun plain = check({"check", campaign.dir()});
    EXPECT_EQ(plain.code, c.warning ? 0 : 1) << plain.out << plain.err;
    bool found = false;
    std::istringstream lines(plain.out);
    // rfind with position 0 tests whether the line starts with the place. Place and message must
    // be on the same line; finding them on two different lines does not count.
    for (std::string line; std::getline(lines, line);)
        found = found || (line.rfind(place, 0) == 0 && line.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << "expected " << place << "..." << c.message << "\n" << plain.out;

    const CheckRun strict = check({"check", "--strict", campaign.dir()});
    EXPECT_EQ(strict.code, 1) << strict.out;
    // The exit code is 1 for both kinds here, so the summary on stderr has to show the difference:
    // a warning row must count 0 problems, even with --strict.
    EXPECT_NE(strict.err.find(c.warning ? "0 problems and " : "1 problem"), std::string::npos) << strict.err;
}

INSTANTIATE_TEST_SUITE_P(Table, Check, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the table: an image, a sound file, a preset, a filled link and a present
// "Player" tag give no finding. From scene 1 the offset -1 lands on scene 0, the first one in
// range.
TEST(Check, AssetsThatLoadAndScenesInRangePassEvenWithStrict) {
    CheckCampaign campaign(
        scene(kPlayer +
              R"(, {"id": "s", "renderer": {"image": "box.png"}, "sounds": [{"name": "a", "clip": "die.wav"},
                                                                      {"name": "b", "clip": "preset:slime"}]},
             {"id": "exit", "behaviours": [{"type": "LoadMap", "fields": {"LoadByMe": true, "LevelNumber": -1}}]},
             {"id": "gc", "tag": "GameControler", "behaviours": [{"type": "GameManager"}]},
             {"id": "slime", "behaviours": [{"type": "SHIlaimu", "fields": {"Gamemanager": "gc"}}]})"));
    campaign.write("box.png", png(4));
    campaign.write("sounds/die.wav", wav());
    const CheckRun r = check({"check", "--strict", campaign.dir()});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
}

// A real PNG of one pixel (stored, uncompressed deflate), or one whose picture data is broken
// but whose header and chunks look right.
std::string realPng(bool broken) {
    auto be = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto crc = [](const std::string& bytes) {
        std::uint32_t c = 0xffffffffu;
        for (unsigned char b : bytes) {
            c ^= b;
            // One bit of the CRC-32 that PNG uses, lowest bit first. 0u - (c & 1u) is all ones
            // when the low bit is set and 0 otherwise, so the polynomial is mixed in without a
            // branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        // The length counts the data alone, but the checksum covers type and data. An empty IEND
        // therefore has length 0 and still a real checksum.
        return be(static_cast<std::uint32_t>(data.size())) + type + data + be(crc(type + data));
    };
    const std::string row("\0\xff\0\0\xff", 5);  // filter 0, one red pixel
    // Adler-32 of the uncompressed row, which ends a zlib stream. For the bytes 0, 255, 0, 0, 255,
    // a runs 1, 256, 256, 256, 511 and b runs 1, 257, 513, 769, 1280.
    std::uint32_t a = 1, b = 0;
    // Through unsigned char 0xff adds 255; a signed char would add -1 and spoil the sum.
    for (unsigned char c : row) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A final stored block: the length 5 in little-endian order, its bitwise complement, then the
    // row itself. The explicit sizes keep the zero bytes that would otherwise end the literals.
    const std::string stored = std::string("\x01\x05\x00\xfa\xff", 5) + row;
    // The broken variant marks its block with the reserved type 3, which no decoder accepts. Chunk
    // checksums are computed afterwards over these bytes and stay right, so the fault shows up
    // only when the picture data is unpacked.
    const std::string zlib = std::string("\x78\x01", 2) +
                             (broken ? std::string("\x07\x05\x00\x13\x37", 5) + row : stored) +
                             be((b << 16) | a);
    const std::string header = be(1) + be(1) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", "");
}

// The program opens images with the window's own image library: a picture that only looks right
// is reported at the place that names it; a sound is decoded the same way.
TEST(Check, TheProgramDecodesImagesAndSoundsAsPlayWould) {
    if (!builtWithSdl()) GTEST_SKIP() << "trapworks was built without SDL (TRAP_APP=OFF)";
    CheckCampaign campaign(scene(
        R"({"id": "s", "renderer": {"image": "box.png"}, "sounds": [{"name": "a", "clip": "die.wav"}]})"));
    campaign.write("sounds/die.wav", wav());
    const std::string out = campaign.dir() + "/out.txt";
    // The redirection of stderr comes second so that both streams end up in out.txt. The shell
    // empties that file at each run, so a case does not read the text of the one before.
    const std::string command = "'" TRAP_BINARY "' check '" + campaign.dir() + "' > '" + out + "' 2>&1";
    struct Case {
        std::string png;
        int code;
        const char* line;  // after the scene file
    };
    const Case cases[] = {
        {realPng(false), 0, nullptr},
        {realPng(true), 1, ":/objects/0/renderer/image: cannot use \"box.png\": the image "},
        {png(4), 1, ":/objects/0/renderer/image: cannot use \"box.png\": the image "},
    };
    for (const Case& c : cases) {
        campaign.write("box.png", c.png);
        const int status = std::system(command.c_str());
        std::ifstream in(out);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // std::system gives a wait status, not the exit code. A program ended by a signal is
        // reported as -1, which matches no case.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << text;
        if (c.line != nullptr) {
            const std::string file =
                (fs::path(campaign.dir()) / "scenes/s.json").lexically_normal().generic_string();
            EXPECT_NE(text.find(file + c.line), std::string::npos) << text;
            EXPECT_NE(text.find("does not decode"), std::string::npos) << text;
        }
    }
    // The header check alone (a program without the image library) takes the fake picture.
    campaign.write("box.png", png(4));
    EXPECT_EQ(check({"check", campaign.dir()}).code, 0);
}

TEST(Check, TheDemoCampaignIsCleanEvenWithStrict) {
    // "levels" is a relative path, and the working directory belongs to the whole process, so the
    // test sets it instead of relying on where it was started.
    fs::current_path(TRAP_SOURCE_DIR);
    const CheckRun r = check({"check", "--strict", "levels"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
