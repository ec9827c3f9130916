/*
 * Follows particle nodes and groups through starting, stepping, stopping and removal on a clock
 * the tests move by hand. Nodes run either real effects on a recording device or fake files whose
 * emitters write each kit call to a log, while a watcher notes the node's callbacks in order. A
 * step moves the clock and draws the scene, and all of a node's work, from stepping its emitters
 * to ending itself, happens in that draw. A node must therefore be in the scene to make progress,
 * and times can only be met to within a frame or two.
 */
#include "ui/particles/PPNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>

#include "tests/ui/particles/FakeKit.h"
#include "tests/ui/particles/ParticleFixture.h"
#include "ui/particles/PPGroup.h"
#include "ui/particles/ParticleClock.h"

namespace {

using namespace PPLib;
using testing_support::FakeFile;
using testing_support::FakeLog;
using testing_support::NodeWatcher;
using testing_support::RecordingDevice;
using testing_support::RecordingItem;
using testing_support::testEffect;

// An emitter name that carries its own settings. As the first test shows, it is placed at 10, -20,
// waits 0.5 s, steps every 0.01 s and moves along two legs: 100 up in 1 s, then 50 to the right in
// 0.5 s.
constexpr const char* kSpark = "spark-P:10,-20;D:0.5;A:L 0 100 1 B 50 0 25 40 0.5;S:0.01;";
constexpr double kFrame = 1.0 / 60.0;

// Gives each test its own context, apart from the shared one, and a watcher that is attached to
// every node made by the helpers.
class PPNodeTest : public testing_support::ParticleFixture {
protected:
    // The context owns the device, so the raw pointer is valid only while the context or one of
    // its files lives. The watcher is created with one count and gets a second from Retained; the
    // release leaves Retained as the sole owner.
    void SetUp() override {
        testing_support::ParticleFixture::SetUp();
        device = new RecordingDevice();
        context.reset(PPContext::createPPContent(device));
        watcher.reset(new NodeWatcher());
        watcher->release();
    }
    // The order matters: nodes leave the scene, the pool frees them and their holds on files, and
    // only then do the context and the base fixture go.
    void TearDown() override {
        scene()->removeAllChildren();
        drainPool();
        context.reset();
        testing_support::ParticleFixture::TearDown();
    }
    // A node of a test effect through the recording device, in the scene.
    PPNode* node(const std::string& effect, const char* emitter = nullptr, bool startNow = true) {
        // Text with a line break is taken as the effect itself, anything else as the name of a
        // test effect.
        std::string text = effect.find('\n') == std::string::npos ? testEffect(effect) : effect;
        texts.push_back(text);
        // In-memory effects of one name share a cache entry, so each gets a name of its own:
        // "fx1", "fx2" and so on.
        PPFile* file = context->takePPFile(texts.back().data(), static_cast<int>(texts.back().size()),
                                           ("fx" + std::to_string(texts.size())).c_str());
        EXPECT_NE(file, nullptr);
        PPNode* made = PPNode::createWithPPFile(file, emitter, false);
        // The node has its own hold on the file by now, so the count from the take can go back. If
        // no node was made, this frees the file.
        context->releasePPFile(file);
        if (!made) return nullptr;
        // Watched before it starts, or the "start" event would be missed.
        watcher->watch(made);
        scene()->addChild(made);
        if (startNow) made->start();
        return made;
    }
    // Always starts the node, so settings that must precede the start need node() with startNow
    // false.
    PPNode* fakeNode(FakeFile& file, const char* emitter = nullptr) {
        PPNode* made = PPNode::createWithPPFile(&file, emitter, false);
        watcher->watch(made);
        scene()->addChild(made);
        made->start();
        return made;
    }
    bool anyParticles(PPNode* n) {
        for (size_t i = 0; i < n->getEmitterCount(); ++i)
            if (n->getEmitter(i)->HasParticles()) return true;
        return false;
    }
    // Steps frames until the node stops (or `limit` seconds pass); the seconds stepped.
    double runUntilStopped(PPNode* n, double limit) {
        double t = 0;
        // The limit keeps a node that never ends from hanging the test. The node is read after
        // each step, so it must not be one that gets freed when it stops.
        while (n->isStart() && t < limit) {
            step(1, kFrame);
            t += kFrame;
        }
        return t;
    }
    std::vector<std::string> events() const { return watcher->events; }
    // Fakes live as long as the fixture, so nodes still in the scene at TearDown are safe.
    FakeLog& fakeLog() { return fakeLogs.emplace_back(); }
    FakeFile& fakeFile(std::vector<std::string> names, FakeLog& log) {
        return fakeFiles.emplace_back(std::move(names), &log);
    }

