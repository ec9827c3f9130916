/*
 * Computes MD5 digests either in one call or piece by piece. A context goes through MD5Init, any
 * number of MD5Update calls and then MD5Final; it carries the chaining state, the length in bits
 * and up to 63 bytes that do not yet fill a block. MD5Update passes each full 64-byte block to
 * MD5Transform, which mixes it into the state. MD5Final pads through MD5Update itself and writes
 * the state out as bytes.
 */
#include "util/Md5.h"

#include <cstring>

namespace {

// One 0x80 byte followed by 63 zeros. MD5Final takes between 1 and 64 bytes of it, so it must not
// be shorter.
constexpr unsigned char kPadding[64] = {0x80};

// Bitwise choice: where x has a 1 the bit of y is taken, elsewhere that of z.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) | (~x & z);
}
// The same choice with z as the selector: x where z has a 1, y elsewhere.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
    return (x & z) | (y & ~z);
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (x | ~z);
}
// n must lie in 1..31, since a shift by 32 is undefined for a 32-bit value. The rounds use 4 to
// 23.
inline uint32_t rotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Computes a = b + rotateLeft(a + Fn(b, c, d) + x + ac, s). The sums rely on unsigned wrap-around
// modulo 2^32. Fn is a template argument, so each round's function is fixed at compile time.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t ac) {
    a += Fn(b, c, d) + x + ac;
    a = rotateLeft(a, s) + b;
}

}  // namespace

// Must run before the first MD5Update, and again before a context is reused after MD5Final. The
// four words are the starting state that RFC 1321 prescribes; other values would give different
// digests.
void MD5Init(MD5_CTX* context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301u;
    context->state[1] = 0xefcdab89u;
    context->state[2] = 0x98badcfeu;
    context->state[3] = 0x10325476u;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void MD5Update(MD5_CTX* context, const unsigned char* input, std::size_t inputLength) {
    // The number of bytes waiting in the buffer, derived from the bit count: 480 bits are 60
    // bytes, and the mask keeps the remainder modulo 64.
    std::size_t index = (context->count[0] >> 3) & 0x3F;
    // Joining the two halves lets the carry pass between them: a low word of 0xFFFFFFF8 plus one
    // byte, 8 bits, gives low word 0 and high word 1.
    const uint64_t bits = (static_cast<uint64_t>(context->count[1]) << 32 | context->count[0]) +
                          (static_cast<uint64_t>(inputLength) << 3);
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);

    const std::size_t partLength = 64 - index;
    std::size_t i = 0;
    // With 60 bytes waiting and 100 given, 4 bytes complete the buffered block, input bytes 4..67
    // are transformed in place, and the last 32 go to the start of the buffer.
    if (inputLength >= partLength) {
        std::memcpy(&context->buffer[index], input, partLength);
        MD5Transform(context->state, context->buffer);
        // The condition holds only while 64 whole bytes remain from i on.
        for (i = partLength; i + 63 < inputLength; i += 64) MD5Transform(context->state, &input[i]);
        index = 0;
    }
    if (inputLength > i) std::memcpy(&context->buffer[index], &input[i], inputLength - i);
}

void MD5Final(unsigned char digest[16], MD5_CTX* context) {
    unsigned char bits[8];
    // The length must be saved before padding, because the MD5Update calls below add the padding
    // to the count as well.
    MD5Encode(bits, context->count, 8);
    const std::size_t index = (context->count[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64, leaving 8 bytes for the length. After 3 bytes the padding is 53,
    // making one block; after 60 it is 60, since the length no longer fits and a second block is
    // needed.
    const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padLength);
    MD5Update(context, bits, 8);
    MD5Encode(digest, context->state, 16);
    // Leaves no message bytes or state in the context, and also no valid starting state.
    std::memset(context, 0, sizeof *context);
}

// Works on copies of the state, because the old values are needed for the sums at the end. The
// arguments a, b, c, d rotate by one place from step to step, so each step updates a different
// word.
void MD5Transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], x[16];
    MD5Decode(x, block, 64);

    // Round 1
    step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    // This round takes the message words in order, 0 to 15.
    step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    step<F>(c, d, a, b, x[2], 17, 0x242070db);
    step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2
    step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    // The word index starts at 1 and advances by 5 modulo 16: 1, 6, 11, 0 and so on.
    step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    step<G>(d, a, b, c, x[10], 9, 0x02441453);
    step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3
    step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    // Here the index starts at 5 and advances by 3 modulo 16.
    step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4
    step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    // Here it starts at 0 and advances by 7 modulo 16.
    step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // Adding to the old state, rather than replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Writes the lowest byte first whatever the machine's byte order: 0x67452301 becomes 01 23 45 67.
// The length counts bytes, not words.
void MD5Encode(unsigned char* output, const uint32_t* input, std::size_t length) {
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i]);
        output[j + 1] = static_cast<unsigned char>(input[i] >> 8);
        output[j + 2] = static_cast<unsigned char>(input[i] >> 16);
        output[j + 3] = static_cast<unsigned char>(input[i] >> 24);
    }
}

void MD5Decode(uint32_t* output, const unsigned char* input, std::size_t length) {
    for (std::size_t i = 0, j = 0; j < length; ++i, j += 4) {
        // The bytes are widened to unsigned before shifting; a plain unsigned char would be
        // promoted to int, and a shift by 24 could reach its sign bit.
        output[i] = static_cast<uint32_t>(input[j]) | static_cast<uint32_t>(input[j + 1]) << 8 |
                    static_cast<uint32_t>(input[j + 2]) << 16 | static_cast<uint32_t>(input[j + 3]) << 24;
    }
}

std::string md5HexOfDigest(const unsigned char digest[16]) {
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first, so 0x0A is written as "0a".
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    return text;
}

// Runs the whole Init, Update, Final sequence on a local context, so concurrent calls share
// nothing.
std::string md5Hex(const void* data, std::size_t length) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, static_cast<const unsigned char*>(data), length);
    unsigned char digest[16];
    MD5Final(digest, &context);
    return md5HexOfDigest(digest);
}
