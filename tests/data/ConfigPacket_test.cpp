/*
 * Checks the configuration packet in both directions: encode() turns an object tree into AMF,
 * compresses it and enciphers it, and decode() undoes these steps in reverse order. The fixture's
 * helpers perform single steps, so a test can damage a packet at one chosen layer and expect the
 * reason belonging to that layer. Packets that decode are handed to the model's registry, after
 * which GameConfig's static lookups read from them.
 */
#include "data/ConfigPacket.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bench/ConfigPacketGenerator.h"
#include "data/ConfigSections.h"
#include "data/EquipmentConfig.h"
#include "data/PlayerHeroConfig.h"
#include "data/SystemConfig.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "tests/data/ModelFixture.h"
#include "tests/net/amf/AmfTestUtil.h"
#include "tests/support/LogCapture.h"
#include "util/Keys.h"

using data_test::amf;

namespace {

// This has to differ from keys::defaultConfigKey(), because the round trip test expects the
// default key to fail on a packet made with this one.
const xxtea::Key kTestKey{0x01234567u, 0x89ABCDEFu, 0x0F1E2D3Cu, 0x4B5A6978u};

class ConfigPacketTest : public data_test::ModelTest {
protected:
    // compressBound() gives the worst-case size and compress2() writes the real one back into
    // size. Without the final resize the string would keep unused bytes at its end.
    static std::string compressed(const std::string& plain) {
        uLongf size = compressBound(static_cast<uLong>(plain.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
                  static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
        out.resize(size);
        return out;
    }

    static std::string enciphered(std::string bytes) {
        xxtea::encipherBytes(&bytes[0], bytes.size(), kTestKey);
        return bytes;
    }

    // The version is a parameter so that a packet can be well formed in everything but its
    // version. The copy takes an explicit length because the packet contains zero bytes.
    static std::string amfPacket(uint16_t version) {
        orn::OrnAMFMessage* message = orn::OrnAMFMessage::create();
        message->setVersion(version);
        message->addBody(orn::OrnAMFMessageBody::messageBodyWithTarget("null", "/1", amf(R"({"a": 1})")));
        orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
        EXPECT_TRUE(codec->inputMessage(message));
        return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
    }
};

TEST_F(ConfigPacketTest, RoundTripUnderItsKey) {
    orn::OrnASObject* body = amf(R"({"HeroConfig": {"1011": {"gid": 1011, "world": 3}}})");
    const std::string bytes = ConfigPacket::encode(body, kTestKey);
    ASSERT_GE(bytes.size(), 8u);

    // Deciphered and inflated, it is an AMF packet of version 3 with one body.
    std::string plain = bytes;
    xxtea::decipherBytes(&plain[0], plain.size(), kTestKey);
    // uncompress() needs its room in advance and fails when the room is too small; 64 KiB is ample
    // for a body of one row.
    std::string packet(64 * 1024, '\0');
    uLongf size = packet.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&packet[0]), &size,
                         reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size())),
              Z_OK);
    packet.resize(size);
    EXPECT_EQ(packet.substr(0, 4), std::string("\x00\x03\x00\x00", 4));  // version 3, no headers
    // The body count 1, the length 4 with "null", then the length 2 with "/1": 2 + 2 + 4 + 2 + 2 =
    // 12 bytes. The explicit length keeps the zero bytes, at which the literal would otherwise
    // end.
    EXPECT_EQ(packet.substr(4, 12), std::string("\x00\x01\x00\x04null\x00\x02/1", 12));

    std::string error;
    orn::OrnASObject* decoded = ConfigPacket::decode(bytes, kTestKey, &error);
    ASSERT_NE(decoded, nullptr) << error;
    model.registry.reset(GameConfig::createGameConfig(decoded));
    EXPECT_EQ(GameConfig::getConfig("HeroConfig")->count(), 1u);

    EXPECT_EQ(ConfigPacket::decode(bytes, keys::defaultConfigKey(), &error), nullptr);
    EXPECT_EQ(ConfigPacket::encode(body, kTestKey), bytes);  // deterministic
}

