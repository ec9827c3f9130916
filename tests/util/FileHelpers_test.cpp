/*
 * Checks the helpers that save, read and copy files by names relative to the save directory, and
 * the key settings that enciphered files depend on. Each file test acts on real files: data gives
 * access to the writable side and package to the packaged side, so a helper's return value is
 * compared with what is then on disk. Failures are forced by a file in the place of a directory,
 * by injected write faults and by a cleared save path. The last fixture stores settings, loads
 * them into the keys and reads the log.
 */
#include "util/FileHelpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/SaveDirFixture.h"
#include "util/Keys.h"
#include "util/Xxtea.h"

namespace {

namespace fs = std::filesystem;

class FileHelpersTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        // The mode of a new directory depends on the process umask, so it is pinned for the test.
        // 022 clears only the write bits of group and others, which 0751 does not have, so 0751
        // arrives unchanged; under 077 the same call would leave 0700. umask returns the previous
        // mask, which TearDown puts back because it belongs to the whole process.
        oldMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask_);
        SaveDirTest::TearDown();
    }
    // Entries of a directory, temporary files included.
    std::vector<std::string> entries(const std::string& directory) const {
        std::vector<std::string> names;
        // The iterator gives names in no specified order and does not enter subdirectories.
        // Sorting makes two listings comparable.
        for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    mode_t oldMask_ = 0;
};

TEST_F(FileHelpersTest, CreatesTheDirectoriesOfANameInWalkOrder) {
    EXPECT_TRUE(createDirForFile("var/skill/ani/2001.ani"));
    for (const char* directory : {"var", "var/skill", "var/skill/ani"}) {
        struct stat info {};
        // The assertion ends the test on failure, because info would hold no real mode to check.
        ASSERT_EQ(::stat(data.file(directory).c_str(), &info), 0) << directory;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // st_mode also carries the file type, so only the permission bits are compared.
        EXPECT_EQ(info.st_mode & 0777, 0751u) << directory;
    }
    EXPECT_FALSE(fs::exists(data.file("var/skill/ani/2001.ani")));
    EXPECT_TRUE(createDirForFile("var/skill/ani/2001.ani"));  // already there

    const auto before = entries(data.path());
    // A name without a slash has no directory part: the call succeeds and the listing stays the
    // same.
    EXPECT_TRUE(createDirForFile("rilo3.bin"));
    EXPECT_EQ(entries(data.path()), before);
}

TEST_F(FileHelpersTest, TheWalkStopsAtTheFirstDirectoryThatCannotBeMade) {
    // With b a regular file, the walk for a/b/c/file.txt passes a, fails at b and never reaches c.
    data.write("a/b", "a file where a directory should be");
    EXPECT_FALSE(createDirForFile("a/b/c/file.txt"));
    EXPECT_FALSE(fs::exists(data.file("a/b/c")));
    // Both savers report the missing directory as a failed save, and the file in the way keeps its
    // bytes.
    EXPECT_FALSE(quillfen_SaveFile("a/b/c/file.txt", "x", 1));
    EXPECT_FALSE(saveBteaFile("a/b/c/file.txt", "text", true));
    EXPECT_FALSE(saveBteaFile("a/b/c/file.txt", "text", false));
    EXPECT_EQ(data.read("a/b"), "a file where a directory should be");
}

TEST_F(FileHelpersTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    ASSERT_TRUE(quillfen_SaveFile("var/rilo3.bin", "old bytes", 9));
    using Fault = engine::FileUtils::WriteFault;
    // Each stage of the write fails in turn. Whichever it is, the old 9 bytes must remain and the
    // listing must show one name, since a leftover temporary would appear as a second entry.
    for (Fault fault : {Fault::Open, Fault::Write, Fault::Sync, Fault::Rename}) {
        engine::FileUtils::setWriteFaultForTesting(fault);
        EXPECT_FALSE(quillfen_SaveFile("var/rilo3.bin", "new bytes, longer", 17));
        EXPECT_FALSE(saveBteaFile("var/rilo3.bin", "enciphered", true));
        // The fault is cleared inside the loop, so the save after the loop runs without one and
        // must replace the file.
        engine::FileUtils::setWriteFaultForTesting(Fault::None);
        EXPECT_EQ(data.read("var/rilo3.bin"), "old bytes");
        EXPECT_EQ(entries(data.file("var")), (std::vector<std::string>{"rilo3.bin"}));
    }
    EXPECT_TRUE(quillfen_SaveFile("var/rilo3.bin", "new", 3));
    EXPECT_EQ(data.read("var/rilo3.bin"), "new");
}

