/*
 * Checks that a tree counts attacks, starts to fall at the fourth and picks the side it falls to.
 * The fixture puts a Tree and a Rotate on one object and gives both the same sensor: the Tree sets
 * that trigger when it has been hit enough, and the Rotate turns the trunk about its pivot once it
 * is set. The tests strike with an attack area, then step time and read the hit count, the trigger
 * and the angle.
 */
#include <gtest/gtest.h>

#include <string>

#include "gadgets/movers.h"
#include "hazards/hazard_scene.h"
#include "hazards/tree.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The sign of rotateSpeed and that of the final turn go together: +40 ends near +80 degrees, to
// the left, and -40 near -80, to the right.
struct SideCase {
    const char* name;
    float playerX;  // the tree stands at x 3
    float rotateSpeed;
    float turnSign;  // of its rotation once fallen: + counter-clockwise (to the left)
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

// A tree 4 high standing on its pivot at (3, 0), its Rotate turning clockwise (to the right)
// at RotateSpeed -40 for 2 s, and the player's attack area on its trunk.
struct TreeTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* tree = nullptr;
    SceneObject* sensor = nullptr;
    SceneObject* hit = nullptr;

    // number is the hit count the tree starts with. With linked false the Tree gets no trigger
    // while the Rotate keeps its own, so hits can be counted without starting a fall. One frame
    // has already run when this returns.
    Tree& build(float playerX = 0.0f, int number = 0, bool linked = true) {
        SceneBuilder b = t.builder();
        l = buildLevel(b, {.position = {playerX, 0.5f, 0.0f}});
        sensor = &addTrigger(b);
        SceneObject* pivot = &b.object("Pivot", {.position = {3.0f, 0.0f, 0.0f}}).object();
        ObjectBuilder o = b.object("Tree", {.position = {3.0f, 2.0f, 0.0f}});
        // Without gravity and with its body frozen, the trunk is not moved by physics, so a
        // changed angle comes from the Rotate.
        o.with<Body>({.gravityScale = 0.0f, .constraints = Constraints::FreezeAll})
            .with<Collider>({.size = {0.6f, 4.0f}, .isSensor = true});
        SceneObject* s = sensor;
        o.behaviour<Rotate>([s, pivot](Rotate& r) {
            r.Trigger = s;
            // 40 degrees a second for 2 s makes a full fall of 80 degrees, the angle that the side
            // cases expect.
            r.Timer = 2.0f;
            r.Point = pivot;
            r.v3 = {0.0f, 0.0f, 1.0f};
            r.RotateSpeed = -40.0f;
        });
        o.behaviour<Tree>([s, number, linked](Tree& tr) {
            tr.Trigger = linked ? s : nullptr;
            tr.Number = number;
        });
        tree = &o.object();
        hit = &addHitArea(b, {3.0f, 1.5f, 0.0f});
        t.start(b);
        frames();
        return *tree->get<Tree>();
    }
    void frames(int n = 1) { t.step(n, kDt); }
    void strike() {
        // The second frame, with the area gone, ends the contact so that the next strike counts as
        // a separate hit.
        hit->activate();
        frames();
        hit->deactivate();
        frames();
    }
    bool falling() { return sensor->get<Trigger>()->isTrigger; }
    float angle() { return tree->transform().rotation(); }
};

class TreeHits : public TreeTest, public ::testing::WithParamInterface<int> {};

TEST_P(TreeHits, FallsAtTheFourthHitOnly) {
    const int hits = GetParam();
    Tree& tr = build();
    for (int i = 0; i < hits; ++i) strike();
    EXPECT_EQ(tr.Number, hits);
    // The row with five hits shows that a hit during the fall neither cancels nor resets it.
    EXPECT_EQ(falling(), hits >= 4);
    t.run(0.5f, kDt);
    if (hits >= 4) {
        // At 40 degrees a second, half a second gives about 20 degrees, so 10 leaves room for a
        // late start and still rules out a tree at rest.
        EXPECT_GT(angle(), 10.0f);  // towards the player, on its left
    } else {
        EXPECT_EQ(angle(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Hits, TreeHits, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_F(TreeTest, TheFourthHitStartsTheFallInTheFrameItLands) {
    build();
    for (int i = 0; i < 3; ++i) strike();
    // Switches the area on by hand because strike() runs two frames, which would hide a fall that
    // starts one frame late.
    hit->activate();
    frames();
    EXPECT_TRUE(falling());
}

class TreeSide : public TreeTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(TreeSide, FallsTowardsAPlayerOnItsLeftElseAsItsLevelDataSays) {
    const SideCase& c = GetParam();
    build(c.playerX);
    for (int i = 0; i < 4; ++i) strike();
    // Mirrors the player's x after the fall has begun. From 6 it goes to -6, left of the tree, so
    // a side chosen afresh in each frame would now flip the speed to +40. From 0 it stays where it
    // is.
    l.p.player->transform().setPosition({-c.playerX, 0.5f, 0.0f});  // the side is chosen once
    // Runs longer than the 2 s of the Rotate's timer, so the angle is read after the fall has
    // ended.
    t.run(2.5f, kDt);
    EXPECT_EQ(tree->get<Rotate>()->RotateSpeed, c.rotateSpeed);
    EXPECT_NEAR(angle(), c.turnSign * 80.0f, 2.0f);
}

// The player at the tree's own x is the boundary case: it does not count as left, so the speed
// from the level data is kept.
INSTANTIATE_TEST_SUITE_P(Cases, TreeSide,
                         ::testing::Values(SideCase{"PlayerOnTheLeft", 0.0f, 40.0f, 1.0f},
                                           SideCase{"PlayerOnTheRight", 6.0f, -40.0f, -1.0f},
                                           SideCase{"PlayerAtTheTreesX", 3.0f, -40.0f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeTest, CountsOnAfterTheFall) {
    Tree& tr = build();
    for (int i = 0; i < 6; ++i) strike();
    EXPECT_EQ(tr.Number, 6);
}

TEST_F(TreeTest, ATreeWithFourHitsInItsLevelDataFallsInItsFirstFrame) {
    // build() steps a single frame, so the trigger must be set in that frame, with no strike at
    // all.
    build(0.0f, 4);
    EXPECT_TRUE(falling());
}

TEST_F(TreeTest, WithoutItsTriggerItNeverFalls) {
    // Four strikes are enough for a fall, so the count of 4 with the trigger still off shows that
    // the missing link is what prevents it.
    Tree& tr = build(0.0f, 0, false);
    for (int i = 0; i < 4; ++i) strike();
    t.run(1.0f, kDt);
    EXPECT_EQ(tr.Number, 4);
    EXPECT_EQ(angle(), 0.0f);
    EXPECT_FALSE(falling());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
