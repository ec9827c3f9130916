// Instances on the virtual clock: frames, events, rounds, removal, jumps, speeds and listeners.
#include <gtest/gtest.h>

#include "tests/ui/movieclip/MovieClipFixture.h"

using movieclip_test::batchXs;
using movieclip_test::framesSource;
using testing_support::ClipEventRecorder;
using testing_support::ClipFiring;
using testing_support::stageFromSource;

namespace {

using Names = std::vector<std::string>;

// Drives one clip on a clock given in absolute seconds. Each time passed to runTo() or firedBy()
// must be later than the one before, since runTo() asserts a positive step. Most tests pick times
// between two frame borders, such as 0.55 at 10 fps, so rounding cannot move them into another
// frame.
class Playback : public movieclip_test::MovieClipTest {
protected:
    // A stage of the clip "c" in the running scene, and one instance of it with a recorder.
    QFXMovieClipInstance* start(const std::string& source, const Names& listen) {
        // Null is answered when the source does not load or has no clip "c", which is why the
        // tests assert on the result before using it.
        stage = stageFromSource(source);
        if (!stage) return nullptr;
        scene()->addChild(stage);
        QFXMovieClipInstance* instance = stage->createMovieClipInstanceByName("c");
        if (!instance) return nullptr;
        // With scale 1 and no position, the quads reach the batch at their own coordinates, so
        // batchXs() reads as frame numbers.
        instance->setScale(1);
        // Keeps the rounds going. Tests that need an end set 0 or 1 themselves.
        instance->setRepeat(-1);
        recorder = ClipEventRecorder::create();
        // The instance's listener list lets go of the recorder when the instance dies. This
        // reference allows its firings to be read after that.
        keepRecorder.reset(recorder);
        recorder->listen(instance, listen);
        return instance;
    }

    // Runs to `seconds` and answers what fired, cleared for the next call.
    Names firedBy(double seconds) {
        // A failed assertion in runTo() returns only from runTo(), so this function still goes on
        // and answers whatever was recorded.
        runTo(seconds);
        Names names = recorder->names();
        recorder->clear();
        return names;
    }

    // Plain pointers for the tests: the scene keeps the stage and keepRecorder the recorder. A
    // test that takes the stage out of the scene has to retain it itself.
    QFXMovieClipStage* stage = nullptr;
    ClipEventRecorder* recorder = nullptr;
    engine::Retained<ClipEventRecorder> keepRecorder;
};

// Events on frames: a list of (frame, event index) refs over named events.
std::string events(const Names& names) {
    // Writes the JSON event list. A name may carry data behind its first '=', so "GOTO_PLAY=3"
    // becomes the event GOTO_PLAY with the data 3, and a plain "A" gets empty data.
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string name = names[i], data;
        auto colon = name.find('=');
        if (colon != std::string::npos) {
            data = name.substr(colon + 1);
            name = name.substr(0, colon);
        }
        out += (i ? ", " : "") + std::string(R"({"name": ")") + name + R"(", "data": ")" + data + "\"}";
    }
    return out + "]";
}
// Each pair is a frame and an index into the list given to events(). Several pairs may name the
// same frame and then fire in the order of the list.
std::string refs(const std::vector<std::pair<int, int>>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + std::string(R"({"frame": )") + std::to_string(list[i].first) +
               R"(, "event": )" + std::to_string(list[i].second) + "}";
    return out + "]";
}

// At 10 fps frame n shows from n / 10 s, so ten frames end at 1.0 s. Repeat 0 means a single pass:
// the step to 1.05 fires the round and the removal and also takes the instance out of the stage's
// list.
TEST_F(Playback, RepeatZeroEndsWithARoundAndRemovalAfterItsLastFrame) {
    QFXMovieClipInstance* instance = start(framesSource(10, 10), {"EVENT_ROUND", "INSTANCE_REMOVE"});
    ASSERT_NE(instance, nullptr);
    instance->setRepeat(0);
    // Keeps the instance readable after the stage has dropped it, and makes the final count of 1
    // meaningful.
    engine::Retained<QFXMovieClipInstance> watch(instance);
    EXPECT_EQ(firedBy(0.55), Names{});
    EXPECT_EQ(instance->getCurrentFrame(), 5);
    EXPECT_EQ(firedBy(0.95), Names{});
    EXPECT_EQ(instance->getCurrentFrame(), 9);
    EXPECT_EQ(firedBy(1.05), (Names{"EVENT_ROUND", "INSTANCE_REMOVE"}));
    EXPECT_TRUE(instance->isDead());
    EXPECT_TRUE(stage->getMovieClipInstances().empty());
    EXPECT_EQ(instance->retainCount(), 1u) << "only this test holds it: the stage let it go";
}

