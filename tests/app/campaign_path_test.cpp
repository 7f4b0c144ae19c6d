// The program finds its campaign when started from anywhere: levels/ in the working folder, next
// to the program (the build tree), or in the installed data folder; with none it says how to
// name one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/campaign_path.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "trap-campaign-path-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] fs::path path(const std::string& relative = {}) const { return dir_ / relative; }
    void write(const std::string& relative, const std::string& text) const {
        fs::create_directories(path(relative).parent_path());
        std::ofstream(path(relative)) << text;
    }

private:
    fs::path dir_;
};

// Runs the built program in `folder` and returns its exit code; its output goes to `out`.
int runIn(const fs::path& folder, const std::string& args, std::string& out) {
    const fs::path log = folder / "out.txt";
    const std::string command =
        "cd '" + folder.string() + "' && '" TRAP_BINARY "' " + args + " > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CampaignPath, TheBuiltProgramFindsTheDemoCampaignFromAnotherFolder) {
    ScratchFolder elsewhere;
    std::string out;
    EXPECT_EQ(runIn(elsewhere.path(), "check", out), 0) << out;
    EXPECT_NE(out.find("levels: "), std::string::npos) << out;
    EXPECT_NE(out.find("scenes load without problems"), std::string::npos) << out;
}

struct Layout {
    const char* name;
    std::vector<std::string> campaigns;  // folders (under the scratch root) holding a campaign.json
    std::string expected;                // the folder found ("" = none)
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

const Layout kLayouts[] = {
    {"InstalledDataFolderBesideBin", {"prefix/share/trapworks/levels"}, "prefix/share/trapworks/levels"},
    {"NextToTheProgramBeforeTheDataFolder",
     {"prefix/bin/levels", "prefix/share/trapworks/levels"},
     "prefix/bin/levels"},
    {"NoneAnywhere", {}, ""},
};

class CampaignLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(CampaignLayouts, TheFirstFolderHoldingACampaignWins) {
    const Layout& l = GetParam();
    ScratchFolder root;
    root.write("prefix/bin/trapworks", "");
    for (const auto& c : l.campaigns) root.write(c + "/campaign.json", "{}");
    fs::create_directories(root.path("work"));
    const fs::path before = fs::current_path();
    fs::current_path(root.path("work"));
    const CampaignSearch s = findDefaultCampaign(root.path("prefix/bin/trapworks").string());
    fs::current_path(before);
    EXPECT_EQ(s.dir, l.expected.empty() ? "" : root.path(l.expected).generic_string());
    ASSERT_EQ(s.looked.size(), 3u);
    EXPECT_EQ(s.looked[0], "levels") << "the working folder comes first";
}

INSTANTIATE_TEST_SUITE_P(Table, CampaignLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CampaignPath, WithoutACampaignTheProgramSaysHowToNameOne) {
    ScratchFolder elsewhere;
    // A copy of the program with no campaign beside it and none installed near it.
    fs::copy_file(TRAP_BINARY, elsewhere.path("trapworks"));
    fs::permissions(elsewhere.path("trapworks"), fs::perms::owner_all);
    const std::string command = "cd '" + elsewhere.path().string() + "' && ./trapworks check > out.txt 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(elsewhere.path("out.txt"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << text.str();
    EXPECT_NE(text.str().find("no campaign found"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("name one with --campaign DIR"), std::string::npos) << text.str();
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
