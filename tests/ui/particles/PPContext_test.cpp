/*
 * Checks how the particle context loads, shares and frees effects, whether they come from a path
 * or from bytes in memory. A take loads an effect or hands back the cached one and adds a count,
 * and a release gives one count back, so takes and releases have to pair up. The shared context is
 * a single object that is built on request: a library factory set by a test shows its effect only
 * once a purge has made way for a new context. Refused input has to end as a null file, an error
 * line and an entry in the engine's list of unloadable files.
 */
#include "ui/particles/PPContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "tests/ui/particles/ParticleFixture.h"
#include "ui/particles/PPNode.h"

namespace {

using namespace PPLib;
using testing_support::ParticleFixture;
using testing_support::RecordingDevice;
using testing_support::testEffect;
using testing_support::WatchedDevice;

// The cast opens the parts the public interface lacks: isReady(), cache() and getLoadCount(). It
// is unchecked, so it holds only while the shared context is a PPContextImpl.
PPContextImpl* shared() {
    return static_cast<PPContextImpl*>(PPContext::sharedPPContext());
}

// Looks for an exact name. Effects taken by path are listed under the path as the caller wrote it,
// those from memory as "Key:" plus their name.
bool noted(const std::string& name) {
    for (const auto& file : engine::FileUtils::getInstance().getUnloadableFiles())
        if (file.name == name) return true;
    return false;
}

using PPContextTest = ParticleFixture;

TEST_F(PPContextTest, APathTakenTwiceIsOneFileUnderOneKeyWhateverItsSpelling) {
    const std::string full = writeEffect("finite.pyro", testEffect("finite.pyro"));
    PPContextImpl* context = shared();
    ASSERT_TRUE(context->isReady());
    PPFile* first = context->takePPFile("finite.pyro");
    ASSERT_NE(first, nullptr);
    // The second take spells out the full path. Both spellings resolve to that path before the
    // cache is searched, so this is a hit.
    PPFile* second = context->takePPFile(full.c_str());
    EXPECT_EQ(second, first);
    auto* impl = dynamic_cast<PPFileImpl*>(first);
    ASSERT_NE(impl, nullptr);
    // Two takes make two counts; the cache entry adds none of its own, which is why the last
    // release can empty the cache.
    EXPECT_EQ(impl->retainCount(), 2u);
    EXPECT_EQ(impl->getKey(), full);
    EXPECT_EQ(context->getLoadCount(), 1);
    ASSERT_EQ(context->cache().size(), 1u);
    EXPECT_EQ(context->cache().begin()->first, full);
    EXPECT_EQ(first->getData()->GetNumEmitters(), 2);
    context->releasePPFile(second);
    context->releasePPFile(first);
}

TEST_F(PPContextTest, InMemoryEffectsWithOneNameShareOneEntryWhateverTheirBytes) {
    std::string looping = testEffect("looping.pyro");
    std::string finite = testEffect("finite.pyro");
    PPContextImpl* context = shared();
    PPFile* a = context->takePPFile(looping.data(), static_cast<int>(looping.size()), "fx");
    // Other bytes under the name "fx" are not parsed at all: the load count stays at 1 and the
    // first emitter is still "snow", from the bytes of the first take.
    PPFile* b = context->takePPFile(finite.data(), static_cast<int>(finite.size()), "fx");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a);
    EXPECT_EQ(context->getLoadCount(), 1);
    EXPECT_EQ(context->cache().count("Key:fx"), 1u);
    EXPECT_STREQ(a->getData()->GetEmitter(0)->GetName(), "snow");
    context->releasePPFile(b);
    context->releasePPFile(a);
}

TEST_F(PPContextTest, TheLastReleaseTakesTheEntryAndTheNextTakeLoadsAgain) {
    writeEffect("looping.pyro", testEffect("looping.pyro"));
    PPContextImpl* context = shared();
    PPFile* first = context->takePPFile("looping.pyro");
    PPFile* second = context->takePPFile("looping.pyro");
    context->releasePPFile(second);
    EXPECT_EQ(context->cache().size(), 1u) << "another holder remains";
    // Counted while one holder is left, so the drop by exactly one below is the file itself.
    const long alive = engine::Object::liveObjectCount();
    context->releasePPFile(first);
    EXPECT_TRUE(context->cache().empty());
    EXPECT_EQ(engine::Object::liveObjectCount(), alive - 1) << "the file is gone";
    PPFile* again = context->takePPFile("looping.pyro");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(context->getLoadCount(), 2);
    context->releasePPFile(again);
}