// Repeat 1 adds one round to the first. With 4 frames at 10 fps the rounds end at 0.4 and 0.8 s,
// so the instance lives on at 0.45 in round 1 and is dead at 0.85.
TEST_F(Playback, RepeatedRoundsCountAndWrap) {
    QFXMovieClipInstance* instance = start(framesSource(4, 10), {"EVENT_ROUND"});
    ASSERT_NE(instance, nullptr);
    instance->setRepeat(1);
    engine::Retained<QFXMovieClipInstance> watch(instance);
    // (A step of exactly a whole round would meet its target without walking.)
    EXPECT_EQ(firedBy(0.35), Names{});
    EXPECT_EQ(firedBy(0.45), Names{"EVENT_ROUND"});
    EXPECT_EQ(instance->getCurrentFrame(), 0);
    EXPECT_EQ(instance->getRound(), 1);
    EXPECT_FALSE(instance->isDead());
    EXPECT_EQ(firedBy(0.75), Names{});
    EXPECT_EQ(firedBy(0.85), Names{"EVENT_ROUND"});
    EXPECT_TRUE(instance->isDead());
}

// A frame's events fire when the clip moves on from that frame, not when it appears. STOP on frame
// 9 is therefore still silent at 0.95 and fires at 1.05, where it holds frame 9 and keeps the
// round from ending, so no EVENT_ROUND comes.
TEST_F(Playback, AStopOnTheLastFrameHoldsItUntilPlay) {
    QFXMovieClipInstance* instance =
        start(framesSource(10, 10, events({"STOP"}), refs({{9, 0}})), {"STOP", "ENTER_FRAME", "EVENT_ROUND"});
    ASSERT_NE(instance, nullptr);
    // Throws away the ENTER_FRAME firings of frames 0 to 8.
    firedBy(0.95);
    EXPECT_EQ(firedBy(1.05), (Names{"ENTER_FRAME", "STOP"}));
    EXPECT_EQ(instance->getCurrentFrame(), 9);
    EXPECT_EQ(firedBy(3.05), Names{});
    EXPECT_EQ(instance->getCurrentFrame(), 9);
    stage->draw();
    // The x of a quad is its frame number, so this shows that frame 9 is also the one drawn.
    EXPECT_EQ(batchXs(stage), std::vector<float>{9});
    // play() on the last frame continues at frame 0, timed from now.
    instance->play();
    EXPECT_EQ(instance->getCurrentFrame(), 0);
    // 0.12 s after play() one frame of 0.1 s has passed, so only frame 0 has fired.
    EXPECT_EQ(firedBy(3.17), Names{"ENTER_FRAME"});
    EXPECT_EQ(instance->getCurrentFrame(), 1);
}

// Frame 5 ends at 0.6 s. The step to 0.65 fires its jump, which lands on frame 3 and counts time
// anew from that update. Without the restart, the clip would at once run on from frame 3 to make
// up for the time already played.
TEST_F(Playback, GotoPlayContinuesFromItsFrameWithTheTimingRestarted) {
    QFXMovieClipInstance* instance =
        start(framesSource(10, 10, events({"GOTO_PLAY=3"}), refs({{5, 0}})), {"GOTO_PLAY"});
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(firedBy(0.65), Names{"GOTO_PLAY"});
    EXPECT_EQ(instance->getCurrentFrame(), 3);
    EXPECT_EQ(recorder->names(), Names{});
    runTo(0.78);  // 0.13 s after the jump: frame 4
    EXPECT_EQ(instance->getCurrentFrame(), 4);
    EXPECT_FALSE(instance->isStopped());
}

