/*
 * Checks reading of zip archives, sound and damaged. Setup writes an archive with one deflated and
 * one stored entry, keeps its bytes and works out where each entry's headers and data lie. Damage
 * tests copy those bytes, change a few at the known offsets, write the result under another name
 * and open that. An entry must then come back byte for byte or not at all, with a log line giving
 * the reason, and damage to one entry must not spoil the other.
 */
#include "engine/platform/ZipFile.h"

#include <zip.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/platform/PlatformFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::ZipFile;
using Bytes = std::vector<unsigned char>;

struct ZipEntrySource {
    std::string name;
    Bytes bytes;
    int method;  // 0 stored, Z_DEFLATED
};

// Writes an archive with minizip's own writer, so the fixture is a zip any tool would produce.
void writeZip(const std::string& path, const std::vector<ZipEntrySource>& entries) {
    // The GoogleTest assertions below return from the function on failure, so this helper has to
    // return void. The caller is not stopped by them.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        ASSERT_EQ(zipOpenNewFileInZip64(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        entry.method, entry.method ? Z_DEFAULT_COMPRESSION : 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Where the headers of one entry sit in the archive, for the tests that damage them.
struct EntryLayout {
    // Offsets from the start of the archive: the entry's local header, its record in the central
    // directory, and the first byte of its data as stored in the file.
    std::size_t local = 0;
    std::size_t central = 0;
    std::size_t data = 0;
};

// Zip numbers are little-endian: the bytes 34 12 read as 0x1234. The casts matter where char is
// signed, since a byte of 0x80 or more would otherwise turn negative and fill the upper bits.
std::uint32_t get16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t get32(const std::string& b, std::size_t at) {
    return get16(b, at) | get16(b, at + 2) << 16;
}
void put16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xff);
    // The shift binds tighter than the mask, so this takes bits 8 to 15.
    b[at + 1] = static_cast<char>(v >> 8 & 0xff);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

// Archives without a comment: the end record is the last 22 bytes.
std::size_t endRecord(const std::string& b) {
    return b.size() - 22;
}

std::vector<EntryLayout> layoutOf(const std::string& b) {
    std::vector<EntryLayout> layout;
    std::size_t end = endRecord(b);
    // The end record holds the start of the central directory at 16 and the number of entries at
    // 10. Just archives written by this file are walked here, so the offsets are not checked.
    std::size_t at = get32(b, end + 16);
    for (std::uint32_t i = 0, n = get16(b, end + 10); i < n; ++i) {
        EntryLayout entry;
        entry.central = at;
        entry.local = get32(b, at + 42);
        // The local header has 30 fixed bytes, then a name and an extra field whose lengths are at
        // 26 and 28. With an 11-byte name and no extra field the data starts 41 bytes in.
        entry.data = entry.local + 30 + get16(b, entry.local + 26) + get16(b, entry.local + 28);
        layout.push_back(entry);
        // A central record has 46 fixed bytes followed by its name, extra field and comment, and
        // the next record starts right after them.
        at += 46 + get16(b, at + 28) + get16(b, at + 30) + get16(b, at + 32);
    }
    return layout;
}

// The same field in both headers of an entry: offsets in the local header and in the central one.
enum class Field { Flags, Method, Crc, CompressedSize, UncompressedSize };
// Changes both copies so that they still agree; changing one alone would be reported as a damaged
// local header and hide the fault under test. The central offsets are 2 higher because that header
// has one more 16-bit field near its start.
void patchBoth(std::string& b, const EntryLayout& e, Field field, std::uint32_t value) {
    switch (field) {
        case Field::Flags:
            put16(b, e.local + 6, value), put16(b, e.central + 8, value);
            break;
        case Field::Method:
            put16(b, e.local + 8, value), put16(b, e.central + 10, value);
            break;
        case Field::Crc:
            put32(b, e.local + 14, value), put32(b, e.central + 16, value);
            break;
        case Field::CompressedSize:
            put32(b, e.local + 18, value), put32(b, e.central + 20, value);
            break;
        case Field::UncompressedSize:
            put32(b, e.local + 22, value), put32(b, e.central + 24, value);
            break;
    }
}

class ZipFileTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        std::string clip;
        for (int i = 0; i < 200; ++i) clip += "frame " + std::to_string(i) + " quad 0 0 32 32;\n";
        animation = textBytes(clip);
        // The cast keeps the low 8 bits: i = 7 gives 270, stored as 14. As 37 is odd, the first
        // 256 bytes take every value once, zero included.
        for (int i = 0; i < 300; ++i) texture.push_back(static_cast<unsigned char>(i * 37 + 11));
        // The order fixes the indexes used throughout: 0 is the deflated animation and 1 the
        // stored texture.
        writeZip(data.file("clip.zip"),
                 {{"animation.ani", animation, Z_DEFLATED}, {"texture.png", texture, 0}});
        original = data.read("clip.zip");
        layout = layoutOf(original);
        // The damage functions index both entries without checking, so setup stops here if the
        // walk found another number.
        ASSERT_EQ(layout.size(), 2u);
    }

    // Reuses one file name, so each call replaces the archive of the call before. The good archive
    // is never touched.
    std::string writeDamaged(const std::string& bytes) {
        data.write("damaged.zip", bytes);
        return data.file("damaged.zip");
    }

    Bytes animation;
    Bytes texture;
    std::string original;
    std::vector<EntryLayout> layout;
};

TEST_F(ZipFileTest, ReadsStoredAndDeflatedEntriesByteForByte) {
    ZipFile zip(data.file("clip.zip"));
    ASSERT_TRUE(zip.isOpen());
    // Offset 8 of the local header is the method. This confirms that the archive really covers
    // both ways of storing data.
    EXPECT_EQ(get16(original, layout[0].local + 8), static_cast<std::uint32_t>(Z_DEFLATED));
    EXPECT_EQ(get16(original, layout[1].local + 8), 0u);

    EXPECT_TRUE(zip.fileExists("animation.ani"));
    EXPECT_TRUE(zip.fileExists("texture.png"));
    EXPECT_FALSE(zip.fileExists("particle"));
    // Names are compared with their case.
    EXPECT_FALSE(zip.fileExists("Texture.png"));
    EXPECT_EQ(zip.entryNames(), (std::vector<std::string>{"animation.ani", "texture.png"}));

    EXPECT_EQ(zip.getFileData("animation.ani"), animation);
    EXPECT_EQ(zip.getFileData("texture.png"), texture);
    // Reading again, in the other order, gives the same bytes.
    EXPECT_EQ(zip.getFileData("texture.png"), texture);
    EXPECT_EQ(zip.getFileData("animation.ani"), animation);
    EXPECT_FALSE(zip.getFileData("particle"));

    // After closing, lookups and reads simply find nothing.
    zip.close();
    EXPECT_FALSE(zip.isOpen());
    EXPECT_FALSE(zip.fileExists("animation.ani"));
    EXPECT_FALSE(zip.getFileData("animation.ani"));
}

TEST_F(ZipFileTest, ReadsEntriesLargerThanTheReadBufferAndEmptyEntries) {
    Bytes big;
    std::uint32_t state = 12345;
    for (int i = 0; i < 300000; ++i) {
        // A fixed seed gives the same bytes on every run, and unsigned overflow wraps by
        // definition. The remainder is 0 to 6, so the data is made of the letters a to g: it
        // compresses, but not down to almost nothing.
        state = state * 1103515245u + 12345u;
        big.push_back(static_cast<unsigned char>((state >> 16) % 7 + 'a'));
    }
    writeZip(data.file("big.zip"), {{"image000.png", big, Z_DEFLATED}, {"empty", {}, Z_DEFLATED}});
    ZipFile zip(data.file("big.zip"));
    ASSERT_TRUE(zip.isOpen());
    EXPECT_EQ(zip.getFileData("image000.png"), big);
    // An empty entry gives a value that holds no bytes. A missing one gives no value, and the
    // comparison tells them apart.
    EXPECT_EQ(zip.getFileData("empty"), Bytes{});
}

TEST_F(ZipFileTest, MissingOrNonZipFilesDoNotOpen) {
    testing_support::LogCapture log;
    data.write("not.zip", "this is not an archive at all, only text");
    // An absent file, a text file, a directory and an empty path must all leave the object closed
    // but usable.
    for (std::string path : {data.file("absent.zip"), data.file("not.zip"), data.path(), std::string()}) {
        ZipFile zip(path);
        EXPECT_FALSE(zip.isOpen()) << path;
        EXPECT_FALSE(zip.fileExists("animation.ani"));
        EXPECT_FALSE(zip.getFileData("animation.ani"));
    }
    EXPECT_TRUE(log.mentions("ZipFile"));
}

TEST_F(ZipFileTest, EveryTruncationFailsCleanly) {
    // Stops one byte short of the full size, since the whole archive would open.
    for (std::size_t length = 0; length < original.size(); ++length) {
        ZipFile zip(writeDamaged(original.substr(0, length)));
        // Without its end record the archive cannot open, so nothing of it is read.
        EXPECT_FALSE(zip.isOpen()) << length;
        EXPECT_FALSE(zip.getFileData("animation.ani")) << length;
        EXPECT_FALSE(zip.getFileData("texture.png")) << length;
    }
}

struct DamageCase {
    const char* what;
    // Edits the bytes in place; the layout was taken before any damage, so its offsets hold for
    // the copy.
    std::function<void(std::string&, const std::vector<EntryLayout>&)> damage;
    // When this is false, both entries below are unreadable too, because entries are found through
    // the directory.
    bool opens;              // the central directory still reads
    bool animationReadable;  // entry 0, deflated
    bool textureReadable;    // entry 1, stored
    const char* reason;      // in the log line
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.what;
}

class ZipDamageTest : public ZipFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ZipDamageTest, FailsCleanlyAndKeepsTheSoundEntry) {
    const DamageCase& c = GetParam();
    std::string bytes = original;
    c.damage(bytes, layout);
    // Created before the archive is opened, as some of the reasons are logged by the opening
    // itself.
    testing_support::LogCapture log;
    ZipFile zip(writeDamaged(bytes));
    ASSERT_EQ(zip.isOpen(), c.opens);
    auto readAnimation = zip.getFileData("animation.ani");
    auto readTexture = zip.getFileData("texture.png");
    EXPECT_EQ(readAnimation.has_value(), c.animationReadable);
    EXPECT_EQ(readTexture.has_value(), c.textureReadable);
    if (readAnimation) {
        // Reading the other entry is not enough: its bytes must match the original.
        EXPECT_EQ(*readAnimation, animation);
    }
    if (readTexture) {
        EXPECT_EQ(*readTexture, texture);
    }
    EXPECT_TRUE(log.mentions(c.reason)) << "expected a line with: " << c.reason;
}

