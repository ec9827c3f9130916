/*
 * Runs the game state object against files in a data directory: saving and reloading the player,
 * loading the configuration packet, filling addresses, showing dialogs and scheduling the stamina
 * reminder. Helpers build AMF trees, packets, compressed streams and enciphered bytes, so a test
 * can write a file that is broken in one chosen way. The fixture installs known keys, a test
 * player reader and a recording presenter before the game is used, and resets the shared
 * singletons afterwards. Results are read back from the directory, the log, recorded host calls,
 * dialogs and posted notifications.
 */
#include "app/GameData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/ConfigPacket.h"
#include "data/Player.h"
#include "data/PlayerModel.h"
#include "data/SystemConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Node.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "net/amf/OrnASObject.h"
#include "platform/OrnWebview.h"
#include "tests/app/TestPlayer.h"
#include "tests/net/amf/AmfTestUtil.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SaveDirFixture.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"
#include "util/Keys.h"
#include "util/Xxtea.h"

namespace {

namespace fs = std::filesystem;
using orn::OrnASObject;
using testing_support::TestPlayer;

// The two keys must differ: a save enciphered under the configuration key and a configuration
// enciphered under the save key both serve as wrong-key cases.
const xxtea::Key kSaveKey{0x01020304u, 0x05060708u, 0x090a0b0cu, 0x0d0e0f10u};
const xxtea::Key kConfigKey{0xa1b2c3d4u, 0x11223344u, 0x55667788u, 0x99aabbccu};
// The number in the name is the configVersion the tests set, 1100003, which is how
// updateGameConfig comes to open the file written here.
constexpr const char* kConfigFile = "amf/1100003.amf";

// Appends the name it listens for to a list it does not own, so that list must outlive the spy's
// registration.
class NotificationSpy : public engine::Object {
public:
    explicit NotificationSpy(std::vector<std::string>* heard) : heard_(heard) {}
    void listen(const char* name) {
        names_.push_back(name);
        engine::NotificationCenter::getInstance().addObserver(
            this, callfuncO_selector(NotificationSpy::onNotification), name);
    }
    // The callback receives an object but not the posted name, so the entry has to come from what
    // the spy was registered with.
    void onNotification(engine::Object*) { heard_->push_back(current()); }

private:
    // One observer per name: the last name registered for this spy is the one heard.
    std::string current() const { return names_.empty() ? std::string() : names_.back(); }
    std::vector<std::string>* heard_;
    std::vector<std::string> names_;
};

// A spy per name, so each post is told apart.
class Notifications {
public:
    explicit Notifications(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // The spies share one list, so posts under different names end up in the order they
            // were made. They hold the address of a member, so this object must stay where it is
            // while they listen.
            spies_.push_back(std::make_unique<NotificationSpy>(&heard));
            spies_.back()->listen(name);
        }
    }
    // Observers are taken off the shared center before the spies are freed, so a later post cannot
    // reach a deleted spy.
    ~Notifications() {
        for (auto& spy : spies_) engine::NotificationCenter::getInstance().removeAllObservers(spy.get());
    }
    std::vector<std::string> heard;

private:
    std::vector<std::unique_ptr<NotificationSpy>> spies_;
};

// An integer node that carries its own key; appended to an object, it becomes the field of that
// name.
OrnASObject* keyedInt(const char* key, int value) {
    OrnASObject* node = OrnASObject::objectWithInt(value);
    orn::setValueKey(node, key);
    return node;
}

// A configuration body: "SystemConfig" row 1 with the given fields, or no such section.
OrnASObject* configBody(bool withSystemConfig, int levelForBuildGuild, int needLocalNotification) {
    OrnASObject* body = OrnASObject::objectWithoutClassName(2);
    // Without the section the body is still a well-formed object, so the packet loads and only the
    // "SystemConfig" lookup comes up empty.
    if (withSystemConfig) {
        OrnASObject* section = OrnASObject::objectWithoutClassName(1);
        orn::setValueKey(section, "SystemConfig");
        // The nesting is body, section "SystemConfig", row "1", then the fields. It matches the
        // lookup getConfig("SystemConfig", 1), so a change to either key here would leave the game
        // on its default row.
        OrnASObject* row = OrnASObject::objectWithClassname("SystemConfig", 2);
        orn::setValueKey(row, "1");
        orn::appendAmfArgument(row, keyedInt("levelForBuildGuild", levelForBuildGuild));
        orn::appendAmfArgument(row, keyedInt("needLocalNotification", needLocalNotification));
        orn::appendAmfArgument(section, row);
        orn::appendAmfArgument(body, section);
    }
    return body;
}

// Encodes one message with one body, neither compressed nor enciphered. Tests that must spoil a
// single layer start from this and add the others by hand, and the free version argument lets them
// make a packet that is not version 3.
std::string amfPacket(OrnASObject* body, int version) {
    orn::OrnAMFMessage* message = orn::OrnAMFMessage::create();
    message->setVersion(version);
    message->addBody(orn::OrnAMFMessageBody::messageBodyWithTarget("null", "/1", body));
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    EXPECT_TRUE(codec->inputMessage(message));
    // The length is passed explicitly because AMF data may contain zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
}