// A single step to 0.45 s passes frames 0 to 3 and must replay each of them: ENTER_FRAME first,
// then the frame's own events in ref order. Frame 2 gives ENTER_FRAME, B, C. Frame 4 is current
// but has not fired yet.
TEST_F(Playback, AJumpOverFramesFiresEachFramesEventsInOrder) {
    QFXMovieClipInstance* instance =
        start(framesSource(10, 10, events({"A", "B", "C"}), refs({{1, 0}, {2, 1}, {2, 2}, {3, 0}})),
              {"ENTER_FRAME", "A", "B", "C"});
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(firedBy(0.45),
              (Names{"ENTER_FRAME", "ENTER_FRAME", "A", "ENTER_FRAME", "B", "C", "ENTER_FRAME", "A"}));
    EXPECT_EQ(instance->getCurrentFrame(), 4);
}

// The recorder writes a continuing event as name:state, with 1 for the start, 2 for going on and 3
// for the end.
TEST_F(Playback, AContinuingEventStartsGoesOnAndEnds) {
    const std::string source =
        framesSource(8, 10, events({"EVENT_CONTINUE:glow=left eye"}), refs({{2, 0}, {3, 0}, {4, 0}}));
    QFXMovieClipInstance* instance = start(source, {"glow"});
    ASSERT_NE(instance, nullptr);
    // The refs lie on frames 2, 3 and 4. Leaving frame 2 gives glow:1 by 0.35 s, frames 3 and 4
    // give glow:2, and frame 5, the first one without the ref, gives glow:3 by 0.65 s. After that
    // the event is silent.
    const std::vector<std::pair<double, Names>> table = {{0.25, {}},         {0.35, {"glow:1"}},
                                                         {0.45, {"glow:2"}}, {0.55, {"glow:2"}},
                                                         {0.65, {"glow:3"}}, {0.75, {}}};
    for (const auto& [time, fired] : table) {
        auto firings = recorder->firings;
        EXPECT_EQ(firedBy(time), fired) << "at " << time;
    }
    // Eight frames make a round of 0.8 s, so frame 2 of the second round ends at 1.1 s. runTo()
    // does not clear the recorder, so the first stored firing is the new start.
    runTo(1.25);  // the second round: frame 2 again
    ASSERT_FALSE(recorder->firings.empty());
    const ClipFiring& begin = recorder->firings.front();
    EXPECT_EQ(begin.state, 1);
    EXPECT_EQ(begin.data, "left eye");
    EXPECT_EQ(begin.frame, 2);
    // The ref gives no box, so the firing has no place to report.
    EXPECT_FALSE(begin.hasPlacement);
}

// Listeners that opened something at the start of a continuing event can rely on its end coming
// before INSTANCE_REMOVE.
TEST_F(Playback, RemovalEndsActiveContinuingEventsFirst) {
    QFXMovieClipInstance* instance =
        start(framesSource(8, 10, events({"EVENT_CONTINUE:glow"}), refs({{0, 0}, {1, 0}, {2, 0}})),
              {"glow", "INSTANCE_REMOVE"});
    ASSERT_NE(instance, nullptr);
    // Leaves frame 0, which starts glow, and drops that firing from the record.
    firedBy(0.15);
    instance->removeSelf();
    // The second call must add nothing: the expected list below holds one end and one removal.
    // Both fired inside removeSelf(), without a step of the clock.
    instance->removeSelf();
    EXPECT_EQ(recorder->names(), (Names{"glow:3", "INSTANCE_REMOVE"}));
    // The stage's list is checked after the next update.
    runTo(0.2);
    EXPECT_TRUE(stage->getMovieClipInstances().empty());
}

// Listeners are called in the order in which they were added, so the recorder from start() comes
// before this later one and can silence it.
TEST_F(Playback, AListenerAnsweringFalseSilencesTheLaterOnesForThatFiringOnly) {
    QFXMovieClipInstance* instance =
        start(framesSource(10, 10, events({"A"}), refs({{1, 0}, {2, 0}})), {"A"});
    ASSERT_NE(instance, nullptr);
    ClipEventRecorder* later = ClipEventRecorder::create();
    later->listen(instance, {"A"});
    // The recorder stores a firing before it asks react. The first answer is therefore 1 > 1,
    // false, and the second 2 > 1, true, so the later listener misses the first A and hears the
    // second.
    recorder->react = [this](const ClipFiring&) { return recorder->firings.size() > 1; };
    runTo(0.25);
    EXPECT_EQ(recorder->firings.size(), 1u);
    EXPECT_TRUE(later->firings.empty());
    runTo(0.35);
    EXPECT_EQ(recorder->firings.size(), 2u);
    EXPECT_EQ(later->firings.size(), 1u);
}

