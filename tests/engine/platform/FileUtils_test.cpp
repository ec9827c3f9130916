/*
 * Checks how file names become full paths and how files are replaced without a half-written state
 * ever showing. Lookup tests place small files in a data or package directory, set search paths,
 * variants or a name dictionary, and compare the path found, often after an earlier lookup that
 * may have been cached. Write tests look at the target, its mode and the directory's entries, as a
 * finished or failed write must leave no temporary file. The last group covers the sweep that
 * setting the writable path runs for leftovers of interrupted writes.
 */
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/engine/platform/PlatformFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::FileUtils;
namespace fs = std::filesystem;

class FileUtilsTest : public PlatformTest {
protected:
    std::string fullPath(const std::string& name) { return files().fullPathForFilename(name); }

    // Sorted because directory iteration has no fixed order, which would make comparisons with a
    // list unreliable.
    std::vector<std::string> directoryEntries(const std::string& directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// One lookup: the files that exist, the settings, the name asked for and the path expected. An
// empty expected path also means that isFileExist must say no.
struct ResolutionCase {
    const char* what;
    std::vector<std::string> existing;     // files under the data directory
    std::vector<std::string> searchPaths;  // relative to the data directory
    std::vector<std::string> order;
    std::string name;
    std::string expected;  // relative to the data directory, "" for not found
};

void PrintTo(const ResolutionCase& c, std::ostream* os) {
    *os << c.what;
}

class FileResolution : public FileUtilsTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(FileResolution, FindsTheExpectedFile) {
    const ResolutionCase& c = GetParam();
    for (const auto& name : c.existing) data.write(name, "x");
    std::vector<std::string> paths;
    // Made absolute, since a relative search path would be taken from the package. An empty entry
    // becomes the data directory itself.
    for (const auto& path : c.searchPaths) paths.push_back(data.path() + path);
    files().setSearchPaths(paths);
    files().setSearchResolutionsOrder(c.order);
    EXPECT_EQ(fullPath(c.name), c.expected.empty() ? std::string() : data.path() + c.expected);
    EXPECT_EQ(files().isFileExist(c.name), !c.expected.empty());
}

// Search paths form the outer loop and variants the inner one. With one/ and two/ and variant i5/,
// one/i5/a.png is tried, then one/a.png, which exists and wins over two/i5/a.png. In the directory
// case, writing ui/a.png/inner makes ui/a.png a directory, which must not count as a file.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileResolution,
    ::testing::Values(
        ResolutionCase{
            "variant first", {"i5/ui/a.png", "ui/a.png"}, {""}, {"i5/"}, "ui/a.png", "i5/ui/a.png"},
        ResolutionCase{"plain when no variant", {"ui/a.png"}, {""}, {"i5/"}, "ui/a.png", "ui/a.png"},
        ResolutionCase{"variant only", {"i5/ui/a.png"}, {""}, {"i5/"}, "ui/a.png", "i5/ui/a.png"},
        ResolutionCase{
            "no order ignores variants", {"i5/ui/a.png", "ui/a.png"}, {""}, {}, "ui/a.png", "ui/a.png"},
        ResolutionCase{"order without slash", {"i5/ui/a.png"}, {""}, {"i5"}, "ui/a.png", "i5/ui/a.png"},
        ResolutionCase{"missing", {"ui/b.png"}, {""}, {"i5/"}, "ui/a.png", ""},
        ResolutionCase{"a directory is not a file", {"ui/a.png/inner"}, {""}, {}, "ui/a.png", ""},
        ResolutionCase{"second search path", {"ccbi/x.ccbi"}, {"", "ccbi/"}, {}, "x.ccbi", "ccbi/x.ccbi"},
        ResolutionCase{
            "first search path wins", {"x.ccbi", "ccbi/x.ccbi"}, {"ccbi/", ""}, {}, "x.ccbi", "ccbi/x.ccbi"},
        ResolutionCase{"search path before variant of a later path",
                       {"one/a.png", "two/i5/a.png"},
                       {"one/", "two/"},
                       {"i5/"},
                       "a.png",
                       "one/a.png"},
        ResolutionCase{"empty name", {"a.png"}, {""}, {}, "", ""}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "variant
        // first" becomes variant_first. Descriptions must stay distinct after this change.
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(FileUtilsTest, FileCreatedAfterAFailedLookupIsFound) {
    // A failed lookup must not be remembered, or a file downloaded later would stay invisible.
    EXPECT_EQ(fullPath("var/new.bin"), "");
    EXPECT_FALSE(files().isFileExist("var/new.bin"));
    data.write("var/new.bin", "downloaded");
    EXPECT_EQ(fullPath("var/new.bin"), data.path() + "var/new.bin");
    auto bytes = files().getStringFromFile("var/new.bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "downloaded");
}

TEST_F(FileUtilsTest, RemovedFileFallsBackToTheNextCandidate) {
    data.write("i5/ui/a.png", "tall");
    data.write("ui/a.png", "plain");
    files().setSearchResolutionsOrder({"i5/"});
    EXPECT_EQ(fullPath("ui/a.png"), data.path() + "i5/ui/a.png");
    fs::remove(data.path() + "i5/ui/a.png");
    // The path found before now points to nothing, so a remembered result must not be returned
    // unchecked.
    EXPECT_EQ(fullPath("ui/a.png"), data.path() + "ui/a.png");
}

// Each change must drop cached full paths: the same name then resolves elsewhere.
TEST_F(FileUtilsTest, CachedPathsFollowEveryChange) {
    data.write("ui/a.png", "plain");
    data.write("i5/ui/a.png", "tall");
    data.write("other/ui/a.png", "other");
    data.write("ui/b.png", "b");
    const std::string root = data.path();
    struct Change {
        const char* what;
        std::function<void()> apply;
        std::string expected;
    };
    std::vector<Change> changes = {
        {"resolution order", [&] { files().setSearchResolutionsOrder({"i5/"}); }, "i5/ui/a.png"},
        {"search paths", [&] { files().setSearchPaths({root + "other/"}); }, "other/ui/a.png"},
        {"added search path",
         [&] {
             // Nothing exists under none/, so the file can be found only through the path added
             // next.
             files().setSearchPaths({root + "none/"});
             files().addSearchPath(root);
         },
         "ui/a.png"},
        {"lookup dictionary",
         [&] {
             files().setFilenameLookupDictionary({{"ui/a.png", "ui/b.png"}});
         },
         "ui/b.png"},
        {"package path",
         [&] {
             // An empty search path stands for the package root, so changing the package path
             // alone changes the result.
             files().setSearchPaths({""});
             files().setPackagePath(root + "other/");
         },
         "other/ui/a.png"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // A fresh instance keeps one change from affecting the next. The lookup before the change
        // gives the cache a path that would be wrong afterwards.
        FileUtils::resetInstance();
        files().setSearchPaths({root});
        ASSERT_EQ(fullPath("ui/a.png"), root + "ui/a.png");
        change.apply();
        EXPECT_EQ(fullPath("ui/a.png"), root + change.expected);
    }
}

TEST_F(FileUtilsTest, RelativeAndAbsoluteSpellingsGiveOnePath) {
    data.write("effects/fire.pyro", "p");
    // The detour through effects/ and back names the data directory itself and must not show up in
    // the result, or one file could be known under several paths.
    files().setSearchPaths({data.path() + "./effects/../"});
    std::string relative = fullPath("effects/fire.pyro");
    EXPECT_EQ(relative, data.path() + "effects/fire.pyro");
    EXPECT_EQ(fullPath(relative), relative);
    EXPECT_EQ(fullPath(data.path() + "effects/fire.pyro"), relative);
}

TEST_F(FileUtilsTest, AbsolutePathsPassUnchanged) {
    data.write("i5/marker", "m");
    files().setSearchResolutionsOrder({"i5/"});
    // An absolute path is returned even when no such file exists, and the i5/ variant is not put
    // in its place. Existence is a separate question, asked on the next line.
    EXPECT_EQ(fullPath(data.path() + "marker"), data.path() + "marker");
    EXPECT_FALSE(files().isFileExist(data.path() + "marker"));
    data.write("marker", "m");
    EXPECT_TRUE(files().isFileExist(data.path() + "marker"));
}

TEST_F(FileUtilsTest, AssetsNamesAreServedFromThePackage) {
    package.write("var/skill/ani/2001.ani", "packaged");
    // A decoy: searching the writable directory for the whole name would find this file instead of
    // the packaged one.
    data.write("assets/var/skill/ani/2001.ani", "not the package");
    auto bytes = files().getStringFromFile("assets/var/skill/ani/2001.ani");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "packaged");
    // The writable directory being the only search path, the bare name is not found.
    EXPECT_FALSE(files().isFileExist("var/skill/ani/2001.ani"));
    EXPECT_FALSE(files().isFileExist("assets/var/none.ani"));
}

TEST_F(FileUtilsTest, RelativeSearchPathsLieUnderThePackage) {
    package.write("ccbi/menu.ccbi", "menu");
    files().addSearchPath("ccbi/");
    EXPECT_EQ(fullPath("menu.ccbi"), package.path() + "ccbi/menu.ccbi");
}

TEST_F(FileUtilsTest, LookupDictionaryReplacesNames) {
    data.write("zh-en/local_ui.plist",
               "<plist><dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
               "<key>filenames</key><dict><key>ui/ok.png</key><string>ui/en/ok.png</string></dict>"
               "</dict></plist>");
    data.write("ui/ok.png", "zh");
    data.write("ui/en/ok.png", "en");
    ASSERT_TRUE(files().loadFilenameLookupDictionaryFromFile("zh-en/local_ui.plist"));
    EXPECT_EQ(files().getNewFilename("ui/ok.png"), "ui/en/ok.png");
    // A name without an entry comes back as it was given.
    EXPECT_EQ(files().getNewFilename("ui/cancel.png"), "ui/cancel.png");
    // Reading goes through the dictionary as well, so the old name gives the replacement's
    // content.
    EXPECT_EQ(*files().getStringFromFile("ui/ok.png"), "en");
}

TEST_F(FileUtilsTest, BadLookupListsKeepThePreviousDictionary) {
    // This entry shows below whether a rejected list has touched the dictionary.
    files().setFilenameLookupDictionary({{"a.png", "b.png"}});
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"missing", ""},
        {"no filenames", "<plist><dict><key>other</key><dict/></dict></plist>"},
        {"wrong version",
         "<plist><dict><key>metadata</key><dict><key>version</key><integer>2</integer></dict>"
         "<key>filenames</key><dict/></dict></plist>"},
        {"non-text entry",
         "<plist><dict><key>filenames</key><dict><key>a</key><array/></dict></dict></plist>"},
        {"array root", "<plist><array/></plist>"},
        {"truncated", "<plist><dict><key>filenames</key><dict>"},
    };
    for (const auto& [what, content] : bad) {
        SCOPED_TRACE(what);
        testing_support::LogCapture logs;
        std::string name = std::string("lists/") + what + ".plist";
        // Empty content means that no file is written, which is how the missing case comes about.
        if (!content.empty()) data.write(name, content);
        EXPECT_FALSE(files().loadFilenameLookupDictionaryFromFile(name));
        // Rejection is all or nothing: the list must be checked before the old dictionary is
        // replaced.
        EXPECT_EQ(files().getNewFilename("a.png"), "b.png");
        EXPECT_FALSE(logs.lines(engine::LogLevel::Error).empty());
    }
}

TEST_F(FileUtilsTest, PackagedLookupListLoads) {
    files().setPackagePath(RILO_TEST_PACKAGE_DIR);
    // The empty search path makes the package directory the place where the list is looked up.
    files().setSearchPaths({""});
    EXPECT_TRUE(files().loadFilenameLookupDictionaryFromFile("zh-en/local_ui.plist"));
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsBytes) {
    // The explicit length is needed, as a plain C string would end at the zero byte after the
    // first letter.
    const std::string bytes("a\0b\xff\n", 5);
    data.write("bin/blob", bytes);
    data.write("bin/empty", "");
    auto blob = files().getFileData("bin/blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::string(blob->begin(), blob->end()), bytes);
    auto empty = files().getFileData("bin/empty");
    // An empty file gives a result without bytes, while a missing one gives no result; callers can
    // tell them apart.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(FileUtilsTest, PopupSwitchControlsTheMissingFileLine) {
    testing_support::LogCapture logs;
    EXPECT_TRUE(files().isPopupNotify());
    EXPECT_FALSE(files().getFileData("none.png"));
    EXPECT_TRUE(logs.contains("file not found: none.png"));
    logs.clear();
    // The switch silences the log line and nothing else: the read still fails.
    files().setPopupNotify(false);
    EXPECT_FALSE(files().isPopupNotify());
    EXPECT_FALSE(files().getFileData("none.png"));
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileWithItsMode) {
    const std::string target = data.file("rilo3.bin");
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, "old"));
    // The length of 9 takes in the zero byte: three letters, the zero and five more.
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, std::string("new\0bytes", 9), 0600));
    EXPECT_EQ(data.read("rilo3.bin"), std::string("new\0bytes", 9));
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(directoryEntries(data.path()), std::vector<std::string>{"rilo3.bin"});
}

// A stage of the atomic write and the fault that makes it fail.
struct FaultCase {
    const char* stage;
    FileUtils::WriteFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.stage;
}

class AtomicWriteFault : public FileUtilsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(AtomicWriteFault, KeepsTheOldFileAndLeavesNoTemporary) {
    ASSERT_TRUE(FileUtils::writeFileAtomically(data.file("save.bin"), "old contents"));
    // Set after the first write, which must succeed to leave an old file. The fault stays on for
    // the streamed write below, which does not set it again.
    FileUtils::setWriteFaultForTesting(GetParam().fault);
    testing_support::LogCapture logs;
    EXPECT_FALSE(FileUtils::writeFileAtomically(data.file("save.bin"), "new contents"));
    EXPECT_TRUE(logs.mentions("atomic write of " + data.file("save.bin") + " failed"));

    engine::AtomicFileWriter stream(data.file("save.bin"));
    // The result is not checked here because the failing stage differs from case to case; commit
    // has to report a failure from any of them.
    stream.write("new", 3);
    EXPECT_FALSE(stream.commit());

    EXPECT_EQ(data.read("save.bin"), "old contents");
    EXPECT_EQ(directoryEntries(data.path()), std::vector<std::string>{"save.bin"});
}

INSTANTIATE_TEST_SUITE_P(Stages, AtomicWriteFault,
                         ::testing::Values(FaultCase{"open", FileUtils::WriteFault::Open},
                                           FaultCase{"write", FileUtils::WriteFault::Write},
                                           FaultCase{"sync", FileUtils::WriteFault::Sync},
                                           FaultCase{"rename", FileUtils::WriteFault::Rename}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.stage);
                         });

TEST_F(FileUtilsTest, StreamingWriteAppearsOnlyOnCommit) {
    ASSERT_TRUE(FileUtils::writeFileAtomically(data.file("pack.zip"), "old"));
    {
        engine::AtomicFileWriter writer(data.file("pack.zip"));
        ASSERT_TRUE(writer.good());
        EXPECT_TRUE(writer.write("chunk1-", 7));
        EXPECT_TRUE(writer.write("chunk2", 6));
        // Pieces go to a temporary file, so readers see the old contents until commit.
        EXPECT_EQ(data.read("pack.zip"), "old");
        EXPECT_TRUE(writer.commit());
    }
    EXPECT_EQ(data.read("pack.zip"), "chunk1-chunk2");
    {
        // Leaving the scope without a commit drops the piece and its temporary file, and the
        // target stays as it was.
        engine::AtomicFileWriter abandoned(data.file("pack.zip"));
        abandoned.write("partial", 7);
    }
    EXPECT_EQ(data.read("pack.zip"), "chunk1-chunk2");
    EXPECT_EQ(directoryEntries(data.path()), std::vector<std::string>{"pack.zip"});
}

TEST_F(FileUtilsTest, TheNextWriteReplacesWhatAKilledWriteLeft) {
    data.write("save.bin", "old");
    data.write("save.bin.tmp-0", "half of a killed wr");
    // Read-only, so for an ordinary user simply opening the leftover for writing would fail; the
    // writer has to get it out of the way.
    ASSERT_EQ(::chmod(data.file("save.bin.tmp-0").c_str(), 0400), 0);
    ASSERT_TRUE(FileUtils::writeFileAtomically(data.file("save.bin"), "new"));
    EXPECT_EQ(data.read("save.bin"), "new");
    struct stat info;
    ASSERT_EQ(::stat(data.file("save.bin").c_str(), &info), 0);
    // The new file has the writer's default mode and not the 0400 of the leftover.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(directoryEntries(data.path()), std::vector<std::string>{"save.bin"});
}

TEST_F(FileUtilsTest, AWholeWriteBesideAnOpenStreamKeepsItsOwnTemporary) {
    ASSERT_TRUE(FileUtils::writeFileAtomically(data.file("pack.zip"), "old"));
    // Holds a temporary file for this target until commit, so the whole write below needs one
    // under another name or the two would mix.
    engine::AtomicFileWriter stream(data.file("pack.zip"));
    ASSERT_TRUE(stream.write("streamed", 8));
    // Another spelling of the same directory still meets the open stream.
    EXPECT_TRUE(FileUtils::writeFileAtomically(data.path() + "./pack.zip", "whole"));
    EXPECT_EQ(data.read("pack.zip"), "whole");
    // Each commit replaces the whole target, so the later one wins.
    EXPECT_TRUE(stream.commit());
    EXPECT_EQ(data.read("pack.zip"), "streamed");
    EXPECT_EQ(directoryEntries(data.path()), std::vector<std::string>{"pack.zip"});
}

TEST_F(FileUtilsTest, SettingTheWritablePathRemovesOnlyTemporaryFilesOfTheWriter) {
    // A file name under the data directory and whether the sweep must delete it.
    struct Case {
        const char* name;
        bool removed;
    };
    // A match needs a name before .tmp- and letters or digits after it: one and six characters
    // match, none and seven do not, nor do a dot, an underscore or capital TMP. Directories are
    // searched at any depth shown here, but a directory with a matching name is kept, along with
    // its ordinary files.
    const Case cases[] = {
        {"rilo3.bin.tmp-0", true},
        {"rilo3.bin.tmp-1", true},
        {"UserDefault.xml.tmp-Ab3xZ9", true},  // the random names of earlier builds
        {"var/creditedorders.json.tmp-0", true},
        {"var/i18/Localizable.strings.tmp-q1W2e3", true},
        {"var/hero/head/7/gray/3.png.tmp-2", true},
        {"cache.tmp-0/inner.txt.tmp-0", true},
        {"rilo3.bin", false},
        {"rilo3.bin.bad.1700000000", false},
        {"notes.tmp.txt", false},
        {"var/notes.tmp.txt", false},
        {"report.tmp", false},
        {"report.tmp-", false},
        {"report.tmp-1234567", false},
        {"report.tmp-ab.cd", false},
        {"report.tmp-a_b", false},
        {"report.TMP-0", false},
        {".tmp-0", false},
        {"cache.tmp-0/inner.txt", false},
    };
    for (const Case& c : cases) data.write(c.name, "x");
    // The link has a matching name but is no regular file, so it must survive, as must the file it
    // points to.
    ASSERT_EQ(::symlink(data.file("rilo3.bin").c_str(), data.file("link.tmp-0").c_str()), 0);

    testing_support::LogCapture logs;
    files().setWritablePath(data.path());
    for (const Case& c : cases) EXPECT_EQ(fs::exists(data.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(data.file("link.tmp-0")));
    // Seven cases are marked as removed, and they are reported together in one line.
    EXPECT_EQ(logs.lines(), std::vector<std::string>{
                                "removed 7 temporary files of interrupted writes under " + data.path()});
}

TEST_F(FileUtilsTest, TheSweepLeavesTheFilesOfOpenWriters) {
    ASSERT_TRUE(FileUtils::writeFileAtomically(data.file("pack.zip"), "old"));
    engine::AtomicFileWriter stream(data.file("pack.zip"));
    ASSERT_TRUE(stream.write("new", 3));
    // The stream's temporary file has a matching name but is still in use; deleting it would leave
    // commit nothing to rename.
    EXPECT_EQ(FileUtils::removeStaleTemporaryFiles(data.path()), 0u);
    EXPECT_TRUE(stream.commit());
    EXPECT_EQ(data.read("pack.zip"), "new");
}

TEST_F(FileUtilsTest, ASweepThatCannotListIsLoggedAndIgnored) {
    data.write("plain", "x");
    testing_support::LogCapture logs;
    // The path names a plain file, so it cannot be listed. That costs one warning, and the path is
    // still taken, with a slash added.
    files().setWritablePath(data.file("plain"));
    EXPECT_EQ(logs.lines(engine::LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(logs.mentions(data.file("plain")));
    EXPECT_EQ(files().getWritablePath(), data.file("plain") + "/");

    logs.clear();
    // A directory that does not exist yet has nothing to sweep, so it gives no warning.
    files().setWritablePath(data.file("not/yet/made"));
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(FileUtilsTest, AtomicWriteIntoAMissingDirectoryFails) {
    testing_support::LogCapture logs;
    EXPECT_FALSE(FileUtils::writeFileAtomically(data.file("no/such/dir/file"), "x"));
    // The target is a directory itself, which a file cannot replace.
    EXPECT_FALSE(FileUtils::writeFileAtomically(data.path(), "x"));
    // One error line for each of the two failed writes.
    EXPECT_EQ(logs.lines(engine::LogLevel::Error).size(), 2u);
}

}  // namespace
