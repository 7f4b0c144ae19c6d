/*
 * Teleports tagged visitors into and out of a sensor area and checks which flags its Trigger
 * raises, keeps and clears. A table covers the tags with and without `usefal`, comparing all five
 * flags at once through a Flags value taken by flagsOf(). Single tests then cover repeated visits,
 * two player colliders, preset flags, isTriggered() and the registered fields. A scene is started
 * before a visitor moves, and stepped after a move before the flags are read.
 */
#include <gtest/gtest.h>

#include "triggers/trigger.h"
#include "triggers/trigger_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The five flags the area sets, as a compact value for tables.
struct Flags {
    bool isTrigger = false;
    bool nowTrigger = false;
    bool EnemyIsTrigger = false;
    bool EnemyNowTrigger = false;
    bool AttactTrigger = false;
    // The defaulted comparison picks up a new flag by itself, but the printer below and flagsOf()
    // must be extended by hand.
    friend bool operator==(const Flags&, const Flags&) = default;
    // GoogleTest prints values with this operator, so a failed row shows the flags by name and not
    // as raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const Flags& f) {
        return os << "{isTrigger " << f.isTrigger << ", nowTrigger " << f.nowTrigger << ", EnemyIsTrigger "
                  << f.EnemyIsTrigger << ", EnemyNowTrigger " << f.EnemyNowTrigger << ", AttactTrigger "
                  << f.AttactTrigger << "}";
    }
};

// The values are matched by position and are all bool, so a swapped pair would still compile; keep
// the order of the Flags members.
Flags flagsOf(const Trigger& t) {
    return {t.isTrigger, t.nowTrigger, t.EnemyIsTrigger, t.EnemyNowTrigger, t.AttactTrigger};
}

// `inside` is expected while the visitor is in the area, `afterExit` once it has left.
struct AreaCase {
    const char* name;
    const char* tag;
    bool usefal;
    Flags inside;
    Flags afterExit;
};

class TriggerAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(TriggerAreaTest, EntryAndExitSetTheFlagsOfTheTag) {
    const AreaCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& area = triggerArea(b, "Area", {}, c.usefal);
    SceneObject& v = visitor(b, "Visitor", c.tag);
    t.start(b);
    t.step();
    // Stops here if a flag is already up, since the later checks could then pass without any
    // entry.
    ASSERT_EQ(flagsOf(area), Flags{});
    moveTo(v, {});
    t.step(2);
    EXPECT_EQ(flagsOf(area), c.inside);
    moveTo(v, kFarAway);
    t.step(2);
    EXPECT_EQ(flagsOf(area), c.afterExit);
}

// Flags not named in a row are expected false. The Player and Enemy rows keep their latch after
// the exit and lose the presence flag; an attack has a latch alone. With `usefal` set, the player
// and the enemy change nothing but the attack still counts.
INSTANTIATE_TEST_SUITE_P(
    Tags, TriggerAreaTest,
    ::testing::Values(
        AreaCase{"Player", "Player", false, {.isTrigger = true, .nowTrigger = true}, {.isTrigger = true}},
        AreaCase{"Enemy",
                 "Enemy",
                 false,
                 {.EnemyIsTrigger = true, .EnemyNowTrigger = true},
                 {.EnemyIsTrigger = true}},
        AreaCase{"PlayerAttact", "PlayerAttact", false, {.AttactTrigger = true}, {.AttactTrigger = true}},
        AreaCase{"PlayerIgnoredWhenUsefal", "Player", true, {}, {}},
        AreaCase{"EnemyIgnoredWhenUsefal", "Enemy", true, {}, {}},
        AreaCase{
            "AttackCountsWhenUsefal", "PlayerAttact", true, {.AttactTrigger = true}, {.AttactTrigger = true}},
        AreaCase{"Untagged", "Untagged", false, {}, {}}, AreaCase{"OtherTag", "Coin", false, {}, {}}),
    [](const ::testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

TEST(TriggerTest, PlayerInAndOutTwiceKeepsTheLatchAndFollowsPresence) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& area = triggerArea(b, "Area");
    SceneObject& player = visitor(b, "Player", "Player");
    t.start(b);
    // The second round starts with the latch already up and shows that presence still rises and
    // falls with the visits.
    for (int round = 0; round < 2; ++round) {
        moveTo(player, {});
        t.step(2);
        EXPECT_TRUE(area.isTrigger);
        EXPECT_TRUE(area.nowTrigger);
        moveTo(player, kFarAway);
        t.step(2);
        EXPECT_TRUE(area.isTrigger);
        EXPECT_FALSE(area.nowTrigger);
    }
}

// Presence is a flag and not a count: `two` is still inside at x 0.5 when the exit of `one` clears
// it.
TEST(TriggerTest, FirstOfTwoPlayerCollidersLeavingClearsPresence) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& area = triggerArea(b, "Area");
    SceneObject& one = visitor(b, "PlayerBody", "Player");
    SceneObject& two = visitor(b, "PlayerFeet", "Player", {-50.0f, 10.0f, 0.0f});
    t.start(b);
    moveTo(one, {-0.5f, 0.0f, 0.0f});
    moveTo(two, {0.5f, 0.0f, 0.0f});
    t.step(2);
    ASSERT_TRUE(area.nowTrigger);
    moveTo(one, kFarAway);
    t.step(2);
    EXPECT_FALSE(area.nowTrigger);
    EXPECT_TRUE(area.isTrigger);
}

