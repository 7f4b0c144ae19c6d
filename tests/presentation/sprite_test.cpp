// Sprites: their text format, and the frame a renderer shows following its animator as the
// demo levels are played.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/animator.h"
#include "platform/animator_data.h"
#include "platform/loader.h"
#include "platform/render.h"
#include "platform/sprite.h"
#include "support/engine_fixture.h"
#include "support/level_replay.h"

namespace trap {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;
using test::playReplay;
using test::Replay;

std::string replayScript(const std::string& folder, const std::string& name) {
    return std::string(TRAP_SOURCE_DIR) + "/tests/" + folder + "/replays/" + name;
}

// One problem per line, for the message of a failed check; an empty list gives an empty string.
std::string describe(const std::vector<LoadProblem>& problems) {
    std::string out;
    for (const auto& p : problems) out += p.text() + "\n";
    return out;
}

// Two 3 x 2 frames whose palette writes a colour in three ways: hex text, an array of parts from 0
// to 1, and null. The four animations differ so that an index tells them apart: one with a
// condition, one repeating, one that plays once, and one without a state. Tests below refer to
// them by position, so a new entry belongs at the end.
const char* const kGood = R"({
  "size": [3, 2],
  "palette": {"r": "#ff0000", "g": [0, 1, 0, 0.5], "n": null},
  "frames": {"a": ["r.g", "nrr"], "b": ["ggg", "..."]},
  "animations": [
    {"state": "Run", "when": "Angry", "frames": ["b"]},
    {"state": "Run", "frames": ["a", "b"], "fps": 4},
    {"state": "Die", "frames": ["a", "b"], "fps": 10, "loop": false},
    {"frames": ["b", "a"], "fps": 1}
  ]
})";

TEST(SpriteFormat, ReadsPaletteRowsAndAnimations) {
    std::vector<LoadProblem> problems;
    // The path given second is the one problems carry as their file, as the error table below
    // checks.
    std::optional<Sprite> s = parseSpriteText(kGood, "sprites/s.json", "s.json", problems);
    ASSERT_TRUE(s) << describe(problems);
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->height, 2);
    // An ASSERT, because the lines below index into the frames and would read past the end of a
    // shorter list.
    ASSERT_EQ(s->frames.size(), 2u);
    // Row by row from the top, as 0xRRGGBBAA; '.' and null are transparent.
    const std::vector<std::uint32_t> a = {0xff0000ffu, 0u, 0x00ff0080u, 0u, 0xff0000ffu, 0xff0000ffu};
    // Row "r.g" gives red, clear and half-transparent green, and row "nrr" gives clear, red, red.
    // The alpha 0.5 becomes 0.5 * 255 = 127.5, rounded up to 128, which is 0x80.
    EXPECT_EQ(s->frames[0], a);
    ASSERT_EQ(s->animations.size(), 4u);
    // Frame names are turned into indexes into `frames`, so "a" and "b" read back as 0 and 1.
    EXPECT_EQ(s->animations[1].frames, (std::vector<int>{0, 1}));
    EXPECT_FALSE(s->animations[2].loop);
    // Leaving out "state" is allowed and reads as an empty name, not as a problem.
    EXPECT_EQ(s->animations[3].state, "");
}

// A repeating sprite: the size of one copy (0 for a side the box's own) and the frame of the top
// row; a sprite without "tile" stretches over its box.
TEST(SpriteFormat, ReadsTiling) {
    // The list is shared by the parses below, so a failure message also shows what an earlier
    // parse reported.
    std::vector<LoadProblem> problems;
    auto tiled = parseSpriteText(
        R"({"size": [1, 1], "palette": {"x": "#000000"}, "frames": {"fill": ["x"], "top": ["."]},
        "animations": [{"frames": ["fill"]}], "tile": {"size": [0.5, 0], "top": "top"}})",
        "sprites/t.json", "t.json", problems);
    ASSERT_TRUE(tiled) << describe(problems);
    ASSERT_TRUE(tiled->tile);
    EXPECT_EQ(tiled->tile->size, (Vec2{0.5f, 0.0f}));
    // An index into `frames`, like those of an animation: "fill" is 0 and "top" is 1.
    EXPECT_EQ(tiled->tile->top, 1);
    auto plain = parseSpriteText(
        R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}],
        "tile": {"size": [2, 3]}})",
        "sprites/p.json", "p.json", problems);
    ASSERT_TRUE(plain) << describe(problems);
    // A tile without "top" holds -1, which can't be mistaken for frame 0.
    EXPECT_EQ(plain->tile->top, -1);
    EXPECT_EQ(plain->tile->size, (Vec2{2.0f, 3.0f}));
    EXPECT_FALSE(parseSpriteText(kGood, "sprites/g.json", "g.json", problems)->tile);
}

