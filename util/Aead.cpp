/*
 * Encrypts and decrypts strings with AES-256-GCM through OpenSSL's EVP interface. Both directions
 * follow the same path: check the sizes, set up a context, feed the associated data, run the text
 * through and finish with the tag. Each clears its output first and fills it only after the last
 * OpenSSL step has succeeded, so a false return leaves it empty. The associated data is
 * authenticated but not stored in the result, so the caller must supply the same bytes again to
 * open it.
 */
#include "util/Aead.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

namespace aead {

namespace {

// Lets the unique_ptr free the context on every early return.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

bool seal(const std::string& key, const std::string& plain, const std::string& associated,
          std::string& sealed) {
    // The output is emptied before the inputs are read, so `sealed` must not be the same string as
    // `key`, `plain` or `associated`.
    sealed.clear();
    if (key.size() != kKeySize) return false;
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return false;
    Context context(EVP_CIPHER_CTX_new());
    if (!context) return false;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded, because the nonce is read at the length set before it.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) !=
            1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), nonce) != 1)
        return false;
    int length = 0;
    // A null output pointer tells OpenSSL that these bytes are associated data, which must go in
    // before the text.
    if (!associated.empty() && EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(associated),
                                                 static_cast<int>(associated.size())) != 1)
        return false;
    std::vector<unsigned char> out(plain.size() + kTagSize + 16);
    int written = 0;
    if (!plain.empty() && EVP_EncryptUpdate(context.get(), out.data(), &written, bytes(plain),
                                            static_cast<int>(plain.size())) != 1)
        return false;
    int tail = 0;
    if (EVP_EncryptFinal_ex(context.get(), out.data() + written, &tail) != 1) return false;
    written += tail;
    unsigned char tag[kTagSize];
    // The tag exists only once the final step has run.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) != 1)
        return false;
    // Five bytes of text give 12 + 5 + 16 = 33 bytes.
    sealed.assign(reinterpret_cast<const char*>(nonce), kNonceSize);
    sealed.append(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
    sealed.append(reinterpret_cast<const char*>(tag), kTagSize);
    return true;
}

bool open(const std::string& key, const std::string& sealed, const std::string& associated,
          std::string& plain) {
    plain.clear();
    // The minimum of 28 bytes keeps the subtraction below from wrapping; exactly 28 is a sealed
    // empty text.
    if (key.size() != kKeySize || sealed.size() < kNonceSize + kTagSize) return false;
    const std::size_t cipherSize = sealed.size() - kNonceSize - kTagSize;
    const unsigned char* nonce = bytes(sealed);
    const unsigned char* cipher = nonce + kNonceSize;
    // A copy, because the control call that sets the tag takes a writable pointer.
    std::string tag = sealed.substr(kNonceSize + cipherSize);
    Context context(EVP_CIPHER_CTX_new());
    if (!context) return false;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) !=
            1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), nonce) != 1)
        return false;
    int length = 0;
    if (!associated.empty() && EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(associated),
                                                 static_cast<int>(associated.size())) != 1)
        return false;
    std::vector<unsigned char> out(cipherSize + 16);
    int written = 0;
    if (cipherSize > 0 &&
        EVP_DecryptUpdate(context.get(), out.data(), &written, cipher, static_cast<int>(cipherSize)) != 1)
        return false;
    // The expected tag must be set before the final step, which does the comparison.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), &tag[0]) != 1)
        return false;
    int tail = 0;
    if (EVP_DecryptFinal_ex(context.get(), out.data() + written, &tail) != 1) return false;
    written += tail;
    // Until the tag has matched, the decrypted bytes stay in the local buffer, so unauthenticated
    // text does not reach the caller.
    plain.assign(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
    return true;
}

}  // namespace aead
