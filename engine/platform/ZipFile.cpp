/*
 * Opens a zip archive through minizip and hands out whole entries from it. The constructor checks
 * the end record, then readDirectory copies the central directory into entries_, for lookup by
 * name, and order_, for listing in archive order. getFileData works from those copied sizes and
 * positions, refusing bad ones before it moves minizip to the entry. The minizip handle has one
 * current entry at a time, so each read has to close its entry before the next.
 */
#include "engine/platform/ZipFile.h"

#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Bit 0 of an entry's general purpose flags marks it as encrypted.
constexpr unsigned long kFlagEncrypted = 0x1;
constexpr unsigned long kMethodStored = 0;
constexpr unsigned long kMethodDeflated = Z_DEFLATED;
// Entry names longer than this are not ours; minizip would cut them silently.
constexpr std::size_t kMaxNameLength = 1024;

unzFile handleOf(void* handle) {
    return static_cast<unzFile>(handle);
}

// Assembles the value byte by byte, since zip fields are little-endian and may lie at unaligned
// addresses.
std::uint32_t little16(const unsigned char* p) {
    return p[0] | p[1] << 8;
}
std::uint32_t little32(const unsigned char* p) {
    return little16(p) | little16(p + 2) << 16;
}

// minizip accepts an end record whose tail is cut off and then reads past the end of the file. We want
// the record whole: signature, fixed fields and comment ending exactly at the end of the archive, with
// the central directory before it.
bool hasCompleteEndRecord(const std::string& path, std::uint64_t archiveSize) {
    // Size of the fixed part of the end record. The comment that follows has a 16-bit length, so
    // the record starts within the last 22 + 65535 bytes and no more than that is read.
    constexpr std::size_t kRecord = 22;
    constexpr std::size_t kMaxComment = 0xffff;
    if (archiveSize < kRecord) return false;
    std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(archiveSize, kRecord + kMaxComment));
    std::vector<unsigned char> bytes(tail);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool read = fseeko(file, static_cast<off_t>(archiveSize - tail), SEEK_SET) == 0 &&
                std::fread(bytes.data(), 1, tail, file) == tail;
    std::fclose(file);
    if (!read) return false;
    // Searches backwards from the last place a record fits. In a 100-byte archive that is offset
    // 78, which matches with an empty comment (78 + 22 + 0 = 100); a 10-byte comment puts the
    // record at 68.
    for (std::size_t at = tail - kRecord + 1; at-- > 0;) {
        const unsigned char* record = bytes.data() + at;
        if (little32(record) != 0x06054b50) continue;
        // The signature bytes can also occur by chance, for instance inside the comment, so a
        // match counts only if its comment length ends exactly at the end of the archive.
        if (at + kRecord + little16(record + 20) != tail) continue;
        std::uint64_t recordPos = archiveSize - tail + at;
        std::uint32_t directorySize = little32(record + 12);
        std::uint32_t directoryOffset = little32(record + 16);
        // Zip64 archives keep the real numbers elsewhere; minizip checks those.
        if (directoryOffset == 0xffffffffu || directorySize == 0xffffffffu) return true;
        // Added in 64 bits so the sum cannot wrap. A sum below recordPos is accepted too, which
        // leaves room for data between the directory and the record.
        return std::uint64_t(directoryOffset) + directorySize <= recordPos;
    }
    return false;
}

}  // namespace

// Each failure logs and leaves handle_ null. Only regular files are accepted, and minizip gets to
// see the file only after its end record has passed the check.
ZipFile::ZipFile(const std::string& fullPath) : path_(fullPath) {
    struct stat info {};
    if (fullPath.empty() || ::stat(fullPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        log(LogLevel::Warning, "ZipFile: cannot open \"%s\"", fullPath.c_str());
        return;
    }
    archiveSize_ = static_cast<std::uint64_t>(info.st_size);
    if (hasCompleteEndRecord(fullPath, archiveSize_)) handle_ = unzOpen64(fullPath.c_str());
    if (!handle_) {
        log(LogLevel::Warning, "ZipFile: \"%s\" is not a readable zip archive", fullPath.c_str());
        return;
    }
    // close also drops the entries gathered before the damage, so a half-read directory is never
    // visible.
    if (!readDirectory()) close();
}

ZipFile::~ZipFile() {
    close();
}

// May be called repeatedly, and the destructor does call it again: the handle is nulled once
// released.
void ZipFile::close() {
    if (handle_) unzClose(handleOf(handle_));
    handle_ = nullptr;
    entries_.clear();
    order_.clear();
}

bool ZipFile::readDirectory() {
    unzFile zip = handleOf(handle_);
    int rc = unzGoToFirstFile(zip);
    // An archive without entries has nothing to go to; that is an empty package, not a broken one.
    if (rc == UNZ_END_OF_LIST_OF_FILE) return true;
    // One byte more than the longest accepted name, for the terminator minizip adds when there is
    // room.
    std::vector<char> name(kMaxNameLength + 1);
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK) {
            // Leaves rc at UNZ_OK, which the check after the loop then reports as a damaged
            // directory.
            break;
        }
        // Must come before entryName is built: size_filename is the length in the archive, not the
        // number of bytes copied, and a larger one would read past the buffer.
        if (info.size_filename > kMaxNameLength) {
            log(LogLevel::Warning, "ZipFile: \"%s\" has an entry name of %lu bytes", path_.c_str(),
                info.size_filename);
            return false;
        }
        unz64_file_pos pos{};
        if (unzGetFilePos64(zip, &pos) != UNZ_OK) break;
        std::string entryName(name.data(), info.size_filename);
        Entry entry;
        entry.directoryPos = pos.pos_in_zip_directory;
        entry.directoryIndex = pos.num_of_file;
        entry.compressedSize = info.compressed_size;
        entry.uncompressedSize = info.uncompressed_size;
        entry.method = info.compression_method;
        entry.flags = info.flag;
        // A name given twice keeps its first entry.
        if (entries_.emplace(entryName, entry).second) order_.push_back(entryName);
        rc = unzGoToNextFile(zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        log(LogLevel::Warning, "ZipFile: \"%s\" has a damaged central directory", path_.c_str());
        return false;
    }
    return true;
}

