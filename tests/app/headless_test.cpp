// The headless runner in-process: input scripts reach the game on the frames they name, the dump
// holds what the game did, and bad scripts or broken scenes end the run with a clear message.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "app/app_support.h"
#include "app/input_script.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Runs whole games inside the test process and checks what comes back: exit code, messages, scenes
// visited and the JSON dump. probeRun supplies the options, usually a frame count and a script as
// text, and runHeadless plays them; the afterFrame and stopAfter hooks let a test act on the
// engine between frames. Exit code 0 is a run that went through, 1 a campaign, scene or event that
// failed, and 2 a scene option or script refused before the first frame. Frames are numbered from
// 0 while the dump's frame is the number already run, so many expected values differ by one from
// the script's.
std::string messages(const HeadlessResult& r) {
    std::string out;
    for (const auto& m : r.messages) out += m + "\n";
    return out.empty() ? "(no messages)" : out;
}

// Looks for the part inside one message at a time, so text that runs over two messages is not
// found. A part may leave out the start of a message, which is how tests skip the folder in front
// of a file name.
bool mentions(const HeadlessResult& r, const std::string& part) {
    for (const auto& m : r.messages)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

// The events are deliberately not listed in frame order: the tap on frame 3 stands after the key
// release on frame 5 and must still come first.
TEST(Headless, KeysTapsAndTheAxisHappenOnTheFramesTheScriptNames) {
    HeadlessResult r = runHeadless(probeRun(12, R"({"events": [
        {"frame": 2, "down": "D"}, {"frame": 5, "up": "D"},
        {"frame": 3, "tap": "Space"},
        {"frame": 6, "axis": "Horizontal", "value": -1}, {"frame": 8, "axis": "Horizontal", "value": 0},
        {"frame": 9, "axis": "Horizontal", "value": 1}]})"));
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    const auto& f = fieldsOf(r.dump, "probe");
    EXPECT_EQ(f["frames"], 12);
    // The release on frame 5 counts before that frame is played, so the key is held for 2, 3 and 4
    // only. The second three come from the axis set to 1 on frame 9, which lasts until the run
    // ends after frame 11.
    EXPECT_EQ(f["dHeldFrames"], 3 + 3) << "frames 2, 3, 4 held down; frames 9, 10, 11 by the axis";
    EXPECT_EQ(f["spaceDowns"], 1);
    EXPECT_EQ(f["spaceHeldFrames"], 1) << "a tap is held for exactly its frame";
    // The axis is -1 from frame 6 until the 0 on frame 8, which gives frames 6 and 7.
    EXPECT_EQ(f["leftFrames"], 2);
    // The key D and the axis value 1 both count as right: frames 2 to 4, then 9 to 11.
    EXPECT_EQ(f["rightFrames"], 3 + 3);
}

TEST(Headless, PointerEventsAreScreenPixelsAndAClickOnAButtonRunsItsBinding) {
    // next_button sits at the bottom right corner: centre (1220, 690) on the 1280 x 720 screen.
    HeadlessResult r = runHeadless(probeRun(6, R"({"events": [
        {"frame": 1, "pointer": "move", "at": [1220, 690]},
        {"frame": 2, "pointer": "down"},
        {"frame": 3, "pointer": "up", "at": [1220, 690]}]})"));
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    // The list begins with the scene the run started in, so one load gives two names.
    EXPECT_EQ(r.scenesVisited, (std::vector<std::string>{"Start", "Next"}));
    EXPECT_EQ(r.dump["scene"]["name"], "Next");
    EXPECT_EQ(r.dump["scene"]["buildIndex"], 1);
}

