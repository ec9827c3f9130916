/*
 * Plays the .pyro effects below a directory and checks that each loads, that its emitters show
 * particles, and that it ends if nothing in it loops. effectsUnder gathers the paths, and check
 * takes each file through the particle context to learn its emitter names, then plays those
 * emitters one by one as nodes in the fixture's scene. Whether an effect has to end is decided by
 * loops, which reads the text itself and so does not lean on the library under test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/ui/particles/ParticleFixture.h"
#include "ui/particles/PPNode.h"

namespace {

using namespace PPLib;
namespace fs = std::filesystem;

// Sorted because directory iteration has no fixed order and a test below picks effects by index. A
// missing root gives an empty list, not an exception.
std::vector<std::string> effectsUnder(const std::string& root) {
    std::vector<std::string> found;
    std::error_code error;
    if (!fs::is_directory(root, error)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
        if (entry.is_regular_file() && entry.path().extension() == ".pyro")
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Whether some emitter block emits for ever (a rate and no emission time).
bool loops(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    bool inBlock = false, rate = false, timed = false, any = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        double value = 0;
        if (key == "emitter") {
            inBlock = true;
            rate = timed = false;
        } else if (key == "end" && inBlock) {
            // A block with `rate 30` alone counts as looping; adding `time 2` stops that, while
            // `time 0` does not.
            any = any || (rate && !timed);
            inBlock = false;
        } else if (inBlock && key == "rate" && (words >> value)) {
            rate = value > 0;
        } else if (inBlock && key == "time" && (words >> value)) {
            timed = value > 0;
        }
    }
    return any;
}

class PackageEffects : public testing_support::ParticleFixture {
protected:
    // Each loads, each emitter shows particles within 1 s, and one without a looping emitter ends.
    void check(const std::string& path) {
        // A failed ASSERT returns from this function only, so the caller's loop goes on to the
        // next effect; the trace says which file failed.
        SCOPED_TRACE(path);
        PPFile* file = PPContext::sharedPPContext()->takePPFile(path.c_str());
        ASSERT_NE(file, nullptr);
        const int count = file->getData()->GetNumEmitters();
        EXPECT_GT(count, 0);
        for (int i = 0; i < count; ++i) {
            const std::string name = file->getData()->GetEmitter(i)->GetName();
            PPNode* node = PPNode::createWithPPFilePath(path.c_str(), name.c_str(), true);
            ASSERT_NE(node, nullptr) << name;
            scene()->addChild(node);
            bool shown = false;
            for (int frame = 0; frame < 60 && !shown; ++frame) {
                step(1, 1.0 / 60);
                shown = node->getEmitterCount() == 1 && node->getEmitter(0)->HasParticles();
            }
            EXPECT_TRUE(shown) << "emitter \"" << name << "\" shows nothing within 1 s";
            node->removeFromParent();
        }
        if (!loops(path)) {
            PPNode* node = PPNode::createWithPPFilePath(path.c_str(), nullptr, true);
            scene()->addChild(node);
            // At most 1200 steps of 0.05 s, which is 60 s of effect time; the loop leaves early
            // once the node stops.
            for (int frame = 0; frame < 1200 && node->isStart(); ++frame) step(1, 0.05);
            EXPECT_FALSE(node->isStart()) << "an effect without looping emitters runs past a minute";
            node->removeFromParent();
        }
        PPContext::sharedPPContext()->releasePPFile(file);
        drainPool();
    }
};

TEST_F(PackageEffects, EveryPackagedEffectLoadsShowsAndEnds) {
    for (const std::string& path : effectsUnder(RILO_TEST_PACKAGE_DIR)) check(path);
}

TEST_F(PackageEffects, TheTestEffectsPassTheSameChecks) {
    const auto effects = effectsUnder(std::string(RILO_SOURCE_DIR) + "/tests/kits/particles/effects");
    // An ASSERT, since the lines below index the vector.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_TRUE(loops(effects[1]));  // looping.pyro
    EXPECT_FALSE(loops(effects[0]));
    for (const std::string& path : effects) check(path);
}

}  // namespace