TEST(TriggerTest, LevelDataFlagsStandUntilSomethingEnters) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder o = sensorArea(b, "Area");
    // Both presence flags are preset with nobody in the area. The attack's entry and exit raise
    // AttactTrigger and leave these two as they were.
    o.behaviour<Trigger>([](Trigger& tr) {
        tr.nowTrigger = true;
        tr.EnemyNowTrigger = true;
    });
    SceneObject& attack = visitor(b, "Hit", "PlayerAttact");
    t.start(b);
    moveTo(attack, {});
    t.step(2);
    moveTo(attack, kFarAway);
    t.step(2);
    Trigger& area = *o->get<Trigger>();
    EXPECT_TRUE(area.nowTrigger);
    EXPECT_TRUE(area.EnemyNowTrigger);
    EXPECT_TRUE(area.AttactTrigger);
}

TEST(TriggerTest, IsTriggeredReadsTheLatchAtEachCallAndAbortsNamingAMissingLinkOrTrigger) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& area = triggerArea(b, "Area");
    SceneObject& bare = b.object("Bare").object();
    SceneObject& player = visitor(b, "Player", "Player");
    t.start(b);
    SceneObject* link = &area.object();
    EXPECT_FALSE(isTriggered(link, "Trigger"));
    moveTo(player, {});
    t.step(2);
    EXPECT_TRUE(isTriggered(link, "Trigger"));
    // Clearing the latch by hand shows that isTriggered() reads it anew and does not remember its
    // earlier answer.
    area.isTrigger = false;
    EXPECT_FALSE(isTriggered(link, "Trigger"));
    // The cast gives both list entries the same type, which the loop needs to deduce one. The
    // first case has no object, the second an object without a Trigger.
    for (SceneObject* missing : {static_cast<SceneObject*>(nullptr), &bare}) {
        try {
            (void)isTriggered(missing, "FalseTrigger");
            ADD_FAILURE() << "no abort";
        } catch (const HookAborted& a) {
            // The exception carries the name passed by the caller, so an abort tells which link
            // was at fault.
            EXPECT_EQ(a.what, "FalseTrigger");
        }
    }
}

TEST(TriggerTest, RegisteredWithItsSixPublicFlagsInOrder) {
    TestEngine t;
    const TypeInfo* type = t.engine().registry().find("Trigger");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& f : type->fields) {
        names.push_back(f.name);
        EXPECT_EQ(f.access, Access::Public) << f.name;
        EXPECT_EQ(f.kind, FieldKind::Bool) << f.name;
    }
    // Comparing the whole list checks the number and the order of the fields as well as their
    // names.
    EXPECT_EQ(names, (std::vector<std::string>{"isTrigger", "nowTrigger", "EnemyIsTrigger", "EnemyNowTrigger",
                                               "AttactTrigger", "usefal"}));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
