/*
 * Enciphers and deciphers byte blocks in place with XXTEA, and builds a self-describing block form
 * on top. Byte calls pass through overBytes, which turns the bytes into words, runs one of the two
 * cores and writes the words back. oldbtea and btea differ in their key source and framing: the
 * first changes the caller's buffer and keeps its length, the second returns a new buffer with a
 * length word in front while enciphering.
 */
#include "util/Xxtea.h"

#include <cstring>
#include <memory>
#include <vector>

#include "util/Keys.h"

namespace xxtea {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

// The mixing step shared by both cores; they undo each other only while they pass it the same sum,
// neighbours and position. Since e is 0..3, (p & 3) ^ e also stays within the four key words.
inline uint32_t mx(uint32_t sum, uint32_t y, uint32_t z, std::size_t p, uint32_t e, const Key& key) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

// Assembling the word byte by byte gives the same value on any host byte order and needs no
// alignment.
inline uint32_t loadLE(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline void storeLE(unsigned char* bytes, uint32_t word) {
    bytes[0] = static_cast<unsigned char>(word);
    bytes[1] = static_cast<unsigned char>(word >> 8);
    bytes[2] = static_cast<unsigned char>(word >> 16);
    bytes[3] = static_cast<unsigned char>(word >> 24);
}

template <typename Core>
void overBytes(void* data, std::size_t length, const Key& key, Core core) {
    // Rounds down to whole words: 10 bytes give 2 words, and bytes 8 and 9 stay as they were.
    const std::size_t count = length / 4;
    if (count < 2) return;
    auto* bytes = static_cast<unsigned char*>(data);
    std::vector<uint32_t> words(count);
    for (std::size_t i = 0; i < count; ++i) words[i] = loadLE(bytes + 4 * i);
    core(words.data(), count, key);
    for (std::size_t i = 0; i < count; ++i) storeLE(bytes + 4 * i, words[i]);
}

}  // namespace

void encipherWords(uint32_t* v, std::size_t n, const Key& key) {
    if (n < 2) return;
    // Short blocks get more rounds: 32 for 2 words, 11 for 10 words, and 6 from 53 words up.
    // decipherWords must use the same formula.
    uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        std::size_t p = 0;
        // Each word is changed using its left neighbour z, already updated, and its right
        // neighbour y, not yet updated. The last word is handled after the loop because its right
        // neighbour is v[0], which this round has already changed.
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mx(sum, y, z, p, e, key);
        }
        y = v[0];
        z = v[n - 1] += mx(sum, y, z, p, e, key);
    }
}

void decipherWords(uint32_t* v, std::size_t n, const Key& key) {
    if (n < 2) return;
    const uint32_t rounds = static_cast<uint32_t>(6 + 52 / n);
    // Starts at the sum the enciphering ended with and steps down by kDelta, so it reaches 0 after
    // exactly `rounds` passes.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    uint32_t z;
    while (sum != 0) {
        const uint32_t e = (sum >> 2) & 3;
        std::size_t p = n - 1;
        // Runs from the last word to the first, the reverse of encipherWords, so that both
        // neighbours hold the values they had when the word was enciphered.
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= mx(sum, y, z, p, e, key);
        }
        z = v[n - 1];
        y = v[0] -= mx(sum, y, z, p, e, key);
        sum -= kDelta;
    }
}

void encipherBytes(void* data, std::size_t length, const Key& key) {
    overBytes(data, length, key, encipherWords);
}

void decipherBytes(void* data, std::size_t length, const Key& key) {
    overBytes(data, length, key, decipherWords);
}

Key keyFromText(const char* text, std::size_t length) {
    unsigned char bytes[16] = {};
    if (text) std::memcpy(bytes, text, length < 16 ? length : 16);
    return Key{loadLE(bytes), loadLE(bytes + 4), loadLE(bytes + 8), loadLE(bytes + 12)};
}

}  // namespace xxtea

void oldbtea(void* data, std::size_t length, bool encipher, bool /*flag*/) {
    const xxtea::Key key = keys::saveFileKey();
    if (encipher) {
        xxtea::encipherBytes(data, length, key);
    } else {
        xxtea::decipherBytes(data, length, key);
    }
}

void bteaLocal(void* data, std::size_t length) {
    oldbtea(data, length, false);
}

unsigned char* btea(const unsigned char* data, std::size_t length, std::size_t* outLength, bool encipher) {
    // Cleared before any check, so each null return also reports a length of 0.
    if (outLength) *outLength = 0;
    if (!data || length == 0 || !outLength) return nullptr;
    const std::string keyText = keys::bteaKeyText();
    const xxtea::Key key = xxtea::keyFromText(keyText.data(), keyText.size());

    if (encipher) {
        // The length has to fit the single 32-bit word that records it.
        if (length > UINT32_MAX) return nullptr;
        // Rounds up to whole words and adds one for the length: 5 bytes take 2 data words, so the
        // block is 12 bytes with 3 of padding. The smallest block is 8 bytes, enough for the core
        // to run.
        const std::size_t dataWords = (length + 3) / 4;
        const std::size_t total = 4 * (1 + dataWords);
        auto block = std::make_unique<unsigned char[]>(total);  // zero-filled, so the padding is 0
        xxtea::storeLE(block.get(), static_cast<uint32_t>(length));
        std::memcpy(block.get() + 4, data, length);
        xxtea::encipherBytes(block.get(), total, key);
        *outLength = total;
        return block.release();
    }

    if (length % 4 != 0 || length < 8) return nullptr;
    // The input is const, so the deciphering runs on a copy.
    std::vector<unsigned char> work(data, data + length);
    xxtea::decipherBytes(work.data(), work.size(), key);
    const std::size_t recorded = xxtea::loadLE(work.data());
    const std::size_t room = length - 4;
    // For a 12-byte block room is 8, so recorded lengths 5 to 8 pass; 4 would have needed only an
    // 8-byte block. Testing recorded > room first keeps the unsigned subtraction from wrapping.
    if (recorded == 0 || recorded > room || room - recorded >= 4) return nullptr;
    auto out = std::make_unique<unsigned char[]>(recorded);
    std::memcpy(out.get(), work.data() + 4, recorded);
    *outLength = recorded;
    return out.release();
}