TEST(Headless, FingersArePointersOfTheirOwnAndTheDumpShowsEachOneDown) {
    // Finger 0 touches first and is the primary pointer; finger 3 joins, taps the next button
    // (1220, 690) and lifts, which loads the next scene while finger 0 stays down.
    HeadlessResult r = runHeadless(probeRun(6, R"({"events": [
        {"frame": 1, "pointer": "down", "finger": 0, "at": [100, 100]},
        {"frame": 2, "pointer": "down", "finger": 3, "at": [1220, 690]},
        {"frame": 2, "pointer": "move", "finger": 0, "at": [110, 120]},
        {"frame": 3, "pointer": "up", "finger": 3},
        {"frame": 4, "pointer": "down", "at": [400, 300]}]})"));
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    EXPECT_EQ(r.scenesVisited, (std::vector<std::string>{"Start", "Next"}));
    // Finger 3 has lifted and is gone from the list, and finger 0 is shown where its move left it,
    // not where it touched down. The mouse event on frame 4 names no finger, which makes it a
    // separate pointer with its own entry.
    EXPECT_EQ(r.dump["pointers"], nlohmann::json::parse(R"([
        {"pointer": "mouse", "at": [400, 300], "primary": true},
        {"pointer": "finger", "finger": 0, "at": [110, 120], "primary": true}])"));
    const auto& f = fieldsOf(r.dump, "probe");
    // The dump is of the scene Next, so this is the probe of that scene, and the presses made
    // earlier in Start are not in its count. The mouse press on frame 4 is the only one it could
    // have seen.
    EXPECT_EQ(f["pointerDowns"], 0) << "the mouse went down while finger 0 kept the primary pointer held";
}

TEST(Headless, ClickByIdCallsTheButtonAndAnUnpressableOneIsNoted) {
    // The first click must fail softly: the run has to go on to frame 2 for the second click to
    // change the scene.
    HeadlessResult r = runHeadless(probeRun(4, R"({"events": [
        {"frame": 1, "click": "dead_button"}, {"frame": 2, "click": "next_button"}]})"));
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    EXPECT_TRUE(mentions(r, "<input script>:/events/0: the button \"dead_button\" is not pressable"))
        << messages(r);
    EXPECT_EQ(r.scenesVisited, (std::vector<std::string>{"Start", "Next"}));
    // The probe of each scene has its own label, so "next" shows that the dump was taken from the
    // scene loaded last.
    EXPECT_EQ(fieldsOf(r.dump, "probe")["label"], "next");
}

