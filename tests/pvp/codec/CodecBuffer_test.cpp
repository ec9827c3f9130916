/*
 * Pins down the byte format of the codec buffers: how numbers, floats and strings are laid out,
 * how the output buffer grows and how the input buffer reports bad data. Values are first encoded
 * into logical bytes, and each byte is then swapped through WRITE_MAP on its way out and through
 * READ_MAP on its way in. The tests state their expectations in logical bytes and use the wire
 * helpers to cross between the two forms. Reads take a position, where -1 means to continue from
 * the current one.
 */
#include "pvp/codec/CodecBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "pvp/codec/CodecMaps.h"
#include "tests/pvp/codec/WireBytes.h"

using wire::Bytes;

namespace {

Bytes writtenInt(int value) {
    CodecOutputBuffer out;
    out.write(value);
    return wire::logicalOf(out);
}

// Also checks that the reader consumed every byte, so a value that comes out right from too few
// bytes still fails.
int readBack(const Bytes& logical) {
    std::string stored = wire::toWire(logical);
    CodecInputBuffer in(stored.data(), static_cast<int>(stored.size()));
    int value = in.readint(-1);
    EXPECT_EQ(in.position, static_cast<int>(stored.size()));
    return value;
}

}  // namespace

// The two negative checks keep the other tests meaningful. With an identity map, mapped and raw
// copies would look alike; with a map that is its own inverse, using the wrong table would go
// unnoticed.
TEST(CodecMaps, ReadMapInvertsAWriteMapThatIsNeitherIdentityNorItsOwnInverse) {
    bool identity = true;
    bool ownInverse = true;
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(READ_MAP[WRITE_MAP[b]], b);
        identity = identity && WRITE_MAP[b] == b;
        ownInverse = ownInverse && WRITE_MAP[WRITE_MAP[b]] == b;
    }
    EXPECT_FALSE(identity);
    EXPECT_FALSE(ownInverse);
}

TEST(CodecBuffer, VarintsHaveTheProtocolLayoutAndReadBack) {
    struct Row {
        int value;
        Bytes logical;
        int readsAs;
    };
    // A byte with the top bit set carries seven value bits, lowest first, and another byte
    // follows. The last byte carries six, with 0x40 as the sign. So 64 does not fit in one byte:
    // its low seven bits give 0xC0 and a final 0x00 closes it, while -64 ends in 0x40. INT_MIN has
    // no positive counterpart and is written as -2147483647.
    const Row rows[] = {
        {0, {0x00}, 0},
        {1, {0x01}, 1},
        {63, {0x3F}, 63},
        {64, {0xC0, 0x00}, 64},
        {100, {0xE4, 0x00}, 100},
        {127, {0xFF, 0x00}, 127},
        {128, {0x80, 0x01}, 128},
        {8191, {0xFF, 0x3F}, 8191},
        {8192, {0x80, 0xC0, 0x00}, 8192},
        {1048575, {0xFF, 0xFF, 0x3F}, 1048575},
        {1048576, {0x80, 0x80, 0xC0, 0x00}, 1048576},
        {-1, {0x41}, -1},
        {-63, {0x7F}, -63},
        {-64, {0xC0, 0x40}, -64},
        {2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 2147483647},
        {INT_MIN, {0xFF, 0xFF, 0xFF, 0xFF, 0x47}, -2147483647},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(writtenInt(row.value), row.logical);
        EXPECT_EQ(readBack(row.logical), row.readsAs);
    }
}

