#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// MD5 message digest (RFC 1321). The incremental routines serve file digests; md5Hex is the one-shot form.
struct MD5_CTX {
    uint32_t state[4];  // A, B, C, D
    uint32_t count[2];  // number of bits, modulo 2^64, low word first
    unsigned char buffer[64];
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const unsigned char* input, std::size_t inputLength);
void MD5Final(unsigned char digest[16], MD5_CTX* context);
void MD5Transform(uint32_t state[4], const unsigned char block[64]);
// Words to little-endian bytes (length a multiple of 4) and back.
void MD5Encode(unsigned char* output, const uint32_t* input, std::size_t length);
void MD5Decode(uint32_t* output, const unsigned char* input, std::size_t length);

// 32 lower-case hexadecimal digits of the digest of the bytes.
std::string md5Hex(const void* data, std::size_t length);
std::string md5HexOfDigest(const unsigned char digest[16]);