// Unlike a click on a button that cannot be pressed, which is only noted, a click on an object
// without a button ends the run with exit code 1.
TEST(Headless, AClickOnSomethingThatIsNoButtonStopsTheRun) {
    HeadlessResult r = runHeadless(probeRun(10, R"({"events": [{"frame": 3, "click": "label"}]})"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(mentions(r, "<input script>:/events/0: object \"label\" has no button (at frame 3)"))
        << messages(r);
    // Frames 0, 1 and 2 have run, which makes 3. A failed run still leaves a dump of the state it
    // stopped in.
    EXPECT_EQ(r.dump["frame"], 3) << "the run stops before the frame of the bad event";

    // An id that no object has is looked up on the event's own frame and in the scene current
    // then, so the message names both.
    HeadlessResult missing = runHeadless(probeRun(10, R"({"events": [{"frame": 0, "click": "nothing"}]})"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(mentions(missing, "no object with id \"nothing\" in scene \"Start\" at frame 0"))
        << messages(missing);
}

TEST(Headless, AnAdvertRewardReachesTheGameOnlyFromTheMainThreadAndOnlyForAnAdvertAskedFor) {
    HeadlessOptions o = probeRun(5, R"({"events": [
        {"frame": 0, "advert": "reward"},
        {"frame": 1, "advert": "reward", "thread": "other"},
        {"frame": 2, "advert": "reward"},
        {"frame": 3, "advert": "reward"}]})");
    // The hook gets 1 once frame 0 is over. The request therefore comes too late for the reward on
    // frame 0 and in time for those on frames 1 and 2.
    o.afterFrame = [](Engine& e, int framesRun) {
        if (framesRun == 1) e.adverts().request();  // a tip button, between frames 0 and 1
    };
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    // Only the reward on frame 2 is paid. The one from the other thread on frame 1 is dropped
    // without using up the request, or frame 2 would have nothing left to pay.
    EXPECT_EQ(fieldsOf(r.dump, "probe")["rewards"], 1);
    EXPECT_TRUE(mentions(r, "/events/0: advert reward at frame 0 was dropped: no advert was asked for"))
        << messages(r);
    EXPECT_TRUE(mentions(r, "/events/1: advert reward from another thread at frame 1 was dropped"))
        << messages(r);
    // A reward that is accepted leaves no message, so the event's place must not appear at all.
    EXPECT_FALSE(mentions(r, "/events/2:")) << messages(r);
    EXPECT_TRUE(mentions(r, "/events/3: advert reward at frame 3 was dropped")) << "one advert pays once";
}

TEST(Headless, TheDumpHoldsSceneFrameObjectsFieldsStoreLogAndSounds) {
    HeadlessOptions o = probeRun(5, R"({"events": [{"frame": 1, "tap": "Space"}]})");
    o.afterFrame = [](Engine& e, int frame) {
        // The condition keeps the sound to one play; without it the hook would beep after each of
        // the five frames and the counts of 1 below would fail.
        if (frame == 2) {
            e.store().set("LevelNumber", 4);
            e.scene().findById("probe")->get<InputProbe>()->Beep();
        }
    };
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    const auto& d = r.dump;
    EXPECT_EQ(d["scene"]["name"], "Start");
    EXPECT_EQ(d["scene"]["buildIndex"], 0);
    EXPECT_EQ(d["frame"], 5);
    EXPECT_EQ(d["timeScale"], 1.0);
    EXPECT_EQ(d["store"]["LevelNumber"], 4);
    EXPECT_EQ(d["log"], (nlohmann::json::array({"probe start created"})));
    // The size is asserted before the element is read, because indexing past the end of a constant
    // JSON array is undefined behaviour.
    ASSERT_EQ(d["soundEvents"].size(), 1u);
    EXPECT_EQ(d["soundEvents"][0]["object"], "probe");
    EXPECT_EQ(d["soundEvents"][0]["source"], "beep");
    // Objects are picked by their position in the dump here and below (0, 3 and 4), so adding or
    // moving an object in the Start scene can shift them.
    const auto& probe = d["objects"][0];
    EXPECT_EQ(probe["id"], "probe");
    EXPECT_EQ(probe["name"], "probe");
    EXPECT_EQ(probe["tag"], "Untagged");
    EXPECT_EQ(probe["layer"], 0);
    EXPECT_EQ(probe["activeSelf"], true);
    EXPECT_EQ(probe["activeInHierarchy"], true);
    EXPECT_EQ(probe["position"], (nlohmann::json::array({0.0, 0.0, 0.0})));
    EXPECT_EQ(probe["localScale"], (nlohmann::json::array({1.0, 1.0, 1.0})));
    EXPECT_EQ(probe["sounds"][0]["name"], "beep");
    EXPECT_EQ(probe["sounds"][0]["plays"], 1);
    const auto& b = probe["behaviours"][0];
    EXPECT_EQ(b["type"], "InputProbe");
    EXPECT_EQ(b["enabled"], true);
    EXPECT_EQ(b["created"], true);
    EXPECT_EQ(b["fields"]["label"], "start");
    EXPECT_EQ(b["fields"]["spaceDowns"], 1) << "private fields are dumped too";
    // The call made from the hook changes the behaviour's own counter as well as the sound's play
    // count, and both must reach the dump.
    EXPECT_EQ(b["fields"]["beeps"], 1);
    EXPECT_EQ(b["fields"]["pointerAt"], (nlohmann::json::array({0.0, 0.0})));
    const auto& label = d["objects"][4];
    // The text is not ASCII, so this also checks that such characters come through loading and
    // dumping unchanged.
    EXPECT_EQ(label["text"], "金币数:0");
    const auto& dead = d["objects"][3];
    EXPECT_EQ(dead["button"]["interactable"], false);
}

TEST(Headless, DumpEveryKFramesAndTheFileHoldsThemAll) {
    // The process id in the name keeps test processes that run side by side from writing to the
    // same file.
    const std::string file =
        std::filesystem::temp_directory_path() / ("trap_dump_" + std::to_string(::getpid()) + ".json");
    HeadlessOptions o = probeRun(7);
    // Over 7 frames this gives dumps after 3 and 6 frames. The one after frame 7 is the final
    // dump, which the result keeps apart in dump and the file adds at the end of its list.
    o.dumpEvery = 3;
    o.dumpFile = file;
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["frame"], 3);
    EXPECT_EQ(r.dumps[1]["frame"], 6);
    std::ifstream in(file);
    const nlohmann::json written = nlohmann::json::parse(in);
    ASSERT_TRUE(written.is_array());
    ASSERT_EQ(written.size(), 3u) << "the dumps every 3 frames, then the final one";
    EXPECT_EQ(written[2]["frame"], 7);
    std::filesystem::remove(file);
}

TEST(Headless, ASceneThatFailsToLoadDuringTheRunEndsItWithTheProblems) {
    // The click itself is valid; it is the scene which the button asks for that cannot be loaded.
    HeadlessResult r = runHeadless(probeRun(10, R"({"events": [{"frame": 2, "click": "broken_button"}]})"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        mentions(r, "headless/scenes/broken.json:/objects/0/behaviours/0/fields/label: expected a string"))
        << messages(r);
    EXPECT_EQ(r.dump["scene"]["name"], "Start") << "the current scene stays";
    // The click falls on frame 2 and the count is 3, so the frame in which the load fails is still
    // counted. A bad click event, by contrast, stops the run before its own frame.
    EXPECT_EQ(r.dump["frame"], 3);
}

// The same options object is changed step by step, so each run differs from the one before only in
// the fields set just ahead of it.
TEST(Headless, BadStartAndBadCampaignAreReported) {
    HeadlessOptions o = probeRun(1);
    o.scene = "Nowhere";
    HeadlessResult r = runHeadless(o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(mentions(r, "--scene: no scene Nowhere")) << messages(r);

    // A scene can also be given by its build index. Start is 0 and Next is 1, and 2 is the broken
    // scene. It is found but does not load, which gives exit code 1 where an unknown name gives 2.
    o.scene = "2";
    r = runHeadless(o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(mentions(r, "broken.json:/objects/0/behaviours/0/fields/label")) << messages(r);
    // No scene was ever loaded, so there is no state to dump, unlike a load that fails in the
    // middle of a run.
    EXPECT_TRUE(r.dump.is_null());

    o.scene = "";
    o.campaignDir = fixture("does_not_exist");
    r = runHeadless(o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(mentions(r, "does_not_exist/campaign.json: cannot read the file")) << messages(r);
}

TEST(Headless, TheStoreIsInMemoryUnlessAFileIsNamed) {
    const std::string file =
        std::filesystem::temp_directory_path() / ("trap_store_" + std::to_string(::getpid()) + ".json");
    // A file left by an earlier process with the same id would make the check that nothing was
    // written fail.
    std::filesystem::remove(file);
    HeadlessOptions o = probeRun(2);
    // The hook writes the value after each frame in both of the next two runs; they differ only in
    // whether a store file is named.
    o.afterFrame = [](Engine& e, int) { e.store().set("SoFar", 9); };
    ASSERT_EQ(runHeadless(o).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(file));

    o.storePath = file;
    ASSERT_EQ(runHeadless(o).exitCode, 0);
    std::ifstream in(file);
    // Asserted first, since parsing a stream that did not open would throw instead of giving a
    // plain failure.
    ASSERT_TRUE(in);
    EXPECT_EQ(nlohmann::json::parse(in)["SoFar"], 9);

    // The next run starts from what the last one stored.
    o.afterFrame = {};
    // The hook is cleared, so nothing in the test writes SoFar during this run and the 9 must have
    // come from the file.
    HeadlessResult r = runHeadless(o);
    EXPECT_EQ(r.dump["store"]["SoFar"], 9);
    std::filesystem::remove(file);
}

// An event the run never reaches is no error: the exit code stays 0 and the message only counts
// such events.
TEST(Headless, EventsAfterTheLastFrameAreNoted) {
    HeadlessResult r = runHeadless(probeRun(3, R"({"events": [{"frame": 50, "tap": "J"}]})"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(mentions(r, "1 input event(s) fall after the last frame run (3)")) << messages(r);
}

TEST(Headless, FieldOverridesReachEverySceneOfTheRunAndTheOptionsWinOverTheScript) {
    const std::string script = R"({"set": {"InputProbe.label": "scripted"},
                                   "events": [{"frame": 2, "click": "next_button"}]})";
    std::vector<std::string> labels;
    HeadlessOptions o = probeRun(4, script);
    // The label is read after every frame, so a frame played with the scene's own label, right
    // after the change of scene for instance, would show up in the list.
    o.afterFrame = [&labels](Engine& e, int) {
        labels.push_back(e.scene().findById("probe")->get<InputProbe>()->label);
    };
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    EXPECT_EQ(r.scenesVisited, (std::vector<std::string>{"Start", "Next"}));
    // Four frames give four entries. The click on frame 2 changes the scene on the way, so the
    // list covers both probes.
    EXPECT_EQ(labels, (std::vector<std::string>{"scripted", "scripted", "scripted", "scripted"}))
        << "both scenes write their own label; the override comes after it";

    std::vector<LoadProblem> problems;
    o = probeRun(4, script);
    // The value after the equals sign is JSON, so a string keeps its quotes. The script still sets
    // the same field to "scripted", which makes the two compete.
    o.fieldOverrides = {*parseFieldOverride(R"(InputProbe.label="given")", problems)};
    r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    // Checked in the dump of the last scene, so the option has to win again after the scene
    // change, not just at the start.
    EXPECT_EQ(fieldsOf(r.dump, "probe")["label"], "given");
}

// One row of the table of scripts that must be refused. The rows on fingers also fix the order of
// checking: with a down on frame 4 listed before an up on frame 3, the up is the error, because
// the events are followed by frame and not by their place in the list.
struct BadScript {
    // Becomes part of the test's name once its spaces are replaced, so two rows must not differ in
    // punctuation alone.
    const char* name;
    // The whole script as text, and columns in messages count its characters from 1. The malformed
    // row is 12 characters long and its error is at column 13, just past the end.
    const char* text;
    const char* pointer;  // "" for the whole file
    // The beginning of the message is enough, since the test looks for it as part of a longer
    // text. A row may stop halfway, as "expected a key name (Space, J" does.
    const char* message;
};

// clang-format off
const BadScript kBadScripts[] = {
    {"malformed", "{\"events\": [", "", "malformed JSON at line 1, column 13"},
    {"not an object", "[]", "", "expected an object {\"events\": [...]}"},
    {"unknown top key", R"({"events": [], "keys": []})", "/keys", "unknown key \"keys\""},
    {"events not a list", R"({"events": {}})", "/events", "expected a list of events"},
    {"event without a frame", R"({"events": [{"tap": "J"}]})", "/events/0", "expected a \"frame\" number"},
    {"negative frame", R"({"events": [{"frame": -1, "tap": "J"}]})", "/events/0/frame", "expected a frame number of 0 or more"},
    {"fractional frame", R"({"events": [{"frame": 1.5, "tap": "J"}]})", "/events/0/frame", "expected a frame number"},
    {"unknown key name", R"({"events": [{"frame": 1, "down": "K"}]})", "/events/0/down", "expected a key name (Space, J"},
    {"two actions", R"({"events": [{"frame": 1, "down": "J", "up": "J"}]})", "/events/0", "expected exactly one action"},
    {"no action", R"({"events": [{"frame": 1}]})", "/events/0", "expected one action"},
    {"unknown event key", R"({"events": [{"frame": 1, "tap": "J", "hold": 3}]})", "/events/0/hold", "unknown key \"hold\""},
    {"unknown axis", R"({"events": [{"frame": 1, "axis": "Vertical", "value": 1}]})", "/events/0/axis",
     "expected the axis \"Horizontal\""},
    {"axis value out of range", R"({"events": [{"frame": 1, "axis": "Horizontal", "value": 0.5}]})", "/events/0/value",
     "expected -1, 0 or 1"},
    {"axis without value", R"({"events": [{"frame": 1, "axis": "Horizontal"}]})", "/events/0", "expected a \"value\""},
    {"pointer move without a place", R"({"events": [{"frame": 1, "pointer": "move"}]})", "/events/0",
     "expected \"at\": [x, y]"},
    {"pointer place of the wrong form", R"({"events": [{"frame": 1, "pointer": "down", "at": [1]}]})", "/events/0/at",
     "expected [x, y]"},
    {"unknown pointer action", R"({"events": [{"frame": 1, "pointer": "drag"}]})", "/events/0/pointer",
     "expected \"move\", \"down\" or \"up\""},
    {"value on a key event", R"({"events": [{"frame": 1, "tap": "J", "value": 1}]})", "/events/0/value",
     "\"value\" does not go with \"tap\""},
    {"click of nothing", R"({"events": [{"frame": 1, "click": ""}]})", "/events/0/click", "expected the id of an object"},
    {"unknown advert action", R"({"events": [{"frame": 1, "advert": "show"}]})", "/events/0/advert",
     "expected \"reward\" or \"dismiss\""},
    {"a key written twice in an event", R"({"events": [{"frame": 1, "tap": "J"}, {"frame": 2, "tap": "J", "frame": 3}]})",
     "/events/1/frame", "duplicate key \"frame\""},
    {"set that is not an object", R"({"events": [], "set": ["InputProbe.label"]})", "/set",
     "expected an object {\"TYPE.FIELD\": value, ...}"},
    {"set key without a field", R"({"events": [], "set": {"InputProbe": 1}})", "/set/InputProbe",
     "expected a key TYPE.FIELD"},
    {"set of an unknown type", R"({"events": [], "set": {"Nope.label": "x"}})", "/set/Nope.label",
     "unknown behaviour type \"Nope\""},
    {"set with a value of the wrong kind", R"({"events": [], "set": {"InputProbe.label": 3}})", "/set/InputProbe.label",
     "expected a string, got the integer 3"},
    {"unknown thread", R"({"events": [{"frame": 1, "advert": "reward", "thread": "worker"}]})", "/events/0/thread",
     "expected \"main\" or \"other\""},
    {"frame time of zero", R"({"dt": 0, "events": []})", "/dt", "expected a frame time in seconds, above 0 and at most 10"},
    {"frame time as text", R"({"dt": "1/60", "events": []})", "/dt", "expected a frame time in seconds"},
    {"frame time too long", R"({"dt": 11, "events": []})", "/dt",
     "expected a frame time in seconds, above 0 and at most 10, got the integer 11"},
    {"empty list of frame times", R"({"dt": [], "events": []})", "/dt",
     "expected a frame time or a list of frame times, got an empty list"},
    {"a bad time in the list", R"({"dt": [0.02, 0, 0.02], "events": []})", "/dt/1",
     "expected a frame time in seconds, above 0 and at most 10, got the integer 0"},
    {"a time in the list as text", R"({"dt": [0.02, "0.02"], "events": []})", "/dt/1",
     "expected a frame time in seconds"},
    {"finger out of range", R"({"events": [{"frame": 1, "pointer": "down", "finger": 10, "at": [5, 5]}]})",
     "/events/0/finger", "expected a finger number from 0 to 9, got the integer 10"},
    {"finger that is no number", R"({"events": [{"frame": 1, "pointer": "down", "finger": "1", "at": [5, 5]}]})",
     "/events/0/finger", "expected a finger number from 0 to 9"},
    {"finger on a key event", R"({"events": [{"frame": 1, "tap": "J", "finger": 1}]})", "/events/0/finger",
     "\"finger\" does not go with \"tap\""},
    {"finger down without a place", R"({"events": [{"frame": 1, "pointer": "down", "finger": 1}]})", "/events/0",
     "expected \"at\": [x, y] in screen pixels where finger 1 touches the screen"},
    {"finger down twice", R"({"events": [{"frame": 1, "pointer": "down", "finger": 1, "at": [5, 5]},
        {"frame": 2, "pointer": "down", "finger": 0, "at": [5, 5]}, {"frame": 3, "pointer": "down", "finger": 1, "at": [9, 9]}]})",
     "/events/2", "finger 1 goes down at frame 3 while it is already down (since /events/0, frame 1)"},
    {"finger up without a down", R"({"events": [{"frame": 1, "pointer": "down", "finger": 1, "at": [5, 5]},
        {"frame": 3, "pointer": "up", "finger": 2}]})", "/events/1", "finger 2 comes up at frame 3 without being down"},
    {"finger up before its down", R"({"events": [{"frame": 4, "pointer": "down", "finger": 0, "at": [5, 5]},
        {"frame": 3, "pointer": "up", "finger": 0}]})", "/events/1", "finger 0 comes up at frame 3 without being down"},
    {"finger moving after its up", R"({"events": [{"frame": 1, "pointer": "down", "finger": 4, "at": [5, 5]},
        {"frame": 2, "pointer": "up", "finger": 4}, {"frame": 3, "pointer": "move", "finger": 4, "at": [6, 6]}]})",
     "/events/2", "finger 4 moves at frame 3 without being down"},
};
// clang-format on

