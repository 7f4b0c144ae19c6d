// Coins, keys and doors through the engine: who may take them, the sounds, what stays in the
// scene, and the hidden key remembered in the store across a reload and a second program run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "platform/reflect.h"
#include "platform/store.h"
#include "progress/collectibles_support.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// ---- Coin ----

struct CoinCase {
    const char* tag;
    bool taken;
};

class CoinTest : public ::testing::TestWithParam<CoinCase> {};

// The visitor carries the case's tag and is moved onto the origin, where the coin's sensor area
// lies. The coin's own state and the play count of the shared sound then show whether the touch
// counted.
TEST_P(CoinTest, OnlyThePlayerTakesTheCoinWithOneSound) {
    const CoinCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    // The coin below is given no link to this object. It finds it by the tag "CoinSound", so the
    // tag matters here and the name "Sounds" does not.
    ObjectBuilder hub = b.object("Sounds", {.tag = "CoinSound", .position = {0.0f, 80.0f, 0.0f}});
    addSounds(hub, {{"coin", &Source::audioCoinSource}});
    ObjectBuilder coin = sensorArea(b, "Coin", {});
    coin.behaviour<progress::Coin>();
    SceneObject& v = visitor(b, "Visitor", c.tag);
    t.start(b);
    t.step();
    EXPECT_EQ(coin->get<progress::Coin>()->CoinSound, &hub.object()) << "found by its tag at creation";
    moveTo(v, {});
    // Thirty frames on the same spot is far more than one contact needs. A taken coin must still
    // have sounded exactly once at the end, and a refused one not at all.
    t.step(30);
    EXPECT_EQ(coin->activeSelf(), !c.taken);
    EXPECT_EQ(hub->sound("coin")->playCount(), c.taken ? 1 : 0);
}

// "PlayerAttact" begins with "Player", so this case fails if the coin compares only the start of
// the tag.
INSTANTIATE_TEST_SUITE_P(Visitors, CoinTest,
                         ::testing::Values(CoinCase{"Player", true}, CoinCase{"Enemy", false},
                                           CoinCase{"Coin", false}, CoinCase{"PlayerAttact", false}));

// No object here carries the tag "CoinSound", so the coin's lookup has nothing to find. The
// player's touch does reach the coin, but the sound comes before the coin's removal, and the
// pickup ends there.
TEST(CoinTest, WithoutACoinSoundObjectTheCoinStays) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder coin = sensorArea(b, "Coin", {});
    coin.behaviour<progress::Coin>();
    SceneObject& v = visitor(b, "Visitor", "Player");
    t.start(b);
    t.step();
    moveTo(v, {});
    t.step(5);
    EXPECT_TRUE(coin->activeSelf()) << "the hook ends at the missing sound, before the coin goes";
}

// ---- Key and Door ----

