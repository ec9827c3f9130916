/*
 * Checks the purchase signature test, the built-in store key and the small digest and encoding
 * helpers. Key pairs made for the tests stand in for the store and for a stranger, so the signing
 * side can be exercised as well as the verifying side.
 */
#include "util/Crypto.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/StoreKeys.h"
#include "util/Keys.h"

namespace {

using testing_support::StoreKeys;

TEST(StorePurchaseSignature, OnlyTheStoresSignatureOverTheExactBytesPasses) {
    const StoreKeys& store = StoreKeys::store();
    const std::string data = testing_support::purchaseJson("GPA.1", "pelvard_60diamonds");
    const std::string good = store.sign(data);
    std::string flipped = good;
    // The replacement always differs from the old character and is still valid Base64, so the
    // signature decodes and it is the verification that must fail.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';

    struct Case {
        const char* what;
        std::string data;
        std::string signature;
        std::string key;
        bool valid;
    };
    // The first row is the only valid one. The others start from the same purchase and spoil the
    // data, the signature or the key, so a refusal can be put down to that part.
    const Case cases[] = {
        {"signed by the store", data, good, store.publicKeyBase64(), true},
        {"data changed after signing", data + " ", good, store.publicKeyBase64(), false},
        {"one character of the signature changed", data, flipped, store.publicKeyBase64(), false},
        {"signed by another key", data, StoreKeys::other().sign(data), store.publicKeyBase64(), false},
        {"checked against another key", data, good, StoreKeys::other().publicKeyBase64(), false},
        {"empty data", "", store.sign(""), store.publicKeyBase64(), false},
        {"empty signature", data, "", store.publicKeyBase64(), false},
        {"signature not Base64", data, "!!!!" + good.substr(4), store.publicKeyBase64(), false},
        {"key not Base64", data, good, "not a key", false},
        {"key cut short", data, good, store.publicKeyBase64().substr(0, 200), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verifyStorePurchase(c.data, c.signature, c.key), c.valid) << c.what;
    }
}

TEST(StorePurchaseSignature, TheBuiltInStoreKeyIsAnRsaKeyOfTheStoresLength) {
    // 392 Base64 characters hold 294 bytes, the usual DER size of a 2048-bit RSA public key.
    EXPECT_EQ(keys::defaultStoreSetupKey().size(), 392u);
    std::string der;
    EXPECT_TRUE(decodeBase64(keys::defaultStoreSetupKey(), der));
    // Nothing the tests sign passes under it.
    const std::string data = testing_support::purchaseJson("GPA.1", "pelvard_60diamonds");
    EXPECT_FALSE(verifyStorePurchase(data, StoreKeys::store().sign(data), keys::defaultStoreSetupKey()));
}

TEST(Digests, Sha256AndBase64MatchKnownValues) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(encodeBase64("hello"), "aGVsbG8=");
    std::string out;
    EXPECT_TRUE(decodeBase64("aGVsbG8=", out));
    EXPECT_EQ(out, "hello");
    // Without its final "=" the text has 7 characters, not a multiple of 4, and the decoder
    // refuses it instead of filling in the padding.
    EXPECT_FALSE(decodeBase64("aGVsbG8", out));
    // The argument counts bytes, and each byte gives two hex digits.
    EXPECT_EQ(randomHex(16).size(), 32u);
    EXPECT_NE(randomHex(16), randomHex(16));
}

}  // namespace
