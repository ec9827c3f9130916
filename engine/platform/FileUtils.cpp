/*
 * Resolves file names to full paths, reads whole files, and replaces files atomically. A lookup
 * passes through the rename list, then the package and search paths, and successful results are
 * cached; changing any of these inputs clears the cache. Methods ending in Locked expect the
 * caller to hold mutex_, while file contents are read outside it. AtomicFileWriter writes to a
 * temporary file beside the target and renames it on commit. Writers and the sweep of leftover
 * temporaries share one table of held names, so the sweep spares files still being written.
 */
#include "engine/platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"

namespace engine {

namespace {

const char kPackagePrefix[] = "assets/";
// sizeof counts the terminating zero, hence the minus 1: 7 characters here.
constexpr std::size_t kPackagePrefixLength = sizeof(kPackagePrefix) - 1;

// Atomic because writers on other threads read it while a test may set it.
std::atomic<FileUtils::WriteFault> g_writeFault{FileUtils::WriteFault::None};

// Temporary files of the atomic write are "<target>.tmp-<n>". The name is found again after a kill, so
// the next write of the target replaces what a killed one left instead of adding beside it.
const char kTempMarker[] = ".tmp-";
constexpr std::size_t kTempMarkerLength = sizeof(kTempMarker) - 1;
// Also bounds the numbers in use now: suffixes up to 999999 are still recognised by the sweep.
constexpr std::size_t kMaxTempSuffix = 6;  // earlier builds added six random letters and digits
// The starting directory is depth 0 and folders down to depth 16 are swept; anything deeper is
// left untouched.
constexpr int kMaxSweepDepth = 16;

// The temporary files that open writers of this process hold, as "<dev>:<inode>/<name>" of their
// directory, so that two spellings of one directory meet. The sweep skips these; a writer claims the
// lowest free number, so a whole write and a stream of one target never share a file.
struct HeldTemporaries {
    // Guards keys, and is held across the sweep's check and unlink so that the two act as one
    // step.
    std::mutex mutex;
    std::unordered_set<std::string> keys;
};

HeldTemporaries& heldTemporaries() {
    static HeldTemporaries* held = new HeldTemporaries();  // writers on worker threads may outlive exit
    return *held;
}

// Writer and sweep must both build keys with this function. Device 5 and inode 77 give "5:77/",
// and appending a file name gives the full key.
std::string directoryKey(const struct stat& info) {
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + '/';
}

// Requires a target name, the marker and one to six letters or digits. "save.dat.tmp-0" has its
// marker at 8 and a suffix of 14 - 8 - 5 = 1 character, so it matches. ".tmp-0" has no target name
// and "save.dat.tmp-1234567" has seven digits, so both are kept.
bool isTemporaryName(const std::string& name) {
    // The last marker counts, so a target whose own name contains ".tmp-" is still handled.
    std::size_t marker = name.rfind(kTempMarker);
    if (marker == std::string::npos || marker == 0) return false;
    std::size_t suffix = name.size() - marker - kTempMarkerLength;
    if (suffix == 0 || suffix > kMaxTempSuffix) return false;
    for (std::size_t i = marker + kTempMarkerLength; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

struct Sweep {
    std::size_t removed = 0;
    std::size_t failures = 0;
    std::string firstFailure;

    // Reads errno, so it must be called before anything else can change it. Every failure is
    // counted, but only the first is described.
    void failed(const std::string& path) {
        if (failures++ == 0) firstFailure = path + ": " + std::strerror(errno);
    }
};

// Removes leftovers in one directory, then descends into its folders. A failure is noted in sweep
// and does not stop the rest. The path must not be empty, because its last character is read.
void sweepDirectory(const std::string& path, int depth, Sweep& sweep) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        // A writable directory that does not exist yet holds nothing to remove.
        if (!(depth == 0 && errno == ENOENT)) sweep.failed(path);
        return;
    }
    struct stat dirInfo;
    if (::fstat(::dirfd(dir), &dirInfo) != 0) {
        sweep.failed(path);
        ::closedir(dir);
        return;
    }
    // Taken from the open directory and not from the path, so it matches a writer's key however
    // either one spelled the directory.
    const std::string key = directoryKey(dirInfo);
    const std::string prefix = path.back() == '/' ? path : path + '/';
    std::vector<std::string> folders;
    for (;;) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) sweep.failed(path);
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        // Some file systems do not report the type in the entry, so it is looked up. Symbolic
        // links are not followed: a link stays DT_UNKNOWN and is neither entered nor removed.
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            if (depth < kMaxSweepDepth) folders.push_back(name);
        } else if (type == DT_REG && isTemporaryName(name)) {
            HeldTemporaries& held = heldTemporaries();
            // Checked and removed under the lock, so a writer cannot claim the name in between.
            std::lock_guard<std::mutex> lock(held.mutex);
            // An open writer of this process owns the file.
            if (held.keys.count(key + name)) continue;
            if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
                ++sweep.removed;
            else if (errno != ENOENT)
                sweep.failed(prefix + name);
        }
    }
    ::closedir(dir);
    // Recursion waits until this directory is closed, so a deep tree keeps just one directory
    // handle open at a time.
    for (const std::string& folder : folders) sweepDirectory(prefix + folder, depth + 1, sweep);
}