    RecordingDevice* device = nullptr;
    std::unique_ptr<PPContext> context;
    engine::Retained<NodeWatcher> watcher;
    // Lists, because their elements never move: files and logs are handed out by reference or
    // pointer while later ones are added.
    std::list<std::string> texts;
    std::list<FakeLog> fakeLogs;
    std::list<FakeFile> fakeFiles;
};

// --- stepping and placing ---

TEST_F(PPNodeTest, TheSparkWaitsHalfASecondThenStepsEveryHundredthAlongItsPath) {
    // Follows the spark by its log. Node time counts from the start; the times passed to the
    // emitter are local and begin when the delay of 0.5 s is over.
    FakeLog& log = fakeLog();
    FakeFile& file = fakeFile({kSpark}, log);
    PPNode* n = fakeNode(file);
    ASSERT_EQ(n->getEmitterCount(), 1u);
    const PPNode::t_emitterProp* prop = n->getEmitterProp(0);
    ASSERT_NE(prop, nullptr);
    EXPECT_FLOAT_EQ(prop->x, 10);
    EXPECT_FLOAT_EQ(prop->y, -20);
    step(29, kFrame);  // 0.483 s
    EXPECT_EQ(log.advances, 0);
    EXPECT_TRUE(n->isStart()) << "waiting counts as drawing";
    // Now at 32 frames, or 0.533 s.
    step(3, kFrame);
    ASSERT_FALSE(log.places.empty());
    // Steps of 0.01 s; each frame starts again from the last frame's time (no remainder carried).
    for (size_t i = 1; i < log.places.size(); ++i) {
        EXPECT_FLOAT_EQ(log.places[i].step, 0.01f);
        // A frame lasts 0.0167 s, so it holds a step at its start and one 0.01 s later. The next
        // frame begins only 0.0067 s after that, which is why gaps may be shorter than a step but
        // not longer.
        const float gap = log.places[i].time - log.places[i - 1].time;
        EXPECT_TRUE(gap > 0 && gap < 0.0101f) << gap;
    }
    EXPECT_EQ(log.places.size(), 4u) << "two frames past 0.5 s, two steps in each";
    EXPECT_GE(log.places[0].time, 0.0f);
    step(60, kFrame);  // past node time 1.5 s: local time 1 s
    // Steps are at most 0.01 s apart, so some place lies within 0.005 s of any local time passed.
    // At 100 points a second that is half a point, which the tolerances below allow for.
    auto at = [&log](float local) {
        for (const auto& p : log.places)
            if (std::fabs(p.time - local) < 0.005f) return p;
        ADD_FAILURE() << "no place at local time " << local;
        return FakeLog::Place{};
    };
    const auto top = at(1.0f);
    EXPECT_NEAR(top.x, 10, 0.5);
    EXPECT_NEAR(top.y, -20 - 100, 1.0) << "100 up on screen (kit y downwards)";
    // 132 frames make 2.2 s, local time 1.7 s. The path ended at 1.5 s, and the emitter stays at
    // its last point.
    step(40, kFrame);
    const auto rest = log.places.back();
    EXPECT_GT(rest.time, 1.5f);
    EXPECT_FLOAT_EQ(rest.x, 10 + 50);
    EXPECT_FLOAT_EQ(rest.y, -20 - 100);
}

TEST_F(PPNodeTest, ALongFrameStepsAtMostAThousandTimesAndTheRestIsSkipped) {
    FakeLog& log = fakeLog();
    FakeFile& file = fakeFile({"e-S:0.0001;"}, log);  // below 1 ms: counts as 1 ms
    PPNode* n = fakeNode(file);
    // An idle time of 100 s keeps the long frame from ending the node. The step of 0.02 s given
    // here does not replace the one in the emitter's name.
    n->setConfig(_PPConfig{0, 100, 0.02f});
    step(1, 5.0);
    // 5 s at 1 ms would need 5000 steps; the cap cuts them to 1000, which reach only about 1 s.
    EXPECT_EQ(log.advances, 1000);
    EXPECT_FLOAT_EQ(log.places[1].time - log.places[0].time, 0.001f);
    log.places.clear();
    step(1, 0.0105);
    ASSERT_FALSE(log.places.empty());
    // The next frame goes on from 5 s and not from 1 s, so the skipped time is not made up. Its
    // 0.0105 s hold at most 11 steps of 1 ms.
    EXPECT_NEAR(log.places.front().time, 5.0, 1e-3) << "stepped-to moved on to the elapsed time";
    EXPECT_LE(log.places.size(), 11u);
}

TEST_F(PPNodeTest, RendersWithTheConfiguredOptionAndOnlyWhenParticlesLive) {
    FakeLog& log = fakeLog();
    FakeFile& file = fakeFile({"a", "b"}, log);
    PPNode* n = fakeNode(file);
    step(1, kFrame);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a Render", "b Render"}));
    log.calls.clear();
    // Option 0 uses the plain Render; any other value tried here is handed on to RenderWithCount.
    // Emitters draw in the order of the file, and not at all once no particle lives.
    n->setConfig(_PPConfig{3, 0.4f, 0.02f});
    step(1, kFrame);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a RenderWithCount 3 1", "b RenderWithCount 3 1"}));
    log.calls.clear();
    log.live = false;
    step(1, kFrame);
    EXPECT_TRUE(log.calls.empty());
}

// --- stopping ---

TEST_F(PPNodeTest, FiniteLivesEndPointFourSecondsAfterTheLastParticle) {
    // The idle time counts from the last frame with a live particle. "end event" without "flag"
    // marks an end the node reached by itself.
    PPNode* n = node("finite.pyro");
    ASSERT_NE(n, nullptr);
    double lastLive = 0, t = 0;
    while (n->isStart() && t < 5) {
        step(1, kFrame);
        t += kFrame;
        if (anyParticles(n)) lastLive = t;
    }
    EXPECT_FALSE(n->isStart());
    EXPECT_GT(lastLive, 0.2);
    EXPECT_NEAR(t - lastLive, 0.4, 2.5 * kFrame);
    EXPECT_EQ(events(), (std::vector<std::string>{"start", "end event", "stop"}));
}

TEST_F(PPNodeTest, AnEffectShowingNothingEndsPointFourSecondsAfterItsStart) {
    // An emitter that gives off nothing never has a last particle, so the idle time runs from the
    // start.
    PPNode* n = node("pyro 1\ntexture disc 4\nemitter quiet\nend\n");
    EXPECT_NEAR(runUntilStopped(n, 3), 0.4, 1.5 * kFrame);
}

TEST_F(PPNodeTest, SlowStopKeepsALoopingEmitterGoingAndMaximumLifeEndsItWithFlagTrue) {
    PPNode* n = node("looping.pyro");
    step(30, kFrame);
    n->slowStop();
    // 30 and 180 frames make 3.5 s. Since a looping emitter never runs dry, the slow stop alone
    // does not end the node.
    step(180, kFrame);
    EXPECT_TRUE(n->isStart());
    EXPECT_TRUE(anyParticles(n));
    n->setMaxLifeTime(4.0f);
    const double more = runUntilStopped(n, 5);
    // The maximum life counts from the start, not from the call that sets it: about 0.5 s is left
    // of the 4 s.
    EXPECT_NEAR(more + 3.5, 4.0, 2 * kFrame);
    EXPECT_EQ(events(), (std::vector<std::string>{"start", "slowStop", "end event flag", "stop"}));
}

TEST_F(PPNodeTest, MaximumLifeWithoutSlowStopEndsWithFlagFalse) {
    PPNode* n = node("looping.pyro");
    // With false as the second argument the limit reports its end without the flag.
    n->setMaxLifeTime(1.0f, false);
    EXPECT_FALSE(n->isSlowEnd());
    runUntilStopped(n, 2);
    EXPECT_EQ(events().back(), "stop");
    EXPECT_EQ(events()[1], "end event");
}

TEST_F(PPNodeTest, StartOnARunningNodeStopsWithFlagTrueThenRestartsWithResetEmitters) {
    FakeLog& log = fakeLog();
    FakeFile& file = fakeFile({"a"}, log);
    PPNode* n = fakeNode(file);
    step(5, kFrame);
    log.calls.clear();
    n->start();
    EXPECT_TRUE(n->isStart());
    // Both halves of the restart reset the emitter instead of creating a new one.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a Reset", "a Reset"}));  // the stop, then the restart
    EXPECT_EQ(events(), (std::vector<std::string>{"start", "end event flag", "stop", "start"}));
    EXPECT_EQ(n->getEmitterCount(), 1u) << "emitters are reused";
}

TEST_F(PPNodeTest, AutoRemoveTakesTheNodeOffItsParentInsideItsOwnDraw) {
    PPNode* n = node("finite.pyro");
    n->setAutoRemoveFromParent(true);
    double t = 0;
    const long alive = engine::Object::liveObjectCount();
    // The scene is asked and not the node, because the node may already be gone after the step
    // that stops it.
    while (scene()->getChildrenCount() > 0 && t < 5) {  // the node is freed with its removal
        step(1, kFrame);
        t += kFrame;
    }
    drainPool();
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    EXPECT_LT(engine::Object::liveObjectCount(), alive) << "nothing kept it";
    EXPECT_EQ(events().back(), "stop");
}

TEST_F(PPNodeTest, ACallbackMayRemoveTheNodeDuringItsDraw) {
    // Replaces the recording stop callback with one that takes the node off its parent while its
    // draw is still running. The node must survive until that draw is over, even though the scene
    // was holding it.
    struct Remover : NodeWatcher {
        void ppNodeStopCallback(PPNode* node, float) override { node->removeFromParent(); }
    };
    engine::Retained<Remover> remover(new Remover());
    remover->release();
    PPNode* n = node("finite.pyro");
    n->addCallback(remover.get());
    // 300 frames, or 5 s, bound the loop.
    for (int frame = 0; frame < 300 && scene()->getChildrenCount() > 0; ++frame) step(1, kFrame);
    drainPool();
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

// --- observers and links ---

TEST_F(PPNodeTest, ObserversFireAtStartAtTheirNodeTimeAndAtTheEnd) {
    // Left unstarted so that the observer for time 0 can be added first: it fires inside start(),
    // with no frame drawn.
    PPNode* n = node("looping.pyro", nullptr, false);
    auto method = static_cast<SEL_PPNodeObserver>(&NodeWatcher::onObserved);
    n->addObserver(method, watcher.get(), 0, const_cast<char*>("zero"));
    n->addObserver(method, watcher.get(), 0.3f, const_cast<char*>("third"));
    // Time -1 stands for the end of the node. The observer for 50 s is never reached, so it fires
    // at the stop too, marked as stopping like the one for the end.
    n->addObserver(method, watcher.get(), -1, const_cast<char*>("end"));
    n->addObserver(method, watcher.get(), 50, const_cast<char*>("late"));
    n->start();
    EXPECT_EQ(events(), (std::vector<std::string>{"start", "observed zero"}));
    // The observer for 0.3 s is due at frame 18: 17 frames fall short of it and 19 are past it.
    step(17, kFrame);  // 0.283 s
    EXPECT_EQ(events().size(), 2u);
    step(2, kFrame);
    EXPECT_EQ(events().back(), "observed third");
    step(10, kFrame);
    EXPECT_EQ(events().size(), 3u) << "each fires once";
    n->stop();
    EXPECT_EQ(events(),
              (std::vector<std::string>{"start", "observed zero", "observed third", "end event flag", "stop",
                                        "observed end stopping flag", "observed late stopping flag"}));
    // One call removes every registration of this method and target, whatever its time or data.
    n->removeObserver(method, watcher.get());
    watcher->events.clear();
    n->start();
    EXPECT_TRUE(watcher->events.empty() || watcher->events == std::vector<std::string>{"start"});
}

TEST_F(PPNodeTest, ALinkAtMinusOneStartsItsTargetWhenTheNodeEndsByItselfOnly) {
    engine::Retained<RecordingItem> target(new RecordingItem());
    target->release();
    PPNode* n = node("finite.pyro", nullptr, false);
    // Time -1 ties the link to the node's own end, so stop() called from outside does not start
    // the target.
    n->linkStart(target.get(), -1, 0);
    n->start();
    runUntilStopped(n, 5);
    EXPECT_EQ(target->calls, std::vector<std::string>{"start"});
    target->calls.clear();
    n->start();
    n->stop();
    EXPECT_TRUE(target->calls.empty()) << "a stop from outside starts nothing";
    n->removeLinkStart(target.get());
    n->start();
    runUntilStopped(n, 5);
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(PPNodeTest, ALinkFiresInTheFirstFrameAfterItsTimeAndPassesTheDelayAsWholeTicks) {
    engine::Retained<RecordingItem> target(new RecordingItem());
    target->release();
    engine::Retained<RecordingItem> delayed(new RecordingItem());
    delayed->release();
    PPNode* n = node("looping.pyro", nullptr, false);
    n->linkStart(target.get(), 0.3f, 0);
    // A delay of 2.7 reaches the target cut down to 2. What a tick means is up to the target: a
    // node counts tenths of a second, a group whole seconds. Being set for time 0, this link fires
    // inside start().
    n->linkStart(delayed.get(), 0, 2.7f);
    n->start();
    EXPECT_TRUE(target->calls.empty()) << "not at the start";
    EXPECT_EQ(delayed->calls, std::vector<std::string>{"delayStart 2"});
    step(17, kFrame);
    EXPECT_TRUE(target->calls.empty());
    step(2, kFrame);
    EXPECT_EQ(target->calls, std::vector<std::string>{"start"});
    // Links are kept one to a target. The new link has not fired yet, and the stop below must not
    // fire it either.
    n->linkStart(target.get(), 0.3f, 0);  // replaces the earlier link
    n->stop();
    EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(PPNodeTest, ThreeNodesChainedAtATenthStartATenthApart) {
    PPNode* a = node("looping.pyro", nullptr, false);
    PPNode* b = node("looping.pyro", nullptr, false);
    PPNode* c = node("looping.pyro", nullptr, false);
    // Each link counts from the start of its own node, so the delays add up: b starts near 0.1 s
    // and c near 0.2 s.
    a->linkStart(b, 0.1f, 0);
    b->linkStart(c, 0.1f, 0);
    a->start();
    double t = 0, bAt = -1, cAt = -1;
    while (t < 1 && cAt < 0) {
        step(1, kFrame);
        t += kFrame;
        if (bAt < 0 && b->isStart()) bAt = t;
        if (cAt < 0 && c->isStart()) cAt = t;
    }
    EXPECT_NEAR(bAt, 0.1, 1.5 * kFrame);
    EXPECT_NEAR(cAt - bAt, 0.1, 1.5 * kFrame);
    EXPECT_NEAR(c->getStartStamp() - a->getStartStamp(), 0.2, 3 * kFrame);
}

TEST_F(PPNodeTest, ObserversAddedDuringANotificationCountFromTheNextOne) {
    // Adds a further observer from inside a notification, while the node is going through its
    // observers.
    struct Adder : NodeWatcher {
        PPNode* node = nullptr;
        void add(PPNode*, float, bool, bool, void*) {
            events.push_back("adder");
            node->addObserver(static_cast<SEL_PPNodeObserver>(&NodeWatcher::onObserved), this, 0, nullptr);
        }
    };
    engine::Retained<Adder> adder(new Adder());
    adder->release();
    PPNode* n = node("looping.pyro", nullptr, false);
    adder->node = n;
    n->addObserver(static_cast<SEL_PPNodeObserver>(&Adder::add), adder.get(), 0, nullptr);
    n->start();
    EXPECT_EQ(adder->events, std::vector<std::string>{"adder"});
    // The observer added during the first start fires neither then nor at this stop. The second
    // start runs it after the adder, and the one added in that round waits in turn.
    n->stop();
    n->start();
    EXPECT_EQ(adder->events, (std::vector<std::string>{"adder", "adder", "observed "}));
}

TEST_F(PPNodeTest, DelayStartWaitsWholeTenthsOfASecond) {
    PPNode* n = node("looping.pyro", nullptr, false);
    // Three ticks of 0.1 s: not yet due after 17 frames, at 0.283 s, and started by 19, at 0.317
    // s.
    n->delayStart(3);
    step(17, kFrame);
    EXPECT_FALSE(n->isStart());
    step(2, kFrame);
    EXPECT_TRUE(n->isStart());
    n->stop();
    n->delayStart(1);
    // The node is not running here, but stop() still has to cancel the start that is waiting. 20
    // frames are well past the 0.1 s.
    n->stop();  // clears the pending start
    step(20, kFrame);
    EXPECT_FALSE(n->isStart());
}

// --- faults ---

TEST_F(PPNodeTest, AKitFailureStopsTheNodeWithFlagTrueAndNeverEscapes) {
    for (const char* call : {"Advance", "Place", "Render"}) {
        FakeLog& log = fakeLog();
        FakeFile& file = fakeFile({"a"}, log);
        watcher->events.clear();
        PPNode* n = fakeNode(file);
        // Set only after the node has started, so the failure comes up in the draw and not while
        // the emitter is created.
        log.throwOn = call;
        logs().clear();
        EXPECT_NO_THROW(step(2, kFrame));
        EXPECT_FALSE(n->isStart()) << call;
        EXPECT_TRUE(logs().mentions(std::string("fake ") + call + " failed")) << call;
        EXPECT_EQ(events(), (std::vector<std::string>{"start", "end event flag", "stop"})) << call;
        // Takes the stopped node out before the next round, so that only one node draws at a time.
        // The pointer is dead after the drain.
        n->removeFromParent();
        drainPool();
    }
}

TEST_F(PPNodeTest, AnEmitterTheEffectLacksIsSkippedAndANodeWithoutEmittersStaysStopped) {
    FakeLog& log = fakeLog();
    FakeFile& file = fakeFile({"a"}, log);
    logs().clear();
    PPNode* n = fakeNode(file, "missing");
    EXPECT_FALSE(n->isStart());
    EXPECT_TRUE(logs().mentions("no emitter \"missing\""));
    // Half a second is longer than the idle time, so a node that had started without emitters
    // would have reported its end by now.
    step(30, kFrame);
    EXPECT_TRUE(events().empty());
    // An exception while the emitter is created has the same result as a missing name: no emitter,
    // and no start.
    log.throwOn = "CreateEmitter";
    PPNode* failing = fakeNode(file);
    EXPECT_FALSE(failing->isStart());
}

TEST_F(PPNodeTest, FactoriesGiveNullForEffectsThatCannotLoad) {
    logs().clear();
    EXPECT_EQ(PPNode::createWithPPFilePath("missing.pyro", nullptr, true), nullptr);
    EXPECT_EQ(PPNode::createWithPPFile(nullptr, nullptr, true), nullptr);
    std::string bad = "pyro 1\nemitter a\n";
    EXPECT_EQ(PPNode::createWithPPFileData(bad.data(), static_cast<int>(bad.size()), "bad", nullptr, true),
              nullptr);
    PPContextImpl::setLibraryFactory([](unsigned, unsigned) -> PyroParticles::IPyroParticleLibrary* {
        throw PyroParticles::CPyroException("broken");
    });
    PPContext::purgeSharedPPContext();
    // The effect is sound, so the null can only come from the broken library.
    writeEffect("finite.pyro", testEffect("finite.pyro"));
    EXPECT_EQ(PPNode::createWithPPFilePath("finite.pyro", nullptr, true), nullptr);
    EXPECT_FALSE(logs().lines(engine::LogLevel::Error).empty());
}

TEST_F(PPNodeTest, ANodeDrawsOnAndEndsNormallyAfterItsContextIsPurged) {
    writeEffect("finite.pyro", testEffect("finite.pyro"));
    PPNode* n = PPNode::createWithPPFilePath("finite.pyro", nullptr, true);
    ASSERT_NE(n, nullptr);
    // The factory has already started the node, so "start" is absent from the events below.
    watcher->watch(n);
    scene()->addChild(n);
    step(3, kFrame);
    // The node's own hold keeps the file and its device usable after the shared context has gone.
    PPContext::purgeSharedPPContext();
    step(3, kFrame);
    EXPECT_TRUE(anyParticles(n));
    runUntilStopped(n, 5);
    EXPECT_EQ(events(), (std::vector<std::string>{"end event", "stop"}));
}

TEST_F(PPNodeTest, ADestroyedNodeGivesItsFileBackOnlyOnceTheContextNoLongerCachesIt) {
    writeEffect("finite.pyro", testEffect("finite.pyro"));
    auto* shared = static_cast<PPContextImpl*>(PPContext::sharedPPContext());
    PPNode* n = PPNode::createWithPPFilePath("finite.pyro", nullptr, false);
    ASSERT_NE(n, nullptr);
    PPFile* file = n->getFile();
    scene()->addChild(n);
    n->removeFromParent();
    drainPool();
    // This differs from a plain take, where the last release drops the entry. A node's file stays,
    // so making the same effect again costs no second load, and only a purge frees it.
    EXPECT_EQ(shared->cache().size(), 1u) << "a node's file stays cached for the life of the context";
    PPFile* again = shared->takePPFile("finite.pyro");
    EXPECT_EQ(again, file);
    EXPECT_EQ(shared->getLoadCount(), 1);
    shared->releasePPFile(again);
    EXPECT_EQ(shared->cache().size(), 1u);
    const long alive = engine::Object::liveObjectCount();
    PPContext::purgeSharedPPContext();
    EXPECT_EQ(engine::Object::liveObjectCount(), alive - 1) << "the file goes with the context";
}

// --- groups ---

class PPGroupTest : public PPNodeTest {};

TEST_F(PPGroupTest, SlowStopOnStartSlowStopsItemsAndStartsOnlyTheStartSet) {
    engine::Retained<PPGroup> group(PPGroup::create());
    engine::Retained<RecordingItem> a(new RecordingItem()), b(new RecordingItem());
    a->release();
    b->release();
    group->addItem(a.get(), true);
    group->addItem(b.get(), false);
    group->addItem(nullptr, true);
    group->setUseSlowStopOnStart(true);
    // Every item is slow-stopped first, then those in the start set are started; b, added with
    // false, gets no start. Without the option the first pass uses stop() instead.
    group->start();
    EXPECT_EQ(a->calls, (std::vector<std::string>{"slowStop", "start"}));
    EXPECT_EQ(b->calls, std::vector<std::string>{"slowStop"});
    group->stop();
    EXPECT_EQ(b->calls, (std::vector<std::string>{"slowStop", "stop"}));
    group->setUseSlowStopOnStart(false);
    a->calls.clear();
    group->start();
    EXPECT_EQ(a->calls, (std::vector<std::string>{"stop", "start"}));
    group->addItem(b.get(), true);  // moves between the sets
    // Two entries are a and b: the null item was ignored.
    EXPECT_EQ(group->getStartSet().size(), 2u);
    EXPECT_TRUE(group->getOtherSet().empty());
    // One count from the test and one from the group; moving between the sets does not add a
    // second.
    EXPECT_EQ(b->retainCount(), 2u);
    group->removeItem(b.get());
    EXPECT_EQ(b->retainCount(), 1u);
}

TEST_F(PPGroupTest, DelayStartWaitsWholeSecondsAndStartsRealNodes) {
    engine::Retained<PPGroup> group(PPGroup::create());
    PPNode* n = node("looping.pyro", nullptr, false);
    group->addItem(n, true);
    // Group ticks are whole seconds: 110 frames are 1.83 s and 125 are 2.08 s.
    group->delayStart(2);
    step(110, kFrame);
    EXPECT_FALSE(n->isStart());
    step(15, kFrame);
    EXPECT_TRUE(n->isStart());
    group->slowStop();
    EXPECT_EQ(events(), (std::vector<std::string>{"start", "slowStop"}));
}

TEST_F(PPGroupTest, ADelayStartUtilStartsItsItemOnceAfterItsDelay) {
    engine::Retained<RecordingItem> item(new RecordingItem());
    item->release();
    engine::Retained<PPDelayStartUtil> util(PPDelayStartUtil::create(item.get()));
    util->startDelay(0.5f);
    // 25 frames are 0.417 s, short of the 0.5 s; ten more make 0.583 s. The further 60 show that
    // the delay does not repeat.
    step(25, kFrame);
    EXPECT_TRUE(item->calls.empty());
    step(10, kFrame);
    EXPECT_EQ(item->calls, std::vector<std::string>{"start"});
    step(60, kFrame);
    EXPECT_EQ(item->calls.size(), 1u);
    util->startDelay(0.2f);
    util->stopDelay();
    step(30, kFrame);
    EXPECT_EQ(item->calls.size(), 1u);
}

TEST(ParticleClock, CountsFromTheWholeSecondOfItsFirstReading) {
    auto clock = std::make_shared<engine::VirtualClock>(1000.75);
    engine::Clock::install(clock);
    // Forgets the base of any earlier clock. The next reading, 1000.75, then sets the base to 1000
    // and returns the remaining 0.75.
    resetParticleClock();
    EXPECT_DOUBLE_EQ(particleClock(), 0.75);
    clock->advance(86400.02);
    // Near 86400 a float can only tell values 0.0078 apart, too coarse for steps of 0.02 s.
    EXPECT_NEAR(particleClock(), 86400.77, 1e-6) << "double keeps a 20 ms step after a day";
    engine::Clock::install(nullptr);
    // Reset again after the clock is put back, so that later tests do not count from the base of
    // 1000.
    resetParticleClock();
}

TEST_F(PPNodeTest, RotationAddsUpOverTheAncestors) {
    PPNode* n = node("looping.pyro", nullptr, false);
    // Holds the node while it has no parent, as its removal from the scene would otherwise free
    // it.
    engine::Retained<PPNode> keep(n);
    engine::Node* holder = engine::Node::create();
    scene()->addChild(holder);
    n->removeFromParentAndCleanup(false);
    holder->addChild(n);
    holder->setRotation(30);
    n->setRotation(15);
    // The holder's 30 and the node's 15 make 45; the scene is an ancestor too, so its rotation
    // counts as well.
    EXPECT_FLOAT_EQ(n->getAllRotation(), 45 + scene()->getRotation());
}

}  // namespace
