/*
 * Checks the settings store: values live in memory until a flush writes them, and a new store over
 * the same directory reads them back. Reopening stands for a restart of the program, so what a
 * test reads afterwards must have come from disk. Failures must not lose data or leak it: a failed
 * flush keeps the old file, an unreadable file is set aside, and stored values stay out of the
 * log.
 */
#include "engine/platform/UserDefault.h"

#include <sys/stat.h>

#include <filesystem>

#include "tests/engine/platform/PlatformFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::FileUtils;
using engine::UserDefault;

class UserDefaultTest : public PlatformTest {
protected:
    UserDefault& store() { return UserDefault::getInstance(); }
    // A new store over the same directory, as at the next start of the program.
    UserDefault& reopen() {
        // Values not flushed by now are dropped with the old store.
        UserDefault::resetInstance();
        return UserDefault::getInstance();
    }
    std::string filePath() { return data.file(UserDefault::kFileName); }
};

TEST_F(UserDefaultTest, ValuesSurviveFlushAndANewStore) {
    // Nothing is stored yet, so the caller's default comes back.
    EXPECT_EQ(store().getIntegerForKey("UNIDFORGAME", 1), 1);
    store().setIntegerForKey("UNIDFORGAME", 5);
    store().setDoubleForKey("FIRST_ENTER_GAME", 1.5);
    store().setStringForKey("Music", "0");
    store().setFloatForKey("volume", 0.1f);
    store().setBoolForKey("seen", true);
    ASSERT_TRUE(store().flush());

    UserDefault& again = reopen();
    EXPECT_EQ(again.getIntegerForKey("UNIDFORGAME", 1), 5);
    EXPECT_EQ(again.getDoubleForKey("FIRST_ENTER_GAME"), 1.5);
    EXPECT_EQ(again.getStringForKey("Music"), "0");
    // 0.1f has no exact binary form, so plain equality shows that the value loses nothing on its
    // way through the file.
    EXPECT_EQ(again.getFloatForKey("volume"), 0.1f);
    EXPECT_TRUE(again.getBoolForKey("seen"));
    EXPECT_EQ(again.getStringForKey("SoundEffectFX"), "");

    struct stat info;
    ASSERT_EQ(::stat(filePath().c_str(), &info), 0);
    // The mask removes the file type bits. What remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultTest, UnflushedValuesAreNotWritten) {
    store().setStringForKey("PLAYER_UUID", "u-1");
    UserDefault& again = reopen();
    EXPECT_EQ(again.getStringForKey("PLAYER_UUID", "none"), "none");
}

TEST_F(UserDefaultTest, ReadersConvertBetweenStoredKinds) {
    store().setStringForKey("text", "12abc");
    store().setIntegerForKey("number", 7);
    store().setDoubleForKey("fraction", -2.75);
    store().setBoolForKey("flag", true);
    store().setStringForKey("off", "0");
    // Takes the leading digits and stops at the first letter.
    EXPECT_EQ(store().getIntegerForKey("text"), 12);
    EXPECT_EQ(store().getStringForKey("number"), "7");
    // Truncates towards zero; rounding down would give -3.
    EXPECT_EQ(store().getIntegerForKey("fraction"), -2);
    EXPECT_EQ(store().getDoubleForKey("number"), 7.0);
    EXPECT_EQ(store().getIntegerForKey("flag"), 1);
    // The default is true, so a false result can come only from the stored "0".
    EXPECT_FALSE(store().getBoolForKey("off", true));
    EXPECT_TRUE(store().getBoolForKey("number"));
    // A later write replaces the kind as well.
    store().setStringForKey("number", "x");
    EXPECT_EQ(store().getStringForKey("number"), "x");
}

TEST_F(UserDefaultTest, FailedFlushReportsFalseAndKeepsTheOldFile) {
    store().setIntegerForKey("UNIDFORGAME", 5);
    ASSERT_TRUE(store().flush());
    const std::string before = data.read(UserDefault::kFileName);

    store().setIntegerForKey("UNIDFORGAME", 6);
    store().setStringForKey("PLAYER_SERVER_PASSWORD", "s3cret-value");
    // Stays in force until it is set back to None, so it is cleared before the checks that follow.
    FileUtils::setWriteFaultForTesting(FileUtils::WriteFault::Write);
    testing_support::LogCapture logs;
    EXPECT_FALSE(store().flush());
    FileUtils::setWriteFaultForTesting(FileUtils::WriteFault::None);

    EXPECT_EQ(data.read(UserDefault::kFileName), before);
    EXPECT_FALSE(logs.lines(engine::LogLevel::Error).empty());
    EXPECT_FALSE(logs.mentions("s3cret-value"));
    // The new store sees 5 from the old file, not the 6 that was never written.
    EXPECT_EQ(reopen().getIntegerForKey("UNIDFORGAME"), 5);
}

TEST_F(UserDefaultTest, UnreadableFilesAreKeptAside) {
    // Contents the loader must refuse. The binary entry passes its length, 3 bytes plus 12 of
    // text, because it holds a zero byte at which a plain C string would end.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"broken JSON", "{\"PLAYER_SERVER_PASSWORD\": \"s3cret-value\""},
        {"array root", "[\"s3cret-value\"]"},
        {"trailing data", "{\"a\": 1} s3cret-value"},
        {"empty file", ""},
        {"binary", std::string("\xff\xfe\0s3cret-value", 15)},
        {"nested past the reader's depth limit", std::string(100, '[') + "\"s3cret-value\""},
    };
    for (const auto& [what, content] : bad) {
        SCOPED_TRACE(what);
        // Removes the file set aside by the previous case, so that it cannot satisfy this one's
        // check.
        std::filesystem::remove(filePath() + UserDefault::kCorruptSuffix);
        data.write(UserDefault::kFileName, content);
        testing_support::LogCapture logs;
        UserDefault& loaded = reopen();
        EXPECT_EQ(loaded.getIntegerForKey("UNIDFORGAME", 1), 1);
        EXPECT_EQ(data.read(std::string(UserDefault::kFileName) + UserDefault::kCorruptSuffix), content);
        // The bad file is moved, not copied, which leaves the name free for the flush below.
        EXPECT_FALSE(std::filesystem::exists(filePath()));
        EXPECT_TRUE(logs.mentions("kept aside"));
        EXPECT_FALSE(logs.mentions("s3cret-value"));

        loaded.setIntegerForKey("UNIDFORGAME", 3);
        EXPECT_TRUE(loaded.flush());
        EXPECT_EQ(reopen().getIntegerForKey("UNIDFORGAME"), 3);
    }
}

TEST_F(UserDefaultTest, NoWritablePathMeansNoFlush) {
    FileUtils::getInstance().setWritablePath("");
    testing_support::LogCapture logs;
    store().setIntegerForKey("a", 1);
    // Without a path the store still works in memory; just the flush fails.
    EXPECT_EQ(store().getIntegerForKey("a"), 1);
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(logs.contains("settings not saved: no writable path"));
}

}  // namespace