std::string deflated(const std::string& bytes) {
    // compressBound gives the worst-case size for the buffer. compress2 then overwrites size with
    // the number of bytes really written, and the resize below cuts the string to it.
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                        reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// The string is taken by value because the cipher works in place; the caller's copy stays in the
// clear. The length does not change.
std::string enciphered(std::string bytes, const xxtea::Key& key) {
    xxtea::encipherBytes(&bytes[0], bytes.size(), key);
    return bytes;
}

// A stream of zeros that inflates to just past the decoder's cap, built without holding it whole.
std::string pastTheCap() {
    // Zeroed fields make zlib use its default allocators; deflateInit reads them, so they must be
    // set before the call.
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    const std::vector<unsigned char> zeros(1 << 20, 0);
    std::string out;
    unsigned char buffer[1 << 16];
    // One chunk is 1 MiB. For a cap of 16 MiB this gives 16 + 1 = 17, and the loop below includes
    // its upper bound, so it feeds 18 chunks, or 18 MiB.
    const std::size_t chunks = ConfigPacket::kMaxInflatedSize / zeros.size() + 1;
    for (std::size_t i = 0; i <= chunks; ++i) {
        stream.next_in = const_cast<unsigned char*>(zeros.data());
        stream.avail_in = static_cast<uInt>(zeros.size());
        // Only the last chunk asks for Z_FINISH, which writes the end of the stream. A stream left
        // open could be refused as incomplete and would then say nothing about the cap.
        const int flush = i == chunks ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer means deflate may have more output waiting, so it is called
        // again until it leaves some room.
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(reinterpret_cast<char*>(buffer), sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string instead of an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reduces a player to its AMF bytes. A reloaded player is a different object, so tests compare
// these encodings to show that the whole tree survived, not just the fields they name.
std::string encodingOf(orn::PlayerModel* player) {
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    EXPECT_TRUE(codec->inputASObject(player->generateASObject()));
    return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
}

class GameDataTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        // Keys, reader and search path are put in place before the game object is created, so
        // nothing it does can run with those of an earlier test.
        keys::installSaveFileKey(kSaveKey);
        keys::installConfigKey(kConfigKey);
        orn::I18nManager::resetForTesting();
        riloAudio::AudioManager::resetInstance();
        engine::AudioEngine::resetInstance();
        // The installed reader decides what type a deciphered save becomes. With this one,
        // readPlayerInfo yields a TestPlayer; tests that need the real record install another.
        orn::PlayerModel::installSaveReader(&TestPlayer::generateByAmf);
        // As at launch: the data directory is the only place files are looked up.
        engine::FileUtils::getInstance().setSearchPaths({data.path()});
        GameData::resetInstance();
        game = GameData::getInstance();
        game->setMessagePresenter(&messages);
    }
    void TearDown() override {
        // The game goes first because it was given the address of messages, a member of this
        // fixture that is about to be destroyed.
        GameData::resetInstance();
        // The reader is process-wide, so the game's own one is put back for tests outside this
        // fixture.
        orn::PlayerModel::installSaveReader(&orn::Player::readSaveTree);
        riloAudio::AudioManager::resetInstance();
        engine::AudioEngine::resetInstance();
        orn::I18nManager::resetForTesting();
        SaveDirTest::TearDown();
    }

    std::string savePath() const { return data.file(GameData::kSaveFileName); }
    bool saveExists() const { return fs::exists(savePath()); }
    // Names of the saves that were moved out of the way. Directory order is unspecified, so tests
    // rely on the count, or take the first name only after checking that there is just one.
    std::vector<std::string> setAside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data.path())) {
            const std::string name = entry.path().filename();
            // A reverse search that starts at position 0 can match only at the start, so this is a
            // prefix test.
            if (name.rfind("rilo3.bin.bad.", 0) == 0) names.push_back(name);
        }
        return names;
    }
    TestPlayer* hostPlayer(const std::string& name = "Ayla") {
        TestPlayer* player = TestPlayer::create("uuid-7", name);
        // The best hero is level 30, which the round-trip and guild tests count on.
        player->heroLevels = {12, 30, 7};
        // 6 leaves the lowest bit clear. The reminder test shows that 1 switches reminders off
        // while 6 does not.
        player->notifyOption = 6;
        game->setHostPlayer(player);
        return player;
    }
    void writeConfig(const std::string& bytes) { data.write(kConfigFile, bytes); }
    // A packet that should load: right key, section present, needLocalNotification 1. Only the
    // guild level varies, so a test can tell which file was loaded by the number it finds.
    std::string goodConfig(int levelForBuildGuild = 17) {
        return ConfigPacket::encode(configBody(true, levelForBuildGuild, 1), kConfigKey);
    }
    SystemConfig* systemConfigWith(int needLocalNotification) {
        auto* config = new SystemConfig();
        // The creation reference goes to the pool, so the caller gets an object it need not
        // release.
        config->autorelease();
        config->needLocalNotification = needLocalNotification;
        return config;
    }

    GameData* game = nullptr;
    testing_support::MessageRecorder messages;
};

// ---- save file ----

TEST_F(GameDataTest, SaveRoundTripsThePlayerTreeUnderTheSaveKey) {
    TestPlayer* original = hostPlayer();
    ASSERT_TRUE(game->savePlayerInfo());
    const std::string encoding = encodingOf(original);

    std::string onDisk = readFile(savePath());
    // Equal sizes show that the save is the enciphered encoding alone, with no header and no
    // compression.
    ASSERT_EQ(onDisk.size(), encoding.size());
    EXPECT_NE(onDisk, encoding) << "enciphered";
    // Deciphering here with the bare cipher, not through the game, ties the file format to the
    // key; a matching mistake in the game's writing and reading could not hide.
    xxtea::decipherBytes(&onDisk[0], onDisk.size(), kSaveKey);
    EXPECT_EQ(onDisk, encoding);

    orn::PlayerModel* read = game->readPlayerInfo();
    ASSERT_NE(read, nullptr);
    // A different pointer shows that the player was built from the file and is not the one already
    // in memory.
    EXPECT_NE(read, original);
    EXPECT_EQ(encodingOf(read), encoding);
    EXPECT_EQ(read->getPlayerName(), "Ayla");
    EXPECT_EQ(read->getMaxHeroLevel(), 30);
    EXPECT_TRUE(setAside().empty());
}