TEST_F(ConfigPacketTest, CorruptPacketsFailWithAReason) {
    const std::string good = ConfigPacket::encode(amf(R"({"a": 1})"), kTestKey);
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    // One byte past the limit, so the test holds the exact boundary. A run of zeros compresses
    // well, which keeps the input itself small.
    std::string bomb = compressed(std::string(ConfigPacket::kMaxInflatedSize + 1, '\0'));

    // The rows follow the order in which a packet can fail: length, inflation, AMF version, body.
    // Cutting the last packet at 12 bytes leaves the version, both counts and the target "null" (2
    // + 2 + 2 + 2 + 4), so the version passes and only the body is incomplete.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "shorter than 8 bytes"},
        {"four bytes", "\x01\x02\x03\x04", "shorter than 8 bytes"},
        {"seven bytes", enciphered(compressed("abc")).substr(0, 7), "shorter than 8 bytes"},
        {"not zlib", enciphered(std::string(64, 'x')), "does not inflate"},
        {"truncated zlib", good.substr(0, good.size() - 3), "does not inflate"},
        {"a flipped bit", flipped, "does not inflate"},
        {"too large when inflated", enciphered(bomb), "inflates past 16 MiB"},
        {"version 0", enciphered(compressed(amfPacket(0))), "not an AMF packet of version 3"},
        {"one byte", enciphered(compressed(std::string(1, '\0'))), "not an AMF packet of version 3"},
        {"a packet cut short", enciphered(compressed(amfPacket(3).substr(0, 12))),
         "the AMF packet does not decode to a body"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a reason left by the previous one cannot satisfy the
        // check.
        std::string error;
        EXPECT_EQ(ConfigPacket::decode(c.bytes, kTestKey, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
}

TEST_F(ConfigPacketTest, ASmallPacketOfMillionsOfValuesIsRefused) {
    // A null takes one byte in AMF, so this inflates to about 3 MB and passes the 16 MiB limit.
    // What stops it is the separate ceiling on the number of values, which the log line confirms.
    const std::string packed = compressed(amf_test::packetAround(amf_test::nullArray(3000000)));
    ASSERT_LT(packed.size(), 64u * 1024u) << "a small download";
    testing_support::LogCapture log;
    std::string error;
    EXPECT_EQ(ConfigPacket::decode(enciphered(packed), kTestKey, &error), nullptr);
    EXPECT_EQ(error, "the AMF packet does not decode to a body");
    EXPECT_TRUE(log.mentions("3000000 values past the ceiling")) << (log.lines().empty() ? "" : log.lines().back());
}

// The largest packet we read, the benchmarks' 35,000 rows, stays well inside every limit.
TEST_F(ConfigPacketTest, TheBenchmarkPacketLoads) {
    const std::string bytes = ConfigPacket::encode(bench_support::makeGameConfigBody(35000), kTestKey);
    // Releases the autoreleased objects left from building the body before decode() creates its
    // own tree. Only bytes is used afterwards, and it does not belong to the pool.
    engine::AutoreleasePool::getInstance().drain();
    std::string error;
    orn::OrnASObject* body = ConfigPacket::decode(bytes, kTestKey, &error);
    ASSERT_NE(body, nullptr) << error;
    model.registry.reset(GameConfig::createGameConfig(body));
    EXPECT_EQ(model.registry->count(), configSections().size());
    // The rows are shared out evenly among the sections, so the expected count is the integer
    // quotient.
    EXPECT_EQ(GameConfig::getConfig("HeroConfig")->count(), 35000u / configSections().size());
}

TEST_F(ConfigPacketTest, BodiesTheWriterCannotWriteAreRefused) {
    orn::OrnASObject* body = amf("{}");
    orn::appendAmfArgument(body, orn::OrnASObject::objectWithInt(1));  // a member without a name
    std::string error;
    EXPECT_EQ(ConfigPacket::encode(body, kTestKey, &error), "");
    EXPECT_EQ(error, "the body cannot be written as AMF");
}

// The packet the build put into the package reads into every table of this library.
TEST_F(ConfigPacketTest, TheSamplePacketLoads) {
    std::ifstream in(std::string(RILO_TEST_PACKAGE_DIR) + "/amf/1100003.amf", std::ios::binary);
    ASSERT_TRUE(in) << "the build did not generate the sample packet";
    // The parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    orn::OrnASObject* body = ConfigPacket::decode(bytes, keys::defaultConfigKey(), &error);
    ASSERT_NE(body, nullptr) << error;
    model.registry.reset(GameConfig::createGameConfig(body));

    for (const char* section :
         {"SystemConfig", "GrowthSimConfig", "GrowthSimHeroConfig", "HeroConfig", "HeroLevelBufferConfig",
          "PlayerHeroConfig", "PlayerHeroExpSheetConfig", "EquipmentConfig", "EquipExpSheetConfig"}) {
        ASSERT_NE(GameConfig::getConfig(section), nullptr) << section;
        EXPECT_FALSE(GameConfig::getConfig(section)->empty()) << section;
    }
    SystemConfig* system = SystemConfig::current();
    EXPECT_EQ(system, GameConfig::getConfig("SystemConfig", 1));
    EXPECT_GT(system->staRPS, 0);
    // The growth table needs one row per hero level, since a level without a row has no growth
    // values to read.
    EXPECT_EQ(GameConfig::getConfig("GrowthSimConfig")->count(),
              static_cast<std::size_t>(system->heroMaxLevel));
    auto* hero = configRow<PlayerHeroConfig>("PlayerHeroConfig", 1001);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->getConfig(), nullptr);
    EXPECT_GT(hero->getAttack1(system->heroMaxLevel), hero->getAttack1(1));
    EXPECT_NE(configRow<EquipmentConfig>("EquipmentConfig", 13013), nullptr);
}

}  // namespace