void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

class BadScripts : public ::testing::TestWithParam<BadScript> {};

// The five frames asked for must not begin: a script is checked whole before the campaign is
// played, so even an error on a late frame leaves no dump.
TEST_P(BadScripts, AreRefusedBeforeAnyFrameRunsNamingThePlace) {
    const BadScript& c = GetParam();
    HeadlessResult r = runHeadless(probeRun(5, c.text));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.dump.is_null()) << "nothing runs";
    // Rebuilds the start of the message from the row. A pointer "/events/0/frame" gives "<input
    // script>:/events/0/frame: " and then the message; with no pointer the extra colon is left out
    // and it reads "<input script>: ".
    EXPECT_TRUE(
        mentions(r, std::string("<input script>") + (*c.pointer ? ":" : "") + c.pointer + ": " + c.message))
        << "expected <input script>" << c.pointer << ": " << c.message << "\ngot:\n"
        << messages(r);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so "not an object" becomes "not_an_object".
INSTANTIATE_TEST_SUITE_P(Table, BadScripts, ::testing::ValuesIn(kBadScripts), [](const auto& info) {
    std::string n;
    // The cast in the loop is needed because std::isalnum is undefined for negative values, which
    // a plain char can hold.
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// A plain TEST does not derive from the BadScripts class, so it has no row and cannot call
// GetParam. The rows of the table run under the name Table/BadScripts.
TEST(BadScripts, AMissingScriptFileIsNamed) {
    HeadlessOptions o = probeRun(5);
    o.inputFile = fixture("no_such_script.json");
    HeadlessResult r = runHeadless(o);
    // A script file that cannot be read counts as a bad script, with the same exit code as one
    // that does not parse.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(mentions(r, "no_such_script.json: cannot read the file")) << messages(r);
}

// Calls the parser directly to see the list of problems itself. A parser that stopped at the first
// mistake would report only one.
TEST(BadScripts, EveryBadEventIsReportedAtOnce) {
    std::vector<LoadProblem> problems;
    auto script = parseInputScript(
        R"({"events": [{"frame": 1, "tap": "Q"}, {"frame": 2, "tap": "J"}, {"frame": -4, "tap": "J"}]})",
        "s.json", problems);
    // One bad event is enough to lose the whole script: the valid tap on frame 2 does not bring
    // back a partial result.
    EXPECT_FALSE(script.has_value());
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].pointer, "/events/0/tap");
    // The number in the place counts all events from 0, the valid one included, so the third event
    // is 2 although it is the second problem.
    EXPECT_EQ(problems[1].pointer, "/events/2/frame");
}