// The game's own player record, with the dictionaries whose keys must survive the save.
TEST_F(GameDataTest, TheGamesPlayerSurvivesASaveAndReload) {
    // The real reader replaces the fixture's test one. TearDown installs this same reader, so
    // nothing has to be undone here.
    orn::PlayerModel::installSaveReader(&orn::Player::readSaveTree);
    auto text = [](const char* key, const char* value) {
        orn::OrnASObject* node = orn::OrnASObject::objectWithKeyAndValueForString(key, value);
        return node;
    };
    auto number = [](const char* key, int value) {
        return orn::OrnASObject::objectWithKeyAndValues<int>(key, value, 0);
    };
    // The entries are keyed by the strings "1001" and "1002". Name and money alone would not
    // reveal a lost key, so the test ends by comparing whole encodings.
    orn::OrnASObject* stars = orn::OrnASObject::objectWithoutClassName(2);
    orn::setValueKey(stars, "battleStars");
    orn::appendAmfArgument(stars, number("1001", 3));
    orn::appendAmfArgument(stars, number("1002", 2));
    orn::OrnASObject* tree = orn::OrnASObject::objectWithClassname("Player", 8);
    orn::appendAmfArgument(tree, text("uuid", "uuid-9"));
    orn::appendAmfArgument(tree, text("name", "Ayla"));
    orn::appendAmfArgument(tree, number("money", 1234));
    orn::appendAmfArgument(tree, number("gold", 56));
    orn::appendAmfArgument(tree, stars);
    orn::Player* original = orn::Player::generateOtherByAmf(tree);
    ASSERT_NE(original, nullptr);
    game->setHostPlayer(original);
    ASSERT_TRUE(game->savePlayerInfo());
    const std::string encoding = encodingOf(original);
    // The original is let go before the reload, so the game has no host player to fall back on.
    game->setHostPlayer(nullptr);

    orn::PlayerModel* read = game->readPlayerInfo();
    ASSERT_NE(read, nullptr);
    // readPlayerInfo returns the common model type. The cast confirms that the object behind it is
    // the game's own record and makes its money field reachable.
    auto* player = dynamic_cast<orn::Player*>(read->asObject());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getPlayerName(), "Ayla");
    EXPECT_EQ(player->money, 1234);
    EXPECT_EQ(encodingOf(read), encoding);
}

// Null, a bare integer and an object without a class name are all turned away with a null result.
// That result is how a reader says that a decoded tree is no player.
TEST_F(GameDataTest, ATreeThatIsNotAPlayerIsNoSave) {
    EXPECT_EQ(orn::Player::readSaveTree(nullptr), nullptr);
    EXPECT_EQ(orn::Player::readSaveTree(orn::OrnASObject::objectWithInt(7)), nullptr);
    EXPECT_EQ(orn::Player::readSaveTree(orn::OrnASObject::objectWithoutClassName(0)), nullptr);
}

TEST_F(GameDataTest, AFailedWriteKeepsThePreviousSaveByteForByte) {
    hostPlayer("First");
    ASSERT_TRUE(game->savePlayerInfo());
    const std::string before = readFile(savePath());
    hostPlayer("Second");
    // The faults cover the stages of a write from opening to renaming. For the old file to survive
    // each of them, new bytes cannot be written straight over it.
    for (auto fault : {engine::FileUtils::WriteFault::Open, engine::FileUtils::WriteFault::Write,
                       engine::FileUtils::WriteFault::Sync, engine::FileUtils::WriteFault::Rename}) {
        engine::FileUtils::setWriteFaultForTesting(fault);
        EXPECT_FALSE(game->savePlayerInfo()) << static_cast<int>(fault);
        // The fault is a global setting, so it is switched off before anything else touches files.
        engine::FileUtils::setWriteFaultForTesting(engine::FileUtils::WriteFault::None);
        EXPECT_EQ(readFile(savePath()), before) << static_cast<int>(fault);
    }
    EXPECT_TRUE(logs().mentions("save: rilo3.bin could not be written; the old save stays"));
    // The host player in memory is "Second" by now, so "First" can only have come from the
    // untouched file.
    EXPECT_EQ(game->readPlayerInfo()->getPlayerName(), "First");
}

TEST_F(GameDataTest, ASaveThatDoesNotReadAsAPlayerIsKeptAside) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // An integer enciphered under the right key deciphers and decodes without trouble, so this
    // case gets as far as the player reader and fails there.
    orn::OrnAMFCodec* integer = orn::OrnAMFCodec::create();
    integer->inputASObject(OrnASObject::objectWithInt(5));
    const Case cases[] = {
        {"random bytes", std::string("\x13\x57\x9b\xdf\x24\x68\xac\xe0\x11\x22\x33\x44", 12)},
        {"under 8 bytes, in the clear", std::string("\x0a\x0b\x01", 3)},
        {"an AMF value that is not a player",
         enciphered(std::string(reinterpret_cast<const char*>(integer->data()), integer->length()),
                    kSaveKey)},
        {"a save under another key",
         [this] {
             // Makes a real save, takes off its key and enciphers it again under the other, so
             // that nothing but the key is wrong. The save file it leaves behind is overwritten
             // when the loop starts.
             hostPlayer();
             game->savePlayerInfo();
             std::string bytes = readFile(savePath());
             xxtea::decipherBytes(&bytes[0], bytes.size(), kSaveKey);
             return enciphered(bytes, kConfigKey);
         }()},
    };
    for (const Case& c : cases) {
        // Files kept by the previous case are removed, so the count of one below belongs to this
        // case.
        for (const std::string& name : setAside()) fs::remove(data.file(name));
        data.write(GameData::kSaveFileName, c.bytes);
        EXPECT_EQ(game->readPlayerInfo(), nullptr) << c.name;
        EXPECT_FALSE(saveExists()) << c.name;
        const std::vector<std::string> aside = setAside();
        ASSERT_EQ(aside.size(), 1u) << c.name;
        // Together with the missing save file, equal bytes show a move and not a rewrite: the
        // player's data can still be recovered.
        EXPECT_EQ(readFile(data.file(aside[0])), c.bytes) << c.name;
    }
    EXPECT_TRUE(logs().mentions("does not read as a player; kept as"));

    // The account made next saves a fresh file beside the kept one.
    hostPlayer("Fresh");
    ASSERT_TRUE(game->savePlayerInfo());
    EXPECT_EQ(game->readPlayerInfo()->getPlayerName(), "Fresh");
    EXPECT_EQ(setAside().size(), 1u);
}

TEST_F(GameDataTest, ASecondBadSaveInTheSameSecondIsKeptUnderAnotherName) {
    for (int i = 0; i < 2; ++i) {
        // The contents differ, sixteen 'a' and then sixteen 'b'. If the kept name came from the
        // time alone, two failures this close together would collide and the second would replace
        // the first.
        data.write(GameData::kSaveFileName, std::string(16, static_cast<char>('a' + i)));
        EXPECT_EQ(game->readPlayerInfo(), nullptr);
    }
    EXPECT_EQ(setAside().size(), 2u);
}