// Each row gives the damage, whether the archive opens, whether the animation and then the texture
// can be read, and the text expected in the log.
const DamageCase kDamageCases[] = {
    {"crc mismatch in stored data",
     [](std::string& b, const std::vector<EntryLayout>& e) { b[e[1].data + 100] ^= 0x5a; }, true, true, false,
     "CRC mismatch"},
    {"corrupt deflate stream",
     [](std::string& b, const std::vector<EntryLayout>& e) {
         // Leaves the first four bytes of the stream alone and overwrites the next 36.
         for (std::size_t i = 4; i < 40; ++i) b[e[0].data + i] = static_cast<char>(0xff);
     },
     true, false, true, "corrupt data"},
    {"crc of both headers wrong",
     [](std::string& b, const std::vector<EntryLayout>& e) {
         // Flips the lowest bit in both headers. They still agree and the data still inflates, so
         // the fault shows only when the checksum of the result is compared.
         patchBoth(b, e[0], Field::Crc, get32(b, e[0].local + 14) ^ 1);
     },
     true, false, true, "CRC mismatch"},
    {"local header disagrees with the directory",
     [](std::string& b, const std::vector<EntryLayout>& e) { put32(b, e[1].local + 14, 0xdeadbeef); }, true,
     true, false, "damaged local header"},
    {"compressed size beyond the archive",
     [](std::string& b, const std::vector<EntryLayout>& e) {
         // The data starts behind a header, so a length equal to the whole archive must run past
         // its end.
         patchBoth(b, e[0], Field::CompressedSize, static_cast<std::uint32_t>(b.size()));
     },
     true, false, true, "size beyond the archive"},
    {"stored size beyond the archive",
     [](std::string& b, const std::vector<EntryLayout>& e) {
         // A stored entry has equal sizes, so both are raised to 1048576 and the size is the one
         // thing wrong.
         patchBoth(b, e[1], Field::CompressedSize, 0x00100000);
         patchBoth(b, e[1], Field::UncompressedSize, 0x00100000);
     },
     true, true, false, "size beyond the archive"},
    {"deflated size shrunk",
     [](std::string& b, const std::vector<EntryLayout>& e) {
         // The headers agree, but the stream is cut off halfway.
         patchBoth(b, e[0], Field::CompressedSize, get32(b, e[0].central + 20) / 2);
     },
     true, false, true, "corrupt data"},
    {"declared size larger than the data",
     [](std::string& b, const std::vector<EntryLayout>& e) {
         // The stream itself is intact and ends 10 bytes before the size that the headers promise.
         patchBoth(b, e[0], Field::UncompressedSize, get32(b, e[0].central + 24) + 10);
     },
     true, false, true, "shorter than its declared size"},
    {"declared size above the cap",
     [](std::string& b, const std::vector<EntryLayout>& e) {
         // Stays below 0xffffffff, which in a zip header would mean that the real size is in a
         // zip64 field.
         patchBoth(b, e[0], Field::UncompressedSize, 0xfffffff0);
     },
     true, false, true, "entry too large"},
    {"encrypted entry",
     [](std::string& b, const std::vector<EntryLayout>& e) {
         // Bit 0 of the flags marks an entry as encrypted; the other bits are kept.
         patchBoth(b, e[1], Field::Flags, get16(b, e[1].central + 8) | 1);
     },
     true, true, false, "encrypted"},
    {"unsupported method",
     [](std::string& b, const std::vector<EntryLayout>& e) { patchBoth(b, e[0], Field::Method, 12); }, true,
     false, true, "unsupported compression method"},
    {"local header offset beyond the archive",
     [](std::string& b, const std::vector<EntryLayout>& e) { put32(b, e[1].central + 42, 0x7fffffff); }, true,
     true, false, "damaged local header"},
    {"directory offset beyond the archive",
     [](std::string& b, const std::vector<EntryLayout>&) { put32(b, endRecord(b) + 16, 0x7fffff00); }, false,
     false, false, "not a readable zip archive"},
    {"more entries declared than present",
     [](std::string& b, const std::vector<EntryLayout>&) {
         // The end record counts the entries twice, for this disk at 8 and in total at 10. Both
         // are raised to 3 so that they agree, and the search for a third record fails.
         put16(b, endRecord(b) + 8, 3);
         put16(b, endRecord(b) + 10, 3);
     },
     false, false, false, "damaged central directory"},
    {"directory entry signature broken",
     [](std::string& b, const std::vector<EntryLayout>& e) { b[e[1].central] = 'X'; }, false, false, false,
     "damaged central directory"},
};

// No name function is given because the descriptions contain spaces, which test names may not. The
// cases are numbered, and PrintTo shows the description.
INSTANTIATE_TEST_SUITE_P(BadArchives, ZipDamageTest, ::testing::ValuesIn(kDamageCases));

}  // namespace