TEST(Headless, AScriptsFrameTimeIsUsedUnlessTheRunNamesOne) {
    const std::string script = R"({"dt": 0.05, "events": []})";
    HeadlessResult declared = runHeadless(probeRun(10, script));
    ASSERT_EQ(declared.exitCode, 0) << messages(declared);
    EXPECT_FLOAT_EQ(declared.dt, 0.05f);
    // Compared with a tolerance because 0.05 has no exact binary form and the time is the sum of
    // ten such steps.
    EXPECT_NEAR(declared.dump["time"].get<double>(), 0.5, 1e-4) << "ten frames of 0.05 s";

    HeadlessOptions o = probeRun(10, script);
    // Only the run's own frame time differs from the run above; the script still declares 0.05, so
    // ten frames would give 0.5 s if the script won.
    o.dt = 0.02f;
    HeadlessResult named = runHeadless(o);
    ASSERT_EQ(named.exitCode, 0) << messages(named);
    EXPECT_FLOAT_EQ(named.dt, 0.02f) << "--dt wins over the script";
    EXPECT_NEAR(named.dump["time"].get<double>(), 0.2, 1e-4);

    HeadlessResult plain = runHeadless(probeRun(10, R"({"events": []})"));
    EXPECT_FLOAT_EQ(plain.dt, 1.0f / 60.0f) << "neither: 60 frames a second";
}