TEST_F(GameDataTest, MissingOrEmptySaveGivesNoPlayerAndNothingIsMoved) {
    EXPECT_EQ(game->readPlayerInfo(), nullptr);
    // An empty file is treated like a missing one: there is nothing in it worth keeping aside, so
    // it stays in place.
    data.write(GameData::kSaveFileName, "");
    EXPECT_EQ(game->readPlayerInfo(), nullptr);
    EXPECT_TRUE(saveExists());
    // Without a player reader nothing can tell a good save from a bad one: it stays where it is.
    data.write(GameData::kSaveFileName, std::string(16, 'x'));
    orn::PlayerModel::installSaveReader(nullptr);
    EXPECT_EQ(game->readPlayerInfo(), nullptr);
    EXPECT_TRUE(saveExists());
    EXPECT_TRUE(setAside().empty());
}

TEST_F(GameDataTest, TheSandboxNeverReplacesTheRealSave) {
    TestPlayer* real = hostPlayer("Real");
    ASSERT_TRUE(game->savePlayerInfo());
    const std::string before = readFile(savePath());

    // The tutorial parks the real player and plays with a sandbox one.
    game->setParkedPlayer(real);
    game->setHostPlayer(TestPlayer::create("sandbox", "Tutor"));
    EXPECT_FALSE(game->savePlayerInfo());
    // The first refusal came from the parked player, as that host player was not marked. With
    // nobody parked, the player's own sandbox flag is the only ground left for the second.
    game->setParkedPlayer(nullptr);
    auto* marked = TestPlayer::create("sandbox", "Tutor");
    marked->sandbox = true;
    game->setHostPlayer(marked);
    EXPECT_FALSE(game->savePlayerInfo());
    EXPECT_EQ(readFile(savePath()), before);

    // The old save is deleted first, so that a save attempted without a host player would show up
    // as a new file.
    fs::remove(savePath());
    game->setHostPlayer(nullptr);
    EXPECT_FALSE(game->savePlayerInfo());
    EXPECT_FALSE(saveExists());
}

// ---- game-state rules ----

TEST_F(GameDataTest, UniIdCountsFromTwoAndIsStored) {
    EXPECT_EQ(game->getUniId(), 2);
    EXPECT_EQ(game->getUniId(), 3);
    engine::UserDefault::resetInstance();
    // The store holds the last id given out, not the next one: after 2 and 3 it reads 3, and the
    // next call adds one and returns 4.
    EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey("UNIDFORGAME"), 3);
    EXPECT_EQ(game->getUniId(), 4);
}

