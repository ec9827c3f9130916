/*
 * Hands out named keys of kKeySize raw bytes from a text file, and makes and stores a missing one
 * on request. Each FileKeyStore::key() call reads the file again, so no key is cached between
 * calls. keyStore() prefers the installed store and otherwise uses a file-backed one whose path
 * follows the engine's writable directory.
 */
#include "platform/KeyStore.h"

#include <openssl/rand.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "util/Crypto.h"

namespace {

using Keys = std::map<std::string, std::string>;

Keys readKeys(const std::string& path) {
    Keys keys;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The name ends at the first space; a line with a leading space would have an empty name
        // and is skipped.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos || space == 0) continue;
        std::string bytes;
        if (!decodeBase64(line.substr(space + 1), bytes) || bytes.size() != KeyStore::kKeySize) continue;
        keys[line.substr(0, space)] = bytes;
    }
    return keys;
}

// A space or line break inside a name would make its line parse differently on the next read.
bool validName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == ' ' || c == '\n' || c == '\r') return false;
    return true;
}

KeyStore* installed = nullptr;
std::unique_ptr<FileKeyStore> fallback;

}  // namespace

std::string FileKeyStore::key(const std::string& name, bool create) {
    if (!validName(name)) return std::string();
    Keys keys = readKeys(path_);
    auto found = keys.find(name);
    if (found != keys.end()) return found->second;
    if (!create) return std::string();
    std::string fresh(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&fresh[0]), static_cast<int>(kKeySize)) != 1) {
        engine::log(engine::LogLevel::Error, "key store: no random bytes for a new key");
        return std::string();
    }
    keys[name] = fresh;
    std::ostringstream out;
    for (const auto& entry : keys) out << entry.first << ' ' << encodeBase64(entry.second) << '\n';
    // A key that could not be stored is not handed out, since a later call would make a different
    // one.
    if (!engine::FileUtils::writeFileAtomically(path_, out.str(), 0600)) {
        engine::log(engine::LogLevel::Error, "key store: cannot write %s", path_.c_str());
        return std::string();
    }
    return fresh;
}

void setKeyStore(KeyStore* store) {
    // Ownership stays with the caller; nullptr brings the file-backed store back.
    installed = store;
}

std::string defaultKeyStorePath(const std::string& writablePath) {
    // "/data/game/" gives "/data/game.keys"; a lone "/" is kept.
    std::string base = writablePath;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + ".keys";
}

KeyStore& keyStore() {
    if (installed) return *installed;
    const std::string path = defaultKeyStorePath(engine::FileUtils::getInstance().getWritablePath());
    // A changed path replaces the object, which ends references returned earlier.
    if (!fallback || fallback->path() != path) fallback = std::make_unique<FileKeyStore>(path);
    return *fallback;
}
