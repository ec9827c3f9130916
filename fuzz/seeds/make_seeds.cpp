// Writes the fuzz targets' seed corpora, one folder per target, from the project's own writers and
// the sample package: nothing binary is kept in the source tree.
//
//   make_fuzz_seeds <output directory> <package directory> <configuration source directory>
#include <json/json.h>
#include <png.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/Player.h"
#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/UserDefault.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "platform/ZURManager.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/Model.h"
#include "tests/support/ImageFiles.h"
#include "tools/configpack/ConfigSource.h"
#include "util/FileHelpers.h"
#include "util/JpegWriter.h"
#include "util/Md5.h"

namespace fs = std::filesystem;

namespace {

// Set by main before the first seeder runs. Each target's corpus is a folder directly below it.
fs::path outputRoot;
int failures = 0;

// Reports and counts, but does not stop the caller, so one run can list several problems. main
// turns a non-zero count into exit status 1.
void fail(const std::string& what) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", what.c_str());
    ++failures;
}

// The folder is made on demand, so a new target needs no set-up. A name used twice under one
// target replaces the earlier seed. A stream that did not open stays failed through the write, so
// the check at the end covers that case too.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = outputRoot / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + (folder / name).string());
}

// Copies by iterator range, so zero bytes in the vector are kept.
template <class Bytes>
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A file that cannot be opened is counted as a failure and gives an empty string, which the
// callers here still write as an empty seed.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A parse error is counted but does not stop the conversion that follows. The result is not
// released by the callers; main drains the autorelease pool once all seeders are done.
orn::OrnASObject* amfOf(const std::string& json) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(json.data(), json.data() + json.size(), &value, &errors)) fail("bad JSON: " + errors);
    return configpack::jsonToAmf(value);
}

// The bytes are copied out with their explicit length, since AMF data may hold zero bytes, and the
// string then no longer depends on the codec.
std::string amfValue(const orn::OrnASObject* value) {
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->inputASObject(value)) fail("AMF writer refused a seed value");
    return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
}

std::string amfPacket(orn::OrnAMFMessage* message) {
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->inputMessage(message)) fail("AMF writer refused a seed packet");
    return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
}

// Builds a packet with one body and, if given, one header. In a call, the target names the method
// and the response is an address such as "/1"; in a reply, the target is that address with
// "/onResult" or "/onStatus" added and the response is "null".
std::string packetOf(const char* target, const char* response, orn::OrnASObject* value,
                     orn::OrnASObject* header = nullptr) {
    orn::OrnAMFMessage* message = orn::OrnAMFMessage::create();
    if (header) message->addHeader(orn::OrnAMFMessageHeader::messageHeaderWithName("Credentials", header, false));
    message->addBody(orn::OrnAMFMessageBody::messageBodyWithTarget(target, response, value));
    return amfPacket(message);
}

std::string compressed(const std::string& plain) {
    // compressBound gives the worst case for this length. compress2 replaces it with the count of
    // bytes really written, and the resize below cuts off the unused tail.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
                  static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        fail("zlib refused a seed");
    out.resize(size);
    return out;
}

// 268435455 and -268435456 are the ends of AMF3's 29-bit signed integer range, and 4000000000 lies
// outside it. Strings, keys and rows repeat because AMF3 can send a repeated value as a reference.
// The last text has 85 bytes: AMF3 stores that length as 85 * 2 + 1 = 171, which is above 127 and
// so takes two bytes.
const char* const kValues[] = {
    R"({"gid": 1011, "name": "Rowan", "rate": 0.25, "big": 4000000000, "alive": true, "none": null})",
    R"([1, -1, 268435455, -268435456, 1.5, "text", "text", [], {}, [[1, 2], [1, 2]]])",
    R"({"rows": [{"gid": 1, "tag": "a"}, {"gid": 2, "tag": "a"}, {"gid": 3, "tag": "b"}]})",
    R"("a text long enough to need a two-byte length header in some readers: 0123456789abcdef")",
};

