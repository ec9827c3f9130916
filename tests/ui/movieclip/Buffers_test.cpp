// The reader's byte stream and the batch buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/movieclip/QFXMemFile.h"
#include "ui/movieclip/QFXStreamData.h"

namespace {

TEST(QFXStreamDataTest, ReadsPastTheEndZeroFillAndKeepThePosition) {
    // Numbers are little-endian, so 34 12 reads as 0x1234. The next two bytes are the string's
    // length, 3, and the four ff bytes make the int -1.
    const uint8_t bytes[] = {0x34, 0x12, 0x03, 0x00, 'a', 'b', 'c', 0xff, 0xff, 0xff, 0xff};
    QFXStreamData stream(bytes, sizeof bytes);
    EXPECT_EQ(stream.readUInt16(), 0x1234);
    EXPECT_EQ(stream.readString(), "abc");
    EXPECT_EQ(stream.readInt(), -1);
    EXPECT_FALSE(stream.overrun());
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(stream.readInt16(), 0);
    EXPECT_TRUE(stream.overrun()) << "sticky from the first read that did not fit";

    QFXStreamData cut(bytes, 6);  // a string of 3 with 2 bytes left
    cut.readUInt16();
    EXPECT_EQ(cut.readString(), "");
    // The length had been read before the text turned out too short, so the position has to go
    // back to 2 and not stay at 4.
    EXPECT_EQ(cut.getPosition(), 2u);
    // Filled with 9 so that the zeros must come from the failed read, which clears the whole
    // target although 4 bytes were left.
    uint8_t out[5] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(cut.read(out, 5));
    EXPECT_EQ(std::memcmp(out, "\0\0\0\0\0", 5), 0);
    EXPECT_EQ(cut.getPosition(), 2u);
    EXPECT_TRUE(cut.read(nullptr, 0));
}

TEST(QFXStreamDataTest, SeekStaysInsideTheBuffer) {
    const uint8_t bytes[8] = {};
    QFXStreamData stream(bytes, sizeof bytes);
    // The cases share one stream, so order matters: 3 from the start, 2 further to 5, then 1 and 0
    // back from the end of 8. The rest are refused, an unknown whence included, and leave the
    // position at 8.
    const struct {
        long offset;
        int whence;
        bool ok;
        std::size_t position;
    } cases[] = {{3, 0, true, 3},   {2, 1, true, 5},   {1, 2, true, 7},  {0, 2, true, 8}, {9, 0, false, 8},
                 {-1, 0, false, 8}, {-9, 1, false, 8}, {9, 2, false, 8}, {0, 3, false, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(stream.seek(c.offset, c.whence), c.ok) << c.offset << " " << c.whence;
        EXPECT_EQ(stream.getPosition(), c.position) << c.offset << " " << c.whence;
    }
    QFXStreamData empty;
    EXPECT_EQ(empty.peek(), nullptr);
    EXPECT_EQ(empty.readUInt16(), 0);
}

TEST(QFXDataBufferTest, AppendsKeepsStorageAndIgnoresNothing) {
    QFXDataBuffer buffer;
    EXPECT_EQ(buffer.getData(), nullptr);
    buffer.appand("abc", 3);
    // Null data and sizes of zero or less add nothing, so "de" follows "abc" directly.
    buffer.appand(nullptr, 4);
    buffer.appand("zz", 0);
    buffer.appand("zz", -1);
    buffer.appand("de", 2);
    ASSERT_EQ(buffer.getDataSize(), 5u);
    EXPECT_EQ(std::memcmp(buffer.getData(), "abcde", 5), 0);
    const std::size_t capacity = buffer.capacity();
    // clear(false) empties the buffer but keeps its storage for reuse; getData still answers null
    // while it is empty. clear(true) gives the storage back too.
    buffer.clear(false);
    EXPECT_EQ(buffer.getDataSize(), 0u);
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.capacity(), capacity);
    buffer.clear(true);
    EXPECT_EQ(buffer.capacity(), 0u);
}

}  // namespace
