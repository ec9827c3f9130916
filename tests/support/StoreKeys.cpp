/*
 * Makes RSA key pairs for purchase tests, signs data with the private half and builds the purchase
 * text to sign. store() and other() each create their pair on first use and keep it until the
 * process ends. A test installs one pair's public key in the user defaults and then signs; a
 * signature from the other pair does not match that key.
 */
#include "tests/support/StoreKeys.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <stdexcept>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "util/Crypto.h"
#include "util/Keys.h"

namespace testing_support {

StoreKeys::StoreKeys() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) throw std::runtime_error("no test key");
    key_ = key;
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, which is why it is released
    // with OPENSSL_free.
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0) throw std::runtime_error("no test public key");
    publicKey_ =
        encodeBase64(std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length)));
    OPENSSL_free(der);
}

StoreKeys::~StoreKeys() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

StoreKeys& StoreKeys::store() {
    static StoreKeys keys;
    return keys;
}

StoreKeys& StoreKeys::other() {
    static StoreKeys keys;
    return keys;
}

std::string StoreKeys::sign(const std::string& data) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::size_t length = 0;
    std::vector<unsigned char> signature;
    // The first EVP_DigestSign call, with no buffer, just reports the room needed, 256 bytes for a
    // 2048-bit key; the second writes the signature and sets its real length. A failed step leaves
    // the signature empty instead of throwing.
    if (EVP_DigestSignInit(context, nullptr, EVP_sha1(), nullptr, static_cast<EVP_PKEY*>(key_)) == 1 &&
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) == 1) {
        signature.resize(length);
        if (EVP_DigestSign(context, signature.data(), &length,
                           reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
            signature.clear();
        signature.resize(signature.empty() ? 0 : length);
    }
    EVP_MD_CTX_free(context);
    return encodeBase64(std::string(signature.begin(), signature.end()));
}

void StoreKeys::installAsStoreKey() const {
    engine::UserDefault::getInstance().setStringForKey(keys::kStoreSetupKeySetting, publicKey_);
}

// The ids are pasted in without JSON escaping, so they must hold no quotes or backslashes. Order
// "A1" gets the token "token-A1". Sign the returned string unchanged, since the signature covers
// its exact bytes.
std::string purchaseJson(const std::string& orderId, const std::string& productId, int state) {
    return "{\"orderId\":\"" + orderId + "\",\"packageName\":\"com.example.game\",\"productId\":\"" +
           productId + "\",\"purchaseTime\":1700000000000,\"purchaseState\":" + std::to_string(state) +
           ",\"purchaseToken\":\"token-" + orderId + "\"}";
}

}  // namespace testing_support
