// The settings store survives the process being killed at any moment: a headless run that writes
// the store every frame is killed with SIGKILL, again and again, at scattered moments, and the
// file must always parse and hold the values of one finished frame.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app_support.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;

constexpr int kTrials = 30;
constexpr int kPads = 16;  // keys beside the frame number, so a write is more than a few bytes

// Every frame writes the number of frames run and values derived from it: a file mixing two
// frames would disagree with itself.
void writeEveryFrame(Engine& engine, int framesRun) {
    Store& s = engine.store();
    s.set("frame", framesRun);
    s.set("check", framesRun * 7 + 3);
    for (int k = 0; k < kPads; ++k) s.set("pad" + std::to_string(k), framesRun + k);
}

// Runs headless in a child process until killed, telling the parent through `ready` once a few
// frames have been written.
[[noreturn]] void playUntilKilled(const std::string& store, int ready) {
    HeadlessOptions o = probeRun(20000);
    o.storePath = store;
    o.afterFrame = [ready](Engine& engine, int framesRun) {
        writeEveryFrame(engine, framesRun);
        if (framesRun == 3) {
            const char byte = 1;
            (void)!::write(ready, &byte, 1);
        }
    };
    runHeadless(o);
    ::_exit(0);
}

TEST(CrashSafety, AStoreWrittenEveryFrameAlwaysHoldsOneFinishedFrameAfterSigkill) {
    const fs::path dir = fs::temp_directory_path() / ("trapworks-sigkill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string store = (dir / "store.json").string();
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayMicros(0, 20000);

    for (int trial = 0; trial < kTrials; ++trial) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            playUntilKilled(store, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char byte = 0;
        const bool started = ::read(pipeEnds[0], &byte, 1) == 1;  // blocks however loaded the machine is
        ::close(pipeEnds[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the run ended before it wrote three frames (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "trial " << trial;

        std::ifstream in(store, std::ios::binary);
        ASSERT_TRUE(in) << "trial " << trial << ": the store is gone";
        std::stringstream text;
        text << in.rdbuf();
        const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "trial " << trial << ": the store does not parse:\n" << text.str();
        ASSERT_TRUE(j.contains("frame")) << text.str();
        const int frame = j["frame"].get<int>();
        EXPECT_GE(frame, 2) << "trial " << trial << ": the frames written before the signal are kept";
        EXPECT_EQ(j["check"], frame * 7 + 3) << "trial " << trial << ":\n" << text.str();
        for (int k = 0; k < kPads; ++k)
            EXPECT_EQ(j["pad" + std::to_string(k)], frame + k) << "trial " << trial << ":\n" << text.str();
    }
    fs::remove_all(dir);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