void amfSeeds(const std::string& configDir) {
    int n = 0;
    for (const char* json : kValues) seed("amf_value", "value" + std::to_string(n++), amfValue(amfOf(json)));
    std::string error;
    orn::OrnASObject* body = configpack::readSources(configDir, error);
    // Without the sources, everything below is skipped, the remote_call_reply seeds included; the
    // values written above stay.
    if (!body) {
        fail("configuration sources: " + error);
        return;
    }
    seed("amf_value", "config_body", amfValue(body));
    // JSON has no way to name a class, so the typed object is put together by hand.
    orn::OrnASObject* typed = orn::OrnASObject::objectWithClassname("flex.messaging.io.ArrayCollection", 2);
    typed->appendChild(orn::OrnASObject::objectWithKeyAndValueForString("source", "list"));
    seed("amf_value", "typed_object", amfValue(typed));

    // One packet serves three seeds: as it stands for amf_message, behind a 0 byte for
    // config_packet, which then compresses it itself, and already compressed behind a 1 byte.
    const std::string packet = packetOf("null", "/1", body);
    seed("amf_message", "config_packet", packet);
    seed("amf_message", "call_with_header",
         packetOf("user.login", "/3", amfOf(R"(["Rowan", 7, {"device": "x"}])"), amfOf(R"({"uid": "u-1"})")));

    // The count-and-character constructor yields one real zero byte. A "\0" literal would convert
    // to an empty string and the mode byte would be lost.
    seed("config_packet", "plain_full", std::string(1, '\0') + packet);
    seed("config_packet", "plain_small",
         std::string(1, '\0') + packetOf("null", "/1", amfOf(R"({"HeroConfig": {"1011": {"gid": 1011}}})")));
    seed("config_packet", "compressed_full", std::string(1, '\1') + compressed(packet));

    seed("remote_call_reply", "result",
         packetOf("/1/onResult", "null", amfOf(R"({"result": 0, "player": {"uuid": "u-1", "gold": 12}})")));
    seed("remote_call_reply", "status",
         packetOf("/1/onStatus", "null", amfOf(R"({"code": "Server.Error", "description": "busy"})")));
}

// Gives the target two shapes of save: the small hand-made tree, and the tree the player record
// writes after reading it.
void playerSeeds() {
    orn::OrnASObject* tree = amfOf(R"({"uuid": "u-1", "playerName": "Rowan", "level": 12, "gold": 300,
        "createTime": 1700000000.5, "guild": {"gid": 4, "name": "North"}})");
    seed("player_save", "plain_tree", amfValue(tree));
    orn::PlayerModel* player = orn::Player::readSaveTree(tree);
    if (!player) {
        fail("the player reader refused the seed tree");
        return;
    }
    if (orn::OrnASObject* written = player->generateASObject()) seed("player_save", "written", amfValue(written));
}

// The model setters used below take shared vectors; this wraps a literal list for them.
std::shared_ptr<std::vector<int>> ints(std::vector<int> values) {
    return std::make_shared<std::vector<int>>(std::move(values));
}

void pvpSeeds() {
    auto player = std::make_shared<model::Player>();
    player->setName("Rowan");
    player->setDeclare("Rowan");
    player->setHeroConfig(1042);
    player->setParams(ints({112, 58, 11, 2310}));
    auto skills = ints({2001, 2017, 2040});
    player->setSkillConfigs(skills);
    player->setSkillLevels(skills);
    auto user = std::make_shared<model::User>();
    user->setPlayer(player);
    user->setKey("17:Rowan");
    auto opts = std::make_shared<model::MethodOpts>();
    opts->setStropt("GPVP:7");
    opts->setFloatopt(2.5f);
    auto data = std::make_shared<model::PlayData>();
    data->setBalls(ints({3, 0, 2, 0, 1, 120, 0}));
    data->setCombo(5);
    auto picked = std::make_shared<model::Skills>();
    picked->setSkillConfigs(ints({2001, 2002}));
    picked->setSkillLevels(ints({1, 3}));
    auto error = std::make_shared<model::GameError>();
    error->setErrcode(3);
    error->setErrmsg("match gone");
    // The closing null gives a command without game data, so the loop writes seven commands but
    // only six bare payloads.
    const std::shared_ptr<model::GameObject> payloads[] = {player, user, opts, data, picked, error, nullptr};
    int n = 0;
    for (const auto& payload : payloads) {
        auto cmd = std::make_shared<model::Command>();
        cmd->setCommand("Msg");
        cmd->setKey("17:Rowan");
        cmd->setMid(4211);
        cmd->setGameData(payload);
        auto out = CodecOutput::encode(cmd, -1);
        // position marks how much of the buffer the encoder filled, so only that many bytes belong
        // to the seed.
        seed("pvp_frame", "command" + std::to_string(n), std::string(out->data, out->position));
        if (payload) {
            auto bare = CodecOutput::encode(payload, -1);
            seed("pvp_frame", "payload" + std::to_string(n), std::string(bare->data, bare->position));
        }
        // Counted for the null payload too, so payload N is the same object that command N
        // carries.
        ++n;
    }
}