TEST_F(PPContextTest, DefaultConfigurationIsZeroPointFourAndTwoHundredths) {
    PPContext* context = PPContext::sharedPPContext();
    EXPECT_EQ(context->getDefaultConfig().renderOption, 0);
    EXPECT_FLOAT_EQ(context->getDefaultConfig().idleStopTime, 0.4f);
    EXPECT_FLOAT_EQ(context->getDefaultConfig().step, 0.02f);
    context->setDefaultConfig(_PPConfig{1, 1.5f, 0.01f});
    EXPECT_EQ(PPContext::sharedPPContext()->getDefaultConfig().renderOption, 1);
    // The changed defaults go with the purged context. The pointer taken at the top must not be
    // used from here on, hence the fresh request in the next line.
    PPContext::purgeSharedPPContext();
    EXPECT_EQ(PPContext::sharedPPContext()->getDefaultConfig().renderOption, 0) << "a new shared context";
}

// Ownership runs from context to device, but a file that is still held keeps the device alive past
// the context. The device therefore goes with whichever of the two ends last, here the file.
TEST_F(PPContextTest, ACallersDeviceBelongsToTheContextAndOutlivesItWhileFilesRemain) {
    bool deleted = false;
    auto* device = new WatchedDevice(&deleted);
    PPContext* context = PPContext::createPPContent(device);
    EXPECT_NE(context, PPContext::sharedPPContext());
    std::string text = testEffect("looping.pyro");
    PPFile* file = context->takePPFile(text.data(), static_cast<int>(text.size()), "snow");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(device->liveTextures, 1);
    delete context;
    EXPECT_FALSE(deleted) << "the file still draws through it";
    PyroParticles::IPyroParticleEmitter* emitter = file->getData()->CreateEmitter("snow");
    ASSERT_NE(emitter, nullptr);
    // Five steps of 0.02 s, each advanced and then placed at the same time, give the emitter
    // particles to draw; without them Render() would have no quads to count.
    for (int i = 0; i < 5; ++i) {
        emitter->Advance(i * 0.02f, 0.02f);
        emitter->Place(i * 0.02f, 0.02f, 0, 0, 0, true);
    }
    emitter->Render();
    EXPECT_GT(device->quadsRendered, 0);
    emitter->Release();
    // The context that would take the file back is gone, so the last count is dropped on the file
    // directly. The emitter made from it has been released before.
    dynamic_cast<PPFileImpl*>(file)->release();
    EXPECT_TRUE(deleted);
}

TEST_F(PPContextTest, RefreshRestoresEveryCachedFilesTextures) {
    auto* device = new RecordingDevice();
    std::unique_ptr<PPContext> context(PPContext::createPPContent(device));
    std::string text = testEffect("finite.pyro");
    PPFile* file = context->takePPFile(text.data(), static_cast<int>(text.size()), "finite");
    // Clearing drops the calls recorded while the effect loaded, so that the list holds the
    // refresh alone.
    device->clear();
    context->refreshTextures();
    EXPECT_EQ(device->calls, std::vector<std::string>{"Restore texture 1"});
    context->releasePPFile(file);
    EXPECT_EQ(device->liveTextures, 0);
}

