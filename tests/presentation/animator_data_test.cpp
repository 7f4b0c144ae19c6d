/*
 * Checks how the JSON block of an animator becomes a controller, and how errors in it are
 * reported. Each test parses a text with nlohmann::json and hands the tree to
 * animatorControllerFromJson with a file name, a base pointer and a list of problems. A good block
 * gives a controller and leaves the list empty. A bad one gives null and adds problems whose
 * pointer is the base followed by the path inside the block.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/animator_data.h"

namespace trap {
namespace TRAP_TEST_FILE {

// Loads a block under a fixed file name and base pointer, so the expected pointers below all start
// with /objects/3/animator. The text must be valid JSON, since a syntax error would throw from
// parse before the loader runs.
std::vector<LoadProblem> problemsOf(const std::string& text) {
    std::vector<LoadProblem> problems;
    auto c = animatorControllerFromJson(nlohmann::json::parse(text), "levels/l1.json", "/objects/3/animator",
                                        problems);
    // A block with problems must not give a half-built controller as well.
    if (!problems.empty()) {
        EXPECT_EQ(c, nullptr);
    }
    return problems;
}

TEST(AnimatorData, ParsesStatesKeysAndTransitions) {
    std::vector<LoadProblem> problems;
    // The block is written out of order on purpose: the initial state stands second and the key at
    // 0.3 s stands before those at 0 and 0.1, so the checks below can tell sorting and name lookup
    // from plain copying.
    auto c = animatorControllerFromJson(nlohmann::json::parse(R"({
      "parameters": {"Run": "float", "Jump": "bool", "Attact": "trigger", "Alive": {"type": "bool", "default": true}},
      "initial": "Idle",
      "states": [
        {"name": "Attack", "duration": 0.3, "loop": false, "keys": [
          {"time": 0.3, "event": "AttactOver"}, {"time": 0, "activate": "hitbox"}, {"time": 0.1, "event": "Page", "arg": 2}]},
        {"name": "Idle"}],
      "transitions": [
        {"from": "any", "to": "Attack", "when": [{"trigger": "Attact"}]},
        {"from": "Attack", "to": "Idle", "afterEnd": true},
        {"from": "Idle", "to": "Idle", "when": [{"greater": "Run", "than": 0.5}, {"false": "Jump"}]}]
    })"),
                                        "f.json", "", problems);
    // The message is built only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(problems.empty()) << problems.front().text();
    ASSERT_NE(c, nullptr);
    // State names are resolved to indices into states: Attack is 0 and Idle is 1.
    EXPECT_EQ(c->initial, 1);
    ASSERT_EQ(c->states.size(), 2u);
    const auto& attack = c->states[0];
    EXPECT_FLOAT_EQ(attack.duration, 0.3f);
    EXPECT_FALSE(attack.loop);
    // Idle gives no loop value, and a state loops unless told otherwise.
    EXPECT_TRUE(c->states[1].loop);
    ASSERT_EQ(attack.keys.size(), 3u);  // sorted by time
    EXPECT_EQ(attack.keys[0].action, AnimatorController::Key::Action::ActivateChild);
    // The number 2 in the file arrives as the text "2". After sorting, this Page key at 0.1 s lies
    // between the activate key at 0 and AttactOver at 0.3.
    EXPECT_EQ(attack.keys[1].arg, "2");
    EXPECT_EQ(attack.keys[2].target, "AttactOver");
    ASSERT_EQ(c->transitions.size(), 3u);
    // The word any is no state of the list, so it is held as -1, outside the range of valid
    // indices.
    EXPECT_EQ(c->transitions[0].from, -1);
    EXPECT_TRUE(c->transitions[1].afterEnd);
    EXPECT_EQ(c->transitions[2].conditions[0].op, AnimatorController::Condition::Op::Greater);
    EXPECT_FLOAT_EQ(c->transitions[2].conditions[0].value, 0.5f);
    ASSERT_NE(c->parameter("Alive"), nullptr);
    // Initial values are floats for bool parameters too, so a default of true is read as 1.
    EXPECT_FLOAT_EQ(c->parameter("Alive")->initial, 1.0f);
}

TEST(AnimatorData, ProblemsNameTheFileAndThePointer) {
    // pointer must match in full, while says need only occur somewhere in the message.
    struct Case {
        const char* json;
        const char* pointer;
        const char* says;
    };
    // Each block is meant to make its stated fault the first problem. A missing member is reported
    // at the object that lacks it, as in states/0 for a state with no name, and a bad or unknown
    // member at its own path. The key at 0.75 s in a state of 0.5 s is refused because it lies
    // past the end of the state.
    const Case cases[] = {
        {R"([])", "/objects/3/animator", "expected an animator object"},
        {R"({"state": []})", "/objects/3/animator/state",
         "unknown key \"state\" in an animator (expected one of: parameters, initial, states, transitions)"},
        {R"({"states": [], "comment": "no notes here"})", "/objects/3/animator/comment",
         "unknown key \"comment\""},
        {R"({"parameters": {"Run": "int"}})", "/objects/3/animator/parameters/Run",
         "\"bool\", \"float\" or \"trigger\""},
        {R"({"states": [{"name": "A"}], "initial": "B"})", "/objects/3/animator/initial",
         "unknown state \"B\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/objects/3/animator/states/1/name",
         "second state"},
        {R"({"states": [{"duration": 1}]})", "/objects/3/animator/states/0", "missing \"name\""},
        {R"({"states": [{"name": "A", "duration": -1, "loop": false}]})",
         "/objects/3/animator/states/0/duration", "0 seconds or more"},
        {R"({"states": [{"name": "A", "duration": 0.5, "keys": [{"time": 0.75, "event": "X"}]}]})",
         "/objects/3/animator/states/0/keys/0/time", "duration"},
        {R"({"states": [{"name": "A", "keys": [{"time": 0, "spin": "X"}]}]})",
         "/objects/3/animator/states/0/keys/0/spin",
         "unknown key \"spin\" in a key of a state (expected one of: time, activate, deactivate, show, hide, "
         "tint, "
         "event, target, arg)"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "after": true}]})",
         "/objects/3/animator/transitions/0/after",
         "unknown key \"after\" in a transition (expected one of: from, to, when, afterEnd, toSelf)"},
        {R"({"states": [{"name": "A", "duration": "long"}]})", "/objects/3/animator/states/0/duration",
         "expected a number, got the string \"long\""},
        {R"({"states": [{"name": "A", "keys": [{"time": 0, "activate": "a", "event": "X"}]}]})",
         "/objects/3/animator/states/0/keys/0", "exactly one action"},
        {R"({"states": [{"name": "A", "keys": [{"time": 0, "tint": [1, 0]}]}]})",
         "/objects/3/animator/states/0/keys/0/tint", "colour"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z"}]})",
         "/objects/3/animator/transitions/0/to", "unknown state \"Z\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "Q", "to": "A"}]})",
         "/objects/3/animator/transitions/0/from", "unknown state \"Q\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A", "when": [{"true": "Jump"}]}]})",
         "/objects/3/animator/transitions/0/when/0/true", "unknown parameter \"Jump\""},
        {R"({"parameters": {"Run": "float"}, "states": [{"name": "A"}],
             "transitions": [{"from": "any", "to": "A", "when": [{"trigger": "Run"}]}]})",
         "/objects/3/animator/transitions/0/when/0/trigger", "is a float parameter"},
        {R"({"parameters": {"Run": "float"}, "states": [{"name": "A"}],
             "transitions": [{"from": "any", "to": "A", "when": [{"greater": "Run"}]}]})",
         "/objects/3/animator/transitions/0/when/0", "missing \"than\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "any", "to": "A", "afterEnd": true}]})",
         "/objects/3/animator/transitions/0/afterEnd", "needs a \"from\" state"},
        {R"({"states": [{"name": "any"}]})", "/objects/3/animator/states/0/name", "choose another name"},
    };
    for (const Case& c : cases) {
        const auto problems = problemsOf(c.json);
        // This has to stop the test on failure, because the lines below index the first problem.
        ASSERT_FALSE(problems.empty()) << c.json;
        EXPECT_EQ(problems[0].file, "levels/l1.json") << c.json;
        EXPECT_EQ(problems[0].pointer, c.pointer) << c.json;
        EXPECT_NE(problems[0].message.find(c.says), std::string::npos)
            << c.json << " -> " << problems[0].message;
    }
}

// A tint takes a colour in every form a level file writes colours in, channels 0..1.
TEST(AnimatorData, ATintTakesEveryColourFormOfALevelFile) {
    struct Case {
        const char* tint;
        Color color;
        const char* problemAt;  // "" when it reads
    };
    // In the hex form the last pair is alpha: 80 is 128, and 128 / 255 is about 0.5. An array of
    // three channels gets alpha 1. The value 2 is out of range and is reported at its own index,
    // tint/0, whereas a string that can't be read as a colour is reported at tint itself.
    const Case cases[] = {
        {R"("#ff000080")", {1, 0, 0, 128.0f / 255.0f}, ""},
        {"[0, 1, 0]", {0, 1, 0, 1}, ""},
        {"[0, 0, 1, 0.25]", {0, 0, 1, 0.25f}, ""},
        {"[2, 0, 0]", {}, "/objects/3/animator/states/0/keys/0/tint/0"},
        {R"("red")", {}, "/objects/3/animator/states/0/keys/0/tint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tint);
        // The tint goes in as raw JSON, which is why the string forms in the table carry their own
        // quotes.
        const std::string block =
            std::string(R"({"states": [{"name": "A", "keys": [{"time": 0, "tint": )") + c.tint + "}]}]}";
        std::vector<LoadProblem> problems;
        auto controller = animatorControllerFromJson(nlohmann::json::parse(block), "levels/l1.json",
                                                     "/objects/3/animator", problems);
        if (*c.problemAt != '\0') {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].pointer, c.problemAt);
            EXPECT_NE(problems[0].message.find("colour"), std::string::npos) << problems[0].message;
            EXPECT_EQ(controller, nullptr);
            // A refused tint leaves no controller, so the checks below would dereference null.
            continue;
        }
        ASSERT_TRUE(problems.empty()) << problems[0].text();
        ASSERT_NE(controller, nullptr);
        const Color got = controller->states[0].keys[0].color;
        EXPECT_FLOAT_EQ(got.r, c.color.r);
        EXPECT_FLOAT_EQ(got.g, c.color.g);
        EXPECT_FLOAT_EQ(got.b, c.color.b);
        EXPECT_FLOAT_EQ(got.a, c.color.a);
    }
}

TEST(AnimatorData, AnEmptyBlockIsAnAnimatorWithParametersOnly) {
    std::vector<LoadProblem> problems;
    auto c = animatorControllerFromJson(nlohmann::json::object(), "f.json", "", problems);
    EXPECT_TRUE(problems.empty());
    // A controller with no states is a valid result and differs from null, which marks a failed
    // load.
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->states.empty());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap
