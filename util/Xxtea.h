#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// XXTEA (corrected Block TEA) over little-endian 32-bit words. One core serves every user: the save
// file, remote-call bodies, the configuration packet and the `btea` blocks.
namespace xxtea {

using Key = std::array<uint32_t, 4>;

// In place over n words; fewer than two words are left as they are.
void encipherWords(uint32_t* words, std::size_t count, const Key& key);
void decipherWords(uint32_t* words, std::size_t count, const Key& key);

// In place over the first length / 4 whole words of the bytes. Blocks under 8 bytes and the 1-3 bytes
// after the last whole word are never touched, and no length is stored: the reader knows it from the
// file or the transport.
void encipherBytes(void* data, std::size_t length, const Key& key);
void decipherBytes(void* data, std::size_t length, const Key& key);

// The 16-byte key of a key text: its first 16 bytes, zero-padded, read as little-endian words.
Key keyFromText(const char* text, std::size_t length);

}  // namespace xxtea

// The save-file cipher: enciphers (encipher true) or deciphers in place under the save-file key.
// The last argument is accepted for the callers' sake and has no effect.
void oldbtea(void* data, std::size_t length, bool encipher, bool flag = false);
// The deciphering half of oldbtea.
void bteaLocal(void* data, std::size_t length);

// Block form under the `btea` key text. The block is self-describing:
//   word 0        the data length in bytes (little-endian)
//   words 1..n-1  the data, zero-padded to whole words
// and all n words are enciphered with the core. Deciphering checks that the recorded length fits the
// block exactly (its padding is 0-3 bytes); a block that does not fit, or is not whole words of at
// least two, gives nothing.
// Returns a new block (free it with delete[]) and its length through outLength, or null and 0 when
// there is nothing to give (including empty input).
unsigned char* btea(const unsigned char* data, std::size_t length, std::size_t* outLength, bool encipher);
