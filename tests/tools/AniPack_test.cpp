// The clip writer as a program: deterministic output, a dump of what the game loads, clean refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRun.h"
#include "tools/anipack/AniSource.h"

namespace {

using tools_test::ToolRun;

ToolRun anipackRun(const std::string& arguments) {
    return tools_test::runTool(RILO_ANIPACK, arguments);
}

// A missing file reads as an empty string, which the tests below use as the sign that nothing was
// written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One small package that touches every section: atlas, texture, event, embedded file and clip. The
// picture is two rows of one pixel, which fit the 2 x 1 atlas because it is rotated by 90.
const char* kSource = R"({"version": 2, "frameRate": 12,
    "atlas": {"width": 2, "height": 1, "pictures": [{"name": "p", "rotation": 90, "lines": ["colour r ff0000ff", "pixels", "r", "r"]}]},
    "texture": {"mode": "both", "file": "pack.png", "name": "atlas.png"},
    "events": [{"name": "EVENT_CONTINUE:glow", "data": "a b", "width": 10, "height": 4}],
    "files": [{"name": "fx.pyro", "text": "emitter"}],
    "clips": [{"name": "c", "refs": [{"frame": 0, "event": 0, "box": [0,0, 0,-4, 5,0, 5,-4]}],
               "frames": [[{"picture": "p", "at": [3, 4]}], {"repeat": 2, "quads": []}]}]})";

TEST(AniPack, WritesDeterministicallyAndDumpsWhatTheGameLoads) {
    testing_support::TempDir dir;
    dir.write("src.json", kSource);
    // The out directory does not exist yet, so this run also covers writing to a new folder.
    ToolRun first = anipackRun("--src " + dir.file("src.json") + " --out " + dir.file("out/pack.ani"));
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string written = readFile(dir.file("out/pack.ani"));
    // Without this check, two empty results would pass as identical below.
    ASSERT_FALSE(written.empty());
    EXPECT_FALSE(readFile(dir.file("out/pack.png")).empty()) << "the paired texture";
    // The second run overwrites the same path, so the comparison is with the bytes kept from the
    // first.
    ASSERT_EQ(anipackRun("--src " + dir.file("src.json") + " --out " + dir.file("out/pack.ani")).status, 0);
    EXPECT_EQ(readFile(dir.file("out/pack.ani")), written);

    ToolRun dump = anipackRun("--dump " + dir.file("out/pack.ani"));
    ASSERT_EQ(dump.status, 0) << dump.output;
    anipack::Package package;
    std::string error;
    ASSERT_TRUE(anipack::readSourceFile(dir.file("src.json"), package, error)) << error;
    // The expected text comes from the source parsed inside the test, the actual text from the
    // written file. They agree only if whatever dumpPackage prints survives writing and loading.
    EXPECT_EQ(dump.output, anipack::dumpPackage(package));
    EXPECT_NE(dump.output.find("continuing \"glow@@@@a\""), std::string::npos) << dump.output;
    // The box spans x 0 to 5 and y 0 to -4, so its centre is 2.5,-2; its width of 5 against the
    // event's 10 matches the scale of 0.5.
    EXPECT_NE(dump.output.find("placement 10x4 centre 2.5,-2 scale 0.5 rotation 360"), std::string::npos);
    EXPECT_NE(dump.output.find("texture 2x1"), std::string::npos);
}

TEST(AniPack, RefusesBadSourcesAndFilesWithoutWriting) {
    testing_support::TempDir dir;
    // Each source is paired with a piece of the message it must cause, so a refusal for another
    // reason fails too. In the fourth, the clip has one frame but the reference asks for frame 4.
    // In the last, a picture one pixel wide at x 1 lies past the single column of its atlas.
    const std::pair<const char*, const char*> bad[] = {
        {"{", "bad JSON"},
        {R"({"version": 3})", "version is 0, 1 or 2"},
        {R"({"clips": [{"name": "c", "frames": [[{"picture": "none"}]]}]})", "no picture"},
        {R"({"events": [{"name": "E"}], "clips": [{"name": "c", "refs": [{"frame": 4, "event": 0}], "frames": [[]]}]})",
         "missing frame or event"},
        {R"({"version": 1, "files": [{"name": "f", "text": "x"}]})", "only version 2 embeds files"},
        {R"({"atlas": {"width": 1, "height": 1, "pictures": [{"name": "p", "x": 1, "lines": ["colour r ff0000ff", "pixels", "r"]}]}})",
         "leaves the atlas"},
    };
    for (const auto& [source, why] : bad) {
        SCOPED_TRACE(source);
        dir.write("bad.json", source);
        ToolRun run = anipackRun("--src " + dir.file("bad.json") + " --out " + dir.file("bad.ani"));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(why), std::string::npos) << run.output;
        // All cases share this output path and it is not cleared between them, so a file left by
        // one case would make the later ones fail as well.
        EXPECT_TRUE(readFile(dir.file("bad.ani")).empty());
    }
    // Incomplete arguments exit with 2, while bad input exits with 1.
    EXPECT_EQ(anipackRun("--src only").status, 2);
    // The explicit length is needed because the second byte is zero, where a plain C string would
    // end.
    dir.write("cut.ani", std::string("\x02\x00\x18", 3));
    ToolRun cut = anipackRun("--dump " + dir.file("cut.ani"));
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.output.find("truncated at frameRate"), std::string::npos) << cut.output;
}

}  // namespace