// Directories are spelled lexically clean with one trailing '/', so that joined paths compare equal to
// the absolute spelling of the same file. "" stays "".
std::string directorySpelling(const std::string& path) {
    // Purely textual, without touching the disk: "data//maps/.." becomes "data/", and "." becomes
    // "", which joins cleanly with a file name.
    if (path.empty()) return path;
    std::string clean = std::filesystem::path(path).lexically_normal().string();
    if (clean == ".") return std::string();
    if (clean.back() != '/') clean += '/';
    return clean;
}

// stat follows links, so a link to a regular file counts, while a directory or a broken link does
// not.
bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty file gives an empty vector; nullopt means that opening or reading failed, which
// includes a path that is a directory.
std::optional<std::vector<unsigned char>> readWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    struct stat info;
    // The size is only a hint for the allocation. Reading goes on until read returns 0, so a file
    // that grows or reports size 0 is still read whole.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    unsigned char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof(buffer));
        // A signal interrupted the call before any data arrived; trying again loses nothing.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::resetInstance() {
    FileUtils& instance = getInstance();
    std::lock_guard<std::mutex> lock(instance.mutex_);
    instance.resetLocked();
}

FileUtils::FileUtils() {
    resetLocked();
}

// Needs the lock except in the constructor, where no other thread can see the object yet. It
// changes memory only; files on disk stay.
void FileUtils::resetLocked() {
    writablePath_.clear();
    packagePath_.clear();
    // The single empty entry stands for the package directory itself; with an empty list, plain
    // relative names would never be found.
    searchPaths_.assign(1, std::string());
    resolutionsOrder_.clear();
    lookup_.clear();
    fullPathCache_.clear();
    popupNotify_ = true;
    unloadable_.clear();
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::string directory = directorySpelling(path);
    {
        // The lock covers just the assignment, so the disk walk of the sweep below does not hold
        // up lookups on other threads.
        std::lock_guard<std::mutex> lock(mutex_);
        writablePath_ = directory;
    }
    // Set at start-up: the moment to clear what writes killed in an earlier run left there.
    if (!directory.empty()) removeStaleTemporaryFiles(directory);
}

std::string FileUtils::getPackagePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return packagePath_;
}

void FileUtils::setPackagePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    packagePath_ = directorySpelling(path);
    // Cached paths were built from the old package directory and could still point to existing
    // files there.
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const std::string& path : paths) searchPaths_.push_back(directorySpelling(path));
    fullPathCache_.clear();
}

// The new path goes last, so it is tried only when the earlier ones do not have the file.
void FileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(directorySpelling(path));
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resolutionsOrder_;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    std::lock_guard<std::mutex> lock(mutex_);
    resolutionsOrder_.clear();
    for (const std::string& entry : order) resolutionsOrder_.push_back(directorySpelling(entry));
    fullPathCache_.clear();
}

// Replaces the rename list only if the whole file is acceptable; on failure the list in use stays
// as it was. Missing metadata or a missing version is accepted, while any version other than 1 is
// refused.
bool FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    Dictionary* root = PropertyList::dictionaryWithContentsOfFile(filename);
    if (!root) return false;
    if (auto* metadata = root->get<Dictionary>("metadata")) {
        const String* version = metadata->stringForKey("version");
        if (version && version->intValue() != 1) {
            log(LogLevel::Error, "lookup list %s: unsupported version %s", filename.c_str(),
                version->getCString());
            return false;
        }
    }
    auto* names = root->get<Dictionary>("filenames");
    if (!names) {
        log(LogLevel::Error, "lookup list %s has no \"filenames\" dictionary", filename.c_str());
        return false;
    }
    // Built aside without the lock, which setFilenameLookupDictionary then takes itself.
    std::unordered_map<std::string, std::string> lookup;
    for (const auto& entry : *names) {
        auto* target = dynamic_cast<String*>(entry.second);
        if (!target) {
            log(LogLevel::Error, "lookup list %s: entry %s is not a string", filename.c_str(),
                entry.first.c_str());
            return false;
        }
        lookup[entry.first] = target->getString();
    }
    setFilenameLookupDictionary(lookup);
    return true;
}

// Replaces the list and does not merge: names absent from the new one are no longer renamed.
void FileUtils::setFilenameLookupDictionary(const std::unordered_map<std::string, std::string>& lookup) {
    std::lock_guard<std::mutex> lock(mutex_);
    lookup_ = lookup;
    fullPathCache_.clear();
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Renaming is a single step: with a to b and b to c listed, a gives b.
    auto found = lookup_.find(filename);
    return found == lookup_.end() ? filename : found->second;
}

// With package path "/app/", the search path "sounds/" gives "/app/sounds/", an empty one gives
// "/app/", and "/data/" is used as it stands.
std::string FileUtils::searchRootLocked(const std::string& searchPath) const {
    return isAbsolutePath(searchPath) ? searchPath : packagePath_ + searchPath;
}

// Search paths are the outer loop, so an earlier path wins over a better resolution in a later
// one. With package "/p/", paths "a/" and "", order "hd/" and name "x.png", it tries
// /p/a/hd/x.png, /p/a/x.png, /p/hd/x.png and /p/x.png. An empty result means not found.
std::string FileUtils::resolveLocked(const std::string& filename) const {
    auto renamed = lookup_.find(filename);
    const std::string& name = renamed == lookup_.end() ? filename : renamed->second;
    if (name.empty()) return std::string();
    // Returned without checking that the file exists; callers that need to know must check, as
    // isFileExist does.
    if (isAbsolutePath(name)) return name;
    // The prefix names the package directory directly: "assets/x.png" becomes the package path
    // plus "x.png", bypassing search paths and resolutions.
    if (name.compare(0, kPackagePrefixLength, kPackagePrefix) == 0) {
        std::string path = packagePath_ + name.substr(kPackagePrefixLength);
        return isRegularFile(path) ? path : std::string();
    }
    for (const std::string& searchPath : searchPaths_) {
        std::string root = searchRootLocked(searchPath);
        for (const std::string& resolution : resolutionsOrder_) {
            std::string path = root + resolution + name;
            if (isRegularFile(path)) return path;
        }
        std::string path = root + name;
        if (isRegularFile(path)) return path;
    }
    return std::string();
}

// The cache is keyed by the name asked for, before renaming. A hit is used as long as its file
// exists, even if a file with higher priority has appeared since; purgeCachedEntries makes such a
// file visible.
std::string FileUtils::fullPathForFilename(const std::string& filename) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto cached = fullPathCache_.find(filename);
    if (cached != fullPathCache_.end()) {
        // A file removed since falls back to the full search.
        if (isRegularFile(cached->second)) return cached->second;
        fullPathCache_.erase(cached);
    }
    std::string path = resolveLocked(filename);
    // Misses are not cached, so a file created later is found by the next call.
    if (!path.empty() && !isAbsolutePath(filename)) fullPathCache_.emplace(filename, path);
    return path;
}

