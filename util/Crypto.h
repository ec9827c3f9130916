#pragma once

#include <cstddef>
#include <string>

// The store's purchase signatures and the digests of the emulated accounts, on OpenSSL.

// True only when `signature` (Base64) is an RSA PKCS #1 v1.5 signature with SHA-1, the form the store
// signs purchase data with, over exactly the bytes of `purchaseData`, under the store's public key
// (keys::storeSetupKey(), Base64 of its DER form). Empty or malformed inputs are false.
bool verifyStorePurchase(const std::string& purchaseData, const std::string& signature);
bool verifyStorePurchase(const std::string& purchaseData, const std::string& signature,
                         const std::string& publicKeyBase64);

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(const std::string& bytes);
// `count` bytes from OpenSSL's generator as lower-case hexadecimal; "" when it fails.
std::string randomHex(std::size_t count);

// Strict Base64 (padding required, no white space); false when the text is not one.
bool decodeBase64(const std::string& text, std::string& out);
std::string encodeBase64(const std::string& bytes);
