/*
 * Checks when a reward report from an advert pays the game. A request puts the advert up, a
 * dismiss takes it down, and a report made on the engine's thread while it shows runs the handler
 * and closes it. A report from another thread returns false and leaves the advert up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "presentation/probe.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

TEST(Adverts, TheRewardReachesTheGameOnTheMainThread) {
    PresentationEngine t;
    int rewards = 0;
    t->adverts().setRewardHandler([&] { ++rewards; });
    t->adverts().request();
    EXPECT_TRUE(t->adverts().showing());
    EXPECT_EQ(t->adverts().requests(), 1);

    EXPECT_TRUE(t->adverts().reward());
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(t->adverts().showing());
}

TEST(Adverts, ARewardFromAnotherThreadIsDropped) {
    PresentationEngine t;
    int rewards = 0;
    t->adverts().setRewardHandler([&] { ++rewards; });
    t->adverts().request();
    bool delivered = true;
    std::thread sdk([&] { delivered = t->adverts().reward(); });
    // The join comes before the checks, so the write to delivered has finished when it is read.
    sdk.join();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(t->adverts().showing());
}

TEST(Adverts, ARewardWithoutAHandlerIsHarmless) {
    Adverts adverts;
    // Calling an empty std::function throws, so the report must get past a missing handler and
    // still return true.
    adverts.setRewardHandler({});
    adverts.request();
    EXPECT_TRUE(adverts.reward());
}

// What happens to the advert before the reward report, and whether the report pays.
struct RewardCase {
    const char* name;
    std::function<void(Adverts&)> before;
    bool pays;
};
// GoogleTest finds this overload by its name and prints the case name in a failure.
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

const RewardCase kRewardCases[] = {
    {"NoAdvertAskedFor", [](Adverts&) {}, false},
    {"AskedForThenDismissed",
     [](Adverts& a) {
         a.request();
         a.dismiss();
     },
     false},
    {"AskedFor", [](Adverts& a) { a.request(); }, true},
    {"AskedForTwiceShowsOnce",
     [](Adverts& a) {
         a.request();
         a.request();
     },
     true},
    {"AlreadyPaid",
     [](Adverts& a) {
         a.request();
         a.reward();
     },
     false},
    {"AskedForAgainAfterADismiss",
     [](Adverts& a) {
         a.request();
         a.dismiss();
         a.request();
     },
     true},
};

class RewardRules : public ::testing::TestWithParam<RewardCase> {};

TEST_P(RewardRules, OnlyAnAdvertAskedForAndShowingPaysAndAnyOtherReportIsNoted) {
    const RewardCase& c = GetParam();
    PresentationEngine t;
    int rewards = 0;
    t->adverts().setRewardHandler([&] { ++rewards; });
    c.before(t->adverts());
    // AlreadyPaid earns one reward during its setup, so the count goes 0, 1, 1 and the difference
    // after this snapshot is 0, as its false asks.
    const int before = rewards;
    EXPECT_EQ(t->adverts().reward(), c.pays);
    EXPECT_EQ(rewards - before, c.pays ? 1 : 0);
    EXPECT_FALSE(t->adverts().showing()) << "a paid advert is closed; a dropped report leaves none up";
    EXPECT_EQ(t->log().contains("adverts: a reward with no advert asked for and showing was dropped"),
              !c.pays);
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, RewardRules, ::testing::ValuesIn(kRewardCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