bool FileUtils::isFileExist(const std::string& filename) {
    std::string path = fullPathForFilename(filename);
    // The second check matters for absolute names, which come back from the lookup unchecked.
    return !path.empty() && isRegularFile(path);
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
}

// An existing empty file is a success with no bytes. The popup flag decides only whether a failure
// is logged, not what is returned.
std::optional<std::vector<unsigned char>> FileUtils::getFileData(const std::string& filename) {
    std::string path = fullPathForFilename(filename);
    std::optional<std::vector<unsigned char>> bytes;
    if (!path.empty()) bytes = readWholeFile(path);
    if (!bytes && isPopupNotify()) log(LogLevel::Error, "file not found: %s", filename.c_str());
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& filename) {
    auto bytes = getFileData(filename);
    if (!bytes) return std::nullopt;
    // The bytes are copied unchanged, including zero bytes and line endings.
    return std::string(bytes->begin(), bytes->end());
}

// The first reason for a name is kept; later reports of the same name are dropped, so a repeated
// load does not grow the list.
void FileUtils::noteUnloadableFile(const std::string& name, const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const UnloadableFile& known : unloadable_)
        if (known.name == name) return;
    unloadable_.push_back({name, reason});
}

std::vector<FileUtils::UnloadableFile> FileUtils::getUnloadableFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return unloadable_;
}

void FileUtils::setPopupNotify(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    popupNotify_ = enabled;
}

bool FileUtils::isPopupNotify() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return popupNotify_;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                                    mode_t mode) {
    AtomicFileWriter writer(path, mode);
    // The result can be ignored here: a failed write marks the writer as failed, and commit then
    // returns false and removes the temporary file.
    writer.write(data, size);
    return writer.commit();
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), mode);
}

// The empty path is refused first, since sweepDirectory reads its last character. Failures show up
// only in the log; the returned number counts removed files.
std::size_t FileUtils::removeStaleTemporaryFiles(const std::string& directory) {
    if (directory.empty()) return 0;
    Sweep sweep;
    sweepDirectory(directory, 0, sweep);
    if (sweep.removed > 0)
        log(LogLevel::Info, "removed %zu temporary files of interrupted writes under %s", sweep.removed,
            directory.c_str());
    if (sweep.failures > 0)
        log(LogLevel::Warning, "sweep of %s skipped %zu entries that could not be listed or removed (%s)",
            directory.c_str(), sweep.failures, sweep.firstFailure.c_str());
    return sweep.removed;
}

// Holds for the whole process and for writers already open, until it is set back to None.
void FileUtils::setWriteFaultForTesting(WriteFault fault) {
    g_writeFault = fault;
}

// Claims a temporary name, removes any leftover under it and creates the file. The parent
// directory must already exist. Errors leave the writer failed, which the caller learns from write
// or commit.
AtomicFileWriter::AtomicFileWriter(const std::string& path, mode_t mode) : path_(path), mode_(mode) {
    if (path.empty() || path.back() == '/') {
        failed_ = true;
        log(LogLevel::Error, "atomic write: no file name in \"%s\"", path.c_str());
        return;
    }
    if (g_writeFault == FileUtils::WriteFault::Open) {
        // An injected fault calls nothing that sets errno, so it is set by hand to give fail() a
        // reason to print.
        errno = EIO;
        fail("open");
        return;
    }
    std::string directory = std::filesystem::path(path).parent_path().string();
    struct stat dirInfo;
    // A bare file name has no parent part and means the current directory.
    if (::stat(directory.empty() ? "." : directory.c_str(), &dirInfo) != 0) {
        fail("open");
        return;
    }
    const std::string key = directoryKey(dirInfo);
    const std::string name = std::filesystem::path(path).filename().string();
    {
        HeldTemporaries& held = heldTemporaries();
        std::lock_guard<std::mutex> lock(held.mutex);
        // insert reports whether the key was new, so the loop stops at the lowest free number.
        // While one writer of save.dat holds save.dat.tmp-0, a second gets save.dat.tmp-1; once
        // the first finishes, 0 is free again.
        for (unsigned number = 0;; ++number) {
            std::string suffix = kTempMarker + std::to_string(number);
            if (held.keys.insert(key + name + suffix).second) {
                tempKey_ = key + name + suffix;
                tempPath_ = path + suffix;
                break;
            }
        }
    }
    // What a killed write of this target left goes first; a fresh file gets no stale mode or owner.
    if (::unlink(tempPath_.c_str()) != 0 && errno != ENOENT) {
        fail("open");
    } else {
        // O_EXCL makes the open fail if anything has reappeared under the name. The file stays
        // private to its owner until commit applies the requested mode.
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) fail("open");
    }
    if (fd_ < 0) {
        // With the path cleared, removeTemporary only gives the claimed name back.
        tempPath_.clear();  // not ours to remove
        removeTemporary();
    }
}

// A writer dropped without commit leaves the target untouched. After a commit there is nothing
// left to close or remove.
AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

// Must directly follow the failing step, because it reports errno. Only the first failure is
// logged, so later steps that fail as a consequence stay quiet.
void AtomicFileWriter::fail(const char* step) {
    if (!failed_)
        log(LogLevel::Error, "atomic write of %s failed at %s: %s", path_.c_str(), step,
            std::strerror(errno));
    failed_ = true;
}

// Appends to the temporary file and may be called repeatedly before commit.
bool AtomicFileWriter::write(const void* data, std::size_t size) {
    if (!good()) return false;
    if (g_writeFault == FileUtils::WriteFault::Write) {
        errno = EIO;
        fail("write");
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd_, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of 0 bytes sets no errno and would loop forever if retried, so it is treated
            // as an I/O error.
            if (written == 0) errno = EIO;
            fail("write");
            return false;
        }
        // The system may take only part of the data: if 4 of 10 bytes were written, the next round
        // sends the remaining 6.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Mode, sync and close come before the rename, so the target name never refers to data that has
// not reached the disk. Up to the rename, any failure keeps the old target and deletes the
// temporary file.
bool AtomicFileWriter::commit() {
    if (!good()) {
        discard();
        return false;
    }
    // Sets the exact mode; unlike a mode passed to open, it is not reduced by the umask.
    if (::fchmod(fd_, mode_) != 0) {
        fail("chmod");
    } else if (g_writeFault == FileUtils::WriteFault::Sync || ::fsync(fd_) != 0) {
        if (g_writeFault == FileUtils::WriteFault::Sync) errno = EIO;
        fail("sync");
    }
    int fd = fd_;
    // Cleared before closing, so discard cannot close the same number again after it may have been
    // reused.
    fd_ = -1;
    // Some file systems report a delayed write error only at close, so it counts as a failure.
    if (::close(fd) != 0 && !failed_) fail("close");
    if (!failed_) {
        if (g_writeFault == FileUtils::WriteFault::Rename) {
            errno = EIO;
            fail("rename");
        } else if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
            fail("rename");
        }
    }
    if (failed_) {
        removeTemporary();
        return false;
    }
    // The temporary name no longer exists after the rename; clearing it leaves removeTemporary
    // with only the claim to release.
    tempPath_.clear();
    removeTemporary();
    // Makes the rename itself durable; the data is already safe, so a failure here changes nothing.
    std::string directory = std::filesystem::path(path_).parent_path().string();
    int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Can be called repeatedly. Setting failed_ directly skips the log, since abandoning a write is
// not an error.
void AtomicFileWriter::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    removeTemporary();
    failed_ = true;
}

// Handles the file and the claim separately, since either may already be gone: a commit clears
// only the path, and a constructor that stopped early has neither.
void AtomicFileWriter::removeTemporary() {
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    // Released only once the file is gone, so the sweep never takes a file still being written.
    if (!tempKey_.empty()) {
        HeldTemporaries& held = heldTemporaries();
        std::lock_guard<std::mutex> lock(held.mutex);
        held.keys.erase(tempKey_);
        tempKey_.clear();
    }
}

}  // namespace engine
