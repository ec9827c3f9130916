/*
 * Checks how particle events of a movie clip create, move and end particle nodes on the stage. The
 * first group parses the event text alone. Most other tests keep a clip stopped and call the
 * callback directly through fire, passing a state: 1 begins an event, 2 continues it, 3 ends it
 * and 0 is ignored. The last tests let a clip play so that the stage itself sends the events. A
 * callback belongs to one clip instance and finds its nodes by the key in the text, while the
 * nodes are children of the stage.
 */
#include "ui/particles/QFXPyroOb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "net/QFResourceCenter.h"
#include "tests/support/MovieClipSource.h"
#include "tests/ui/particles/ParticleFixture.h"
#include "ui/movieclip/MovieClipStageLoader.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

using PPLib::PPNode;

// Emits for ever: its node ends only when stopped.
const char* const kLooping = "pyro 1\ntexture disc 4\nemitter %s\n  rate 60\n  life 0.3 0.3\n  seed 1\nend\n";
// Emits for 0.1 s: its node ends 0.4 s after its last particle.
const char* const kBrief = "pyro 1\ntexture disc 4\nemitter brief\n  rate 60\n  time 0.1\n  life 0.2 0.2\nend\n";

std::string looping(const std::string& emitter) {
    // The text is cut off at 255 characters, so emitter names must stay short.
    char text[256];
    std::snprintf(text, sizeof text, kLooping, emitter.c_str());
    return text;
}

// A clip "c" of `frames` empty frames; the events and refs as given.
std::string clipSource(int frames, const std::string& events, const std::string& refs, const std::string& files = "[]") {
    // The frames become a list of empty arrays, so 3 gives "[], [], []". The events, refs and
    // files are pasted in as they are and must already be valid JSON arrays.
    std::string list;
    for (int f = 0; f < frames; ++f) list += f ? ", []" : "[]";
    return R"({"version": 2, "frameRate": 24, "events": )" + events + R"(, "files": )" + files +
           R"(, "clips": [{"name": "c", "refs": )" + refs + R"(, "frames": [)" + list + "]}]}";
}

class PyroEventTest : public testing_support::ParticleFixture {
protected:
    void SetUp() override {
        testing_support::ParticleFixture::SetUp();
        writeEffect("fx.pyro", looping("package"));
        writeEffect("Fx.pyro", looping("capital"));
        writeEffect("brief.pyro", kBrief);
        // The stage carries its own embedded.pyro. Its effect text sits inside a JSON string,
        // where a raw line break is not allowed, hence the escaping.
        stage = testing_support::stageFromSource(clipSource(4, "[]", "[]", R"([{"name": "embedded.pyro", "text": ")" +
                                                                               escaped(looping("embedded")) + R"("}])"));
        ASSERT_NE(stage, nullptr);
        scene()->addChild(stage, 0, 0);
        observer = QFXPyroOb::create(stage);
        instance = stage->createMovieClipInstanceByName("c");
        ASSERT_NE(instance, nullptr);
        // Stopped, the clip does not play out its four frames, and the tests can go on using the
        // instance pointer however many steps they take.
        instance->stop();
        callback = QFXPyroEventCallback::create(observer.get(), stage);
    }
    void TearDown() override {
        // Released in the reverse order of creation: the callback was made with the observer and
        // the stage, so it goes before both. Draining the pool then frees what is left while the
        // engine is still running.
        callback.reset();
        observer.reset();
        scene()->removeAllChildren();
        drainPool();
        testing_support::ParticleFixture::TearDown();
    }

    static std::string escaped(const std::string& text) {
        std::string out;
        // Only line breaks are handled; a text with quotes or backslashes would still break the
        // JSON around it.
        for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return out;
    }

    // One event of record `record` (its identity) in state `state`.
    bool fire(const std::string& data, int state, qfxEventExData* ex, const void* record,
              QFXPyroEventCallback* to = nullptr) {
        // The event goes out for whatever the instance member points at, so a test that fires for
        // another clip swaps that member first and passes the matching callback.
        return (to ? to : callback.get())
            ->onPyroEvent(instance, "EVENT_PYRO", data.c_str(), static_cast<int>(data.size()), ex,
                          static_cast<_qfxContinueEventState>(state), const_cast<void*>(record));
    }

    std::vector<PPNode*> particleNodes() const {
        // The pointers are borrowed from the stage and last only while the nodes remain its
        // children.
        std::vector<PPNode*> nodes;
        for (engine::Node* child : stage->getChildren())
            if (auto* node = dynamic_cast<PPNode*>(child)) nodes.push_back(node);
        return nodes;
    }

    QFXMovieClipStage* stage = nullptr;
    engine::Retained<QFXPyroOb> observer;
    QFXMovieClipInstance* instance = nullptr;
    engine::Retained<QFXPyroEventCallback> callback;
    qfxEventExData ex;
    // Only the addresses matter: two separate members give two records that can be told apart,
    // though both hold 0.
    const int recordA = 0, recordB = 0;
};

TEST(PyroEventData, ParsesTheKeyAndTheLowerCasedPairs) {
    struct Row {
        const char* text;
        const char* key;
        const char* file;
        const char* emitter;
        bool slowstop;
        float scale;
        float rotation;
        bool emanate;
        int zorder;
        bool maxlife;
    };
    // Option names and words such as STAGE match in any case, while the file and emitter keep
    // theirs. The key is the text before the first space, so options are not part of it. Parsing
    // leaves a rotation of 400 as it is; folding it into a circle happens when a node is placed. A
    // scale of 1e39 is beyond the range of a float and counts as invalid.
    const Row rows[] = {
        {"Fx.pyro@Spark Slowstop=FALSE Scale=1.5 ZORDER=3", "Fx.pyro@Spark", "Fx.pyro", "Spark", false, 1.5f, 0, false, 3, false},
        {"a.pyro rotation=400 emanate=yes maxlife=stage", "a.pyro", "a.pyro", "", true, 1, 400, true, 0, true},
        {"a.pyro  scale=2 emanate=false maxlife=STAGE", "a.pyro", "a.pyro", "", true, 2, 0, false, 0, true},
        {"a.pyro slowstop=0 maxlife=node", "a.pyro", "a.pyro", "", true, 1, 0, false, 0, false},
        // Hostile or odd values are ignored and keep their defaults.
        {"a.pyro scale=nan rotation=inf zorder=99999999999 scale=1e39 bogus=1 novalue", "a.pyro", "a.pyro", "", true, 1, 0,
         false, 0, false},
        {"a.pyro rotation=1e30 zorder=-4", "a.pyro", "a.pyro", "", true, 1, 1e30f, false, -4, false},
        {"@spark scale=3", "@spark", "", "spark", true, 3, 0, false, 0, false},
        {"", "", "", "", true, 1, 0, false, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const PyroQFXEventData d(r.text);
        EXPECT_EQ(d.key, r.key);
        EXPECT_EQ(d.file, r.file);
        EXPECT_EQ(d.emitter, r.emitter);
        EXPECT_EQ(d.slowstop, r.slowstop);
        EXPECT_EQ(d.scale, r.scale);
        EXPECT_EQ(d.rotation, r.rotation);
        EXPECT_EQ(d.emanate, r.emanate);
        EXPECT_EQ(d.zorder, r.zorder);
        EXPECT_EQ(d.maxlifeStage, r.maxlife);
    }
}

TEST_F(PyroEventTest, OneKeyOneNodePerInstance) {
    EXPECT_TRUE(fire("fx.pyro", 1, &ex, &recordA));
    // A different record and a different scale still mean the same key, fx.pyro, so the running
    // node is used again and no second one appears.
    EXPECT_TRUE(fire("fx.pyro scale=2", 1, &ex, &recordB));
    EXPECT_EQ(callback->getNodeCount(), 1u);
    ASSERT_EQ(particleNodes().size(), 1u);
    EXPECT_TRUE(particleNodes()[0]->isStart());

    QFXMovieClipInstance* second = stage->createMovieClipInstanceByName("c");
    ASSERT_NE(second, nullptr);
    engine::Retained<QFXPyroEventCallback> other(QFXPyroEventCallback::create(observer.get(), stage));
    // fire reads the instance member, so the second clip takes its place for one call and the
    // first is put back afterwards.
    std::swap(instance, second);
    fire("fx.pyro", 1, &ex, &recordA, other.get());
    std::swap(instance, second);
    EXPECT_EQ(other->getNodeCount(), 1u);
    EXPECT_EQ(particleNodes().size(), 2u);
    EXPECT_NE(other->getNode("fx.pyro"), callback->getNode("fx.pyro"));
}

TEST_F(PyroEventTest, SlowstopFalseStopsAndRemovesAtTheEndAndTheFileKeepsItsCase) {
    fire("Fx.pyro Slowstop=FALSE", 1, &ex, &recordA);
    // Holding a reference keeps the node alive after its removal, so its state can still be
    // examined below.
    engine::Retained<PPNode> node(callback->getNode("Fx.pyro"));
    ASSERT_TRUE(node);
    ASSERT_EQ(node->getEmitterCount(), 1u);
    // On a file system that tells case apart, a lower-cased name would have loaded fx.pyro, whose
    // emitter is called package.
    EXPECT_STREQ(node->getEmitter(0)->GetName(), "capital");
    // An end needs no placement, so it comes without box data.
    fire("Fx.pyro Slowstop=FALSE", 3, nullptr, &recordA);
    EXPECT_FALSE(node->isStart());
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(callback->getNodeCount(), 0u);
    // An end without a node does nothing.
    EXPECT_TRUE(fire("Fx.pyro Slowstop=FALSE", 3, nullptr, &recordA));
}

TEST_F(PyroEventTest, PlacedByTheInstanceAndTheEventBox) {
    instance->setPosition(engine::Point(100, 50));
    instance->setScaleX(0.5f);
    instance->setScaleY(0.25f);
    ex.centerX = 20;
    ex.centerY = 30;
    ex.scale = 2;
    ex.rotation = -30;
    // The box centre is scaled by the instance and added to its position: 100 + 20 x 0.5 = 110 and
    // 50 + 30 x 0.25 = 57.5. The scales multiply, 1.5 x 2 x 0.5 = 1.5, and the rotations add up,
    // 400 - 30 = 370, which folds to 10.
    fire("fx.pyro scale=1.5 rotation=400 zorder=7", 1, &ex, &recordA);
    PPNode* node = callback->getNode("fx.pyro");
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getPosition().x, 110.0f);
    EXPECT_FLOAT_EQ(node->getPosition().y, 57.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 10.0f);
    EXPECT_EQ(node->getZOrder(), 7);

    // Moved while the event goes on.
    ex.centerX = 40;
    ex.rotation = 720 + 45;
    // The new centre gives 100 + 40 x 0.5 = 120. The rotation is worked out afresh from the event
    // and not added to the old angle: 400 + 765 = 1165, less three turns of 360, is 85.
    fire("fx.pyro scale=1.5 rotation=400 zorder=7", 2, &ex, &recordA);
    EXPECT_FLOAT_EQ(node->getPosition().x, 120.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 85.0f);
}

