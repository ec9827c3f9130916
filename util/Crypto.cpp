/*
 * Base64, hashing, random text and the signature check for store purchases, built on OpenSSL. The
 * purchase check decodes the key and the signature with decodeBase64, parses the key and verifies
 * the signature over the purchase text exactly as passed in. Failures are reported as false or an
 * empty string, without a reason.
 */
#include "util/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

#include "util/Keys.h"

namespace {

std::string hex(const unsigned char* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // High half first, so the byte 10 becomes "0a".
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

// These two deleters let the purchase check return early at any step without leaking the key or
// the context.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

bool decodeBase64(const std::string& text, std::string& out) {
    out.clear();
    // Base64 comes in groups of four characters. The check also guarantees that the last two
    // characters read below exist.
    if (text.empty() || text.size() % 4 != 0) return false;
    std::vector<unsigned char> buffer(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(buffer.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (decoded < 0) return false;
    // EVP_DecodeBlock counts the padding as data bytes.
    std::size_t length = static_cast<std::size_t>(decoded);
    std::size_t padding = 0;
    if (text[text.size() - 1] == '=') ++padding;
    if (text[text.size() - 2] == '=') ++padding;
    if (padding > length) return false;
    // "TQ==" decodes to 3 bytes, 2 of them padding, which leaves the single byte "M".
    length -= padding;
    out.assign(reinterpret_cast<const char*>(buffer.data()), length);
    return true;
}

std::string encodeBase64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus the terminating zero
    // EVP_EncodeBlock writes: 4 bytes need 8 + 1. The returned count leaves that zero out.
    std::vector<unsigned char> buffer((bytes.size() + 2) / 3 * 4 + 1);
    const int written = EVP_EncodeBlock(buffer.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(written));
}

bool verifyStorePurchase(const std::string& purchaseData, const std::string& signature) {
    return verifyStorePurchase(purchaseData, signature, keys::storeSetupKey());
}

bool verifyStorePurchase(const std::string& purchaseData, const std::string& signature,
                         const std::string& publicKeyBase64) {
    if (purchaseData.empty() || signature.empty()) return false;
    std::string der;
    std::string signatureBytes;
    if (!decodeBase64(publicKeyBase64, der) || !decodeBase64(signature, signatureBytes)) return false;

    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    // The parser moves `cursor` past what it consumed, which the trailing-bytes check relies on;
    // `der` must stay unchanged until then.
    std::unique_ptr<EVP_PKEY, KeyFree> key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())));
    // Other key types are refused here, since the padding set below applies to RSA only.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return false;
    // The whole text must be the key; trailing bytes mean it is not the one we were given.
    if (cursor != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) return false;

    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context) return false;
    // Belongs to the digest context and is freed with it, so it gets no owner of its own.
    EVP_PKEY_CTX* keyContext = nullptr;
    if (EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha1(), nullptr, key.get()) != 1) return false;
    if (EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1) return false;
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signatureBytes.data()), signatureBytes.size(),
        reinterpret_cast<const unsigned char*>(purchaseData.data()), purchaseData.size());
    // A mismatch gives 0 and other errors may give a negative value, so only 1 may count as
    // success; testing for non-zero would accept errors.
    return result == 1;
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Empty input still has a valid digest of 64 characters, so an empty result means failure.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
    return hex(digest, length);
}

std::string randomHex(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    // The result has two characters per byte: 16 gives 32. A count of zero and a failed generator
    // both return "", so callers must check for it before using the text.
    if (count == 0 || RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) return "";
    return hex(bytes.data(), count);
}