// A broken sprite text and the problem it must produce. The pointer has to match exactly, while
// the message is matched as a part, so wording around it may change freely.
struct BadSprite {
    // Shown on failure and turned into the test's name, so two rows must still differ once their
    // punctuation and spaces have become underscores.
    const char* name;
    const char* text;
    // A JSON Pointer to the culprit, with "" for the whole document. A missing key is reported at
    // the object that lacks it, an unknown key at the key itself. Indexes count from 0, so
    // "/frames/a/1" is the second row, whereas the column in a message counts from 1: in "xq" the
    // 'q' is at column 2.
    const char* pointer;
    const char* message;
};

// clang-format off
const BadSprite kBadSprites[] = {
    {"not an object", "[1]", "", "expected a sprite object"},
    {"malformed JSON", "{\"size\": [1,", "", "malformed JSON"},
    {"no size", R"({"palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}]})", "", "expected \"size\""},
    {"a size of zero", R"({"size": [0, 1], "palette": {}, "frames": {"a": [""]}, "animations": [{"frames": ["a"]}]})", "/size", "1 to 256"},
    {"an unknown key", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}], "fps": 3})", "/fps", "unknown key \"fps\""},
    {"a long palette key", R"({"size": [1, 1], "palette": {"ab": "#ffffff"}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}]})", "/palette/ab", "single visible ASCII character"},
    {"a bad colour", R"({"size": [1, 1], "palette": {"x": "red"}, "frames": {"a": ["x"]}, "animations": [{"frames": ["a"]}]})", "/palette/x", "expected a colour"},
    {"no frames", R"({"size": [1, 1], "palette": {}, "frames": {}, "animations": [{"frames": ["a"]}]})", "/frames", "at least one frame"},
    {"too few rows", R"({"size": [2, 2], "palette": {}, "frames": {"a": [".."]}, "animations": [{"frames": ["a"]}]})", "/frames/a", "expected 2 rows of characters, got 1 rows"},
    {"a short row", R"({"size": [2, 2], "palette": {}, "frames": {"a": ["..", "."]}, "animations": [{"frames": ["a"]}]})", "/frames/a/1", "expected a row of 2 characters, got 1"},
    {"a character not in the palette", R"({"size": [2, 1], "palette": {"x": "#000000"}, "frames": {"a": ["xq"]}, "animations": [{"frames": ["a"]}]})", "/frames/a/0", "character 'q' at column 2 is not in the palette"},
    {"no animations", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": []})", "/animations", "at least one animation"},
    {"an unknown frame", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a", "b"]}]})", "/animations/0/frames/1", "no frame \"b\""},
    {"an animation without frames", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"state": "Run"}]})", "/animations/0", "non-empty array of frame names"},
    {"a speed of zero", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"], "fps": 0}]})", "/animations/0/fps", "above 0"},
    {"an unknown animation key", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"], "speed": 2}]})", "/animations/0/speed", "unknown key"},
    {"a tile that is not an object", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}], "tile": [1, 1]})", "/tile", "expected a tile object"},
    {"a tile without a size", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}], "tile": {}})", "/tile", "expected \"size\""},
    {"a tile size below the smallest", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}], "tile": {"size": [0.01, 1]}})", "/tile/size", "0.05 to 1000"},
    {"a negative tile size", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}], "tile": {"size": [1, -1]}})", "/tile/size", "got [1,-1]"},
    {"a tile top that is no frame", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}], "tile": {"size": [1, 1], "top": "grass"}})", "/tile/top", "no frame \"grass\""},
    {"an unknown tile key", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"]}], "tile": {"size": [1, 1], "repeat": true}})", "/tile/repeat", "unknown key"},
    {"a state that is not a string", R"({"size": [1, 1], "palette": {}, "frames": {"a": ["."]}, "animations": [{"frames": ["a"], "state": 3}]})", "/animations/0/state", "expected a string"},
};
// clang-format on