TEST_F(PyroEventTest, HugeAndNonFiniteNumbersReturnWithinTheUpdate) {
    ex.rotation = std::nanf("");
    // Near 1e30 neighbouring floats lie much further apart than 360, so taking off one turn at a
    // time would never change the value and never finish. The angle has to be folded in one
    // operation.
    fire("fx.pyro rotation=1e30 scale=nan", 1, &ex, &recordA);
    PPNode* node = callback->getNode("fx.pyro");
    ASSERT_NE(node, nullptr);
    EXPECT_GE(node->getRotation(), 0.0f);
    EXPECT_LT(node->getRotation(), 360.0f);
    ex.rotation = 0;
    ex.scale = std::numeric_limits<float>::infinity();
    fire("fx.pyro rotation=1e30", 2, &ex, &recordB);
    EXPECT_TRUE(std::isfinite(node->getScaleX()));
    EXPECT_GE(node->getRotation(), 0.0f);
    EXPECT_LT(node->getRotation(), 360.0f);
}

TEST_F(PyroEventTest, AnEmbeddedEffectWinsOverAPackageFile) {
    // The same name now exists in both places, and the emitter's name tells which one was loaded.
    writeEffect("embedded.pyro", looping("package"));
    fire("embedded.pyro", 1, &ex, &recordA);
    PPNode* node = callback->getNode("embedded.pyro");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getEmitterCount(), 1u);
    EXPECT_STREQ(node->getEmitter(0)->GetName(), "embedded");
}