TEST(KeyDoorTest, DoorBeforeTheKeyStaysShutAndOpensAtTheNextBumpAfterIt) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // The key lies ten units from the door, so the player can meet either one without touching the
    // other. That lets the test bump the door first, then fetch the key, then bump again.
    progress::Key& key = addKey(b, "Key", {10.0f, 0.0f, 0.0f});
    SceneObject& hub = doorHub(b);
    progress::Door& door = addDoor(b, "Door", {0.0f, 0.0f, 0.0f}, &key.object(), &hub);
    SceneObject& player = visitor(b, "Player", "Player");
    t.start(b);
    t.step();

    // A spot just left of the door's centre, used throughout these tests for a bump. At this point
    // GetKey is still false, so the door must neither go nor sound.
    visit(t, player, {-0.6f, 0.0f, 0.0f});
    EXPECT_TRUE(door.object().activeSelf());
    EXPECT_EQ(hub.sound("door")->playCount(), 0);

    visit(t, player, {10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(key.GetKey);
    EXPECT_TRUE(key.object().activeSelf()) << "doors still read GetKey";
    // A taken key is put out of play by switching off its renderer and collider. Deactivating the
    // object instead would fail the active check above.
    EXPECT_FALSE(key.object().get<Renderer>()->enabled());
    EXPECT_FALSE(key.object().get<Collider>()->enabled());
    EXPECT_EQ(key.object().sound("coin")->playCount(), 1);
    // The store gives 0 for a name that was never written, so this holds as long as the ordinary
    // key's pickup leaves "HideKey" alone.
    EXPECT_EQ(t.store().get("HideKey"), 0) << "an ordinary key is not remembered";

    visit(t, player, {-0.6f, 0.0f, 0.0f});
    EXPECT_FALSE(door.object().activeSelf());
    EXPECT_EQ(hub.sound("door")->playCount(), 1);
}

TEST(KeyDoorTest, KeyWithoutItsSoundIsTakenButStaysInSight) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // Built by hand instead of with addKey, so that the key has everything but a "coin" sound. The
    // pickup sets GetKey, then plays the sound, then hides the key, so the missing sound leaves it
    // taken but still visible and solid to the sensor.
    ObjectBuilder k = b.object("Key", {.position = {10.0f, 0.0f, 0.0f}});
    k.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true}).with<Renderer>();
    k.behaviour<progress::Key>();
    SceneObject& hub = doorHub(b);
    progress::Door& door = addDoor(b, "Door", {}, &k.object(), &hub);
    SceneObject& player = visitor(b, "Player", "Player");
    t.start(b);
    t.step();
    visit(t, player, {10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(k->get<progress::Key>()->GetKey) << "taken before the sound is reached";
    EXPECT_TRUE(k->get<Renderer>()->enabled());
    EXPECT_TRUE(k->get<Collider>()->enabled());
    // The door asks only for GetKey on the linked key. It opens here although the key's renderer
    // and collider are still on.
    visit(t, player, {-0.6f, 0.0f, 0.0f});
    EXPECT_FALSE(door.object().activeSelf());
}

// The hidden key records its pickup last: one without a box collider is taken and goes out of
// sight, but its pickup is not remembered.
TEST(KeyDoorTest, HiddenKeyWithoutABoxColliderIsNotRemembered) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder k = b.object("Key", {.position = {10.0f, 0.0f, 0.0f}});
    // A circle takes the place of the usual box. The pickup gets through GetKey, the sound and the
    // renderer, and stops at the box collider, one step short of writing "HideKey".
    k.with<Collider>({.shape = ShapeKind::Circle, .radius = 0.5f, .isSensor = true}).with<Renderer>();
    addSounds(k, {{"coin", &Source::audioCoinSource}});
    k.behaviour<progress::Key>([](progress::Key& key) { key.HideKey = true; });
    SceneObject& player = visitor(b, "Player", "Player");
    t.start(b);
    t.step();
    visit(t, player, {10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(k->get<progress::Key>()->GetKey);
    EXPECT_EQ(k->sound("coin")->playCount(), 1);
    EXPECT_FALSE(k->get<Renderer>()->enabled());
    EXPECT_EQ(t.store().get("HideKey"), 0);
}

TEST(KeyDoorTest, OnlyThePlayerTakesTheKeyAndBumpsTheDoor) {
    TestEngine t;
    SceneBuilder b = t.builder();
    progress::Key& key = addKey(b, "Key", {10.0f, 0.0f, 0.0f});
    SceneObject& hub = doorHub(b);
    progress::Door& door = addDoor(b, "Door", {}, &key.object(), &hub);
    SceneObject& enemy = visitor(b, "Enemy", "Enemy");
    t.start(b);
    t.step();
    visit(t, enemy, {10.0f, 0.0f, 0.0f});
    EXPECT_FALSE(key.GetKey);
    // Set by hand so that the next bump tests the visitor's tag alone. With GetKey still false,
    // the door would stay shut for the player as well, and the check would prove nothing about the
    // enemy.
    key.GetKey = true;
    visit(t, enemy, {-0.6f, 0.0f, 0.0f});
    EXPECT_TRUE(door.object().activeSelf());
}

// The hidden door, by the stored "HideKey" and whether its own ordinary key was taken.
struct HiddenDoorCase {
    // The value put in the store under "HideKey" before the scene starts. Only 1 opens the door; 0
    // and 2 both leave it shut.
    int stored;
    // Forced into GetKey of the ordinary key linked to the door. It never opens the hidden door;
    // it only decides, with 0 in the store, whether the sign appears.
    bool linkedKeyTaken;
    bool opens;
    bool showsObj;
};

class HiddenDoorTest : public ::testing::TestWithParam<HiddenDoorCase> {};

TEST_P(HiddenDoorTest, OpensForTheStoredKeyOnly) {
    const HiddenDoorCase& c = GetParam();
    TestEngine t;
    t.store().set("HideKey", c.stored);
    SceneBuilder b = t.builder();
    progress::Key& key = addKey(b, "Key", {10.0f, 0.0f, 0.0f});
    SceneObject& hub = doorHub(b);
    // The sign starts inactive, so finding it active at the end means a bump switched it on.
    SceneObject& sign = b.object("Sign", {.position = {0.0f, 60.0f, 0.0f}, .active = false});
    progress::Door& door = addDoor(b, "Door", {}, &key.object(), &hub, true, &sign);
    SceneObject& player = visitor(b, "Player", "Player");
    t.start(b);
    t.step();
    key.GetKey = c.linkedKeyTaken;
    // The second bump checks that nothing repeats or changes: an opened door has still sounded
    // only once, and a shut one stays shut with the sign as the first bump left it.
    for (int bump = 0; bump < 2; ++bump) visit(t, player, {-0.6f, 0.0f, 0.0f});
    EXPECT_EQ(door.object().activeSelf(), !c.opens);
    EXPECT_EQ(hub.sound("door")->playCount(), c.opens ? 1 : 0);
    EXPECT_EQ(sign.activeSelf(), c.showsObj);
}

// With 0 stored, a taken linked key brings up the sign and the door stays shut. With 1 stored, the
// door opens whether or not the linked key was taken, and no sign appears. With 2 stored neither
// happens, even though the linked key was taken.
INSTANTIATE_TEST_SUITE_P(Cases, HiddenDoorTest,
                         ::testing::Values(HiddenDoorCase{0, false, false, false},
                                           HiddenDoorCase{0, true, false, true},
                                           HiddenDoorCase{1, false, true, false},
                                           HiddenDoorCase{1, true, true, false},
                                           HiddenDoorCase{2, true, false, false}));

// A door whose DoorSource is empty: the ordinary door goes before its sound, so it still opens;
// the hidden door plays its sound first, so it stays shut.
struct SilentDoorCase {
    bool hidden;
    bool opens;
};

class SilentDoorTest : public ::testing::TestWithParam<SilentDoorCase> {};

TEST_P(SilentDoorTest, MissingSoundHubEndsTheBumpWhereTheSoundIs) {
    const SilentDoorCase& c = GetParam();
    TestEngine t;
    // Together with GetKey set below, this meets the opening condition of both kinds of door. The
    // missing sound hub is then the one thing that can keep a door shut.
    t.store().set("HideKey", 1);
    SceneBuilder b = t.builder();
    progress::Key& key = addKey(b, "Key", {10.0f, 0.0f, 0.0f});
    progress::Door& door = addDoor(b, "Door", {}, &key.object(), nullptr, c.hidden);
    SceneObject& player = visitor(b, "Player", "Player");
    t.start(b);
    t.step();
    key.GetKey = true;
    visit(t, player, {-0.6f, 0.0f, 0.0f});
    EXPECT_EQ(door.object().activeSelf(), !c.opens);
}

INSTANTIATE_TEST_SUITE_P(Doors, SilentDoorTest,
                         ::testing::Values(SilentDoorCase{false, true}, SilentDoorCase{true, false}));

TEST(HiddenKeyTest, TakenKeyIsRememberedAcrossAReload) {
    TestEngine t;
    // The room is registered as a building function, so each startAt builds it afresh while the
    // engine's store lives on. That is what makes the second start below a reload.
    const int room = t.addScene("Room", [](SceneBuilder& b) {
        addKey(b, "HiddenKey", {}, true);
        visitor(b, "Player", "Player");
    });
    t.startAt(room);
    t.step();
    moveTo(*t.scene().findByName("Player"), {});
    t.step(3);
    EXPECT_EQ(t.store().get("HideKey"), 1);

    t.startAt(room);
    t.step(2);
    // Looked up again after the restart, because the second start has built a new key object.
    SceneObject& key = *t.scene().findByName("HiddenKey");
    EXPECT_FALSE(key.get<progress::Key>()->GetKey) << "GetKey lives for one scene";
    EXPECT_FALSE(key.get<Renderer>()->enabled());
    EXPECT_FALSE(key.get<Collider>()->enabled());
    // The player is put right on top of the key. With the collider off there is no contact, so
    // GetKey stays false and the new key's sound count stays at 0.
    moveTo(*t.scene().findByName("Player"), {});
    t.step(3);
    EXPECT_FALSE(key.get<progress::Key>()->GetKey) << "untouchable";
    EXPECT_EQ(key.sound("coin")->playCount(), 0);
}

// The key is hidden at the start only for a stored 1. With 2 in the store its renderer and
// collider must both stay on.
TEST(HiddenKeyTest, StoredValueOtherThanOneLeavesTheKeyInPlay) {
    TestEngine t;
    t.store().set("HideKey", 2);
    SceneBuilder b = t.builder();
    progress::Key& key = addKey(b, "HiddenKey", {}, true);
    t.start(b);
    t.step(2);
    EXPECT_TRUE(key.object().get<Renderer>()->enabled());
    EXPECT_TRUE(key.object().get<Collider>()->enabled());
}

// Two program runs on one store file: the first takes the hidden key, the second meets a hidden
// door in another scene that opens at the first bump.
TEST(HiddenKeyTest, SecondRunOfTheProgramOpensTheHiddenDoor) {
    // The process id in the directory name keeps test processes that run at the same time from
    // sharing one store file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trapworks-hidden-key-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "store.json").string();
    {
        // This engine lives in its own block, so it is destroyed before the second one opens the
        // same file. The file is then the only thing that passes between the two runs.
        Engine first({}, std::make_unique<FileStore>(path), std::make_unique<RecordingSoundBackend>());
        installGame(first);
        SceneBuilder b(first);
        addKey(b, "HiddenKey", {}, true);
        SceneObject& player = visitor(b, "Player", "Player");
        first.setScene(b.finish());
        first.frame(TestEngine::kFrame);
        moveTo(player, {});
        for (int k = 0; k < 3; ++k) first.frame(TestEngine::kFrame);
    }
    Engine second({}, std::make_unique<FileStore>(path), std::make_unique<RecordingSoundBackend>());
    installGame(second);
    // Checked before the second engine has any scene, so the 1 can only have come from the file.
    EXPECT_EQ(second.store().get("HideKey"), 1);
    SceneBuilder b(second);
    progress::Key& key = addKey(b, "HiddenKey", {10.0f, 0.0f, 0.0f}, true);
    SceneObject& hub = doorHub(b);
    // The linked key is null on purpose: with HideDoor set, the door goes by the stored value, and
    // the first bump must open it without any key object to ask.
    progress::Door& door = addDoor(b, "HiddenDoor", {}, nullptr, &hub, true);
    SceneObject& player = visitor(b, "Player", "Player");
    second.setScene(b.finish());
    second.frame(TestEngine::kFrame);
    moveTo(player, {-0.6f, 0.0f, 0.0f});
    for (int k = 0; k < 3; ++k) second.frame(TestEngine::kFrame);
    EXPECT_FALSE(door.object().activeSelf()) << "no linked key needed";
    EXPECT_EQ(hub.sound("door")->playCount(), 1);
    EXPECT_FALSE(key.object().get<Renderer>()->enabled());
    // The EXPECT checks above do not return from the test when they fail, so the directory is
    // removed then too.
    std::filesystem::remove_all(dir);
}

// ---- registration ----

class CollectibleRegistrationTest : public ::testing::TestWithParam<RegistrationCase> {};

// Each case gives a type name, its fields as "name:kind" in the order they are declared, and its
// callable methods. Renaming, reordering or retyping a registered field means changing its case
// here.
TEST_P(CollectibleRegistrationTest, FieldsInDeclarationOrderWithTheirKindsAndMethods) {
    TestEngine t;
    expectRegistered(t.engine(), GetParam());
}

// The last argument names each case after its type, so a failure reads as "Door" or "Note" instead
// of an index. Such names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, CollectibleRegistrationTest,
    ::testing::Values(RegistrationCase{"Coin", {"CoinSound:object"}, {}},
                      RegistrationCase{"Key", {"GetKey:bool", "HideKey:bool"}, {}},
                      RegistrationCase{
                          "Door", {"Key:object", "obj:object", "HideDoor:bool", "DoorSource:object"}, {}},
                      RegistrationCase{"Note",
                                       {"Note1:bool", "Note2:bool", "Note3:bool", "objNote1:object",
                                        "objNote2:object", "objNote3:object", "Combine:bool", "Button:object",
                                        "Achievement:object", "AlreadySet:bool"},
                                       {"LoadMap"}}),
    [](const ::testing::TestParamInfo<RegistrationCase>& info) { return std::string(info.param.type); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