void PrintTo(const BadSprite& c, std::ostream* os) { *os << c.name; }

// Empty, as it is here only to hand a table row to the test below.
class SpriteErrors : public ::testing::TestWithParam<BadSprite> {};

TEST_P(SpriteErrors, NameFilePointerAndExpectation) {
    const BadSprite& c = GetParam();
    std::vector<LoadProblem> problems;
    // A broken sprite gives no result at all, not a partly filled one.
    EXPECT_FALSE(parseSpriteText(c.text, "sprites/bad.json", "bad.json", problems));
    // The parser may report more than one problem, so a single match is enough; but file, pointer
    // and message must all match in the same entry.
    const bool found = std::any_of(problems.begin(), problems.end(), [&](const LoadProblem& p) {
        return p.file == "sprites/bad.json" && p.pointer == c.pointer &&
               p.message.find(c.message) != std::string::npos;
    });
    EXPECT_TRUE(found) << "expected sprites/bad.json:" << c.pointer << ": ..." << c.message << "...\ngot:\n"
                       << describe(problems);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "a size of zero"
// becomes "a_size_of_zero".
INSTANTIATE_TEST_SUITE_P(Table, SpriteErrors, ::testing::ValuesIn(kBadSprites), [](const auto& info) {
    std::string n;
    // The cast to unsigned char below matters because std::isalnum is undefined for a negative
    // char value.
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// The demo campaign's sprites parse, and each has an animation for every state of the animators
// that name it, so no state falls back to a still frame by mistake.
TEST(SpriteFormat, TheCampaignSpritesCoverTheirAnimatorsStates) {
    std::vector<LoadProblem> problems;
    // The map is keyed by file name, such as "player.json", which is also how a renderer's
    // description names its sprite.
    auto sprites = loadSpriteFolder(TRAP_SOURCE_DIR "/levels", problems);
    EXPECT_TRUE(problems.empty()) << describe(problems);
    CampaignLoad load = loadCampaign(TRAP_SOURCE_DIR "/levels");
    ASSERT_TRUE(load.ok()) << describe(load.problems);
    test::TestEngine t{load.campaign.settings};
    t->setSceneList(load.campaign.scenes);
    std::set<std::string> animated;  // sprites seen on an object with an animator
    // Each scene is started in turn, since renderers and animators are looked up in the scene that
    // is running.
    for (int index = 0; index < static_cast<int>(load.campaign.scenes.size()); ++index) {
        t.startAt(index);
        for (const Renderer* r : t.scene().renderers()) {
            const std::string& name = r->desc.sprite;
            // A renderer may have no sprite, and then there is nothing to look up.
            if (name.empty()) continue;
            // This has to stop the test: for a missing name, the sprites[name] below would insert
            // a null pointer and then follow it.
            ASSERT_TRUE(sprites.count(name)) << t->sceneName() << ": no sprite " << name;
            const Animator* animator = r->object().get<Animator>();
            // Without a controller there are no states to cover. Such a sprite is left out of
            // `animated`, so it can't satisfy the list of moving cast at the end.
            if (animator == nullptr || animator->controller() == nullptr) continue;
            animated.insert(name);
            // Only the state name is compared, so an animation with a "when" condition counts as
            // covering its state too. An animation with an empty state does not count.
            for (const auto& state : animator->controller()->states)
                EXPECT_TRUE(std::any_of(sprites[name]->animations.begin(), sprites[name]->animations.end(),
                                        [&](const Sprite::Animation& a) { return a.state == state.name; }))
                    << t->sceneName() << ": " << r->object().name() << "'s " << name
                    << " has no animation for " << state.name;
        }
    }
    // The cast that moves: the player, the slimes and their kin, the giant, the boy, switches.
    for (const char* name : {"player.json", "slime.json", "slime_teal.json", "giant.json", "boy.json",
                             "lever.json", "chest.json", "spring.json", "twin.json"})
        EXPECT_TRUE(animated.count(name)) << name;
}

// Loads the whole folder on every call and gives null for an unknown name, which callers must
// check. The shared pointer keeps the sprite alive after the local map is gone.
std::shared_ptr<const Sprite> campaignSprite(const std::string& name) {
    std::vector<LoadProblem> problems;
    auto sprites = loadSpriteFolder(TRAP_SOURCE_DIR "/levels", problems);
    return sprites.count(name) ? sprites[name] : nullptr;
}

// Relies on `frameNames` having the same order as the frame indexes. An unknown name gives the
// size of the list, one past the last valid index, so use the result for comparing and not for
// indexing.
int frameNamed(const Sprite& s, const std::string& name) {
    return static_cast<int>(std::find(s.frameNames.begin(), s.frameNames.end(), name) - s.frameNames.begin());
}

// Level 1 played to its end: while the player's animator is in "Run" the run cycle shows, frame
// by frame in order at 10 per second; standing, it shows the idle frames.
TEST(SpriteFrames, ThePlayersRunCycleFollowsRun) {
    auto sprite = campaignSprite("player.json");
    ASSERT_TRUE(sprite);
    // The order matters here, as the expected step is used as an index into this list.
    const std::vector<int> cycle = {frameNamed(*sprite, "run1"), frameNamed(*sprite, "run2"),
                                    frameNamed(*sprite, "run3"), frameNamed(*sprite, "run4")};
    // A set, because for the idle state the test asks only that an idle frame shows, not which
    // one.
    const std::set<int> idle = {frameNamed(*sprite, "idle1"), frameNamed(*sprite, "idle2")};
    // The checks inside `look` run only in the states they name, so without these counts the test
    // would pass if the player never ran or never stood.
    int runFrames = 0;
    int idleFrames = 0;
    std::set<int> seen;
    Replay r = playReplay({.scene = "Level1",
                           .script = replayScript("player", "level01_walkthrough.json"),
                           .frames = 400,
                           .look = [&](Engine& e, int) {
                               // Looked up again on every frame, so no pointer to the player is
                               // kept from one frame to the next.
                               SceneObject* p = e.scene().findById("player");
                               if (p == nullptr || !p->activeInHierarchy()) return;
                               const Animator* a = p->get<Animator>();
                               const int frame = spriteFrame(*sprite, a, e.time());
                               if (a->currentState() == "Run") {
                                   ++runFrames;
                                   seen.insert(frame);
                                   // At 10 frames per second a cycle of four lasts 0.4 s: a state
                                   // time of 0.65 s gives 6.5, cut to 6, and 6 % 4 = 2, which is
                                   // "run3". The small addition covers float sums that land just
                                   // under a boundary, where 2.99999 would otherwise be cut to 2
                                   // instead of 3.
                                   const int step = static_cast<int>(a->stateTime() * 10.0f + 1e-3f) % 4;
                                   EXPECT_EQ(frame, cycle[static_cast<std::size_t>(step)]) << a->stateTime();
                               } else if (a->currentState() == "Idle") {
                                   ++idleFrames;
                                   EXPECT_TRUE(idle.count(frame)) << frame;
                               }
                           }});
    // Checked before the counts, so that a replay that failed to run shows its own messages first.
    ASSERT_EQ(r.result.exitCode, 0) << test::messagesOf(r.result);
    EXPECT_GT(runFrames, 60);
    EXPECT_GT(idleFrames, 0);
    // Comparing each frame with its step can't show that every step was reached; this does.
    EXPECT_EQ(seen, std::set<int>(cycle.begin(), cycle.end())) << "the whole run cycle shows";
}

// Falling into level 1's pit: "Die" plays its three frames once, in order, and holds the last.
TEST(SpriteFrames, ThePlayersDeathPlaysOnceOnDie) {
    auto sprite = campaignSprite("player.json");
    ASSERT_TRUE(sprite);
    // One entry per engine frame spent in "Die", repeats included.
    std::vector<int> shown;
    Replay r = playReplay({.scene = "Level1",
                           .script = replayScript("player", "level01_pit.json"),
                           .frames = 300,
                           .look = [&](Engine& e, int) {
                               SceneObject* p = e.scene().findById("player");
                               // Unlike the run test, this one does not skip an inactive player,
                               // so samples go on for as long as the object can be found.
                               if (p == nullptr) return;
                               const Animator* a = p->get<Animator>();
                               if (a->currentState() == "Die")
                                   shown.push_back(spriteFrame(*sprite, a, e.time()));
                           }});
    ASSERT_EQ(r.result.exitCode, 0) << test::messagesOf(r.result);
    // Enough samples are needed for the hold on the last frame to mean something; a handful could
    // end before a wrong restart shows.
    ASSERT_GT(shown.size(), 30u) << "the player dies in the pit";
    const std::vector<int> order = {frameNamed(*sprite, "die1"), frameNamed(*sprite, "die2"),
                                    frameNamed(*sprite, "die3")};
    // Runs of the same frame shrink to one entry: 5 5 5 6 6 7 7 becomes 5 6 7. Only neighbours are
    // compared, so an animation that started over would add its first frame again and fail the
    // check.
    std::vector<int> distinct;
    for (int f : shown)
        if (distinct.empty() || distinct.back() != f) distinct.push_back(f);
    EXPECT_EQ(distinct, order) << "each death frame once, in order, then the last one held";
}

// Level 2's slimes: calm frames while calm, the angry ones once a slime is angry (the test makes
// the far one angry and the near one die, as the slime itself does), and the puddle, once.
TEST(SpriteFrames, TheSlimeLooksCalmAngryAndDying) {
    auto sprite = campaignSprite("slime.json");
    ASSERT_TRUE(sprite);
    // Frame names shown in each state, without immediate repeats. Both slimes write into the same
    // lists, so where they share a state their names can interleave.
    std::map<std::string, std::vector<std::string>> byState;
    Replay r = playReplay({.scene = "Level2",
                           .script = replayScript("hazards", "level02_walkthrough.json"),
                           .frames = 520,
                           .look = [&](Engine& e, int frame) {
                               for (const char* id : {"calm_slime", "angry_slime"}) {
                                   SceneObject* o = e.scene().findById(id);
                                   // A slime that is missing or inactive on this frame adds
                                   // nothing to the lists.
                                   if (o == nullptr || !o->activeInHierarchy()) continue;
                                   Animator* a = o->get<Animator>();
                                   // What the slime sets when it turns angry, and when it dies.
                                   if (frame == 20 && std::string(id) == "angry_slime")
                                       a->setBool("Angry", true);
                                   // Only the animator's flag is set, not the slime's own state,
                                   // so what follows tests the animator and the sprite alone.
                                   if (frame == 30 && std::string(id) == "calm_slime")
                                       a->setBool("Die", true);
                                   // Right after the flag is set the animator can still be in
                                   // "Alive" while the sprite already picks the angry animation.
                                   // Those frames get a key of their own, or they would end up
                                   // among the calm ones.
                                   const std::string state =
                                       a->currentState() == "Alive" && a->getBool("Angry")
                                           ? "Alive+Angry"
                                           : a->currentState();
                                   const int f = spriteFrame(*sprite, a, e.time());
                                   auto& shown = byState[state];
                                   const std::string& name = sprite->frameNames[static_cast<std::size_t>(f)];
                                   // Names are kept instead of indexes so that the checks and the
                                   // failure text can be read directly.
                                   if (shown.empty() || shown.back() != name) shown.push_back(name);
                               }
                           }});
    ASSERT_EQ(r.result.exitCode, 0) << test::messagesOf(r.result);
    // A listing of every state and its frames, added to each check below so that one failure shows
    // the whole picture.
    std::string seen;
    for (const auto& [state, frames] : byState) {
        seen += state + ":";
        for (const auto& f : frames) seen += " " + f;
        seen += "\n";
    }
    // Order is dropped because two slimes feed this list. Asking for a state that was never
    // reached creates an empty list, which fails the comparison instead of crashing.
    const std::set<std::string> alive(byState["Alive"].begin(), byState["Alive"].end());
    EXPECT_EQ(alive, (std::set<std::string>{"calm1", "calm2"})) << seen;
    // Accepts both ways for an animator to be angry: a state of its own, or "Alive" with the flag
    // set. The reference stays valid when later lookups add keys, as std::map does not move its
    // elements.
    const std::vector<std::string>& angry =
        byState["Angry"].empty() ? byState["Alive+Angry"] : byState["Angry"];
    // Immediate repeats are gone, so more than two entries means that the picture changed at least
    // twice.
    EXPECT_GT(angry.size(), 2u) << seen;
    for (const auto& f : angry) EXPECT_TRUE(f.starts_with("angry")) << seen;
    EXPECT_EQ(byState["Dead"], (std::vector<std::string>{"die1", "die2", "die3"})) << seen;
}

// Sprites are drawing only: the same replay of a campaign with and without its sprites gives the
// same dumps, every 30 frames.
TEST(SpriteFrames, ReplayDumpsAreTheSameWithoutSprites) {
    // The process id keeps test processes running at the same time out of each other's copy.
    const fs::path plain = fs::temp_directory_path() / ("trap_sprites_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so that the copy starts from
    // nothing.
    fs::remove_all(plain);
    fs::copy(TRAP_SOURCE_DIR "/levels", plain, fs::copy_options::recursive);
    // With the pictures gone the keys that name them have to go too, which the loop below does.
    fs::remove_all(plain / "sprites");
    // The comma before the key is removed with it, which keeps the JSON valid: {"a": 1, "sprite":
    // "x.json"} becomes {"a": 1 }. A comma after the value stays and separates the neighbours.
    const std::regex spriteKey(R"(,\s*"sprite"\s*:\s*"[^"]*"\s*)");
    int stripped = 0;
    for (const auto& entry : fs::recursive_directory_iterator(plain)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // The extra parentheses keep this from being read as a function declaration; the empty
        // braces are the end-of-stream iterator.
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // Closed first, because the same path is opened for writing below.
        in.close();
        std::string out = std::regex_replace(text, spriteKey, " ");
        if (out != text) ++stripped;
        // The temporary stream is flushed and closed at the end of this statement, before the
        // replay reads the file.
        std::ofstream(entry.path()) << out;
    }
    // Guards against a pattern that matches nothing, which would leave the sprite keys in both
    // campaigns.
    ASSERT_GE(stripped, 2) << "the player template and level 2 name sprites";
    // Both runs share every option except the folder, so a difference in the dumps can come only
    // from the campaign files.
    auto play = [](const std::string& dir) {
        HeadlessOptions o;
        o.campaignDir = dir;
        o.scene = "Level2";
        o.frames = 520;
        o.dumpEvery = 30;
        o.inputFile = replayScript("hazards", "level02_walkthrough.json");
        return runHeadless(o);
    };
    HeadlessResult with = play(TRAP_SOURCE_DIR "/levels");
    HeadlessResult without = play(plain.string());
    // Removed before the checks below, since a failing ASSERT leaves the function at once.
    fs::remove_all(plain);
    ASSERT_EQ(with.exitCode, 0) << test::messagesOf(with);
    ASSERT_EQ(without.exitCode, 0) << test::messagesOf(without);
    // Equal lengths first, as the loop indexes both lists by the size of one.
    ASSERT_EQ(with.dumps.size(), without.dumps.size());
    for (std::size_t i = 0; i < with.dumps.size(); ++i)
        EXPECT_EQ(with.dumps[i], without.dumps[i]) << "dump " << i;
    // The result's single `dump` is compared apart from the periodic ones in `dumps`.
    EXPECT_EQ(with.dump, without.dump);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap
