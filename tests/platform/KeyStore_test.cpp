/*
 * Exercises a file-backed store that hands out keys by name and creates one only when the caller
 * asks for it. Fresh FileKeyStore objects on the same path show what really reached the disk.
 */
#include "platform/KeyStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/TempDir.h"

namespace {

using testing_support::TempDir;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    // A missing file gives 0, which cannot be mistaken for the expected 0600.
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

TEST(FileKeyStore, KeysAreMadeOnceKeptInAPrivateFileAndNeverMadeOnARead) {
    TempDir dir;
    const std::string path = dir.file("keys");
    FileKeyStore store(path);
    EXPECT_EQ(store.key("a", false), "") << "a read makes no key";
    EXPECT_FALSE(std::ifstream(path).good());

    const std::string a = store.key("a", true);
    ASSERT_EQ(a.size(), KeyStore::kKeySize);
    EXPECT_EQ(modeOf(path), 0600u);
    const std::string b = store.key("b", true);
    ASSERT_EQ(b.size(), KeyStore::kKeySize);
    EXPECT_NE(a, b);

    FileKeyStore reopened(path);
    EXPECT_EQ(reopened.key("a", false), a);
    // Permission to create does not replace a key that exists.
    EXPECT_EQ(reopened.key("b", true), b);
    EXPECT_EQ(store.key("", true), "");
    EXPECT_EQ(store.key("two words", true), "");
}

TEST(FileKeyStore, ABrokenLineOrAShortKeyCountsAsMissing) {
    TempDir dir;
    const std::string path = dir.file("keys");
    // "AAAA" is proper base64 but decodes to three bytes, too short for a key. The other two lines
    // fail earlier, in decoding or in their shape.
    std::ofstream(path) << "a AAAA\nb not-base64!\ngarbage\n";
    FileKeyStore store(path);
    EXPECT_EQ(store.key("a", false), "");
    EXPECT_EQ(store.key("b", false), "");
    const std::string made = store.key("a", true);
    EXPECT_EQ(made.size(), KeyStore::kKeySize);
    EXPECT_EQ(FileKeyStore(path).key("a", false), made);
}

TEST(FileKeyStore, TheDefaultFileLiesBesideTheDataDirectory) {
    // The trailing slash must not matter, or the keys would land inside the data directory.
    EXPECT_EQ(defaultKeyStorePath("/tmp/game/data/"), "/tmp/game/data.keys");
    EXPECT_EQ(defaultKeyStorePath("/tmp/game/data"), "/tmp/game/data.keys");
}

}  // namespace