void plistSeeds(const fs::path& package) {
    seed("property_list", "local_ui", readFile(package / "zh-en" / "local_ui.plist"));
    seed("property_list", "atlas", readFile(package / "testcard" / "atlas.plist"));
    // Covers value kinds in one small file: numbers, both booleans, a date, data, and an array
    // that holds an empty dictionary and an empty array.
    seed("property_list", "every_kind",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>i</key><integer>12</integer><key>r</key><real>1.5</real><key>t</key><true/>"
         "<key>f</key><false/><key>d</key><date>2024-01-01T00:00:00Z</date><key>b</key><data>AAEC</data>"
         "<key>a</key><array><string>x</string><dict/><array/></array></dict></plist>");
    // The same file as the property_list seed above: that target only parses it, while
    // sprite_atlas also builds frames from it.
    seed("sprite_atlas", "testcard", readFile(package / "testcard" / "atlas.plist"));
    seed("bitmap_font", "testcard", readFile(package / "testcard" / "font.fnt"));
}

void imageSeeds(const fs::path& package) {
    for (const char* name : {"sprite.png", "atlas.png", "digits.png", "font.png"})
        seed("image_png", name, readFile(package / "testcard" / name));
    std::vector<uint8_t> rgba(4 * 3 * 4);
    // The cast keeps the low eight bits, so the values wrap: byte 6 is 222, byte 7 is 259 - 256 =
    // 3. Neighbouring pixels therefore differ.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37);
    seed("image_png", "rgba", text(testing_support::makePngRgba(4, 3, rgba)));
    seed("image_png", "palette",
         text(testing_support::makePngRaw(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0, 1}, {255, 0, 0, 0, 0, 255}, {128})));
    // The two samples are the lowest and highest values of 16 bits.
    seed("image_png", "grey16", text(testing_support::makePngRaw(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0, 65535})));

    std::vector<uint8_t> rgb(16 * 8 * 3);
    // 16 * 8 pixels of three bytes each, 384 in all, wrapping like the PNG bytes: byte 24 is 264 -
    // 256 = 8. All four JPEG seeds share them.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 11);
    seed("image_jpeg", "baseline", text(testing_support::makeJpeg(16, 8, rgb)));
    seed("image_jpeg", "progressive", text(testing_support::makeProgressiveJpeg(16, 8, rgb, 0)));
    seed("image_jpeg", "many_scans", text(testing_support::makeProgressiveJpeg(16, 8, rgb, 40)));
    std::vector<unsigned char> written;
    if (encodeJpeg(rgb.data(), 16, 8, false, 80, &written)) seed("image_jpeg", "screenshot", text(written));
    else fail("the JPEG writer refused a seed");
}

