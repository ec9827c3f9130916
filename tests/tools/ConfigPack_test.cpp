/*
 * Runs the configpack tool on directories of JSON rows and checks the packet it writes, both by
 * undoing each layer by hand (cipher, zlib, AMF) and by reading it back with ConfigPacket::decode
 * and the tool's own --dump. The yardstick is the source directory itself, loaded as one JSON
 * object from section name to rows. Failing runs are checked too: they must exit with a nonzero
 * status, and where an output path was given, no packet may be left there. The fixture supplies a
 * temporary directory and the engine's thread and pool setup that the decoded objects need.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "data/ConfigPacket.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRun.h"
#include "tools/configpack/ConfigSource.h"
#include "util/Keys.h"

namespace fs = std::filesystem;

namespace {

const std::string kSampleDir = std::string(RILO_SOURCE_DIR) + "/assets/src/config";
const std::string kFixtureDir = std::string(RILO_SOURCE_DIR) + "/tests/tools/fixtures";
// Thirty-two hex digits, so a 16-byte key. The tests also search the tool's output for this exact
// text, to show that a key given on the command line is not echoed.
const char* kTestKeyHex = "00112233445566778899aabbccddeeff";

using tools_test::ToolRun;

ToolRun configpack(const std::string& arguments) {
    return tools_test::runTool(RILO_CONFIGPACK, arguments);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A parse failure is recorded without ending the test, so the caller goes on with whatever value
// was built and its own comparison may fail as well.
Json::Value parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// Every source of a directory: section name -> rows.
Json::Value sourcesOf(const std::string& directory) {
    Json::Value out(Json::objectValue);
    // The iteration order of a directory is unspecified. That does no harm here, because the
    // result is an object keyed by file stem: HeroConfig.json becomes the member "HeroConfig".
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().extension() == ".json")
            out[entry.path().stem().string()] = parse(readFile(entry.path()));
    return out;
}

// The tests never release the codec or the decoded objects themselves. The pool is drained only
// after the test body, so pointers taken inside a test stay usable until its end.
class ConfigPackTest : public ::testing::Test {
protected:
    void SetUp() override { engine::markMainThread(); }
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }

    testing_support::TempDir out;
};

TEST_F(ConfigPackTest, TheSampleBuildsIntoAPacketThatReadsBackAsItsSources) {
    const std::string packet = out.file("amf/1100003.amf");
    ToolRun run = configpack("--src " + kSampleDir + " --out " + packet);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bytes = readFile(packet);
    // XXTEA works on at least two 32-bit words, so a packet of more than 8 bytes is wanted before
    // the steps below index into it.
    ASSERT_GT(bytes.size(), 8u);

    // Only the whole words are enciphered; the 1-3 bytes after them are the zlib stream's own.
    std::string plain = bytes;
    xxtea::decipherBytes(&plain[0], plain.size(), keys::defaultConfigKey());
    // This is a fixed ceiling of 16 MiB for the inflated packet. uncompress takes the capacity in
    // size and replaces it with the real length; a larger packet would give Z_BUF_ERROR and fail
    // the assertion, and the ceiling would then have to grow.
    std::string inflated(16 * 1024 * 1024, '\0');
    uLongf size = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &size,
                         reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size())),
              Z_OK);
    inflated.resize(size);
    // Integer division finds the end of the last whole word: for 10 bytes, 10 / 4 * 4 is 8, so the
    // last 2 bytes are compared. When the size is a multiple of 4, both sides are empty strings
    // and equal.
    EXPECT_EQ(plain.substr(plain.size() / 4 * 4), bytes.substr(bytes.size() / 4 * 4));
    // An AMF packet opens with its version as a big-endian 16-bit number, here 3. The explicit
    // length is needed because the first byte is zero and would otherwise end the literal at once.
    ASSERT_EQ(inflated.substr(0, 2), std::string("\x00\x03", 2));

    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    codec->appendBytes(inflated.data(), static_cast<uint32_t>(inflated.size()));
    orn::OrnAMFMessage* message = codec->outputMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getBodies()->count(), 1u);
    EXPECT_EQ(message->getHeaders()->count(), 0u);

    const Json::Value sources = sourcesOf(kSampleDir);
    EXPECT_EQ(sources.size(), 36u);
    const Json::Value decoded = configpack::bodyToSources((*message)[0]->getValue());
    // JSON objects compare without regard to member order, so this proves the content but not the
    // order of sections. The order is therefore read from the AMF object itself below.
    EXPECT_EQ(decoded, sources);
    // Sections come in the registry's reading order.
    EXPECT_STREQ((*message)[0]->getValue()->getChildren()->at<orn::OrnASObject>(0)->getMemberName(),
                 "SoldierConfig");

    ToolRun dump = configpack("--dump " + packet);
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_EQ(parse(dump.output), sources);

    // A second run over the same sources must give identical bytes, so nothing that varies between
    // runs may enter the packet.
    const std::string again = out.file("again.amf");
    ASSERT_EQ(configpack("--src " + kSampleDir + " --out " + again).status, 0);
    EXPECT_EQ(readFile(again), bytes);
}

TEST_F(ConfigPackTest, ValuesKeepTheirKinds) {
    const std::string packet = out.file("fixture.amf");
    ASSERT_EQ(configpack("--src " + kFixtureDir + " --out " + packet).status, 0);
    orn::OrnASObject* body = ConfigPacket::decode(readFile(packet), keys::defaultConfigKey());
    ASSERT_NE(body, nullptr);
    // The path is the section, the row's gid as text, then the field.
    orn::OrnASObject* anything = body->valueForKey("HomeConfig")->valueForKey("2")->valueForKey("colors");
    ASSERT_NE(anything, nullptr);
    // The kinds of the six elements in the fixture's "colors" array, in order. Integers and
    // doubles must stay apart, which a comparison of numeric values alone could miss.
    const orn::DataType kinds[] = {orn::kTypeInteger, orn::kTypeNull,   orn::kTypeTrue,
                                   orn::kTypeString,  orn::kTypeDouble, orn::kTypeDouble};
    ASSERT_EQ(anything->getChildren()->count(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(anything->getChildren()->at<orn::OrnASObject>(i)->getType(), kinds[i]) << i;
    // Rows stay in file order, keyed by their gid.
    orn::OrnASObject* heroes = body->valueForKey("HeroConfig");
    // The fixture puts 1012 before 1011, so a packer that sorted its rows by gid would fail here.
    EXPECT_STREQ(heroes->getChildren()->at<orn::OrnASObject>(0)->getMemberName(), "1012");
    EXPECT_STREQ(heroes->getChildren()->at<orn::OrnASObject>(1)->getMemberName(), "1011");
    EXPECT_EQ(configpack::bodyToSources(body), sourcesOf(kFixtureDir));
}

TEST_F(ConfigPackTest, APacketWithATestKeyLoadsOnlyWithIt) {
    const std::string packet = out.file("keyed.amf");
    ToolRun run = configpack("--src " + kFixtureDir + " --out " + packet + " --key " + kTestKeyHex);
    ASSERT_EQ(run.status, 0) << run.output;
    // With the wrong key the decoder must return null rather than a damaged object. The --dump run
    // without --key below must fail in the same way.
    EXPECT_EQ(ConfigPacket::decode(readFile(packet), keys::defaultConfigKey()), nullptr);
    EXPECT_NE(ConfigPacket::decode(readFile(packet), *keys::parseKey(kTestKeyHex)), nullptr);
    EXPECT_NE(configpack("--dump " + packet).status, 0);
    ToolRun dump = configpack("--dump " + packet + " --key " + kTestKeyHex);
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.output.find(kTestKeyHex), std::string::npos);

    // Four hex digits are too short for a key. The tool must refuse them, and its message must not
    // repeat them.
    ToolRun badKey = configpack("--dump " + packet + " --key 0123");
    EXPECT_NE(badKey.status, 0);
    EXPECT_EQ(badKey.output.find("0123"), std::string::npos);
}

TEST_F(ConfigPackTest, BadSourcesStopTheToolWithNoOutput) {
    // Each case names one file to write over the fixtures, its text, and a part of the message
    // expected. Rows are counted from 1, so a fault in the second element is reported as "row 2".
    // The gid 1.0 is refused although its value is whole, because it is written as a real number.
    const struct {
        const char* what;
        const char* file;
        const char* text;
        std::string message;
    } cases[] = {
        {"malformed JSON", "HeroConfig.json", "[{\"gid\": 1,}]", "HeroConfig.json: malformed JSON"},
        {"a duplicate member", "HeroConfig.json", "[{\"gid\": 1, \"world\": 1, \"world\": 2}]",
         "HeroConfig.json: malformed JSON"},
        {"not an array", "HeroConfig.json", "{\"gid\": 1}", "HeroConfig.json: must be a JSON array of rows"},
        {"an unknown section", "InfiniteCave.json", "[]", "\"InfiniteCave\" is not a section"},
        {"a row without gid", "HeroConfig.json", "[{\"gid\": 1}, {\"world\": 1}]",
         "HeroConfig.json: row 2: has no integer \"gid\""},
        {"a gid that is not an integer", "HeroConfig.json", "[{\"gid\": \"1\"}]",
         "HeroConfig.json: row 1: has no integer \"gid\""},
        {"a real gid", "HeroConfig.json", "[{\"gid\": 1.0}]",
         "HeroConfig.json: row 1: has no integer \"gid\""},
        {"a row that is no object", "HeroConfig.json", "[{\"gid\": 1}, 5]",
         "HeroConfig.json: row 2: is not an object"},
        {"a duplicate gid", "PlayerHeroConfig.json", "[{\"gid\": 1001}, {\"gid\": 1002}, {\"gid\": 1001}]",
         "PlayerHeroConfig.json: row 3: gid 1001 is used by an earlier row"},
        {"a key the class does not read", "PlayerHeroConfig.json", "[{\"gid\": 1001, \"initskill\": 2001}]",
         "PlayerHeroConfig.json: row 1 (gid 1001): key \"initskill\" is not read by PlayerHeroConfig"},
        {"SystemConfig keys", "SystemConfig.json", "[{\"gid\": 1, \"InifiniteCaveTimesRecoverTime\": 1}]",
         "key \"InifiniteCaveTimesRecoverTime\" is not read by SystemConfig"},
    };
    for (const auto& c : cases) {
        // A new copy of the fixtures for each case keeps one case's bad file out of the next, so
        // the written file is the only difference from a directory that packs.
        testing_support::TempDir source;
        for (const auto& entry : fs::directory_iterator(kFixtureDir))
            fs::copy_file(entry.path(), source.file(entry.path().filename().string()));
        source.write(c.file, c.text);
        // The output directory, unlike the source, is shared by all cases under one file name. A
        // packet left behind by one case would make the later ones fail as well.
        const std::string packet = out.file("bad.amf");
        ToolRun run = configpack("--src " + source.path() + " --out " + packet + " --key " + kTestKeyHex);
        EXPECT_NE(run.status, 0) << c.what;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(source.path()), std::string::npos) << c.what << ": the file is named";
        EXPECT_EQ(run.output.find(kTestKeyHex), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(packet)) << c.what;
    }
}

TEST_F(ConfigPackTest, UsageErrors) {
    // In order: no arguments, sources without an output, a dump of a file that does not exist, and
    // a source directory that does not exist. The last one must not create its output either.
    EXPECT_NE(configpack("").status, 0);
    EXPECT_NE(configpack("--src " + kFixtureDir).status, 0);
    EXPECT_NE(configpack("--dump " + out.file("missing.amf")).status, 0);
    EXPECT_NE(configpack("--src " + out.file("nowhere") + " --out " + out.file("x.amf")).status, 0);
    EXPECT_FALSE(fs::exists(out.file("x.amf")));
}

}  // namespace