// Adding a listener while the list is being called must not disturb the walk or reach the new
// listener in the same firing.
TEST_F(Playback, ListenersAddedDuringAFiringCountFromTheNextOne) {
    QFXMovieClipInstance* instance =
        start(framesSource(10, 10, events({"A"}), refs({{1, 0}, {2, 0}})), {"A"});
    ASSERT_NE(instance, nullptr);
    ClipEventRecorder* added = ClipEventRecorder::create();
    // This runs on both firings, so the same listener is registered a second time during the
    // second A. It still hears that A only once.
    recorder->react = [&](const ClipFiring& firing) {
        added->listen(firing.instance, {"A"});
        return true;
    };
    runTo(0.25);
    EXPECT_TRUE(added->firings.empty());
    runTo(0.35);
    EXPECT_EQ(added->firings.size(), 1u);
    EXPECT_EQ(added->retainCount(), 1u) << "held by the instance's listener list alone";
}

// At 25 fps a delay of 5 frames lasts 0.2 s. Until then the current frame is negative and no quad
// is drawn. At 0.22 frame 0 shows, and it fires when it ends at 0.24, before the check at 0.26.
TEST_F(Playback, DelayShowsAndFiresNothingUntilItsStart) {
    QFXMovieClipInstance* instance = start(framesSource(10, 25), {"ENTER_FRAME"});
    ASSERT_NE(instance, nullptr);
    instance->delay(5);
    EXPECT_EQ(firedBy(0.19), Names{});
    EXPECT_LT(instance->getCurrentFrame(), 0);
    EXPECT_EQ(stage->getBatchQuadCount(), 0);
    EXPECT_EQ(firedBy(0.22), Names{});
    EXPECT_EQ(instance->getCurrentFrame(), 0);
    EXPECT_EQ(batchXs(stage), std::vector<float>{0});
    EXPECT_EQ(firedBy(0.26), Names{"ENTER_FRAME"});
}

// One listener call removes another instance, the firing instance and the stage itself while the
// stage is still in its update. The update has to finish without touching anything that went away.
TEST_F(Playback, ListenersMayRemoveInstancesOrTakeTheStageAway) {
    QFXMovieClipInstance* instance = start(framesSource(10, 10, events({"A"}), refs({{1, 0}})), {"A"});
    ASSERT_NE(instance, nullptr);
    QFXMovieClipInstance* other = stage->createMovieClipInstanceByName("c");
    other->setTag("other");
    recorder->react = [this](const ClipFiring& firing) {
        stage->removeMovieClipInstanceByTag("other");
        firing.instance->removeSelf();
        stage->removeFromParent();
        return true;
    };
    // The scene gives up its reference inside the listener, so this one keeps the stage for the
    // checks below.
    engine::Retained<QFXMovieClipStage> watch(stage);
    runTo(0.25);
    EXPECT_TRUE(stage->getMovieClipInstances().empty());
    EXPECT_EQ(stage->getParent(), nullptr);
}

// Disabling freezes the frame but not the clock. After 0.55 s the instance has to walk frames 0 to
// 4 in one step, which gives five ENTER_FRAME firings and ends on frame 5, where it would have
// been anyway.
TEST_F(Playback, ADisabledInstanceCatchesUpOnEverySkippedFrame) {
    QFXMovieClipInstance* instance = start(framesSource(10, 10), {"ENTER_FRAME"});
    ASSERT_NE(instance, nullptr);
    instance->setEnable(false);
    EXPECT_EQ(firedBy(0.45), Names{});
    EXPECT_EQ(instance->getCurrentFrame(), 0);
    instance->setEnable(true);
    EXPECT_EQ(firedBy(0.55).size(), 5u);
    EXPECT_EQ(instance->getCurrentFrame(), 5);
}

// --- mended faults, each settled within one update ---

TEST_F(Playback, AClipWithoutFramesGivesNoInstance) {
    // A clip that exists without frames and a name that does not exist both give null. The first
    // also logs its reason.
    stage = stageFromSource(R"({"version": 2, "clips": [{"name": "empty", "frames": []}]})");
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->createMovieClipInstanceByName("empty"), nullptr);
    EXPECT_TRUE(logs().mentions("clip \"empty\" has no frames"));
    EXPECT_EQ(stage->createMovieClipInstanceByName("absent"), nullptr);
}