TEST(Headless, AtAnotherFrameTimeAScriptsEventsKeepTheirMoments) {
    // Frame 10 at 0.02 s is 0.2 s: frame 5 at 0.04 s, the sixth frame of the run.
    const std::string script = R"({"dt": 0.02, "events": [{"frame": 10, "tap": "Space"}]})";
    HeadlessOptions five = probeRun(5, script);
    five.dt = 0.04f;
    // Five frames are numbers 0 to 4, so the run ends just before the tap's new frame 5.
    EXPECT_EQ(fieldsOf(runHeadless(five).dump, "probe")["spaceDowns"], 0);
    HeadlessOptions six = probeRun(6, script);
    six.dt = 0.04f;
    EXPECT_EQ(fieldsOf(runHeadless(six).dump, "probe")["spaceDowns"], 1);
    // Without a declared frame time the frame number is all the script says.
    HeadlessOptions plain = probeRun(11, R"({"events": [{"frame": 10, "tap": "Space"}]})");
    plain.dt = 0.04f;
    // Eleven frames are numbers 0 to 10, so the tap is still on frame 10 although the frames are
    // 0.04 s long. With ten frames, below, it is not reached.
    HeadlessResult r = runHeadless(plain);
    EXPECT_EQ(fieldsOf(r.dump, "probe")["spaceDowns"], 1);
    plain.frames = 10;
    EXPECT_EQ(fieldsOf(runHeadless(plain).dump, "probe")["spaceDowns"], 0);
}

