// The settings store: memory and file, atomic write-back, recovery from a bad file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/engine.h"
#include "platform/store.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string rather
// than a failure, so a caller that must tell a missing file from an empty one has to check that it
// exists.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream closes when the function returns, so the text can be
// read by a store opened on the next line.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A fresh directory per test, removed afterwards.
struct StoreFiles : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's directories. The name of a parameterised test holds a slash, as in
        // "Test/Truncated", so the path can be more than one level deep and needs
        // create_directories below.
        dir = fs::temp_directory_path() / ("trapworks-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier run that had the same process id would otherwise bring
        // its old store into this test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // SetUp creates the directory but not this file, so a test that writes nothing first opens its
    // store on a missing file.
    [[nodiscard]] std::string path() const { return (dir / "store.json").string(); }
};

TEST(MemoryStore, MissingKeysReadZeroOrTheGivenDefault) {
    MemoryStore s;
    EXPECT_EQ(s.get("Ach1"), 0);
    EXPECT_EQ(s.get("Ach1", 7), 7);
    // The read with a default of 7 just above must not have created the key.
    EXPECT_FALSE(s.has("Ach1"));
    s.set("Ach1", 1);
    EXPECT_EQ(s.get("Ach1", 7), 1);
    EXPECT_TRUE(s.dirty());
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(s.dirty());
    s.set("Ach1", 1);
    EXPECT_FALSE(s.dirty()) << "writing the same value changes nothing";
    // The lowest 32-bit value is stored like any other, so it cannot double as a mark for a
    // missing key.
    s.set("Low", std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(s.get("Low"), std::numeric_limits<std::int32_t>::min());
    s.remove("Low");
    EXPECT_FALSE(s.has("Low"));
}

TEST_F(StoreFiles, ValuesWrittenAreReadBackByTheNextRun) {
    {
        FileStore s(path());
        // A missing file is the normal first start: no problem is reported and the store is empty.
        // An existing file of zero length is treated differently, as the "Empty" case of
        // CorruptStore shows.
        EXPECT_TRUE(s.problem().empty());
        EXPECT_TRUE(s.values().empty());
        s.set("Level", 12);
        s.set("Neg", -5);
        ASSERT_TRUE(s.flush());
    }
    // The first store went out of scope above, so these values can come only from the file.
    FileStore again(path());
    EXPECT_TRUE(again.problem().empty()) << again.problem();
    EXPECT_EQ(again.get("Level"), 12);
    EXPECT_EQ(again.get("Neg"), -5);
    EXPECT_FALSE(fs::exists(path() + ".tmp")) << "the temporary file was renamed over the store";
}

TEST_F(StoreFiles, TheDirectoryIsCreatedWhenMissing) {
    // Neither "a" nor "b" exists yet, so a successful flush has to create both levels before it
    // can write the file.
    const std::string nested = (dir / "a" / "b" / "store.json").string();
    FileStore s(nested);
    s.set("k", 1);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(FileStore(nested).get("k"), 1);
}

TEST_F(StoreFiles, AnOldFileStaysWholeUntilTheNewOneReplacesIt) {
    {
        FileStore s(path());
        s.set("Level", 3);
        ASSERT_TRUE(s.flush());
    }
    // The exact bytes are kept, so the later comparison also catches a rewrite that leaves the
    // value the same.
    const std::string before = readFile(path());
    // A crash between writing the temporary file and the rename leaves the old store intact.
    writeFile(path() + ".tmp", "{\"Level\": 4, \"trunc");
    // Opening the store must pass over the leftover temporary file: Level reads 3 from the store,
    // not 4 from the cut-off text, and no problem is reported.
    FileStore s(path());
    EXPECT_TRUE(s.problem().empty());
    EXPECT_EQ(s.get("Level"), 3);
    EXPECT_EQ(readFile(path()), before);
    // The stale temporary file is still there, so this flush also shows that it does not stand in
    // the way of the next write.
    s.set("Level", 4);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(FileStore(path()).get("Level"), 4);
}

// One file content that the store must refuse. The name becomes the end of the test's name, so it
// has to be unique and made of letters and digits.
struct BadFile {
    const char* name;
    const char* text;
};

class CorruptStore : public StoreFiles, public ::testing::WithParamInterface<BadFile> {};

// Opening the store moves the bad file to a ".corrupt-1" name, and the problem text gives both the
// old path and the new one. The store then starts empty and can be written at the original path.
TEST_P(CorruptStore, IsKeptAsideReportedAndPlayStartsEmpty) {
    writeFile(path(), GetParam().text);
    FileStore s(path());
    EXPECT_TRUE(s.values().empty());
    EXPECT_NE(s.problem().find(path()), std::string::npos) << s.problem();
    const std::string aside = path() + ".corrupt-1";
    EXPECT_NE(s.problem().find(aside), std::string::npos) << s.problem();
    // This has to stop the test on failure. For the "Empty" case readFile returns an empty string
    // for a missing file too, so the comparison below would pass with nothing kept.
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(readFile(aside), GetParam().text) << "nothing of the bad file is lost";
    EXPECT_FALSE(fs::exists(path()));
    s.set("Level", 1);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(FileStore(path()).get("Level"), 1);
}

// The two numbers lie one step outside the 32-bit range: 2147483648 is the maximum plus one and
// -2147483649 the minimum minus one. A fraction and a quoted number are refused, not converted,
// and valid JSON whose top level is an array is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Store, CorruptStore,
    ::testing::Values(BadFile{"Truncated", "{\"Level\": 3, \"Ach"}, BadFile{"Empty", ""},
                      BadFile{"NotAnObject", "[1, 2, 3]"}, BadFile{"NotAnInteger", "{\"Level\": 1.5}"},
                      BadFile{"AString", "{\"Level\": \"3\"}"}, BadFile{"TooBig", "{\"Level\": 2147483648}"},
                      BadFile{"TooSmall", "{\"Level\": -2147483649}"}, BadFile{"Binary", "\x01\x02\xff"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFiles, ASecondBadFileGetsTheNextFreeName) {
    writeFile(path(), "bad one");
    { FileStore s(path()); }
    // The store opened above has already moved "bad one" away, so this creates a new file. The
    // number in the name has to go up to 2, or the first kept file would be overwritten.
    writeFile(path(), "bad two");
    FileStore s(path());
    EXPECT_EQ(readFile(path() + ".corrupt-1"), "bad one");
    EXPECT_EQ(readFile(path() + ".corrupt-2"), "bad two");
}

TEST_F(StoreFiles, TheExtremesOfThirtyTwoBitsAreValid) {
    // These are the last accepted values on each side, one step inside the "TooBig" and "TooSmall"
    // cases above.
    writeFile(path(), "{\"Max\": 2147483647, \"Min\": -2147483648}");
    FileStore s(path());
    EXPECT_TRUE(s.problem().empty()) << s.problem();
    EXPECT_EQ(s.get("Max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(s.get("Min"), std::numeric_limits<std::int32_t>::min());
}

TEST_F(StoreFiles, AWriteThatCannotHappenIsReportedAndRetried) {
    fs::create_directories(dir / "blocked");
    const std::string blocked = (dir / "blocked" / "store.json").string();
    fs::create_directories(blocked + ".tmp");  // the temporary file cannot be created
    FileStore s(blocked);
    s.set("Level", 2);
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.problem().empty());
    EXPECT_TRUE(s.dirty()) << "the change is kept for the next flush";
    // No value is set between the two flushes. The second one writes only because the failed one
    // left the store dirty.
    fs::remove_all(blocked + ".tmp");
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(FileStore(blocked).get("Level"), 2);
}

TEST_F(StoreFiles, TheEngineFlushesAtTheEndOfAFrameThatChangedAValue) {
    class Saver : public Behaviour {
    public:
        int frame = 0;
        void onFrame() override {
            // The first frame makes the counter 1 and writes nothing, the second makes it 2 and
            // sets the value, and later frames do not touch the store.
            if (++frame == 2) engine().store().set("Level", 9);
        }
    };
    auto store = std::make_unique<FileStore>(path());
    // The engine takes ownership of the store, so from here on the test reaches it through
    // engine.store().
    Engine engine({}, std::move(store));
    auto scene = std::make_unique<Scene>(engine, "S", 0);
    scene->create("O").add<Saver>();
    engine.setScene(std::move(scene));
    engine.frame(0.02f);
    EXPECT_FALSE(fs::exists(path())) << "nothing changed, nothing written";
    engine.frame(0.02f);
    // The test makes no flush call of its own, so a clean store here means that frame() did the
    // flush after the behaviour's hook had run.
    EXPECT_FALSE(engine.store().dirty());
    EXPECT_EQ(FileStore(path()).get("Level"), 9);
}

TEST_F(StoreFiles, AStoreThatIsASymbolicLinkIsWrittenThroughAndTheLinkStays) {
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "saved.json";
    writeFile(target, "{\"Level\": 3}");
    // A relative link is resolved from the directory that holds it, so this one points to the
    // target inside dir.
    fs::create_symlink("real/saved.json", path());
    FileStore s(path());
    EXPECT_TRUE(s.problem().empty()) << s.problem();
    EXPECT_EQ(s.get("Level"), 3);
    s.set("Level", 5);
    ASSERT_TRUE(s.flush()) << s.problem();
    // Renaming a temporary file onto the link's own path would replace the link with a plain file
    // and leave the target at 3. The write has to go to the file that the link names.
    EXPECT_TRUE(fs::is_symlink(path())) << "the link is kept";
    EXPECT_EQ(fs::read_symlink(path()), "real/saved.json");
    EXPECT_EQ(FileStore(target.string()).get("Level"), 5) << "the link's target holds the new value";
    EXPECT_FALSE(fs::exists(path() + ".tmp"));
}

// Runs `check` as a user who may not read what root may (the tests often run as root, whom no
// permission stops), in a child process; its exit code says whether every expectation held.
void asAnotherUser(const std::function<bool()>& check) {
    // Permission bits already bind an ordinary user, so the check can run in this process and no
    // child is needed.
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. The child leaves through _exit, so it does not return into the test runner
        // or run the fixture's TearDown on the directory that the parent still uses.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so WIFEXITED is tested before the code is read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check failed in the child";
}

TEST_F(StoreFiles, AnUnreadableStoreIsReportedPlayGoesOnInMemoryAndTheFileIsLeftAsItWas) {
    const std::string saved = "{\"Level\": 7, \"Ach1\": 1}";
    writeFile(path(), saved);
    ::chmod(path().c_str(), 0);
    ::chmod(dir.c_str(), 0777);  // the other user may write beside it: nothing must be written
    // The check may run in a child whose failed expectations would not reach the parent's test
    // result. It therefore gathers its findings in one bool and prints the problem text to stderr
    // itself.
    asAnotherUser([this] {
        FileStore s(path());
        const bool reported = s.problem().find(path()) != std::string::npos &&
                              s.problem().find("cannot be read (Permission denied)") != std::string::npos &&
                              s.problem().find("in-memory") != std::string::npos;
        if (!reported) std::fprintf(stderr, "problem: %s\n", s.problem().c_str());
        s.set("Level", 8);
        // In memory-only mode flush() returns true and clears the dirty flag though nothing
        // reaches the disk. writable() is what tells this state from a normal store.
        const bool played = s.flush() && s.get("Level") == 8 && !s.dirty() && !s.writable();
        return reported && played;
    });
    ::chmod(path().c_str(), 0644);
    // The mode was restored just above, because without read permission an ordinary user would get
    // an empty string here.
    EXPECT_EQ(readFile(path()), saved);
    // The one entry is store.json itself, so neither a temporary file nor a kept-aside copy was
    // made.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing beside it";
}

TEST_F(StoreFiles, ADirectoryAtTheStorePathIsAnErrorAndIsNeverRenamed) {
    fs::create_directories(path());
    // A file inside the directory shows whether its contents survive, not just the directory
    // itself.
    writeFile(fs::path(path()) / "keep.txt", "mine");
    FileStore s(path());
    EXPECT_NE(s.problem().find(path() + " is a directory"), std::string::npos) << s.problem();
    s.set("Level", 2);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.get("Level"), 2) << "play goes on in memory";
    ASSERT_TRUE(fs::is_directory(path()));
    EXPECT_EQ(readFile(fs::path(path()) / "keep.txt"), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no .corrupt or .tmp beside it";
}

TEST_F(StoreFiles, AKeyWrittenTwiceIsReportedByNameAndItsLastValueKept) {
    const std::string text = "{\"Level\": 2, \"Ach1\": 1, \"Level\": 6}";
    writeFile(path(), text);
    FileStore s(path());
    EXPECT_NE(s.problem().find("the key \"Level\" twice"), std::string::npos) << s.problem();
    // Ach1 occurs once, so only the repeated key may be named.
    EXPECT_EQ(s.problem().find("Ach1"), std::string::npos) << s.problem();
    EXPECT_EQ(s.get("Level"), 6);
    EXPECT_EQ(s.get("Ach1"), 1);
    EXPECT_TRUE(s.flush());
    // Both Level entries are still in the file. Reading the double key does not mark the store
    // dirty, so flush() leaves the text byte for byte as it was.
    EXPECT_EQ(readFile(path()), text) << "nothing changed, nothing written";
    EXPECT_FALSE(fs::exists(path() + ".corrupt-1"));
}

TEST(StorePath, DefaultsToTheUsersDataDirectory) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    EXPECT_EQ(FileStore::defaultPath(), "/tmp/xdg-data/trapworks/store.json");
    ::unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        EXPECT_EQ(FileStore::defaultPath(), std::string(home) + "/.local/share/trapworks/store.json");
    }
    // When the variable was not set at the start, the unsetenv above has already put things back.
    // Other tests in this process share the environment.
    if (oldXdg != nullptr) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
