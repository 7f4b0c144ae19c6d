/*
 * Runs the Achievements behaviour in small built levels and checks what it stores, shows and
 * plays. Most tests have buildAchievementScene wire a giver object to a banner, a sound and a
 * sensor, then step the engine and read the banner, the play count and the store. The screen tests
 * use the behaviour's other mode, in which stored keys hide panels, so the keys must be set before
 * the scene starts. The land tests load one scene again and again: its objects are built anew each
 * time, while the store lives on and carries the progress.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gadgets/movers.h"
#include "hazards/hazard_scene.h"
#include "platform/engine_internal.h"
#include "progress/achievements.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A level with a banner (inactive, moved by its MoveWithTimeY on an already fired Trigger) and
// an object carrying the Achievements behaviour and its Source.
struct AchievementScene {
    Level l;
    SceneObject* banner = nullptr;
    SceneObject* giver = nullptr;
    // Starts unfired; a test fires it by setting isTrigger on its Trigger.
    SceneObject* sensor = nullptr;
    // Looked up on each call, so it follows `giver` when a scene is built again. Usable only after
    // the build has filled that pointer.
    Achievements& achievements() const { return *giver->get<Achievements>(); }
    MoveWithTimeY& bannerMover() const { return *banner->get<MoveWithTimeY>(); }
    // Counts on the giver, which carries the sound; the banner object has none.
    int bannerSounds() const { return giver->sound("banner")->playCount(); }
};

// By default the giver stands 30 units along x, so its 2 x 2 sensor is out of the player's way;
// the land tests move it to the player's start. An empty `setup` leaves the behaviour with just
// its banner and sensor.
AchievementScene buildAchievementScene(SceneBuilder& b, std::function<void(Achievements&)> setup,
                                       PlayerOptions player = {}, Vec3 giverAt = {30.0f, 0.5f, 0.0f}) {
    AchievementScene s;
    s.l = buildLevel(b, player);
    s.sensor = &addTrigger(b, "Sensor");
    // Already fired, so the banner's mover waits for nothing except the banner becoming active.
    SceneObject* always = &addTrigger(b, "Fired", true);
    ObjectBuilder banner = b.object("Banner", {.position = {0.0f, 100.0f, 0.0f}, .active = false});
    // With no gravity on the body, the vertical speed read by the tests comes from this mover. The
    // half second set here is the length of the first slide.
    banner.with<Body>({.gravityScale = 0.0f}).behaviour<MoveWithTimeY>([always](MoveWithTimeY& m) {
        m.Trigger = always;
        m.Timer = 0.5f;
    });
    s.banner = &banner.object();
    ObjectBuilder giver = b.object("Giver", {.position = giverAt});
    giver.with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true})
        .with<SoundSource>(SoundSource::Desc{.name = "banner", .clip = "preset:achievement"});
    SceneObject* g = &giver.object();
    // The sound must already be on the object when this looks it up by name, hence its place after
    // the SoundSource above.
    giver.behaviour<Source>([g](Source& src) { src.audioAchievementSource = g->sound("banner"); });
    SceneObject* bannerObject = s.banner;
    SceneObject* sensor = s.sensor;
    // Captures copies of the pointers and of `setup`, so nothing here refers to locals of this
    // function after it returns. `setup` runs last and can therefore override the links, and it is
    // tested first because calling an empty std::function throws.
    giver.behaviour<Achievements>([=](Achievements& a) {
        a.Achievement = bannerObject;
        a.Trigger = sensor;
        if (setup) setup(a);
    });
    s.giver = g;
    return s;
}

struct AchievementTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    AchievementScene s;
    // Call this once before `frames` or any use of `s`. `extra` adds objects to the same builder,
    // so it has to run before the start.
    void build(std::function<void(Achievements&)> setup, PlayerOptions player = {},
               Vec3 giverAt = {30.0f, 0.5f, 0.0f}, const std::function<void(SceneBuilder&)>& extra = {}) {
        SceneBuilder b = t.builder();
        s = buildAchievementScene(b, std::move(setup), player, giverAt);
        if (extra) extra(b);
        t.start(b);
    }
    void frames(int n = 1) { t.step(n, kDt); }
};

// The nineteen keys as the store holds them, in the order of the panels Ach1 ... Ach19.
const std::array<const char*, 19> kPanelKeys = {
    "AppleDie",  "MisslieBack", "YoungMan", "CoinDie",       "ShilaimuKiller",
    "EndDie",    "BadAppleDie", "Clever",   "HugeManKiller", "TwoBox",
    "NewLand",   "End",         "HeadIron", "AllLand",       "AllNotes",
    "BackAgain", "Yes",         "LevelDie", "SoFar",
};

// The achievements screen: nineteen panels, the key of panel i set to values[i].
struct ScreenTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    std::array<SceneObject*, 19> panels{};

    // `missingPanel` counts from 0 and leaves that panel's field null; -1 links them all.
    void build(const std::array<int, 19>& values, int missingPanel = -1) {
        // Written before the scene starts, because the screen reads the keys within the single
        // step below.
        for (std::size_t i = 0; i < values.size(); ++i) t.store().set(kPanelKeys[i], values[i]);
        SceneBuilder b = t.builder();
        for (std::size_t i = 0; i < panels.size(); ++i)
            panels[i] = &b.object("Panel" + std::to_string(i + 1)).object();
        // A local copy, since a lambda can't capture a member array by value directly.
        const auto ps = panels;
        b.object("Screen").behaviour<Achievements>([ps, missingPanel](Achievements& a) {
            a.isAchievement = true;
            // Pointers to members let a loop fill the nineteen separate fields. Their order must
            // match kPanelKeys, or a panel would be checked against another panel's key.
            const std::array<SceneObject * Achievements::*, 19> fields = {
                &Achievements::Ach1,  &Achievements::Ach2,  &Achievements::Ach3,  &Achievements::Ach4,
                &Achievements::Ach5,  &Achievements::Ach6,  &Achievements::Ach7,  &Achievements::Ach8,
                &Achievements::Ach9,  &Achievements::Ach10, &Achievements::Ach11, &Achievements::Ach12,
                &Achievements::Ach13, &Achievements::Ach14, &Achievements::Ach15, &Achievements::Ach16,
                &Achievements::Ach17, &Achievements::Ach18, &Achievements::Ach19};
            for (std::size_t i = 0; i < fields.size(); ++i)
                a.*fields[i] = static_cast<int>(i) == missingPanel ? nullptr : ps[i];
        });
        t.start(b);
        t.step(1, kDt);
    }
};

// Exactly 1 counts as earned: the panels given 2 and -1 must stay visible, just like those at 0.
TEST_F(ScreenTest, HidesExactlyThePanelsWhoseKeyHoldsOne) {
    std::array<int, 19> values{};
    values[0] = 1;
    values[4] = 2;
    values[9] = -1;
    values[17] = 1;
    values[18] = 1;
    build(values);
    for (std::size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(panels[i]->activeSelf(), values[i] != 1) << "panel " << i + 1;
}

struct EachPanel : ScreenTest, ::testing::WithParamInterface<int> {};

// Earning one key at a time exposes two swapped keys, which a test that sets many at once could
// miss.
TEST_P(EachPanel, IsHiddenByItsOwnKeyAlone) {
    const int earned = GetParam();
    std::array<int, 19> values{};
    values[earned] = 1;
    build(values);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(panels[i]->activeSelf(), i != earned) << "panel " << i + 1;
}

// The range leaves out its end, giving 0 to 18. The keys consist of letters only, so they can
// serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Keys, EachPanel, ::testing::Range(0, 19),
                         [](const auto& info) { return std::string(kPanelKeys[info.param]); });

// With every key earned and the third field null, panels 1 and 2 are hidden, the pass stops at the
// third, and panels 4 to 19 stay visible. The third object isn't linked to the screen, so it is
// not checked.
TEST_F(ScreenTest, MissingPanelOfAnEarnedAchievementStopsTheHidingOfLaterPanels) {
    std::array<int, 19> values{};
    values.fill(1);
    build(values, 2);
    EXPECT_FALSE(panels[0]->activeSelf());
    EXPECT_FALSE(panels[1]->activeSelf());
    for (std::size_t i = 3; i < panels.size(); ++i) EXPECT_TRUE(panels[i]->activeSelf()) << "panel " << i + 1;
}

struct StoredCase {
    const char* name;
    int stored;
    // Whether firing the sensor should show the banner, play its sound and store 1.
    bool banner;
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

struct ByTrigger : AchievementTest, ::testing::WithParamInterface<StoredCase> {};

TEST_P(ByTrigger, EarnsOnlyWhileTheKeyReadsZero) {
    const StoredCase& c = GetParam();
    t.store().set("Clever", c.stored);
    build([](Achievements& a) {
        a.ByTrigger = true;
        a.AchievementName = "Clever";
    });
    // Frames with the sensor unfired, to show that a key at 0 alone earns nothing.
    frames(5);
    EXPECT_FALSE(s.banner->activeSelf());
    s.sensor->get<Trigger>()->isTrigger = true;
    frames(5);
    EXPECT_EQ(s.banner->activeSelf(), c.banner);
    // The sensor stays fired for five frames, yet the sound plays once: after the first award the
    // key no longer reads 0.
    EXPECT_EQ(s.bannerSounds(), c.banner ? 1 : 0);
    // A value other than 0 is left as it was, so 2 and -1 are not overwritten with 1.
    EXPECT_EQ(t.store().get("Clever"), c.banner ? 1 : c.stored);
}

INSTANTIATE_TEST_SUITE_P(Stored, ByTrigger,
                         ::testing::Values(StoredCase{"Zero", 0, true}, StoredCase{"One", 1, false},
                                           StoredCase{"Two", 2, false}, StoredCase{"Negative", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
    const char* name;
    bool computer;
    // Expected vertical speeds: negative slides the banner in, positive sends it away. For touch
    // the two differ in size, so one can't be derived from the other.
    float down;
    float up;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

struct BannerSpeeds : AchievementTest, ::testing::WithParamInterface<ModeCase> {};

TEST_P(BannerSpeeds, SlidesDownAtOnceAndIsSentUpFourSecondsAfterTheShow) {
    const ModeCase& c = GetParam();
    build({}, {.computer = c.computer});
    frames();
    s.achievements().AchievementShow();
    // Read before any step, so the speed must be set within the AchievementShow call itself; the
    // body takes it on only as the frames run.
    EXPECT_EQ(s.bannerMover().SpeedY, c.down);
    frames(2);
    Body& body = *s.banner->get<Body>();
    EXPECT_EQ(body.velocity().y, c.down);
    t.run(1.0f, kDt);
    EXPECT_EQ(body.velocity().y, 0.0f);  // the banner's own run of 0.5 s is over
    // About 3.8 s after the show the banner still rests; the next 0.3 s carries it past the
    // four-second mark.
    t.run(2.8f, kDt);
    EXPECT_EQ(body.velocity().y, 0.0f);
    t.run(0.3f, kDt);
    EXPECT_EQ(s.bannerMover().SpeedY, c.up);
    EXPECT_EQ(body.velocity().y, c.up);
    // Longer than the 3 s that the mover's Timer then holds, so a stop at the end of that time
    // would show up here.
    t.run(5.0f, kDt);
    EXPECT_EQ(body.velocity().y, c.up);  // keeps rising; never put away
    EXPECT_EQ(s.bannerMover().Timer, 3.0f);
    EXPECT_TRUE(s.banner->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Modes, BannerSpeeds,
                         ::testing::Values(ModeCase{"Keyboard", true, -80.0f, 80.0f},
                                           ModeCase{"Touch", false, -240.0f, 200.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AchievementTest, BannerWithoutItsMoverEndsTheShowBeforeTheSound) {
    build({});
    frames();
    s.achievements().Achievement = s.l.back;  // an object without a MoveWithTimeY
    // The show breaks off inside this call and the test carries on after it, so the checks below
    // see which steps were not reached.
    EngineInternal::callHook(t.engine(), s.achievements(), "test",
                             [&] { s.achievements().AchievementShow(); });
    EXPECT_EQ(s.bannerSounds(), 0);
    // The flag is read by its name through fieldOf; it must still be false because the show ended
    // early.
    EXPECT_FALSE(fieldOf<bool>(t.engine(), s.achievements(), "isShow"));
}

// Each scene has one land area round the player's start, so the player enters it at once;
// enter(n) loads that scene as land n.
struct LandScene {
    TestEngine t{playerPhysics()};
    AchievementScene s;
    // Read by the scene function when the scene loads, so it must be set before startAt.
    int next = 0;
    // Each load runs this again and refills `s`, so pointers taken from an earlier load must not
    // be kept. It uses `t` and captures `this`: `t` must be declared before `land`, and the struct
    // must not be copied or moved.
    int land = t.addScene("Land", [this](SceneBuilder& b) {
        // A copy, so the setup keeps the land it was built for even if `next` changes later.
        const int n = next;
        s = buildAchievementScene(b,
                                  [n](Achievements& a) {
                                      a.Land1 = n == 1;
                                      a.Land2 = n == 2;
                                      a.Land3 = n == 3;
                                  },
                                  {}, {0.0f, 0.5f, 0.0f});
    });

    void enter(int n) {
        next = n;
        t.startAt(land);
        t.step(3, kDt);
    }
};

struct LandOrder {
    const char* name;
    std::array<int, 3> lands;
};
void PrintTo(const LandOrder& c, std::ostream* os) { *os << c.name; }

struct Lands : ::testing::Test, ::testing::WithParamInterface<LandOrder> {};

// For the order 3, 1, 2 the play counts are 0, 0 and 1. Each load brings a new giver whose count
// starts at zero, so the 1 belongs to the third land alone.
TEST_P(Lands, ThirdDistinctLandInAnyOrderAndSceneEarnsAllLandOnce) {
    LandScene l;
    std::vector<int> banners;
    for (int n : GetParam().lands) {
        l.enter(n);
        EXPECT_EQ(l.t.store().get("Land" + std::to_string(n)), 1);
        banners.push_back(l.s.bannerSounds());
    }
    EXPECT_EQ(banners, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(l.t.store().get("AllLand"), 1);
    // Returning to a land already visited, with AllLand stored, must not announce it a second
    // time.
    l.enter(GetParam().lands[0]);
    EXPECT_EQ(l.s.bannerSounds(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, Lands,
                         ::testing::Values(LandOrder{"OneTwoThree", {1, 2, 3}},
                                           LandOrder{"ThreeOneTwo", {3, 1, 2}},
                                           LandOrder{"TwoThreeOne", {2, 3, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LandsAgain, SameLandTwiceDoesNotCountAsAnother) {
    LandScene l;
    // Four entries but two different lands; counting entries instead of lands would already reach
    // three at the third.
    for (int n : {1, 2, 2, 1}) l.enter(n);
    EXPECT_EQ(l.t.store().get("AllLand"), 0);
    EXPECT_EQ(l.t.store().get("Land3"), 0);
}

TEST_F(AchievementTest, LandAreaIgnoresAnyoneButThePlayer) {
    SceneObject* crate = nullptr;
    build([](Achievements& a) { a.Land1 = true; }, {}, {30.0f, 0.5f, 0.0f},
          [&crate](SceneBuilder& b) {
              // Placed at the giver's own position and without gravity, so it starts inside the
              // sensor and stays there.
              crate = &b.object("Crate", {.tag = "Box", .position = {30.0f, 0.5f, 0.0f}})
                           .with<Body>({.gravityScale = 0.0f})
                           .with<Collider>({.size = {0.5f, 0.5f}})
                           .object();
          });
    frames(3);
    EXPECT_EQ(t.store().get("Land1"), 0);
    crate->setTag("Player");  // the same contact, now from a "Player"
    // Switching the crate off and on, with a frame in between, makes its contact with the sensor
    // begin anew under the new tag.
    crate->deactivate();
    frames();
    crate->activate();
    frames(2);
    EXPECT_EQ(t.store().get("Land1"), 1);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