// The origins are 0 for the start, 1 for the current position and 2 for the end. A seek may land
// on the end, but not before the start or past the end. From position 5, Seek(-2, 1) goes to 3,
// where a read of 8 yields the two bytes left, 4 and 5.
TEST_F(PPContextTest, MemoryReaderReadsSeeksAndTells) {
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    PPMemPyroFileIO reader(bytes, 5);
    unsigned char out[8] = {};
    EXPECT_EQ(reader.Read(out, 2), 2);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(reader.Tell(), 2);
    EXPECT_EQ(reader.Write(out, 2), 0);
    EXPECT_EQ(reader.Seek(0, 2), 0);
    EXPECT_EQ(reader.Tell(), 5);
    EXPECT_EQ(reader.Read(out, 4), 0);
    EXPECT_EQ(reader.Seek(-1, 0), -1);
    EXPECT_EQ(reader.Tell(), 5) << "a bad seek keeps the position";
    EXPECT_EQ(reader.Seek(-2, 1), 0);
    EXPECT_EQ(reader.Read(out, 8), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(reader.Seek(1, 2), -1);
    EXPECT_EQ(reader.Seek(0, 3), -1);
    // Adding the offset to position 5 would overflow a long, so the bound has to be checked
    // without forming that sum.
    EXPECT_EQ(reader.Seek(LONG_MAX, 1), -1);
    EXPECT_EQ(reader.Tell(), 5);
}

// --- what the kit refuses never escapes ---

struct RefusedEffect {
    const char* label;
    std::string text;  // written as "bad.pyro"; empty with `missing`
    bool missing = false;
    bool deviceRefuses = false;
    bool libraryFails = false;
};

// GoogleTest finds this by argument lookup and prints the label instead of the raw bytes of the
// struct.
void PrintTo(const RefusedEffect& effect, std::ostream* out) {
    *out << effect.label;
}

// Builds a well-formed effect of any length: two header lines, then three lines for each emitter.
// What gets emitters(33) refused is thus the number alone.
std::string emitters(int count) {
    std::string text = "pyro 1\ntexture disc 4\n";
    for (int i = 0; i < count; ++i) text += "emitter e" + std::to_string(i) + "\n rate 1\nend\n";
    return text;
}

// The fixture is already a test class, so only the parameter interface is added to it.
class RefusedEffects : public ParticleFixture, public ::testing::WithParamInterface<RefusedEffect> {};

TEST_P(RefusedEffects, GiveNullALogLineAndAnUnloadableEntry) {
    const RefusedEffect& effect = GetParam();
    if (!effect.missing) writeEffect("bad.pyro", effect.text);
    if (effect.libraryFails) {
        PPContextImpl::setLibraryFactory([](unsigned, unsigned) -> PyroParticles::IPyroParticleLibrary* {
            throw PyroParticles::CPyroException("broken");
        });
        // The factory is read when a context is built, so the purge has to follow it and come
        // before the request below.
        PPContext::purgeSharedPPContext();
    }
    PPContext* context = PPContext::sharedPPContext();
    std::unique_ptr<PPContext> own;
    if (effect.deviceRefuses) {
        auto* device = new RecordingDevice();
        device->refuseTextures = true;
        own.reset(PPContext::createPPContent(device));
        context = own.get();
    }
    // Cleared once the context exists, so the error line found next belongs to the take.
    logs().clear();
    EXPECT_EQ(context->takePPFile("bad.pyro"), nullptr);
    EXPECT_FALSE(logs().lines(engine::LogLevel::Error).empty());
    EXPECT_TRUE(noted("bad.pyro"));
    EXPECT_TRUE(static_cast<PPContextImpl*>(context)->cache().empty());
    std::string bytes = effect.text;
    EXPECT_EQ(context->takePPFile(bytes.data(), static_cast<int>(bytes.size()), "bad"), nullptr);
    EXPECT_TRUE(noted("Key:bad"));
    // Nodes take their files from the shared context.
    if (!effect.deviceRefuses) {
        EXPECT_EQ(PPNode::createWithPPFilePath("bad.pyro", nullptr, true), nullptr);
        EXPECT_EQ(
            PPNode::createWithPPFileData(bytes.data(), static_cast<int>(bytes.size()), "bad", nullptr, true),
            nullptr);
    }
}

// The trailing flags are missing, deviceRefuses and libraryFails, in that order. The last two
// cases use a sound effect, so that only the device or the library can be the cause. The labels
// become part of the test names and so must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Context, RefusedEffects,
    ::testing::Values(RefusedEffect{"missing", "", true}, RefusedEffect{"empty", ""},
                      RefusedEffect{"wrong_first_line", "pyro 9\ntexture disc 4\n"},
                      RefusedEffect{"cut_emitter_block", "pyro 1\ntexture disc 4\nemitter a\n rate 3\n"},
                      RefusedEffect{"emitters_33", emitters(33)},
                      RefusedEffect{"texture_above_the_limit", "pyro 1\ntexture disc 300\n"},
                      RefusedEffect{"device_refuses_textures", testEffect("finite.pyro"), false, true},
                      RefusedEffect{"library_failed", testEffect("finite.pyro"), false, false, true}),
    [](const ::testing::TestParamInfo<RefusedEffect>& info) { return std::string(info.param.label); });

TEST_F(PPContextTest, ABrokenContextLogsItsStateOnce) {
    writeEffect("finite.pyro", testEffect("finite.pyro"));
    PPContextImpl::setLibraryFactory([](unsigned, unsigned) -> PyroParticles::IPyroParticleLibrary* {
        throw PyroParticles::CPyroException("broken");
    });
    PPContext::purgeSharedPPContext();
    EXPECT_FALSE(shared()->isReady());
    logs().clear();
    // Both takes fail, yet the broken state is logged by the first one only, so a scene that keeps
    // asking does not flood the log.
    EXPECT_EQ(shared()->takePPFile("finite.pyro"), nullptr);
    EXPECT_EQ(shared()->takePPFile("finite.pyro"), nullptr);
    EXPECT_EQ(logs().lines(engine::LogLevel::Error).size(), 1u);
}

}  // namespace