TEST_F(GameDataTest, ServerUrlDropsExactlyTheLastFourCharacters) {
    // The cut is by count and does not look for a dot: "abcde" keeps only "a". Strings of four
    // characters or fewer, the empty one included, give an empty result.
    const std::pair<const char*, const char*> cases[] = {
        {"http://gs.example.com/game.php", "http://gs.example.com/game"},
        {"abcd", ""},
        {"abcde", "a"},
        {"abc", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        game->serverUrl = c.first;
        EXPECT_EQ(game->getServerURL(), c.second) << c.first;
    }
}

TEST_F(GameDataTest, SetHostPlayerRetainsAndPostsForEverySetPlayer) {
    Notifications heard({"PLAYER_INFO_CHANGE"});
    TestPlayer* player = TestPlayer::create("u", "n");
    // Counts are compared with this starting value because a newly created player already has a
    // reference of its own.
    const unsigned int base = player->retainCount();
    game->setHostPlayer(player);
    EXPECT_EQ(player->retainCount(), base + 1);
    // Setting the same player again must balance its retain and release, so the count stays at
    // base + 1, yet listeners are still told.
    game->setHostPlayer(player);
    EXPECT_EQ(player->retainCount(), base + 1);
    EXPECT_EQ(heard.heard.size(), 2u);
    game->setHostPlayer(nullptr);
    EXPECT_EQ(player->retainCount(), base);
    EXPECT_EQ(game->hostPlayer, nullptr);
    EXPECT_EQ(heard.heard.size(), 2u) << "clearing posts nothing";
}

TEST_F(GameDataTest, NetworkErrorIsSetWhileAnySourceFails) {
    struct Step {
        const char* action;  // "fail:x", "recover:x" or "clear"
        bool flag;
    };
    // Failures are kept per source, not counted: two failures of remote-call are undone by one
    // recovery, while with definition and version both failing the flag stays up until both
    // recover. Recovering a source that is not failing changes nothing.
    const Step steps[] = {
        {"fail:definition", true},
        {"fail:version", true},
        {"recover:definition", true},
        {"recover:version", false},
        {"recover:version", false},
        {"fail:remote-call", true},
        {"fail:remote-call", true},
        {"recover:remote-call", false},
        {"fail:definition", true},
        {"fail:version", true},
        {"clear", false},
        {"recover:definition", false},
    };
    for (const Step& step : steps) {
        // The source name follows the prefix, so the calls below skip 5 characters for "fail:" and
        // 8 for "recover:".
        const std::string action = step.action;
        // Pretends that the present error has already been noticed. When the flag then drops, the
        // notice must drop with it, or the next failure would look already handled.
        game->networkErrorNoticed = game->networkError.load();
        if (action == "clear")
            game->clearNetworkError();
        else if (action.rfind("fail:", 0) == 0)
            game->markNetworkFailure(action.substr(5));
        else
            game->markNetworkRecovered(action.substr(8));
        EXPECT_EQ(game->networkError.load(), step.flag) << action;
        if (!step.flag) {
            EXPECT_FALSE(game->networkErrorNoticed.load()) << action;
        }
    }
}

TEST_F(GameDataTest, PlayerQueries) {
    // These queries are allowed before there is a host player and answer with an empty string,
    // null or false.
    EXPECT_EQ(game->getPlayerUUID(), "");
    EXPECT_EQ(game->getPlayerHeroById(1), nullptr);
    EXPECT_FALSE(game->isCurUserBind());
    game->sessionToken = "tok";
    // Name, session token and receipt are joined by commas. Without a player the name is empty but
    // its comma stays, so the parts keep their positions.
    EXPECT_EQ(game->generateAmazonUniqeString("receipt"), ",tok,receipt");

    hostPlayer();
    EXPECT_EQ(game->getPlayerUUID(), "uuid-7");
    EXPECT_EQ(game->generateAmazonUniqeString("receipt"), "Ayla,tok,receipt");
    auto& settings = engine::UserDefault::getInstance();
    // Being bound means that the stored PLAYER_UUID equals the current player's. With nothing
    // stored the answer is no, as it is for another player's id.
    EXPECT_FALSE(game->isCurUserBind());
    settings.setStringForKey("PLAYER_UUID", "someone-else");
    EXPECT_FALSE(game->isCurUserBind());
    settings.setStringForKey("PLAYER_UUID", "uuid-7");
    EXPECT_TRUE(game->isCurUserBind());
}

TEST_F(GameDataTest, CanBuildGuildComparesTheBestHeroWithTheRequiredLevel) {
    // A result of 0 means that the guild may be built; otherwise the result is the level still
    // required. With a best hero of 30, a requirement of 30 gives 0 because equality is enough,
    // and 31 gives 31.
    const std::pair<int, int> cases[] = {{17, 17}, {0, 0}, {30, 0}, {31, 31}};
    game->configVersion = 1100003;
    for (const auto& c : cases) {
        writeConfig(goodConfig(c.first));
        game->updateGameConfig(false);
        hostPlayer();  // best hero level 30
        ASSERT_NE(game->systemConfig, nullptr);
        EXPECT_EQ(game->systemConfig->levelForBuildGuild, c.first);
        EXPECT_EQ(game->canBuildGuild(), c.first <= 30 ? 0 : c.second) << c.first;
    }
    game->setHostPlayer(nullptr);
    // The configuration from the last round, which requires 31, is still loaded here.
    EXPECT_EQ(game->canBuildGuild(), 31) << "no player: the level is still needed";
}

TEST_F(GameDataTest, DeviceIdIsAskedOnceAndAnAbsentOneStaysAbsent) {
    host->setOptReply(101, "a4:5e:60:c2:11:07");
    const std::string id = game->getDeviceID();
    EXPECT_EQ(id.size(), 32u);
    host->setOptReply(101, "b4:5e:60:c2:11:08");
    EXPECT_EQ(game->getDeviceID(), id) << "cached";

    // The id is cached in the game object, so a new one is needed before the host is asked again.
    GameData::resetInstance();
    game = GameData::getInstance();
    // This reply counts as no address at all. The failure is remembered, so the valid reply set
    // afterwards no longer changes the answer.
    host->setOptReply(101, "02:00:00:00:00:00");
    EXPECT_EQ(game->getDeviceID(), "");
    EXPECT_TRUE(game->deviceIdUnavailable);
    host->setOptReply(101, "a4:5e:60:c2:11:07");
    EXPECT_EQ(game->getDeviceID(), "");
}

TEST_F(GameDataTest, NowIsTheClockPlusTheSinglePrecisionOffset) {
    game->serverTimeOffset = 0.1f;
    // The offset is stored as a float, and 0.1f widened to double is about 0.1000000015. The
    // expected sum casts the same float instead of using 0.1.
    EXPECT_DOUBLE_EQ(game->now(), engine::Clock::get().wallSeconds() + static_cast<double>(0.1f));
    // The clock moves without the offset being set again, which shows that now() reads the clock
    // on each call.
    clock().advance(2.5);
    EXPECT_DOUBLE_EQ(game->now(), engine::Clock::get().wallSeconds() + static_cast<double>(0.1f));
}

TEST_F(GameDataTest, CaveFightIsReportedOnlyWhileOneRuns) {
    ModelContext::CaveFight fight;
    EXPECT_FALSE(game->currentCaveFight(fight));
    game->fightRunning = true;
    game->fightMode = 4;
    game->caveId = 3;
    game->caveWaveSize = 5;
    // Asked through the model context this time, to show that code knowing only that interface
    // gets the game's cave and wave numbers.
    ASSERT_TRUE(ModelContext::current()->currentCaveFight(fight));
    EXPECT_EQ(fight.caveId, 3);
    EXPECT_EQ(fight.waveSize, 5);
    // fightRunning is still true here, so the mode alone is enough to stop the report.
    game->fightMode = 0;
    EXPECT_FALSE(game->currentCaveFight(fight));
}

// ---- reminder and exit ----

TEST_F(GameDataTest, ReminderIsScheduledOnlyWhenEverythingAllowsIt) {
    // Supplies a text that differs from the built-in one, so the expected argument proves the
    // lookup. The exit test writes no such file and gets the built-in sentence.
    data.write("var/i18/Localizable.strings", "\"GCM:STAMINA:FULL\"=\"Stamina full!\";\n");
    struct Case {
        const char* name;
        int needLocalNotification;  // -1: no configuration loaded
        bool player;
        int notifyOption;
        std::optional<int> seconds;
        bool scheduled;
    };
    // The first two rows pass. Each later row spoils one condition of the first, so a missing
    // check shows up under its own name. Zero and negative seconds are both refused, as is having
    // no value at all.
    const Case cases[] = {
        {"everything allows it", 1, true, 0, 3600, true},
        {"other option bits do not matter", 1, true, 6, 120, true},
        {"stamina already full", 1, true, 0, 0, false},
        {"negative seconds", 1, true, 0, -5, false},
        {"no main hero", 1, true, 0, std::nullopt, false},
        {"player switched reminders off", 1, true, 1, 3600, false},
        {"configuration switches them off", 0, true, 0, 3600, false},
        {"no configuration", -1, true, 0, 3600, false},
        {"no player", 1, false, 0, 3600, false},
    };
    for (const Case& c : cases) {
        // Calls recorded for the previous row would otherwise be counted again.
        host->clearCalls();
        game->systemConfig =
            c.needLocalNotification < 0 ? nullptr : systemConfigWith(c.needLocalNotification);
        TestPlayer* player = nullptr;
        if (c.player) {
            player = TestPlayer::create("u", "n");
            player->notifyOption = c.notifyOption;
            player->staminaFullSeconds = c.seconds;
        }
        game->setHostPlayer(player);
        game->checkLocalNotification();
        const auto calls = host->callsOf("pushLocalNotify");
        ASSERT_EQ(calls.size(), c.scheduled ? 1u : 0u) << c.name;
        if (c.scheduled) {
            EXPECT_EQ(calls[0].arguments,
                      (std::vector<std::string>{"Stamina full!", "0", "8888", std::to_string(*c.seconds)}))
                << c.name;
        }
    }
    game->systemConfig = nullptr;
}

TEST_F(GameDataTest, ExitSchedulesTheReminderThenEndsAndCancelUsesTheSameId) {
    game->systemConfig = systemConfigWith(1);
    TestPlayer* player = hostPlayer();
    player->notifyOption = 0;
    player->staminaFullSeconds = 90;
    game->exitGame();
    game->cancelLocalNotificationIfNeed();
    const auto calls = host->calls();
    // The order matters: the reminder has to reach the host before the call that ends the game.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "pushLocalNotify");
    EXPECT_EQ(calls[0].arguments,
              (std::vector<std::string>{"Your stamina has been restored!", "0", "8888", "90"}));
    EXPECT_EQ(calls[1].method, "exitCurGame");
    // Cancelling repeats the id "8888" used for scheduling, so it refers to the same reminder. The
    // second argument is "1" where scheduling passes "0", and the text is empty.
    EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{"", "1", "8888", "0"}));
    EXPECT_TRUE(logs().contains("needTime 90 message Your stamina has been restored!"));
    game->systemConfig = nullptr;
}

