#pragma once

#include <string>

namespace testing_support {

// An RSA key pair made for the tests (2048 bits, made once per process), standing in for the store's:
// its public half goes into the store setup key setting, its private half signs purchase data the way
// the store does (PKCS #1 v1.5 with SHA-1).
class StoreKeys {
public:
    // The store's pair and a second, unrelated pair (a signature of the wrong store).
    static StoreKeys& store();
    static StoreKeys& other();

    // Base64 of the public key's DER form.
    const std::string& publicKeyBase64() const { return publicKey_; }
    // Base64 of the signature over the exact bytes.
    std::string sign(const std::string& data) const;
    // Puts this public key into the store setup key setting.
    void installAsStoreKey() const;

    ~StoreKeys();

private:
    StoreKeys();
    void* key_ = nullptr;
    std::string publicKey_;
};

// Purchase data as the store writes it.
std::string purchaseJson(const std::string& orderId, const std::string& productId, int state = 0);

}  // namespace testing_support
