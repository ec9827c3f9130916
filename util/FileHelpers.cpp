/*
 * Reads and writes files of the save directory, optionally through the btea cipher, and copies
 * package assets out. The text calls build on the block calls: a save enciphers first, then makes
 * the directories and replaces the file; a load reads the whole block, then deciphers it and cuts
 * it at the first zero byte. The save path is asked of ZURManager on each use, so relative names
 * cannot be read or saved while it is empty.
 */
#include "util/FileHelpers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "platform/ZURManager.h"
#include "util/Utilities.h"
#include "util/Xxtea.h"

namespace {

constexpr mode_t kDirectoryMode = 0751;

const std::string& savePath() {
    return ZURManager::getInstance()->getGameSavePath();
}

// The full path of a name under the save directory; nothing before launch.
std::optional<std::string> underSavePath(const std::string& name) {
    if (name.empty() || savePath().empty()) return std::nullopt;
    return savePath() + "/" + name;
}

std::string textUpToZero(const unsigned char* bytes, std::size_t length) {
    const void* zero = std::memchr(bytes, 0, length);
    const std::size_t end =
        zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes) : length;
    return std::string(reinterpret_cast<const char*>(bytes), end);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool isAbsolutePath(const std::string& path) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    return path.rfind('/', 0) == 0 || path.rfind("assets/", 0) == 0;
}

bool createDirForFile(const std::string& name) {
    const std::vector<std::string> pieces = quillfen_split(name, "/");
    if (pieces.size() < 2) return true;
    if (savePath().empty()) return false;
    std::string directory = savePath();
    // The last piece is the file's own name and gets no directory: "a/b/c.txt" makes "a", then
    // "a/b".
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        directory += "/" + pieces[i];
        if (isDirectory(directory)) continue;
        // EEXIST passes when the path is a directory by now, so losing a race to another creator
        // is no failure. A plain file in the way still is.
        if (::mkdir(directory.c_str(), kDirectoryMode) != 0 && !(errno == EEXIST && isDirectory(directory))) {
            engine::log(engine::LogLevel::Warning, "createDirForFile: cannot create %s: %s",
                        directory.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool quillfen_SaveFile(const std::string& name, const void* bytes, std::size_t length) {
    const auto path = underSavePath(name);
    if (!path || (!bytes && length != 0)) return false;
    if (!createDirForFile(name)) return false;
    return engine::FileUtils::writeFileAtomically(*path, bytes, length);
}

unsigned char* quillfen_ReadFile(const std::string& name, std::size_t* outLength) {
    if (outLength) *outLength = 0;
    if (!outLength) return nullptr;
    std::optional<std::string> path;
    // Only a leading "/" bypasses the save directory here; an "assets/..." name is still looked up
    // beneath it.
    if (!name.empty() && name[0] == '/') {
        path = name;
    } else {
        path = underSavePath(name);
    }
    if (!path) return nullptr;
    const auto data = engine::FileUtils::getInstance().getFileData(*path);
    if (!data) return nullptr;
    // The extra byte holds the closing zero and is not counted in outLength.
    auto block = std::make_unique<unsigned char[]>(data->size() + 1);
    if (!data->empty()) std::memcpy(block.get(), data->data(), data->size());
    block[data->size()] = 0;  // readers may treat the block as a C string
    *outLength = data->size();
    return block.release();
}

std::string readBteaFile(const std::string& path, bool enciphered) {
    std::size_t length = 0;
    std::unique_ptr<unsigned char[]> bytes(quillfen_ReadFile(path, &length));
    if (!bytes || length == 0) return "";
    if (!enciphered) return textUpToZero(bytes.get(), length);
    std::size_t openLength = 0;
    std::unique_ptr<unsigned char[]> opened(btea(bytes.get(), length, &openLength, false));
    if (!opened || openLength == 0) return "";
    return textUpToZero(opened.get(), openLength);
}

bool saveBteaFile(const std::string& path, const std::string& text, bool encipher) {
    if (!encipher) return quillfen_SaveFile(path, text.data(), text.size());
    std::size_t sealedLength = 0;
    std::unique_ptr<unsigned char[]> sealed(
        btea(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &sealedLength, true));
    // A failed encipherment stops before the write, so the old file stays.
    if (!sealed || sealedLength == 0) return false;
    return quillfen_SaveFile(path, sealed.get(), sealedLength);
}

bool copyDataFromApkToSdCard(const char* name, const std::string& directory) {
    if (!name || !*name) return false;
    const auto data = engine::FileUtils::getInstance().getFileData(std::string("assets/") + name);
    // An empty asset counts as a failure, and nothing is created for it.
    if (!data || data->empty()) return false;
    if (!createDirForFile(name)) return false;
    return engine::FileUtils::writeFileAtomically(directory + "/" + name, data->data(), data->size());
}