// A target past the end wraps around the clip's length, here 10, while a negative one goes to
// frame 0. GOTO_PLAY=1003 therefore lands on 3.
TEST_F(Playback, FarJumpsLandInsideTheClip) {
    QFXMovieClipInstance* instance = start(
        framesSource(10, 10, events({"GOTO_PLAY=1003", "GOTO_STOP=99999999999"}), refs({{2, 0}, {6, 1}})),
        {"GOTO_PLAY", "GOTO_STOP"});
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(firedBy(0.35), Names{"GOTO_PLAY"});
    EXPECT_EQ(instance->getCurrentFrame(), 3);
    EXPECT_EQ(instance->getStartFrame(), 0) << "a frame event's jump is not a start";
    firedBy(0.75);  // frames 3 to 6: the saturated number lands in the clip too
    // Only the range is checked, because which frame the saturated number lands on is not what
    // matters here.
    EXPECT_GE(instance->getCurrentFrame(), 0);
    EXPECT_LT(instance->getCurrentFrame(), 10);
    EXPECT_TRUE(instance->isStopped());
    instance->gotoAndStop(-3);
    EXPECT_EQ(instance->getCurrentFrame(), 0);
    // 25 wraps to 5. Unlike a jump made by a frame event, a call from outside also moves the start
    // frame.
    instance->gotoAndPlay(25);
    EXPECT_EQ(instance->getCurrentFrame(), 5);
    EXPECT_EQ(instance->getStartFrame(), 5);
    // The start 17 wraps to 7 and the end stays 9. Two frames later, 0.2 s, the clip reaches 9, so
    // it is there at 0.99 and still there at 1.25.
    instance->playFromTo(17, 9);
    EXPECT_EQ(instance->getCurrentFrame(), 7);
    runTo(0.99);
    EXPECT_EQ(instance->getCurrentFrame(), 9);
    EXPECT_EQ(instance->getStartFrame(), 7) << "where it started, not where it is";
    runTo(1.25);
    EXPECT_EQ(instance->getCurrentFrame(), 9) << "held at playTo";
    EXPECT_TRUE(instance->isStopped());
}

// Zero and negative speeds both mean standing still: no backward play, no firing and no round,
// however much time passes.
TEST_F(Playback, ASpeedOfZeroOrLessHoldsTheFrame) {
    QFXMovieClipInstance* instance = start(framesSource(10, 10), {"ENTER_FRAME", "EVENT_ROUND"});
    ASSERT_NE(instance, nullptr);
    firedBy(0.35);
    for (float speed : {0.0f, -2.0f}) {
        // The order counts: setCurrentFrame() comes after delay() and decides the frame, so 7
        // shows instead of a negative waiting frame.
        instance->setAccelerate(speed);
        instance->delay(3);
        instance->setCurrentFrame(7);
        EXPECT_EQ(firedBy(elapsed_ + 5), Names{});
        EXPECT_EQ(instance->getCurrentFrame(), 7);
    }
    // At speed 2 a frame lasts 0.05 s, so a step of 0.07 s passes one frame, from 2 to 3. This
    // also shows that the five seconds of each hold are not caught up.
    instance->setAccelerate(2);
    instance->setCurrentFrame(2);
    EXPECT_EQ(firedBy(elapsed_ + 0.07), Names{"ENTER_FRAME"});
    EXPECT_EQ(instance->getCurrentFrame(), 3);
}

// ignoreEvent() moves the instance to frame 1 at once, without waiting for the clock. The three
// frames left last 0.3 s, so at 0.35 the round has ended and frame 0 shows. A on frame 1 stays
// silent, but EVENT_ROUND still fires.
TEST_F(Playback, IgnoringEventsStillCountsRounds) {
    QFXMovieClipInstance* instance =
        start(framesSource(4, 10, events({"A"}), refs({{1, 0}})), {"A", "EVENT_ROUND"});
    ASSERT_NE(instance, nullptr);
    instance->ignoreEvent();
    EXPECT_EQ(instance->getCurrentFrame(), 1);
    EXPECT_EQ(firedBy(0.35), Names{"EVENT_ROUND"});
    EXPECT_EQ(instance->getCurrentFrame(), 0);
}

// --- the stage's side ---