// The archive is built as a file in the output root, read back only after zipClose has written the
// central directory, and then removed so that the root keeps only corpus folders.
void zipSeeds() {
    const fs::path path = outputRoot / "seed.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        fail("cannot make the seed zip");
        return;
    }
    // The number is the compression method: 0 stores the bytes, Z_DEFLATED compresses them.
    const std::pair<const char*, int> entries[] = {{"clips/a.txt", 0}, {"clips/b.bin", Z_DEFLATED}, {"empty", 0}};
    for (const auto& entry : entries) {
        // The entry whose name starts with 'e' stays empty. The others get 300 equal letters plus
        // their name, 311 bytes for "clips/a.txt", which deflate can shrink well.
        const std::string body = entry.first[0] == 'e' ? "" : std::string(300, 'r') + entry.first;
        zipOpenNewFileInZip64(zip, entry.first, nullptr, nullptr, 0, nullptr, 0, nullptr, entry.second,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, body.data(), static_cast<unsigned>(body.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    seed("zip_archive", "three_entries", readFile(path));
    fs::remove(path);
}

void textSeeds() {
    // Holds a repeated key, an escaped line break, a comment, an empty value and both kinds of
    // line ending.
    seed("strings_file", "lines",
         "\"GCM:STAMINA:FULL\"=\"Your stamina has been restored!\";\n\"MULTI\"=\"one\\ntwo\";\r\n"
         "/* a comment */\n\"EMPTY\"=\"\";\n\"GCM:STAMINA:FULL\"=\"later wins\";\n");
    std::string manifest = "# digests\n";
    for (const char* name : {"amf/1100003.amf", "testcard/atlas.png", "clips/hero_i5.zip"})
        manifest += std::string(name) + " " + md5Hex(name, std::strlen(name)) + "\n";
    manifest += "downasyoucan 0,2\nneedFile 1\n";
    seed("resource_manifest", "three_files", manifest);

    // The bodies differ in how their end is known: by a length, by the connection closing, or by a
    // length with odd case and spaces around it.
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello",
        "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\nbody to the close",
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/next\r\ncontent-length:  3 \r\n\r\nabc",
    };
    int n = 0;
    for (const std::string& reply : replies) {
        // http_reply reads the first byte plus one as its block size, so the four replies arrive
        // in blocks of 1, 41, 81 and 121 bytes. recv_http_data takes its whole input as the reply
        // and gets no such byte.
        seed("http_reply", "reply" + std::to_string(n), std::string(1, static_cast<char>(n * 40)) + reply);
        seed("recv_http_data", "reply" + std::to_string(n), reply);
        ++n;
    }
}

void savedFileSeeds() {
    const fs::path directory = outputRoot / "scratch";
    fs::create_directories(directory);
    auto& files = engine::FileUtils::getInstance();
    // The writable path is set before the settings store is reset and fetched again, so the store
    // works in the scratch folder.
    files.setWritablePath(directory.string());
    engine::UserDefault::resetInstance();
    auto& settings = engine::UserDefault::getInstance();
    settings.setStringForKey("PLAYER_UUID", "u-1");
    settings.setIntegerForKey("Zurvane_Language", 3);
    settings.setDoubleForKey("volume", 0.75);
    settings.setBoolForKey("music", true);
    if (!settings.flush()) fail("the settings store did not write");
    seed("settings_file", "written", readFile(settings.getFilePath()));

    ZURManager::getInstance()->setGameSavePath(directory.string());
    if (!saveBteaFile("sealed.dat", "{\"notice\": 3, \"text\": \"hello\"}", true)) fail("btea write failed");
    // The leading 1 is odd, which makes the btea_file target read the rest as enciphered.
    seed("btea_file", "enciphered", std::string(1, '\1') + readFile(directory / "sealed.dat"));
    seed("btea_file", "plain", std::string(1, '\0') + "plain text\0after the zero");
    ZURManager::getInstance()->setGameSavePath("");
    // Drops the settings instance that was tied to the folder removed next.
    engine::UserDefault::resetInstance();
    fs::remove_all(directory);
}

}  // namespace

// Exit status 2 means wrong arguments, 1 that at least one seed failed, 0 that none did.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <output directory> <package directory> <config sources>\n");
        return 2;
    }
    engine::markMainThread();
    outputRoot = argv[1];
    // Whatever the output directory held before is deleted, so it must not point at a folder with
    // other contents.
    fs::remove_all(outputRoot);
    fs::create_directories(outputRoot);
    const fs::path package = argv[2];
    amfSeeds(argv[3]);
    playerSeeds();
    pvpSeeds();
    plistSeeds(package);
    imageSeeds(package);
    zipSeeds();
    textSeeds();
    savedFileSeeds();
    // One drain after all seeders, so pooled objects stay usable while seeds are still being built
    // from them.
    engine::AutoreleasePool::getInstance().drain();
    return failures == 0 ? 0 : 1;
}