bool ZipFile::fileExists(const std::string& name) const {
    return entries_.count(name) != 0;
}

std::vector<std::string> ZipFile::entryNames() const {
    return order_;
}

// Returns nullopt so that a check can log and leave with a single return statement.
std::nullopt_t ZipFile::fail(const std::string& name, const char* reason) const {
    log(LogLevel::Warning, "ZipFile: \"%s\" in \"%s\": %s", name.c_str(), path_.c_str(), reason);
    return std::nullopt;
}

// An absent name or a closed archive gives nothing without a log line; the other failures go
// through fail. The checks on the directory's figures come first, so no buffer is allocated for a
// size that is refused.
std::optional<std::vector<unsigned char>> ZipFile::getFileData(const std::string& name) {
    auto found = entries_.find(name);
    if (!handle_ || found == entries_.end()) return std::nullopt;
    const Entry& entry = found->second;

    if (entry.flags & kFlagEncrypted) return fail(name, "encrypted entries are not supported");
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
        return fail(name, "unsupported compression method");
    }
    if (entry.uncompressedSize > kMaxEntrySize) return fail(name, "entry too large");
    if (entry.compressedSize > archiveSize_) return fail(name, "size beyond the archive");
    if (entry.method == kMethodStored && entry.compressedSize != entry.uncompressedSize) {
        return fail(name, "stored entry with two sizes");
    }

    unzFile zip = handleOf(handle_);
    unz64_file_pos pos{entry.directoryPos, entry.directoryIndex};
    if (unzGoToFilePos64(zip, &pos) != UNZ_OK) return fail(name, "cannot seek to entry");
    // Also compares the local header with the central directory.
    if (unzOpenCurrentFile(zip) != UNZ_OK) return fail(name, "damaged local header");

    // From here on the entry is open in minizip, so failures leave result empty and run on to
    // unzCloseCurrentFile instead of returning.
    std::optional<std::vector<unsigned char>> result;
    // Known only after opening, because the local header before the data varies in length. The
    // remaining space is compared by subtraction to avoid overflow: in a 1000-byte archive with
    // data at 900, a compressed size of 150 exceeds the 100 left and is refused.
    std::uint64_t dataStart = unzGetCurrentFileZStreamPos64(zip);
    if (dataStart > archiveSize_ || entry.compressedSize > archiveSize_ - dataStart) {
        fail(name, "size beyond the archive");
    } else {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(entry.uncompressedSize));
        std::size_t done = 0;
        bool readFailed = false;
        while (done < bytes.size()) {
            // Keeps each request within int, the type in which minizip returns the count. Zero
            // means the data ended and a negative value is an error.
            unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, INT_MAX / 2));
            int got = unzReadCurrentFile(zip, bytes.data() + done, chunk);
            if (got <= 0) {
                readFailed = got < 0;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        if (readFailed) {
            fail(name, "corrupt data");
        } else if (done != bytes.size()) {
            fail(name, "data shorter than its declared size");
        } else {
            result = std::move(bytes);
        }
    }
    // Only a fully read entry has its CRC checked here; anything else was already refused above.
    int closed = unzCloseCurrentFile(zip);
    if (result && closed == UNZ_CRCERROR) {
        fail(name, "CRC mismatch");
        result.reset();
    } else if (result && closed != UNZ_OK) {
        fail(name, "corrupt data");
        result.reset();
    }
    return result;
}

}  // namespace engine