// ---- addresses ----

engine::Dictionary* dictionaryOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
    // Values are stored as strings, numbers included, so fields such as timeout and pkport also
    // test the conversion to int.
    engine::Dictionary* dictionary = engine::Dictionary::create();
    for (const auto& entry : entries)
        dictionary->setObject(engine::String::create(entry.second), entry.first);
    return dictionary;
}

TEST_F(GameDataTest, GameDefinitionAndServerChoiceFillTheAddresses) {
    // Keys are matched exactly as spelled here, so respelling one would leave its field unfilled.
    engine::Dictionary* definition = dictionaryOf({
        {"cdnurl", "http://cdn.example.com/res"},
        {"storeurl", "http://store.example.com"},
        {"enviroment", "2"},
        {"timeout", "45"},
        {"annoucementurl", "notice.html"},
        {"gachaAnnoucementurl", "gacha.html"},
        {"pkAnnoucementurl", "pk.html"},
        {"worldintrourl", "world.html"},
        {"rulesinrourl", "rules.html"},
        {"pkrulesintrourl", "pkrules.html"},
        {"goldAnnoucementurl", "gold.html"},
        {"inviterulesurl", "invite.html"},
        {"guildBossRulesurl", "boss.html"},
        {"vipUrl", "vip.html"},
        {"playerBattleUrl", "pb.html"},
        {"guildBattleUrl", "gb.html"},
        {"privacyurl", "https://legal.example.com/privacy"},
    });
    game->initWithDic(definition);
    // None of these four values is in the dictionary; the game takes them from elsewhere during
    // the same call.
    EXPECT_EQ(game->gameVersion, "1.7");
    EXPECT_EQ(game->language, "en");
    EXPECT_EQ(game->platform, 100);
    EXPECT_EQ(game->isTablet, 0);
    EXPECT_EQ(game->gameDefinition, definition);
    EXPECT_EQ(game->cdnUrl, "http://cdn.example.com/res");
    EXPECT_EQ(game->storeUrl, "http://store.example.com");
    EXPECT_EQ(game->environment, 2);
    EXPECT_EQ(game->requestTimeout, 45);

    engine::Dictionary* server = dictionaryOf({{"url", "http://gs.example.com/game.do"},
                                               {"pkurl", "pk.example.com"},
                                               {"pkport", "9100"},
                                               {"chaturl", "http://chat.example.com"},
                                               {"webviewurl", "http://web.example.com"}});
    // This comes second because the page addresses need both calls: the page names come from the
    // definition and the base address from the server entry.
    game->initWithServerSelect(server);
    EXPECT_EQ(game->serverEntry, server);
    EXPECT_EQ(game->serverUrl, "http://gs.example.com/game.do");
    // Optional addresses missing from the entry come out as empty strings; the second selection
    // below supplies them.
    EXPECT_EQ(game->configUrl, "");
    EXPECT_EQ(game->pkUrl, "pk.example.com");
    EXPECT_EQ(game->pkPort, 9100);
    EXPECT_EQ(game->chatUrl, "http://chat.example.com");
    EXPECT_EQ(game->payNotifyUrl, "");
    // Built from the definition's cdnurl plus "/md5.txt", not from anything in the server entry.
    EXPECT_EQ(game->manifestUrl, "http://cdn.example.com/res/md5.txt");
    // Field and file name are paired so that two swapped pages would be caught. The expected
    // address is the webviewurl, a slash and the page name.
    const std::pair<const std::string*, const char*> pages[] = {
        {&game->announcementPage, "notice.html"},   {&game->gachaAnnouncementPage, "gacha.html"},
        {&game->pkAnnouncementPage, "pk.html"},     {&game->worldIntroPage, "world.html"},
        {&game->rulesIntroPage, "rules.html"},      {&game->pkRulesIntroPage, "pkrules.html"},
        {&game->goldAnnouncementPage, "gold.html"}, {&game->inviteRulesPage, "invite.html"},
        {&game->guildBossRulesPage, "boss.html"},   {&game->vipPage, "vip.html"},
        {&game->playerBattlePage, "pb.html"},       {&game->guildBattlePage, "gb.html"},
    };
    for (const auto& page : pages)
        EXPECT_EQ(*page.first, std::string("http://web.example.com/") + page.second) << page.second;
    // The privacy address is complete in the definition and is used unchanged, without the web
    // view base in front.
    EXPECT_EQ(game->privacyPage, "https://legal.example.com/privacy");

    game->initWithServerSelect(
        dictionaryOf({{"url", "u"}, {"configurl", "http://cfg"}, {"payNotifyUrl", "p"}}));
    EXPECT_EQ(game->configUrl, "http://cfg");
    EXPECT_EQ(game->payNotifyUrl, "p");
}

TEST_F(GameDataTest, TimeoutIsTakenOnlyAboveZero) {
    // Zero, a negative number and text that is no number all leave the earlier 30 in place; only
    // "12" replaces it.
    const std::pair<const char*, int> cases[] = {{"0", 30}, {"-4", 30}, {"abc", 30}, {"12", 12}};
    for (const auto& c : cases) {
        game->requestTimeout = 30;
        game->initWithDic(dictionaryOf({{"timeout", c.first}}));
        EXPECT_EQ(game->requestTimeout, c.second) << c.first;
    }
    game->requestTimeout = 30;
    // A null definition is accepted: the timeout is kept and the version is still filled in.
    game->initWithDic(nullptr);
    EXPECT_EQ(game->requestTimeout, 30);
    EXPECT_EQ(game->gameVersion, "1.7");
}