TEST_F(PyroEventTest, AMissingEffectGivesNoNodeAndOneLogLine) {
    // The failure is remembered for the key, so the continuing events do not search again and the
    // log does not fill up frame by frame. The calls still return true.
    for (int state : {1, 2, 2, 3}) EXPECT_TRUE(fire("missing.pyro", state, &ex, &recordA));
    EXPECT_EQ(callback->getNodeCount(), 0u);
    EXPECT_TRUE(particleNodes().empty());
    long lines = 0;
    for (const std::string& line : logs().lines())
        if (line.find("EVENT_PYRO: no particle effect \"missing.pyro\"") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(PyroEventTest, AbsoluteAndParentNamesAreRefused) {
    writeEffect("inside.pyro", looping("x"));
    // The first name is the full path of a file that exists, so the refusal cannot be mistaken for
    // a missing file. The last one starts inside a folder but climbs above it.
    const std::string names[] = {effectsDir.file("inside.pyro"), "../inside.pyro", "a/../../inside.pyro"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        logs().clear();
        // Each name is its own event record.
        fire(name, 1, &ex, &name);
        EXPECT_EQ(callback->getNodeCount(), 0u);
        EXPECT_TRUE(logs().mentions("refused effect name"));
    }
    EXPECT_TRUE(particleNodes().empty());
}

TEST_F(PyroEventTest, EventsWithoutWhatTheyNeedAreIgnored) {
    // These two call the callback directly because fire takes the length from the text and so
    // cannot pass null data or a length that disagrees with it.
    EXPECT_TRUE(callback->onPyroEvent(instance, "EVENT_PYRO", nullptr, 4, &ex, kQfxContinueBegin, nullptr));
    EXPECT_TRUE(callback->onPyroEvent(instance, "EVENT_PYRO", "fx.pyro", 0, &ex, kQfxContinueBegin, nullptr));
    EXPECT_TRUE(fire("fx.pyro", 0, &ex, &recordA));
    EXPECT_TRUE(fire("fx.pyro", 1, nullptr, &recordA));
    // A key with an emitter but no file names nothing to load.
    EXPECT_TRUE(fire("@spark", 1, &ex, &recordB));
    EXPECT_EQ(callback->getNodeCount(), 0u);
    EXPECT_TRUE(particleNodes().empty());
}

TEST_F(PyroEventTest, RemovingTheInstanceEndsSlowStoppingNodesAtOnce) {
    fire("fx.pyro", 1, &ex, &recordA);
    engine::Retained<PPNode> node(callback->getNode("fx.pyro"));
    ASSERT_TRUE(node);
    step(6);
    // With slow stopping, the default, the end moves the node from the active ones to the stopping
    // ones and leaves it on the stage for its particles to fade.
    fire("fx.pyro", 3, nullptr, &recordA);
    EXPECT_EQ(callback->getSlowStoppingCount(), 1u);
    step(6);
    EXPECT_EQ(node->getParent(), stage);
    // Six steps later the node is still there, so its removal is the work of this call and not of
    // its own end.
    callback->onInstanceRemoveEvent(instance, "INSTANCE_REMOVE", nullptr, 0, nullptr, kQfxContinueNone, nullptr);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_FALSE(node->isStart());
    EXPECT_EQ(callback->getSlowStoppingCount(), 0u);
}

TEST_F(PyroEventTest, MaxlifeStageOutlivesTheInstanceUntilItsOwnEnd) {
    fire("brief.pyro maxlife=stage", 1, &ex, &recordA);
    engine::Retained<PPNode> node(callback->getNode("brief.pyro"));
    ASSERT_TRUE(node);
    step(3);
    // The end and the removal of the instance arrive one after the other, as for a clip that
    // finishes during the event. With maxlife=stage neither takes the node away.
    fire("brief.pyro maxlife=stage", 3, nullptr, &recordA);
    callback->onInstanceRemoveEvent(instance, "INSTANCE_REMOVE", nullptr, 0, nullptr, kQfxContinueNone, nullptr);
    EXPECT_EQ(node->getParent(), stage);
    // The bound turns a node that never leaves into a failed check instead of an endless loop.
    for (int i = 0; i < 120 && node->getParent(); ++i) step();
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST_F(PyroEventTest, ANodeRemovedByOtherCodeIsNeverTouchedAfterwards) {
    fire("fx.pyro", 1, &ex, &recordA);
    callback->getNode("fx.pyro")->removeFromParent();
    // Lets go of references waiting in the pool, so a callback that kept only a bare pointer would
    // reach a freed node in the calls below. The continuing event must not create a new node
    // either.
    drainPool();
    fire("fx.pyro", 2, &ex, &recordA);
    fire("fx.pyro", 3, nullptr, &recordA);
    callback->onInstanceRemoveEvent(instance, "INSTANCE_REMOVE", nullptr, 0, nullptr, kQfxContinueNone, nullptr);
    EXPECT_TRUE(particleNodes().empty());
}

// Through the stage's own playback: "EVENT_CONTINUE:EVENT_PYRO" on frames 1 to 3 of 6.
const char* const kEvents = R"([{"name": "EVENT_CONTINUE:EVENT_PYRO", "data": "fx.pyro slowstop=false", "width": 10, "height": 10}])";
// The corners of the first box span x 15 to 25 and y 25 to 35, centre (20, 30). The next two span
// x 25 to 35, so the node moves from x 20 to 30.
const char* const kRefs = R"([{"frame": 1, "event": 0, "box": [15,35, 15,25, 25,35, 25,25]},
                              {"frame": 2, "event": 0, "box": [25,35, 25,25, 35,35, 35,25]},
                              {"frame": 3, "event": 0, "box": [25,35, 25,25, 35,35, 35,25]}])";

TEST_F(PyroEventTest, AClipStartsMovesAndEndsItsNodesAsItPlays) {
    QFXMovieClipStage* played = testing_support::stageFromSource(clipSource(6, kEvents, kRefs));
    ASSERT_NE(played, nullptr);
    // Added before the instances are created, so that both of them come into being with the
    // observer in place.
    played->addMovieClipInstanceLifeOb(QFXPyroOb::create(played));
    scene()->addChild(played, 0, 0);
    QFXMovieClipInstance* a = played->createMovieClipInstanceByName("c");
    QFXMovieClipInstance* b = played->createMovieClipInstanceByName("c");
    ASSERT_TRUE(a && b);
    a->setPosition(engine::Point(0, 0));
    int most = 0;
    // Both box centres have a positive x, so -1 can stand for no node seen yet.
    float firstX = -1, lastX = -1;
    // 24 steps of 1/24 s are four times the length of the six-frame clip, so both instances have
    // long played out by the end. Their pointers are not used after this point.
    for (int i = 0; i < 24; ++i) {
        step(1, 1.0 / 24);
        int nodes = 0;
        for (engine::Node* child : played->getChildren()) {
            if (auto* node = dynamic_cast<PPNode*>(child)) {
                ++nodes;
                if (firstX < 0) firstX = node->getPosition().x;
                lastX = node->getPosition().x;
            }
        }
        most = std::max(most, nodes);
    }
    // Two at once means one node for each instance, although both use the same key.
    EXPECT_EQ(most, 2);
    EXPECT_LT(firstX, lastX);
    int left = 0;
    for (engine::Node* child : played->getChildren()) left += dynamic_cast<PPNode*>(child) ? 1 : 0;
    EXPECT_EQ(left, 0);
}

TEST_F(PyroEventTest, AClipWhoseEffectIsMissingPlaysToItsEnd) {
    const std::string events = R"([{"name": "EVENT_CONTINUE:EVENT_PYRO", "data": "missing.pyro", "width": 10, "height": 10}])";
    QFXMovieClipStage* played = testing_support::stageFromSource(clipSource(6, events, kRefs));
    ASSERT_NE(played, nullptr);
    played->addMovieClipInstanceLifeOb(QFXPyroOb::create(played));
    scene()->addChild(played, 0, 0);
    QFXMovieClipInstance* clip = played->createMovieClipInstanceByName("c");
    ASSERT_NE(clip, nullptr);
    // Looping keeps the instance (and the pointer) alive past its last frame.
    clip->setRepeat(-1);
    int last = 0;
    // Eight steps run past the six frames into a second pass, where the event begins again without
    // another attempt to load the effect.
    for (int i = 0; i < 8; ++i) {
        step(1, 1.0 / 24);
        last = std::max(last, clip->getCurrentFrame());
    }
    EXPECT_EQ(last, 5);
    EXPECT_EQ(played->getChildrenCount(), 0u);
    long lines = 0;
    // One attempt per key and instance: the context's line and ours, once each.
    for (const std::string& line : logs().lines()) lines += line.find("missing.pyro") != std::string::npos;
    EXPECT_EQ(lines, 2);
}

TEST_F(PyroEventTest, StagesFromTheResourceCentrePlayTheirParticleEvents) {
    registerMovieClipStageLoader();
    const auto bytes = testing_support::aniBytesFromSource(clipSource(6, kEvents, kRefs));
    effectsDir.write("tax.ani", std::string(bytes.begin(), bytes.end()));
    auto* center = new QFResourceCenter();
    auto* loaded = dynamic_cast<QFXMovieClipStage*>(center->loadTaxAniNode("tax", false));
    // The centre goes right after the load, so the stage has to play on without it.
    center->release();
    // The loader is global and would stay in place for later tests. It is cleared before the check
    // below, which leaves the test at once when it fails.
    QFResourceCenter::setStageLoader(nullptr);
    ASSERT_NE(loaded, nullptr);
    scene()->addChild(loaded, 0, 0);
    // No observer is added by hand here, so the nodes seen below depend on the one that came with
    // the loaded stage.
    ASSERT_NE(loaded->createMovieClipInstanceByName("c"), nullptr);
    bool sawNode = false;
    for (int i = 0; i < 12; ++i) {
        step(1, 1.0 / 24);
        // The result is kept once true, because the event ends at frame 3 and its node is gone
        // before the twelve steps are over.
        for (engine::Node* child : loaded->getChildren()) sawNode = sawNode || dynamic_cast<PPNode*>(child);
    }
    EXPECT_TRUE(sawNode);
}

}  // namespace