// A recorded session lists each frame's own time: frame k runs dt[k], frames past the list its last.
TEST(Headless, AListOfFrameTimesPlaysEachFrameAtItsOwnTime) {
    // The list is shorter than the longest run below, so that run has to repeat the last time,
    // 0.02.
    const std::string script = R"({"dt": [0.01, 0.05, 0.02], "events": [{"frame": 2, "tap": "Space"}]})";
    struct Case {
        int frames;
        double time;
        int spaceDowns;
    };
    // Two frames take 0.01 + 0.05 = 0.06 s, a third makes 0.08, and two more at the last listed
    // time make 0.12. The tap on frame 2 needs a third frame, so it is missing from the first case
    // only.
    for (const Case& c : {Case{2, 0.06, 0}, Case{3, 0.08, 1}, Case{5, 0.12, 1}}) {
        HeadlessResult r = runHeadless(probeRun(c.frames, script));
        ASSERT_EQ(r.exitCode, 0) << messages(r);
        // With a list of times the result's single frame time is 0, so a reader of dt must not
        // take it for the length of a frame.
        EXPECT_EQ(r.dt, 0.0f) << "no one frame time";
        EXPECT_NEAR(r.dump["time"].get<double>(), c.time, 1e-5) << c.frames << " frames";
        EXPECT_EQ(fieldsOf(r.dump, "probe")["spaceDowns"], c.spaceDowns) << c.frames << " frames";
    }
}

