#include <gtest/gtest.h>

#include <thread>

#include "presentation/probe.h"

namespace trap::test {
namespace {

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
    sdk.join();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(t->adverts().showing());
}

TEST(Adverts, ARewardWithoutAHandlerIsHarmless) {
    Adverts adverts;
    adverts.setRewardHandler({});
    EXPECT_TRUE(adverts.reward());
}

}  // namespace
}  // namespace trap::test