// ---- configuration ----

TEST_F(GameDataTest, TheConfigurationPacketBecomesTheRegistry) {
    Notifications heard({"NOTIFIC_WAITING", "NOTIFIC_CANCEL_WAITING"});
    writeConfig(goodConfig(17));
    game->configVersion = 1100003;
    // Passing true puts the waiting notice around the load. Both names are expected in this order,
    // so the notice does not stay up after a good load.
    game->updateGameConfig(true);
    ASSERT_NE(game->configRegistry, nullptr);
    ASSERT_NE(game->systemConfig, nullptr);
    // The same object is expected, not an equal one: the game points at the row inside its
    // registry.
    EXPECT_EQ(game->systemConfig, GameConfig::getConfig("SystemConfig", 1));
    EXPECT_EQ(game->systemConfig->levelForBuildGuild, 17);
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"NOTIFIC_WAITING", "NOTIFIC_CANCEL_WAITING"}));
    EXPECT_TRUE(messages.dialogs.empty());

    // Without "SystemConfig" the row is the built-in defaults, never null.
    writeConfig(ConfigPacket::encode(configBody(false, 0, 0), kConfigKey));
    game->updateGameConfig(false);
    ASSERT_NE(game->systemConfig, nullptr);
    // The defaults are not added to the registry. A direct lookup still finds nothing, while the
    // game's own systemConfig can be used.
    EXPECT_EQ(GameConfig::getConfig("SystemConfig", 1), nullptr);
    EXPECT_EQ(game->systemConfig->needLocalNotification, SystemConfig().needLocalNotification);
}

TEST_F(GameDataTest, ABadPacketOffersRetryAndKeepsTheOldRegistry) {
    game->configVersion = 1100003;
    writeConfig(goodConfig(17));
    game->updateGameConfig(false);
    engine::Dictionary* good = game->configRegistry;
    ASSERT_NE(good, nullptr);

    // Only the bytes from a third to halfway through are inverted. The start of the stream stays
    // intact and the key is right, so it is the inflating that fails.
    std::string corrupt = deflated(amfPacket(configBody(true, 1, 1), 3));
    for (std::size_t i = corrupt.size() / 3; i < corrupt.size() / 2; ++i)
        corrupt[i] = static_cast<char>(~corrupt[i]);
    struct Case {
        const char* name;
        std::string bytes;
        bool present;
        const char* reason;  // logged
    };
    // The cases fail at different checks, and the logged reason tells which one: length,
    // inflating, size cap, number of values, packet version, body type. The packet with millions
    // of values gets past the size cap, which is why values have a ceiling of their own.
    const Case cases[] = {
        {"4 bytes", std::string("\x00\x03\x00\x00", 4), true, "shorter than 8 bytes"},
        {"corrupt deflate", enciphered(corrupt, kConfigKey), true, "does not inflate"},
        {"past the inflate cap", enciphered(pastTheCap(), kConfigKey), true, "inflates past 16 MiB"},
        {"millions of values in a small packet",
         enciphered(deflated(amf_test::packetAround(amf_test::nullArray(3000000))), kConfigKey), true,
         "values past the ceiling"},
        {"version other than 3", enciphered(deflated(amfPacket(configBody(true, 1, 1), 0)), kConfigKey), true,
         "not an AMF packet of version 3"},
        {"under another key", ConfigPacket::encode(configBody(true, 1, 1), kSaveKey), true,
         "does not inflate"},
        {"a body that is not an object", ConfigPacket::encode(OrnASObject::objectWithInt(4), kConfigKey),
         true, "its body is not an object"},
        {"no file", "", false, "the file was not found"},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Two cases share the reason "does not inflate", so a line left in the log could let the
        // second pass wrongly.
        logs().clear();
        // Removed each time, so the last case really has no file and does not reread the packet
        // before it.
        fs::remove(data.file(kConfigFile));
        if (c.present) writeConfig(c.bytes);
        game->updateGameConfig(false);
        ASSERT_EQ(messages.dialogs.size(), 1u) << c.name;
        EXPECT_EQ(messages.dialogs[0].text, "Network disconnect") << c.name;
        EXPECT_EQ(messages.dialogs[0].style, COMMON_INFO_DIALOG_STYLE_OK_CANCEL) << c.name;
        // The pointer is unchanged and the level is still 17, so nothing from a failed packet
        // leaks into the running game.
        EXPECT_EQ(game->configRegistry, good) << c.name;
        EXPECT_EQ(game->systemConfig->levelForBuildGuild, 17) << c.name;
        EXPECT_TRUE(logs().mentions(c.reason)) << c.name;
    }
}

TEST_F(GameDataTest, RetryLoadsOnceTheFileIsGoodAndAnyOtherButtonEnds) {
    bool ended = false;
    director()->setEndHook([&ended] { ended = true; });
    game->configVersion = 1100003;
    writeConfig("junk");
    game->updateGameConfig(false);
    ASSERT_EQ(messages.dialogs.size(), 1u);

    // press takes the dialog's index and then the button; button 1 means retry. No good packet was
    // ever loaded here, so the registry is still null after the second failure.
    messages.press(0, 1);  // retry, still bad: a new dialog
    ASSERT_EQ(messages.dialogs.size(), 2u);
    EXPECT_EQ(game->configRegistry, nullptr);

    writeConfig(goodConfig(23));
    messages.press(1, 1);
    // A successful retry shows no further dialog, so the count stays at two.
    EXPECT_EQ(messages.dialogs.size(), 2u);
    ASSERT_NE(game->systemConfig, nullptr);
    EXPECT_EQ(game->systemConfig->levelForBuildGuild, 23);
    EXPECT_FALSE(ended);

    messages.press(0, 0);
    EXPECT_TRUE(ended);
}

// ---- messages ----

class DialogTarget : public engine::Object {
public:
    void onButton(int button) { presses.push_back(button); }
    std::vector<int> presses;
};