TEST(Headless, AtANamedFrameTimeARecordedSessionsEventsKeepTheirMoments) {
    // The tap comes after 0.01 + 0.05 + 0.02 + 0.04 = 0.12 s: frame 6 at 0.02 s a frame.
    const std::string script =
        R"({"dt": [0.01, 0.05, 0.02, 0.04], "events": [{"frame": 4, "tap": "Space"}]})";
    // Six frames of 0.02 s cover exactly 0.12 s, but they are numbers 0 to 5, so the run ends at
    // the tap's moment without playing it. A seventh frame, number 6, is needed.
    HeadlessOptions six = probeRun(6, script);
    six.dt = 0.02f;
    HeadlessResult before = runHeadless(six);
    EXPECT_FLOAT_EQ(before.dt, 0.02f);
    EXPECT_NEAR(before.dump["time"].get<double>(), 0.12, 1e-5);
    EXPECT_EQ(fieldsOf(before.dump, "probe")["spaceDowns"], 0);
    HeadlessOptions seven = probeRun(7, script);
    seven.dt = 0.02f;
    EXPECT_EQ(fieldsOf(runHeadless(seven).dump, "probe")["spaceDowns"], 1);
}

TEST(Headless, StopAfterEndsTheRunAfterTheFrameItHoldsFor) {
    HeadlessOptions o = probeRun(50);
    // The condition is tested once a frame is over, when the count already includes it: it holds
    // after frame number 6, the seventh. The 50 frames asked for are then only an upper limit.
    o.stopAfter = [](Engine& e) { return e.frameCount() == 7; };
    HeadlessResult r = runHeadless(o);
    // Ending early through the condition counts as a normal end, and the dump shows the state
    // right after that frame.
    ASSERT_EQ(r.exitCode, 0) << messages(r);
    EXPECT_EQ(r.dump["frame"], 7);
    EXPECT_EQ(fieldsOf(r.dump, "probe")["frames"], 7);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
