/*
 * Checks when sound sources start and stop, by asking the sources themselves and the fixture's
 * sound recorder, which counts plays and stops by object and source name. Playing, stopping,
 * activating and deactivating act at once, so most checks need no step after them. Time matters in
 * two places: a one-shot ends only as the engine runs, and sounds set to play on awake wait for
 * the scene's first frame.
 */
#include <gtest/gtest.h>

#include "platform/sound.h"
#include "presentation/probe.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

TEST(SoundSource, TwoLinksToOneSourcePlayThatOneSource) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    auto hub = b.object("Hub", {.id = "hub"});
    hub.with<SoundSource>(SoundSource::Desc{.name = "coin", .clip = "preset:coin"}).behaviour<Probe>();
    Probe& p = *hub->get<Probe>();
    // Both links hold the same pointer, so the second play acts on a source that is already
    // playing and must still be counted.
    SoundSource* coin = hub->sound("coin");
    p.soundA = coin;
    p.soundB = coin;
    t.start(b);
    t.step();

    p.soundA->play();
    p.soundB->play();
    EXPECT_EQ(coin->playCount(), 2);
    EXPECT_TRUE(coin->isPlaying());
    // The recorder files this object under its id "hub"; in the tests that give no id, the
    // object's name is used.
    EXPECT_EQ(t.sound().plays("hub", "coin"), 2);
    EXPECT_EQ(t.playedOn(hub), (std::vector<std::string>{"coin", "coin"}));
}

TEST(SoundSource, AOneShotEndsALoopPlaysUntilStopped) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    auto o = b.object("GameControler");
    o.with<SoundSource>(SoundSource::Desc{.name = "jump"})
        .with<SoundSource>(SoundSource::Desc{.name = "bgm", .loop = true});
    t.start(b);
    t.step();
    SoundSource* jump = o->sound("jump");
    SoundSource* bgm = o->sound("bgm");
    jump->play();
    bgm->play();

    // The extra 0.1 seconds carries the run past the one-shot's end, so the check does not depend
    // on the exact frame.
    t.run(t.sound().oneShotSeconds + 0.1f);
    EXPECT_FALSE(jump->isPlaying());
    EXPECT_TRUE(bgm->isPlaying());

    bgm->stop();
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_EQ(t.sound().stops("GameControler", "bgm"), 1);
    // A stop is recorded as an event too, with play set to false and the current frame number.
    const SoundEvent& last = t.sound().events().back();
    EXPECT_FALSE(last.play);
    EXPECT_EQ(last.source, "bgm");
    EXPECT_EQ(last.frame, t->frameCount());
}

TEST(SoundSource, DeactivatingTheObjectStopsItsSound) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    auto o = b.object("Missile");
    o.with<SoundSource>(SoundSource::Desc{.name = "fly", .loop = true});
    t.start(b);
    t.step();
    SoundSource* fly = o->sound("fly");
    fly->play();
    o->deactivate();
    EXPECT_FALSE(fly->isPlaying());
    EXPECT_EQ(t.sound().stops("Missile", "fly"), 1);

    fly->play();  // a silent source does not play
    EXPECT_FALSE(fly->isPlaying());
    // The refused play must leave no trace in the recorder either, so the count stays at 1.
    EXPECT_EQ(t.sound().plays("Missile", "fly"), 1);
}

TEST(SoundSource, PlayOnAwakeStartsWithTheSceneAndWhenShownLater) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    auto gc = b.object("GameControler");
    gc.with<SoundSource>(SoundSource::Desc{.name = "bgm", .loop = true, .playOnAwake = true});
    auto boom = b.object("Boom", {.active = false});
    boom.with<SoundSource>(SoundSource::Desc{.name = "explosion", .playOnAwake = true});
    b.object("Quiet").with<SoundSource>(SoundSource::Desc{.name = "door"});
    t.start(b);
    EXPECT_TRUE(t.sound().events().empty());  // nothing before the scene's first frame

    // Three frames rather than one show that the looping sound is started once and not again on
    // each frame.
    t.step(3);
    EXPECT_EQ(t.sound().plays("GameControler", "bgm"), 1);
    EXPECT_TRUE(gc->sound("bgm")->isPlaying());
    EXPECT_EQ(t.sound().plays("Boom", "explosion"), 0);
    EXPECT_EQ(t.sound().plays("Quiet", "door"), 0);

    // Each activation plays the sound anew, so hiding and showing the object again raises the
    // count to 2.
    boom->activate();
    EXPECT_EQ(t.sound().plays("Boom", "explosion"), 1);
    boom->deactivate();
    boom->activate();
    EXPECT_EQ(t.sound().plays("Boom", "explosion"), 2);
}

TEST(SoundSource, ALoadedSceneStopsTheOldScenesSounds) {
    PresentationEngine t;
    SceneBuilder first = t.builder("First");
    SoundSource& bgm =
        first.object("GameControler")
            .with<SoundSource>(SoundSource::Desc{.name = "bgm", .loop = true, .playOnAwake = true})
            .get<SoundSource>();
    t.start(first);
    t.step();
    ASSERT_TRUE(bgm.isPlaying());

    // From the second start onward bgm refers to a destroyed source and must not be used, so the
    // last check goes through the recorder, which outlives the scene.
    SceneBuilder second = t.builder("Second");
    second.object("Empty");
    t.start(second);  // the first scene and its sources are gone; nothing dangles
    t.step(60);
    // The count stays at 1 after 60 frames, so the old scene's loop is not started again.
    EXPECT_EQ(t.sound().plays("GameControler", "bgm"), 1);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