TEST_F(GameDataTest, MessageFormsHandThePresenterTheirDialogs) {
    // The target lives on the stack and the recorded dialogs point to it, so the presses at the
    // end must happen inside this test.
    DialogTarget target;
    // Starts at -1 so that button 0 can be told from a function that was never called.
    int functionResult = -1;
    game->showCommonMessage("plain");
    game->showCommonMessage("with target", &target, dialog_selector(DialogTarget::onButton));
    game->showCommonMessage("title", "titled", &target, dialog_selector(DialogTarget::onButton));
    game->showCommonMessage("styled", &target, dialog_selector(DialogTarget::onButton), 2);
    game->showCommonMessage("title", "general", &target, dialog_selector(DialogTarget::onButton), 4);
    game->showCommonMessage(
        "function", [&functionResult](int button) { functionResult = button; }, 2);
    // The explicit std::string picks the form that takes a notification name.
    game->showCommonMessage("named", std::string("DIALOG_CLOSED"));
    game->showCommonCloseMessage("bye");
    game->showNetWorkErrorCommonMessage("t", "network", &target, dialog_selector(DialogTarget::onButton), 2);
    // An int as second argument picks the floating text, which is recorded as a toast; that is why
    // it is absent from the dialog texts.
    game->showCommonMessage("floating", 1);

    // This must stop the test on a mismatch, because the loop below indexes nine dialogs by
    // position.
    ASSERT_EQ(messages.dialogTexts(),
              (std::vector<std::string>{"plain", "with target", "titled", "styled", "general", "function",
                                        "named", "bye", "network"}));
    const auto& d = messages.dialogs;
    struct Expected {
        const char* title;
        int style;
        bool hasTarget;
        bool hasFunction;
        const char* notification;
        bool quit;
        int priority;
        CommonDialogRequest::Layer layer;
        int zOrder;
    };
    using L = CommonDialogRequest::Layer;
    // One row per dialog, in call order. The first eight share priority, layer and z-order. The
    // network error differs in all three and goes on the window layer.
    const Expected expected[] = {
        {"", 1, false, false, "", false, -2201000, L::Dialog, 0},
        {"", 1, true, false, "", false, -2201000, L::Dialog, 0},
        {"title", 1, true, false, "", false, -2201000, L::Dialog, 0},
        {"", 2, true, false, "", false, -2201000, L::Dialog, 0},
        {"title", 4, true, false, "", false, -2201000, L::Dialog, 0},
        {"", 2, false, true, "", false, -2201000, L::Dialog, 0},
        {"", 1, false, false, "DIALOG_CLOSED", false, -2201000, L::Dialog, 0},
        {"", 1, false, false, "", true, -2201000, L::Dialog, 0},
        {"t", 2, true, false, "", false, -100001000, L::Window, 100001000},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(d[i].title, e.title) << i;
        EXPECT_EQ(d[i].style, e.style) << i;
        // A target is of use only together with its selector, so both must be set to count.
        EXPECT_EQ(d[i].target != nullptr && d[i].selector != nullptr, e.hasTarget) << i;
        EXPECT_EQ(static_cast<bool>(d[i].function), e.hasFunction) << i;
        EXPECT_EQ(d[i].notificationName, e.notification) << i;
        EXPECT_EQ(d[i].quitOnClose, e.quit) << i;
        EXPECT_EQ(d[i].touchPriority, e.priority) << i;
        EXPECT_EQ(d[i].layer, e.layer) << i;
        EXPECT_EQ(d[i].zOrder, e.zOrder) << i;
    }
    ASSERT_EQ(messages.toasts.size(), 1u);
    EXPECT_EQ(messages.toasts[0].text, "floating");
    EXPECT_EQ(messages.toasts[0].flag, 1);

    // Indexes follow call order: 3 is "styled", 1 is "with target" and 5 is "function". The first
    // two share a target, which therefore hears 0 and then 1.
    messages.press(3, 0);
    messages.press(1, 1);
    messages.press(5, 0);
    EXPECT_EQ(target.presses, (std::vector<int>{0, 1}));
    EXPECT_EQ(functionResult, 0);
}

TEST_F(GameDataTest, ANamedDialogPostsItsNotificationOnceWhenClosed) {
    Notifications heard({"N"});
    game->showCommonMessage("text", std::string("N"));
    // Showing the dialog must not post anything, since listeners take the name to mean that it has
    // been closed.
    EXPECT_TRUE(heard.heard.empty());
    messages.press(0, 1);
    EXPECT_EQ(heard.heard, std::vector<std::string>{"N"});
}

TEST_F(GameDataTest, TheNetworkErrorDialogClosesTheWebViewFirst) {
    OrnWebview::getInstance()->showWebView("http://x", 0, 0, 10, 10, 0);
    // Drops the calls made by opening the view, so the single closeWeb below comes from the error
    // dialog.
    host->clearCalls();
    // A null target and selector are accepted: the dialog can be shown with nobody waiting for its
    // button.
    game->showNetWorkErrorCommonMessage("", "lost", nullptr, nullptr, 1);
    EXPECT_EQ(host->callsOf("closeWeb").size(), 1u);
    EXPECT_FALSE(OrnWebview::getInstance()->isVisible());
}

// ---- sound and level-up popup ----

TEST_F(GameDataTest, BackgroundSoundIsTheMenuMusic) {
    game->showBGSound();
    // The engine's log is checked in place of real playback; the final "loop" shows that the music
    // is asked to repeat.
    EXPECT_EQ(engine::AudioEngine::getInstance().logLines().back(),
              "playBackgroundMusic sounds/gameinit.mp3 missing loop");
}

TEST_F(GameDataTest, LevelUpPopupTurnsTouchesBackOnAndGoesOnTheDialogLayer) {
    engine::Node* dialogLayer = engine::Node::create();
    scene()->addChild(dialogLayer);
    game->dialogLayer = dialogLayer;
    int askedPriority = 0;
    // The factory records the touch priority it is given and returns a bare node, so the test
    // needs no real popup.
    game->heroLevelUpViewFactory = [&askedPriority](int priority) {
        askedPriority = priority;
        return engine::Node::create();
    };
    // Touches are switched off beforehand, so finding them on afterwards is the work of the call.
    director()->getTouchDispatcher()->setDispatchEvents(false);
    game->showHeroLVUPView();
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_EQ(askedPriority, -2201000);
    EXPECT_EQ(dialogLayer->getChildrenCount(), 1u);

    // Without the popup's factory, touches still come back.
    game->heroLevelUpViewFactory = nullptr;
    director()->getTouchDispatcher()->setDispatchEvents(false);
    game->showHeroLVUPView();
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    game->dialogLayer = nullptr;
}

}  // namespace
