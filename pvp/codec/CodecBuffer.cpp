/*
 * Encodes and decodes the primitive values of the message format in a block of bytes. Integers are
 * the base: floats travel as scaled integers, and strings as a length followed by their bytes.
 * Bytes pass WRITE_MAP on the way out and READ_MAP on the way in, except in raw block copies. Both
 * directions advance the position field, and a read beyond the held bytes throws IOException.
 */
#include "pvp/codec/CodecBuffer.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "pvp/codec/CodecMaps.h"

namespace {

char* allocate(int size) {
    // malloc(0) may answer null, which reads as "no block"; keep one byte instead.
    char* block = static_cast<char*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

// The cast to unsigned char keeps bytes of 0x80 and up from becoming negative table indexes.
inline char mapOut(char c) {
    return static_cast<char>(WRITE_MAP[static_cast<unsigned char>(c)]);
}
inline char mapIn(char c) {
    return static_cast<char>(READ_MAP[static_cast<unsigned char>(c)]);
}

}  // namespace

CodecBuffer::CodecBuffer() : data(allocate(SIZE)), capacity(SIZE), position(0) {}

CodecBuffer::CodecBuffer(const char* bytes, int size) : CodecBuffer(bytes, 0, size) {}

// Bad arguments leave an empty buffer whose first read throws. The caller answers for offset +
// size staying inside the source, whose length is not known here.
CodecBuffer::CodecBuffer(const char* bytes, int offset, int size) : data(nullptr), capacity(0), position(0) {
    if (size < 0 || offset < 0 || bytes == nullptr) size = 0;
    data = allocate(size);
    capacity = size;
    if (size > 0) std::memcpy(data, bytes + offset, static_cast<std::size_t>(size));
}

CodecBuffer::~CodecBuffer() {
    if (data != nullptr) std::free(data);
}

// ---- reading ----

std::int8_t CodecInputBuffer::readByte(int pos) {
    seek(pos);
    if (remaining() < 1) throw IOException();
    return static_cast<std::int8_t>(READ_MAP[static_cast<unsigned char>(data[position++])]);
}

bool CodecInputBuffer::readbool(int pos) {
    return readByte(pos) != 0;
}

void CodecInputBuffer::readBytes(char* out, int n, bool raw, int pos) {
    if (n < 0) throw IOException();
    seek(pos);
    if (remaining() < n) throw IOException();
    if (n == 0) return;
    const char* from = data + position;
    if (raw) {
        std::memcpy(out, from, static_cast<std::size_t>(n));
    } else {
        for (int i = 0; i < n; ++i) out[i] = mapIn(from[i]);
    }
    position += n;
}

// Each byte with the top bit set gives 7 bits, lowest group first; the last byte gives 6 bits and
// the sign in 0x40. Once through the read map, 0xAC 0x02 is 44 + (2 << 7) = 300, and 0x45 is -5.
int CodecInputBuffer::readint(int pos) {
    // Unsigned 32-bit arithmetic: groups at shift 32 or more contribute nothing, bits past bit 31
    // are lost and negation wraps, which is what a peer's 32-bit reader does.
    seek(pos);
    std::uint32_t sum = 0;
    unsigned shift = 0;
    for (;;) {
        if (remaining() < 1) throw IOException();
        auto byte = static_cast<std::int8_t>(READ_MAP[static_cast<unsigned char>(data[position++])]);
        if (byte < 0) {
            if (shift < 32) {
                sum += static_cast<std::uint32_t>(byte & 0x7F) << shift;
                shift += 7;
            }
            continue;
        }
        if (shift < 32) sum += static_cast<std::uint32_t>(byte & 0x3F) << shift;
        if (byte & 0x40) sum = 0u - sum;
        return static_cast<std::int32_t>(sum);
    }
}

float CodecInputBuffer::readfloat(int pos, float scale) {
    return static_cast<float>(readint(pos)) / scale;
}

std::string CodecInputBuffer::readstr(int pos) {
    int length = readint(pos);
    if (length < 0) throw IOException();
    // Checked before the string is made, so a huge length in a short message allocates nothing.
    if (remaining() < length) throw IOException();
    std::string text(static_cast<std::size_t>(length), '\0');
    readBytes(&text[0], length, false, -1);
    return text;
}

// ---- writing ----

void CodecOutputBuffer::resize(int n) {
    // At position 250 with 256 bytes allocated, 10 more bytes need 260: that is one step, and the
    // block grows to 512.
    long long need = static_cast<long long>(position) + n;
    if (capacity >= need) return;
    // Whole steps of SIZE with one spare byte, in integer arithmetic so that no size rounds short.
    long long steps = (need - capacity + 1 + SIZE - 1) / SIZE;
    long long grown = capacity + steps * SIZE;
    if (grown > INT_MAX) throw std::bad_alloc();
    char* block = static_cast<char*>(std::realloc(data, static_cast<std::size_t>(grown)));
    if (block == nullptr) throw std::bad_alloc();
    data = block;
    capacity = static_cast<int>(grown);
}

void CodecOutputBuffer::write(char c) {
    resize(1);
    data[position++] = mapOut(c);
}

void CodecOutputBuffer::write(bool b) {
    write(static_cast<char>(b ? 1 : 0));
}

void CodecOutputBuffer::write(const char* bytes, int n, bool raw) {
    if (n <= 0) return;
    // Room comes first, because realloc may move the block and leave a pointer taken earlier
    // dangling.
    resize(n);
    char* to = data + position;
    if (raw) {
        std::memcpy(to, bytes, static_cast<std::size_t>(n));
    } else {
        for (int i = 0; i < n; ++i) to[i] = mapOut(bytes[i]);
    }
    position += n;
}

void CodecOutputBuffer::write(int v) {
    bool negative = v < 0;
    // The most negative value has no magnitude in 32 bits; it goes out as -2147483647.
    std::uint32_t m = v == INT_MIN ? 2147483647u : static_cast<std::uint32_t>(negative ? -v : v);
    char bytes[5];
    int count = 0;
    // The last byte has only 6 value bits, so 64 already takes two bytes, 0xC0 then 0x00 before
    // mapping. The largest magnitude has 31 bits: four groups of 7 and a last one of 3, hence five
    // bytes.
    while (m >= 64) {
        bytes[count++] = static_cast<char>((m & 0x7F) | 0x80);
        m >>= 7;
    }
    bytes[count++] = static_cast<char>(m | (negative ? 0x40 : 0));
    write(bytes, count, false);
}

void CodecOutputBuffer::write(float v, float scale) {
    float product = v * scale;
    int scaled = 0;
    // Converting NaN or an out-of-range double to int is undefined, so those cases never reach the
    // cast. 0.0126 at scale 1000 gives 12.6, then 13.1, and is written as 13.
    if (!std::isnan(product)) {
        double rounded = static_cast<double>(product) + 0.5;
        if (rounded >= 2147483647.0) {
            scaled = INT_MAX;
        } else if (rounded <= -2147483647.0) {
            scaled = -INT_MAX;
        } else {
            scaled = static_cast<int>(rounded);
        }
    }
    write(scaled);
}

void CodecOutputBuffer::write(std::string& s) {
    if (s.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("string too long for the codec");
    int length = static_cast<int>(s.size());
    write(length);
    write(s.data(), length, false);
}
