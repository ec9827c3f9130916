/*
 * Checks the pdgen tool in two ways: by playing the sequences already built into the test package
 * through the particle layer, and by running the tool on sources in temporary directories. The
 * first confirms that the engine can load and finish each sequence listed by the sample sources.
 * The second compares fresh output with the package's files byte for byte and covers shared
 * images, rejected sources and the text printed by --dump.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/TextureCache.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRun.h"
#include "tools/pdgen/PdSource.h"
#include "ui/particles/QFPPLayer.h"

namespace fs = std::filesystem;

namespace {

const std::string kSampleDir = std::string(RILO_SOURCE_DIR) + "/assets/src/pd";
const std::string kPackage = RILO_TEST_PACKAGE_DIR;

using tools_test::ToolRun;

ToolRun pdgen(const std::string& arguments) {
    return tools_test::runTool(RILO_PDGEN, arguments);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A printf format, not a finished effect: disc() fills in the seed. Two discs with different seeds
// have the same texture line, which the shared-image test relies on.
const char* const kDisc = R"(pyro 1
texture disc 8
emitter a
  burst 2
  life 0.05 0.05
  seed %d
end
)";

std::string disc(int seed) {
    char text[256];
    std::snprintf(text, sizeof text, kDisc, seed);
    return text;
}

class PackageSequences : public testing_support::EngineFixture {
protected:
    // The texture cache goes first, while the base fixture is still up; the base teardown must
    // stay last.
    void TearDown() override {
        engine::TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }
};

TEST_F(PackageSequences, EverySequenceTheBuildWroteLoadsAndCompletes) {
    std::vector<pdgen::SequenceSource> sources;
    std::string error;
    ASSERT_TRUE(pdgen::loadSources(kSampleDir, sources, error)) << error;
    // The loop below would pass without checking anything if no sources were found, so a minimum
    // is asserted first.
    ASSERT_GE(sources.size(), 4u);
    QFPPLayer* layer = QFPPLayer::create();
    scene()->addChild(layer, 0, 0);
    for (const auto& s : sources) {
        SCOPED_TRACE(s.source);
        // A sequence is packed either as one zip or as a .pd file with its images beside it. An
        // empty zip name marks the second form, where the images can carry a different name from
        // the .pd.
        auto node = s.zip.empty()
                        ? QFPPNode::createWithANIFileAndTextureFile(kPackage + "/" + s.output + ".pd", kPackage + "/" + s.images)
                        : QFPPNode::createWithANIZipFile(kPackage + "/" + s.zip);
        ASSERT_TRUE(node);
        // The callback writes to this local by reference, so it must outlive the frames stepped
        // below. The loop stops at 700 frames, 100 more than the longest sequence may take, so one
        // that never completes fails instead of hanging.
        bool complete = false;
        node->addCompleteEvent([&](int) { complete = true; });
        layer->addPPNode(node);
        // The cap is 10 s at the most: 600 frames.
        for (int frame = 0; frame < 700 && !complete; ++frame) step();
        EXPECT_TRUE(complete);
    }
}

TEST(Pdgen, SameSourcesGiveTheSameBytesAndDumpPrintsTheDraws) {
    testing_support::TempDir out;
    ASSERT_EQ(pdgen("--src " + kSampleDir + " --out " + out.path()).status, 0);
    const std::string file = out.file("pyro/sample/sparkle.pd");
    // The package's files come from an earlier run of the build, so equality shows that the output
    // does not depend on when or where the tool ran.
    EXPECT_EQ(readFile(file), readFile(kPackage + "/pyro/sample/sparkle.pd"));
    EXPECT_EQ(readFile(out.file("pyro/sample/sparkle.zip")), readFile(kPackage + "/pyro/sample/sparkle.zip"));
    EXPECT_FALSE(fs::exists(out.file(".pdgen-staging")));

    ToolRun dump = pdgen("--dump " + file);
    EXPECT_EQ(dump.status, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test. The zip must
    // dump to the same text as the loose file.
    EXPECT_EQ(dump.output.rfind("draw 0: frame 0 blend 0x302 0x1 texture 0 quads 8", 0), 0u) << dump.output;
    EXPECT_EQ(pdgen("--dump " + out.file("pyro/sample/sparkle.zip")).output, dump.output);
    EXPECT_NE(pdgen("--dump " + out.file("nothing.pd")).status, 0);
}

TEST(Pdgen, AFamilyShareOneSetOfImagesAndDifferingImagesFailTheBuild) {
    testing_support::TempDir src, out;
    src.write("a.pyro", disc(1));
    src.write("b.pyro", disc(2));
    src.write("big.pyro", "pyro 1\ntexture disc 16\nemitter a\n  burst 1\n  life 0.05 0.05\nend\n");
    src.write("family.json", R"({"sequences": [
        {"effect": "a.pyro", "output": "fx/ball1", "images": "fx/ball1"},
        {"effect": "b.pyro", "output": "fx/ball2", "images": "fx/ball1"}
    ]})");
    // Both effects name fx/ball1 as their images, so the set is written once, as fx/ball1000.png.
    // A separate set for the second output would have been fx/ball2000.png.
    ToolRun ok = pdgen("--src " + src.path() + " --out " + out.path());
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_TRUE(fs::exists(out.file("fx/ball2.pd")));
    EXPECT_TRUE(fs::exists(out.file("fx/ball1000.png")));
    EXPECT_FALSE(fs::exists(out.file("fx/ball2000.png")));

    // The new list replaces the old one. big.pyro draws a 16 texture where a.pyro draws 8, so the
    // two cannot share images, and the .pd of the odd one must not appear.
    src.write("family.json", R"({"sequences": [
        {"effect": "a.pyro", "output": "fx/ball1", "images": "fx/ball1"},
        {"effect": "big.pyro", "output": "fx/ball3", "images": "fx/ball1"}
    ]})");
    ToolRun bad = pdgen("--src " + src.path() + " --out " + out.path());
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.output.find("the images of fx/ball3 differ from those of fx/ball1"), std::string::npos) << bad.output;
    EXPECT_FALSE(fs::exists(out.file("fx/ball3.pd")));
}

TEST(Pdgen, BadSourcesAndFailedConversionsFail) {
    // The JSON of each case has one fault, and a.pyro is valid throughout, so the message must
    // come from that fault. The last case is well formed and fails only when the missing effect is
    // converted.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"sequences": [{"effect": "a.pyro", "output": "../escape"}]})", "package name"},
        {R"({"sequences": [{"effect": "/etc/passwd", "output": "x"}]})", "\"effect\""},
        {R"({"sequences": [{"effect": "a.pyro", "output": "x", "speed": 2}]})", "unknown key"},
        {R"({"sequences": [{"effect": "a.pyro", "output": "x", "zip": "x.zip"}]})", "either"},
        {R"({"sequences": [{"effect": "a.pyro", "output": "x", "interval": 0}]})", "interval"},
        {R"({"sequences": [{"effect": "missing.pyro", "output": "x"}]})", "failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        testing_support::TempDir src, out;
        src.write("a.pyro", disc(1));
        src.write("s.json", c.json);
        ToolRun run = pdgen("--src " + src.path() + " --out " + out.path());
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(out.file("x.pd")));
    }
}

}  // namespace
