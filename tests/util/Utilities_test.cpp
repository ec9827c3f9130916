/*
 * Pins down the exact results of the free helper functions for text, hashing, time and pixel
 * lookup, mostly through tables of input and expected output. The plain helpers need no set-up,
 * whereas the time tests run in a fixture that fixes the time zone to UTC and installs a virtual
 * clock, so calendar parts and readings do not depend on the machine. Several cases record
 * behaviour at the edges, such as empty input, overflow and points outside an image, that callers
 * may have come to rely on.
 */
#include "util/Utilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/base/Clock.h"
#include "util/Md5.h"
#include "util/PixelHelpers.h"

namespace {

TEST(UtilitiesTest, NumberTexts) {
    EXPECT_EQ(converIntToString(-42), "-42");
    EXPECT_EQ(converFloatToString(1.5f), "1.500000");
    EXPECT_EQ(converDoubleToString(0.1), "0.100000");
}

TEST(UtilitiesTest, TextHelpers) {
    // The last two bytes are one UTF-8 letter. Upper-casing has to leave them alone, since
    // changing single bytes above 127 would corrupt the character.
    std::string text = "abc-XyZ\xc3\xbc";
    EXPECT_EQ(stringToUpper(text), "ABC-XYZ\xc3\xbc");
    EXPECT_TRUE(isasciiString("plain text 123"));
    EXPECT_FALSE(isasciiString("caf\xc3\xa9"));

    struct Replace {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // An empty search text would match at each position, so the last row expects the string back
    // unchanged.
    const Replace replaces[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "a", "aa", "aaaaaa"},  // resumes after the inserted text, so it ends
        {"abab", "ab", "", ""},
        {"xyz", "", "q", "xyz"},
    };
    for (const Replace& r : replaces) {
        std::string s = r.text;
        string_replace(s, r.from, r.to);
        EXPECT_EQ(s, r.expected) << r.text << " " << r.from;
    }
}

TEST(UtilitiesTest, SplitAlwaysYieldsALastPiece) {
    using Pieces = std::vector<std::string>;
    // The number of pieces is the number of separators plus one: "1::2::" has two separators and
    // gives three pieces, the last one empty. Empty pieces are kept, so a field's position stays
    // meaningful.
    EXPECT_EQ(quillfen_split("a,,b", ","), (Pieces{"a", "", "b"}));
    EXPECT_EQ(quillfen_split("whole", ","), (Pieces{"whole"}));
    EXPECT_EQ(quillfen_split("", ","), (Pieces{""}));
    EXPECT_EQ(quillfen_split("a,", ","), (Pieces{"a", ""}));
    EXPECT_EQ(quillfen_split("1::2::", "::"), (Pieces{"1", "2", ""}));
}

TEST(UtilitiesTest, UrlEncoding) {
    // Form-style encoding: a space becomes a plus sign, and a multi-byte character is escaped byte
    // by byte. The next case shows that the tilde is escaped too, unlike in the RFC 3986
    // unreserved set.
    EXPECT_EQ(urlencode("a b&c/\xc3\xbc"), "a+b%26c%2F%C3%BC");
    EXPECT_EQ(urlencode("Az09-._~"), "Az09-._%7E");
    EXPECT_EQ(urlencode(""), "");
}

TEST(UtilitiesTest, ThePasswordHashIgnoresTheCaseOfAsciiLettersOnly) {
    struct Case {
        const char* password;
        const char* hash;
    };
    const Case cases[] = {
        {"Secret7", "A3C5FDFCC58E479F79E25FCFFCEC46D0"},
        {"secret7", "A3C5FDFCC58E479F79E25FCFFCEC46D0"},
        {"SECRET7", "A3C5FDFCC58E479F79E25FCFFCEC46D0"},
        {"p@ss-word_1", "00475F05A71320E16EF158A17A43407A"},
        // Bytes outside a to z stay as they are: the digest of "\xc3\xa4BC", not of "\xc3\x84BC".
        {"\xc3\xa4\x62\x43", "A698D4CEB3EC0B4343618F01B686C9F8"},
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
    };
    for (const Case& c : cases) {
        const std::string hash = passwordHash(c.password);
        EXPECT_EQ(hash, c.hash) << c.password;
        ASSERT_EQ(hash.size(), 32u);
        // The digits must be upper case. A stored hash compared as text would no longer match if
        // the case changed.
        for (char digit : hash) EXPECT_TRUE((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F'));
    }
    EXPECT_NE(passwordHash("secret7"), passwordHash("secret8"));
}

TEST(UtilitiesTest, Md5MatchesTheReferenceSuite) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(stringFromMD5(c.text), c.digest) << c.text;
    // stringFromMD5 answers an empty text for empty input, while md5Hex returns the real digest of
    // zero bytes. The two are therefore not interchangeable for empty data.
    EXPECT_EQ(stringFromMD5(""), "");
    EXPECT_EQ(stringFromMD5(nullptr, 0), "");
    EXPECT_EQ(md5Hex("", 0), "d41d8cd98f00b204e9800998ecf8427e");

    // Fed in uneven pieces across block edges, the digest is the same as in one go.
    const std::string text = cases[5].text;
    MD5_CTX context;
    MD5Init(&context);
    std::size_t at = 0;
    // The text has 80 bytes. The running position goes 1, 63, 65, 80, 80: the two-byte piece
    // straddles the 64-byte block edge, the fourth is cut to 15 bytes, and the last call feeds
    // zero bytes, which must not alter the digest.
    for (std::size_t piece : {1u, 62u, 2u, 64u, 100u}) {
        const std::size_t n = std::min(piece, text.size() - at);
        MD5Update(&context, reinterpret_cast<const unsigned char*>(text.data()) + at, n);
        at += n;
    }
    unsigned char digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(md5HexOfDigest(digest), cases[5].digest);
}

TEST(UtilitiesTest, PowersOfTwo) {
    // Two results are easy to get wrong: 1 gives 2 although it is a power of two itself, and a
    // value above 0x80000000 has no 32-bit power of two to round up to, so it gives 0.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0},          {1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {0x80000000u, 0x80000000u},
        {0x80000001u, 0}};
    for (const auto& [n, expected] : cases) EXPECT_EQ(orn::powOf2(n), expected) << n;
    EXPECT_FLOAT_EQ(getExpValue(1.0f), 2.7182817f);
}

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        saved_ = tz ? tz : "";
        // An unset TZ and an empty one mean different things to the C library, so presence is
        // remembered apart from the text.
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        clock_ = std::make_shared<engine::VirtualClock>(1700000000.25);
        engine::Clock::install(clock_);
    }
    void TearDown() override {
        engine::Clock::install(nullptr);
        if (hadTz_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps its own copy of the zone settings; tzset makes it read the restored
        // variable, so later tests see the machine's zone again.
        tzset();
    }
    std::shared_ptr<engine::VirtualClock> clock_;

private:
    std::string saved_;
    bool hadTz_ = false;
};

TEST_F(TimeTest, CalendarParts) {
    const time_t jan = 1704164645;  // 2024-01-02 03:04:05 UTC, a Tuesday
    EXPECT_EQ(getYearForTime(jan), 2024);
    // Months count from 0 as in struct tm, and weekdays from Sunday as 0, so Tuesday is 2. The day
    // of the month counts from 1.
    EXPECT_EQ(getMonthForTime(jan), 0);
    EXPECT_EQ(getDayForTime(jan), 2);
    EXPECT_EQ(getHourForTime(jan), 3);
    EXPECT_EQ(getMinForTime(jan), 4);
    EXPECT_EQ(getDayOfWeekForTime(jan), 2);
    EXPECT_EQ(stringFromTime(jan), "2024-01-02");
    EXPECT_EQ(stringFromTime("%Y/%m/%d %R", jan), "2024/01/02 03:04");
    EXPECT_EQ(stringFromTime(std::string(300, 'x').c_str(), jan), "");  // too long for 255 characters
}

TEST_F(TimeTest, DurationsWrapAtADay) {
    // Hours appear once there is at least one, and whole days are dropped: 90061 is 86400 + 3661
    // seconds, and prints like 3661.
    const std::pair<long long, const char*> cases[] = {{0, "00:00"},        {59, "00:59"},
                                                       {61, "01:01"},       {3661, "01:01:01"},
                                                       {90061, "01:01:01"}, {86399, "23:59:59"}};
    for (const auto& [t, expected] : cases) EXPECT_EQ(stringFromTimeR(t), expected) << t;
}

TEST_F(TimeTest, ClockReadings) {
    EXPECT_DOUBLE_EQ(secondNow(), 1700000000.25);
    const float first = getCurrentTime();
    // The reading is a float, so it has to be small. Near 1.7 billion, neighbouring floats are 128
    // seconds apart and the advance of 2.5 below would vanish.
    EXPECT_LT(first, 1.0f);
    clock_->advance(2.5);
    EXPECT_NEAR(getCurrentTime() - first, 2.5f, 1e-3f);
}

TEST(PixelTest, ReadsPackedColoursAndRefusesOutsidePoints) {
    // 2 x 2 RGB and RGBA blocks, rows from the top.
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const unsigned char rgba[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The first byte of a pixel lands in the lowest bits, so the bytes 1, 2, 3 read as 0x030201.
    EXPECT_EQ(getTouchAreaPixelRGB({0, 0}, 2, 2, rgb, false), 0x030201u);
    EXPECT_EQ(getTouchAreaPixelRGB({1.4f, 0.6f}, 2, 2, rgb, false), 0x0C0B0Au);  // rounds to (1, 1)
    EXPECT_EQ(getTouchAreaPixelRGB({0.5f, 0}, 2, 2, rgb, false), 0x060504u);     // halves away from zero
    EXPECT_EQ(getTouchAreaPixelRGB({0, 1}, 2, 2, rgba, true), 0x0B0A09u);
    EXPECT_EQ(getTouchAreaPixelRGBA({0, 1}, 2, 2, rgba, true), 0x0C0B0A09u);
    // A block without alpha leaves the top byte 0, not 255.
    EXPECT_EQ(getTouchAreaPixelRGBA({1, 1}, 2, 2, rgb, false), 0x0C0B0Au);

    // The first and third points round to -1 and 2, just past either edge. 1e30 does not fit an
    // int, and converting it would be undefined, so the range has to be checked on the float. The
    // answer 0 is also what a black RGB pixel gives.
    const engine::Point outside[] = {{-0.6f, 0}, {0, -1}, {1.5f, 0}, {0, 2}, {1e30f, 0}};
    for (const engine::Point& p : outside) {
        EXPECT_EQ(getTouchAreaPixelRGB(p, 2, 2, rgb, false), 0u) << p.x << "," << p.y;
        EXPECT_EQ(getTouchAreaPixelRGBA(p, 2, 2, rgba, true), 0u);
    }
    EXPECT_EQ(getTouchAreaPixelRGB({0, 0}, 2, 2, nullptr, false), 0u);
    EXPECT_EQ(getTouchAreaPixelRGB({0, 0}, 0, 2, rgb, false), 0u);
}

}  // namespace