class Observer : public engine::Object, public QFXMovieClipInstanceLifeOb {
public:
    // The log belongs to the test and must outlive the time this observer is registered.
    explicit Observer(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    engine::Object* getCCObject() override { return this; }
    void afterCreateMovieClipInstance(QFXMovieClipInstance* instance) override {
        log_->push_back(name_ + " created " + instance->getName());
    }
    // Called while the instance is still whole, so its name can be read.
    void beforeDestroyMovieClipInstance(QFXMovieClipInstance* instance) override {
        log_->push_back(name_ + " destroying " + instance->getName());
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Notices go out in the order of registration, and an observer that has been removed hears nothing
// more.
TEST_F(Playback, LifeObserversHearOfEveryInstanceAndAreRetainedWhileRegistered) {
    stage = stageFromSource(framesSource(3, 10));
    ASSERT_NE(stage, nullptr);
    std::vector<std::string> log;
    auto* first = new Observer(&log, "first");
    auto* second = new Observer(&log, "second");
    stage->addMovieClipInstanceLifeOb(first);
    stage->addMovieClipInstanceLifeOb(second);
    // Registering the same observer again must change nothing. The count of 2 is one reference
    // from new and one from the stage, and the log below shows one line from it for each notice.
    stage->addMovieClipInstanceLifeOb(first);
    EXPECT_EQ(first->retainCount(), 2u);
    QFXMovieClipInstance* instance = stage->createMovieClipInstanceByName("c");
    stage->removeMovieClipInstance(instance);
    stage->removeMovieClipInstanceLifeOb(second);
    EXPECT_EQ(second->retainCount(), 1u);
    // Only the first observer is left to hear of this second instance.
    stage->createMovieClipInstanceByName("c");
    EXPECT_EQ(log, (std::vector<std::string>{"first created c", "second created c", "first destroying c",
                                             "second destroying c", "first created c"}));
    // The stage outlives the test body and destroys its last instance later. Still registered, the
    // observer would then write into a log that no longer exists.
    stage->removeMovieClipInstanceLifeOb(first);
    EXPECT_EQ(first->retainCount(), 1u);
    // Gives back the references that came from new.
    second->release();
    first->release();
}

// Made with z 5, 1, 5, 0, the instances must end as 0, 1, 5, 5, with made[0] still before made[2].
// An unstable sort could swap those two and so change which one is drawn on top.
TEST_F(Playback, TheStageSortsByZorderKeepingTheOrderOfEqualOnes) {
    stage = stageFromSource(framesSource(3, 10));
    ASSERT_NE(stage, nullptr);
    scene()->addChild(stage);
    std::vector<QFXMovieClipInstance*> made;
    for (int z : {5, 1, 5, 0}) {
        made.push_back(stage->createMovieClipInstanceByName("c"));
        made.back()->setZorder(z);
    }
    EXPECT_EQ(stage->getMovieClipInstanceByTag(""), made[0]);
    // A short step that gives the stage one update while every instance stays on frame 0.
    runTo(0.01);
    EXPECT_EQ(stage->getMovieClipInstances(),
              (std::vector<QFXMovieClipInstance*>{made[3], made[1], made[0], made[2]}));
}

// The y of each quad is its index within the frame, so ys() lists the items that are drawn.
TEST_F(Playback, HiddenAndShownItemsSelectTheQuadsOfEveryFrame) {
    QFXMovieClipInstance* instance = start(framesSource(2, 10, "[]", "[]", 3), {});
    ASSERT_NE(instance, nullptr);
    // Marking the batch dirty makes draw() rebuild it, so a change of layers is seen without
    // moving the clock.
    auto ys = [this] {
        stage->setBatchDirty();
        stage->draw();
        std::vector<float> out;
        const auto* quads = reinterpret_cast<const qfxV3F_C4B2_T2F_Quad*>(stage->getBatchBuffer().getData());
        for (int i = 0; i < stage->getBatchQuadCount(); ++i) out.push_back(quads[i].tl.y);
        return out;
    };
    // A negative number ends the list, so this hides item 1 alone and leaves 0 and 2.
    instance->setHiddenLayers(1, -1);
    EXPECT_EQ(ys(), (std::vector<float>{0, 2}));
    runTo(0.15);
    EXPECT_EQ(ys(), (std::vector<float>{0, 2})) << "the second quad of every frame";
    instance->setShowLayers(0, -1);
    EXPECT_EQ(ys(), std::vector<float>{0});
    // An empty list of shown items lifts the restriction to item 0 and does not hide everything.
    instance->setShowLayersByArray({});
    instance->setHiddenLayersByArray({-1, 0});
    EXPECT_EQ(ys(), (std::vector<float>{0, 1, 2})) << "a negative first value empties the list";
    // The -5 ends the list, so the 1 behind it is ignored. The items are drawn in the frame's
    // order, 0 and then 2, not in the order given.
    instance->setShowLayers(2, 0, -5, 1);
    EXPECT_EQ(ys(), (std::vector<float>{0, 2}));
}

// At 0.15 s frame 1 shows, with its quad at x 1, y 0. Scaled by 0.5 and moved by (10, 20) it lies
// at 10.5, 20. Applying the change twice would give x = 10.5 * 0.5 + 10 = 15.25.
TEST_F(Playback, PositionAndScaleMoveTheQuadsOnce) {
    QFXMovieClipInstance* instance = start(framesSource(2, 10), {});
    ASSERT_NE(instance, nullptr);
    instance->setScale(0.5f);
    instance->setPosition(10, 20);
    runTo(0.15);
    stage->draw();
    const auto* quad = reinterpret_cast<const qfxV3F_C4B2_T2F_Quad*>(stage->getBatchBuffer().getData());
    ASSERT_NE(quad, nullptr);
    EXPECT_FLOAT_EQ(quad->tl.x, 10.5f);
    EXPECT_FLOAT_EQ(quad->tl.y, 20.0f);
    EXPECT_FALSE(instance->takeDirty()) << "the pass took the mark";
    instance->setPosition(10, 20);
    EXPECT_FALSE(instance->takeDirty()) << "an unchanged position marks nothing";
}

// Clip "c" shows the picture of clip "a" twice, recognised by equal texture coordinates. The
// corners all lie at 0,0, so only u tells the pictures apart: near 0.1 for "a" and near 0.5 for
// "b".
TEST_F(Playback, ReplaceMovieByNameSwapsAPictureWithinTheInstance) {
    const std::string source = R"({"version": 2,
        "clips": [
          {"name": "c", "frames": [[{"vertices": [[0,0,0,0.1,0.1],[0,0,0,0.1,0.2],[0,0,0,0.2,0.1],[0,0,0,0.2,0.2]]},
                                     {"vertices": [[0,0,0,0.1,0.1],[0,0,0,0.1,0.2],[0,0,0,0.2,0.1],[0,0,0,0.2,0.2]]}]]},
          {"name": "a", "frames": [[{"vertices": [[0,0,0,0.1,0.1],[0,0,0,0.1,0.2],[0,0,0,0.2,0.1],[0,0,0,0.2,0.2]]}]]},
          {"name": "b", "frames": [[{"vertices": [[0,0,0,0.5,0.5],[0,0,0,0.5,0.6],[0,0,0,0.6,0.5],[0,0,0,0.6,0.6]]}]]},
          {"name": "empty", "frames": [[]]}]})";
    QFXMovieClipInstance* instance = start(source, {});
    ASSERT_NE(instance, nullptr);
    auto us = [this] {
        stage->setBatchDirty();
        stage->draw();
        std::vector<float> out;
        const auto* quads = reinterpret_cast<const qfxV3F_C4B2_T2F_Quad*>(stage->getBatchBuffer().getData());
        for (int i = 0; i < stage->getBatchQuadCount(); ++i) out.push_back(quads[i].tl.u);
        return out;
    };
    // Taken from the loaded clips instead of written as 0.1 and 0.5, since a coordinate may come
    // back from the package slightly changed and the comparison is exact.
    const float a = stage->getMovieClipByName("a")->getQuad(0)->tl.u;
    const float b = stage->getMovieClipByName("b")->getQuad(0)->tl.u;
    // A replacement without a quad, or one that does not exist, is ignored, and the old picture
    // stays.
    instance->replaceMovieByName("a", "empty", -1);
    instance->replaceMovieByName("a", "absent", -1);
    EXPECT_EQ(us(), (std::vector<float>{a, a}));
    // The last argument picks the item within the frame, and -1 stands for every item.
    instance->replaceMovieByName("a", "b", 1);
    EXPECT_EQ(us(), (std::vector<float>{a, b})) << "only item 1";
    // Item 1 is already replaced. Doing the same for every item must leave it at "b" and bring
    // item 0 along.
    instance->replaceMovieByName("a", "b", -1);
    EXPECT_EQ(us(), (std::vector<float>{b, b}));
}

}  // namespace
