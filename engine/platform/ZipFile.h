#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Read-only access to a zip package (movie clips, particle sequences, downloaded packs).
//
// Packages come from the resource server, so nothing in them is trusted: the central directory is
// read once at open time, and every entry read checks that its data lies inside the archive, that it
// is stored or deflated and not encrypted, that it is no larger than kMaxEntrySize, that it inflates
// to exactly its declared size and that its CRC matches. Any failure is logged and answered with
// nothing; no partial bytes are ever returned.
//
// Not thread-safe: one owner at a time.
class ZipFile {
public:
    static constexpr std::size_t kMaxEntrySize = 64u * 1024u * 1024u;

    // Opens the archive at `fullPath` (a path as FileUtils::fullPathForFilename gives it). A missing
    // file or an unreadable central directory leaves the object closed; see isOpen.
    explicit ZipFile(const std::string& fullPath);
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }

    // Names are matched exactly (case-sensitive, with their folders, "/" as separator).
    bool fileExists(const std::string& name) const;
    std::vector<std::string> entryNames() const;

    // The whole entry, or nothing (with a log line) when it is absent or fails a check.
    std::optional<std::vector<unsigned char>> getFileData(const std::string& name);

    // Releases the archive; later calls find nothing.
    void close();

private:
    struct Entry {
        std::uint64_t directoryPos = 0;  // minizip's position of the entry in the central directory
        std::uint64_t directoryIndex = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t uncompressedSize = 0;
        unsigned long method = 0;
        unsigned long flags = 0;
    };

    bool readDirectory();
    std::nullopt_t fail(const std::string& name, const char* reason) const;

    std::string path_;
    void* handle_ = nullptr;  // unzFile
    std::uint64_t archiveSize_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::vector<std::string> order_;
};

}  // namespace engine