TEST(CodecBuffer, OddVarintFormsReadAsThe32BitReaderDoes) {
    EXPECT_EQ(readBack({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), 0);  // groups past bit 31 lost
    EXPECT_EQ(readBack({0x40}), 0);                                      // negative zero
    EXPECT_EQ(readBack({0x80, 0x00}), 0);                                // non-minimal zero
    EXPECT_EQ(readBack({0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), 1);
    // A negated sum wraps instead of overflowing.
    EXPECT_EQ(readBack({0x80, 0x80, 0x80, 0x80, 0x48}), INT_MIN);
}

TEST(CodecBuffer, FloatsAreScaledRoundedAndClamped) {
    struct Row {
        float value;
        int written;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The results fit scaling by 1000, adding 0.5 and cutting toward zero. That makes -2.5 come
    // out as -2499, since -2500 + 0.5 is -2499.5. Values out of range stop at plus or minus
    // 2147483647, and NaN becomes 0.
    const Row rows[] = {
        {1.2345f, 1235},     {-2.5f, -2499},      {-0.0016f, -1},        {-0.0004f, 0},
        {0.0f, 0},           {1e10f, 2147483647}, {-1e10f, -2147483647}, {inf, 2147483647},
        {-inf, -2147483647}, {std::nanf(""), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        CodecOutputBuffer out;
        out.write(row.value, CodecBuffer::PRECISION);
        EXPECT_EQ(wire::logicalOf(out), writtenInt(row.written));
    }
    CodecOutputBuffer out;
    out.write(1.2345f, CodecBuffer::PRECISION);
    // 1235 is 9 * 128 + 83: 83 with the continuation bit is 0xD3, then 0x09.
    EXPECT_EQ(wire::logicalOf(out), (Bytes{0xD3, 0x09}));
    CodecInputBuffer in(out.data, out.position);
    EXPECT_EQ(in.readfloat(0, CodecBuffer::PRECISION), 1.235f);
}

TEST(CodecBuffer, ByteLayerStringsAreLengthPrefixed) {
    CodecOutputBuffer out;
    std::string empty;
    std::string abc = "abc";
    out.write(empty);
    out.write(abc);
    EXPECT_EQ(wire::logicalOf(out), (Bytes{0x00, 0x03, 'a', 'b', 'c'}));

    CodecInputBuffer in(out.data, out.position);
    EXPECT_EQ(in.readstr(-1), "");
    EXPECT_EQ(in.readstr(-1), "abc");
    EXPECT_THROW(in.readstr(-1), IOException);
}

TEST(CodecBuffer, GrowsInWholeStepsKeepingASpareByte) {
    CodecOutputBuffer out;
    EXPECT_EQ(out.capacity, 256);
    // Moves the position by hand to just below the first limit; ten more bytes reach 260 and force
    // one 256-byte step.
    out.position = 250;
    char ten[10] = {};
    out.write(ten, 10, true);
    EXPECT_EQ(out.capacity, 512);
    EXPECT_EQ(out.position, 260);

    CodecOutputBuffer exact;
    // An exact fit is not enough: 512 bytes plus the spare one need another step, hence 768.
    exact.resize(512);
    EXPECT_EQ(exact.capacity, 768);

    CodecOutputBuffer none;
    none.write(ten, 0, false);
    none.write(ten, -5, true);
    EXPECT_EQ(none.position, 0);
    EXPECT_EQ(none.capacity, 256);

    // Above 16 MB, where single-precision arithmetic would come up short.
    CodecOutputBuffer large;
    const int need = 16 * 1024 * 1024 + 3;
    large.resize(need);
    EXPECT_EQ(large.capacity, 256 + 256 * ((need - 256 + 1 + 255) / 256));
    EXPECT_GT(large.capacity, need);
}

TEST(CodecBuffer, KeepsEarlierBytesWhenGrowing) {
    CodecOutputBuffer out;
    // The cast wraps every 256 values, and the total passes the starting capacity several times
    // over.
    for (int i = 0; i < 1000; ++i) out.write(static_cast<char>(i));
    ASSERT_EQ(out.position, 1000);
    CodecInputBuffer in(out.data, out.position);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(in.readByte(-1), static_cast<std::int8_t>(i));
}

TEST(CodecBuffer, RawCopiesBypassTheMaps) {
    const char bytes[] = {'\x00', '\x7F', '\x80', '\xFF'};
    CodecOutputBuffer out;
    // The flag selects a raw copy: true stores the bytes as they are, false sends them through the
    // map.
    out.write(bytes, 4, true);
    out.write(bytes, 4, false);
    EXPECT_EQ(std::memcmp(out.data, bytes, 4), 0);
    EXPECT_EQ(wire::logicalOf(out.data + 4, 4), (Bytes{0x00, 0x7F, 0x80, 0xFF}));

    CodecInputBuffer in(out.data, out.position);
    char back[4];
    in.readBytes(back, 4, false, 4);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    // The explicit offset 4 goes back over the mapped half, this time without undoing the map.
    in.readBytes(back, 4, true, 4);
    EXPECT_NE(std::memcmp(back, bytes, 4), 0);
    EXPECT_EQ(std::memcmp(back, out.data + 4, 4), 0);
}

TEST(CodecBuffer, ReaderWorksOnItsOwnCopyAndHonoursThePositionArgument) {
    std::string stored = wire::toWire({0x01, 0x02, 0xC8, 0x00});
    CodecInputBuffer in(stored.data(), static_cast<int>(stored.size()));
    // Wipes the source, so the reads below succeed only if the reader took a copy.
    stored.assign(stored.size(), '\0');

    // An explicit position moves the cursor too: reading at 2 leaves it at 3. The byte 0xC8 is 200
    // unsigned and -56 as a signed byte.
    EXPECT_EQ(in.readByte(2), -56);
    EXPECT_EQ(in.position, 3);
    EXPECT_EQ(in.readByte(0), 1);
    EXPECT_EQ(in.readByte(-1), 2);
    EXPECT_FALSE(in.readbool(3));
    EXPECT_THROW(in.readByte(-1), IOException);
    EXPECT_THROW(in.readByte(99), IOException);

    std::string offsetSource = "xx" + wire::toWire({0x05});
    // Skips two bytes and takes one, and positions then count from that byte.
    CodecInputBuffer shifted(offsetSource.data(), 2, 1);
    EXPECT_EQ(shifted.capacity, 1);
    EXPECT_EQ(shifted.readint(-1), 5);
}

TEST(CodecBuffer, BadReadsThrowIOException) {
    CodecInputBuffer empty("", 0);
    try {
        empty.readByte(-1);
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.what(), "IOException");
    }

    CodecInputBuffer negativeSize("abc", -4);
    EXPECT_EQ(negativeSize.capacity, 0);
    EXPECT_THROW(negativeSize.readint(-1), IOException);

    std::string two = wire::toWire({0x01, 0x02});
    CodecInputBuffer in(two.data(), 2);
    char out[4];
    // The arguments are length, raw flag and position: a negative length and three bytes out of
    // two must both throw and leave the cursor where it was.
    EXPECT_THROW(in.readBytes(out, -1, false, 0), IOException);
    EXPECT_THROW(in.readBytes(out, 3, false, 0), IOException);
    EXPECT_EQ(in.position, 0);

    struct Case {
        const char* name;
        Bytes logical;
    };
    // The length prefix is a signed varint, so 0x43 means -3. The huge one is 2147483647, where
    // adding it to the position in an int would overflow. 0x80 promises another byte that never
    // comes.
    const Case cases[] = {
        {"negative length", {0x43}},
        {"length past the end", {0x05, 'a'}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}},
        {"truncated varint", {0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stored = wire::toWire(c.logical);
        CodecInputBuffer reader(stored.data(), static_cast<int>(stored.size()));
        EXPECT_THROW(reader.readstr(0), IOException);
    }
}