TEST_F(FileHelpersTest, EncipheredTextRoundTripsAndPlainTextStopsAtZero) {
    ASSERT_TRUE(saveBteaFile("state/zur.data", "{\"sku\":\"p60\"}", true));
    const std::string stored = data.read("state/zur.data");
    EXPECT_EQ(stored.find("sku"), std::string::npos);
    EXPECT_EQ(readBteaFile("state/zur.data", true), "{\"sku\":\"p60\"}");

    // The length is passed because a plain literal would end at the zero: 6 bytes, the zero and 5
    // more make 12. Reading as plain text then gives the first 6.
    data.write("plain.txt", std::string("before\0after", 12));
    EXPECT_EQ(readBteaFile("plain.txt", false), "before");
    EXPECT_EQ(readBteaFile(data.file("plain.txt"), false), "before");  // absolute names as they are

    // A missing, empty or undecipherable file reads as empty text, so a caller cannot tell these
    // cases apart by the result.
    EXPECT_EQ(readBteaFile("missing.data", true), "");
    EXPECT_EQ(readBteaFile("missing.data", false), "");
    data.write("empty.data", "");
    EXPECT_EQ(readBteaFile("empty.data", true), "");
    data.write("short.data", "abc");  // not a block
    EXPECT_EQ(readBteaFile("short.data", true), "");
    EXPECT_FALSE(saveBteaFile("nothing.data", "", true));  // enciphering nothing gives nothing to write
    EXPECT_FALSE(fs::exists(data.file("nothing.data")));
}

TEST_F(FileHelpersTest, ReadsWholeFilesIntoNewBlocks) {
    data.write("var/bytes.bin", std::string("\x01\x00\x02", 3));
    // Starting from 99 shows that the call itself sets the length, to 3 on success and to 0 for a
    // missing file.
    std::size_t length = 99;
    // The caller owns the returned block and must free it with delete[], which the array form of
    // unique_ptr does.
    std::unique_ptr<unsigned char[]> block(quillfen_ReadFile("var/bytes.bin", &length));
    ASSERT_TRUE(block);
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(block[2], 2);
    block.reset(quillfen_ReadFile(data.file("var/bytes.bin"), &length));
    EXPECT_EQ(length, 3u);
    block.reset(quillfen_ReadFile("var/none.bin", &length));
    EXPECT_FALSE(block);
    EXPECT_EQ(length, 0u);
}

TEST_F(FileHelpersTest, NothingIsWrittenBeforeLaunch) {
    ZURManager::getInstance()->setGameSavePath("");
    EXPECT_FALSE(quillfen_SaveFile("rilo3.bin", "x", 1));
    EXPECT_FALSE(createDirForFile("var/x"));
    std::size_t length = 0;
    EXPECT_EQ(quillfen_ReadFile("rilo3.bin", &length), nullptr);
    // A relative name must not turn into a file at the filesystem root when there is no save
    // directory to put in front of it.
    EXPECT_FALSE(fs::exists("/rilo3.bin"));
}

TEST_F(FileHelpersTest, CopiesFilesOutOfThePackage) {
    package.write("var/skill/ani/2001.ani", "clip bytes");
    EXPECT_TRUE(
        copyDataFromApkToSdCard("var/skill/ani/2001.ani", ZURManager::getInstance()->getGameSavePath()));
    EXPECT_EQ(data.read("var/skill/ani/2001.ani"), "clip bytes");

    EXPECT_FALSE(copyDataFromApkToSdCard("var/missing.ani", ZURManager::getInstance()->getGameSavePath()));
    EXPECT_FALSE(copyDataFromApkToSdCard(nullptr, ZURManager::getInstance()->getGameSavePath()));
    package.write("empty.ani", "");
    // An empty packaged file counts as a failed copy, like a missing one or a null name.
    EXPECT_FALSE(copyDataFromApkToSdCard("empty.ani", ZURManager::getInstance()->getGameSavePath()));
}

TEST(IsAbsolutePathTest, SlashOrPackagePrefix) {
    EXPECT_TRUE(isAbsolutePath("/data/x"));
    // The prefix counts only at the start and with its slash, so "var/assets/x" and a bare
    // "assets" are both relative.
    EXPECT_TRUE(isAbsolutePath("assets/ui/a.png"));
    EXPECT_FALSE(isAbsolutePath("var/assets/x"));
    EXPECT_FALSE(isAbsolutePath("assets"));
    EXPECT_FALSE(isAbsolutePath(""));
}

class KeySettingsTest : public testing_support::SaveDirTest {};

TEST_F(KeySettingsTest, SettingsOverrideTheDefaultsAndBadOnesAreIgnored) {
    auto& settings = engine::UserDefault::getInstance();
    settings.setStringForKey(keys::kSaveFileKeySetting, "0102040810204080fffefcf8f0e0c080");
    settings.setStringForKey(keys::kConfigKeySetting, "not a key");
    settings.setStringForKey(keys::kBteaKeySetting, "from settings");
    // Cleared so that the log checks below see only what loadSettings writes.
    logs().clear();
    keys::loadSettings();
    EXPECT_EQ(keys::formatKey(keys::saveFileKey()), "0102040810204080fffefcf8f0e0c080");
    // A setting that does not parse leaves the default key in place, and the log names the
    // setting.
    EXPECT_EQ(keys::configKey(), keys::defaultConfigKey());
    EXPECT_EQ(keys::bteaKeyText(), "from settings");
    EXPECT_TRUE(logs().mentions(keys::kConfigKeySetting));
    EXPECT_FALSE(logs().mentions("not a key"));  // values are never logged

    const xxtea::Key installed{9, 9, 9, 9};
    // A key installed after loading replaces the one that came from the settings.
    keys::installSaveFileKey(installed);
    EXPECT_EQ(keys::saveFileKey(), installed);
}

}  // namespace
