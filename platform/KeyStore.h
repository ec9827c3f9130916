#pragma once

#include <string>

// Named 32-byte keys kept outside the settings store. A device build backs this with the platform's
// key store; the desktop keeps them in one file of mode 0600 (FileKeyStore).
class KeyStore {
public:
    static constexpr std::size_t kKeySize = 32;
    virtual ~KeyStore() = default;
    // The key named `name`; when there is none and `create` is set, a new one from OpenSSL's random
    // bytes is kept first. "" when there is none (or it cannot be kept).
    virtual std::string key(const std::string& name, bool create) = 0;
};

// One line per key, "name base64", in the file given; written whole with an atomic replace, mode 0600.
// A line that does not parse, or a key that is not 32 bytes, is ignored (counts as missing).
class FileKeyStore : public KeyStore {
public:
    explicit FileKeyStore(std::string path) : path_(std::move(path)) {}
    std::string key(const std::string& name, bool create) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The store the library uses. Without one installed: a FileKeyStore at "<data directory>.keys",
// beside the writable directory and outside it (made on first use).
void setKeyStore(KeyStore* store);
KeyStore& keyStore();
// The default file for a writable directory (its trailing "/" dropped).
std::string defaultKeyStorePath(const std::string& writablePath);
