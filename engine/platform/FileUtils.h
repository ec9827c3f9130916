#pragma once

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Finds and reads the game's files.
//
// Resolution of a name:
//  1. The file-name lookup dictionary may replace the name (see loadFilenameLookupDictionaryFromFile).
//  2. An absolute name ("/...") passes unchanged.
//  3. A name beginning with "assets/" is served from the package directory, without search.
//  4. Otherwise each search path is tried in order and, within one, each entry of the resolution order
//     before the bare name: search path + resolution directory + name. The first regular file wins.
//     A relative search path (the default one is "") lies under the package directory.
// The full path of a hit is cached until the search paths, the resolution order, the package directory
// or the lookup dictionary change, or the file goes away. Misses are never cached, so a file that
// appears later is found.
//
// Thread-safe; the atomic writers below serve worker threads too.
class FileUtils {
public:
    static FileUtils& getInstance();
    // Back to the start-up state: no writable path, package "", search paths [""], no resolution order,
    // empty lookup dictionary, pop-up on.
    static void resetInstance();

    // The writable directory, always spelled with a trailing '/'. Setting it sweeps it (see
    // removeStaleTemporaryFiles).
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // The package directory (what an installed app carries), spelled with a trailing '/'.
    std::string getPackagePath() const;
    void setPackagePath(const std::string& path);

    std::vector<std::string> getSearchPaths() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);

    std::vector<std::string> getSearchResolutionsOrder() const;
    void setSearchResolutionsOrder(const std::vector<std::string>& order);

    // Lookup list format: an XML property list whose root dictionary holds
    //   "filenames": a dictionary mapping a requested name to the name opened in its place (strings);
    //   "metadata" (optional): a dictionary with "version", which must be 1 when present.
    // Other keys are ignored. On failure the previous dictionary stays and the answer is false.
    bool loadFilenameLookupDictionaryFromFile(const std::string& filename);
    void setFilenameLookupDictionary(const std::unordered_map<std::string, std::string>& lookup);
    // The name the lookup dictionary gives for `filename` (itself when absent).
    std::string getNewFilename(const std::string& filename) const;

    // The full path of the file, or "" when it exists nowhere.
    std::string fullPathForFilename(const std::string& filename);
    bool isFileExist(const std::string& filename);
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // Forgets every cached full path (for callers that replace files behind the engine's back).
    void purgeCachedEntries();

    // The whole file, or nothing when it cannot be found or read (logged while the pop-up is on).
    std::optional<std::vector<unsigned char>> getFileData(const std::string& filename);
    std::optional<std::string> getStringFromFile(const std::string& filename);

    // Resources (images, atlases, fonts) that a loader could not load, each name once in the order of
    // its first failure with the first reason; the host lists them in its summary.
    struct UnloadableFile {
        std::string name;
        std::string reason;
    };
    void noteUnloadableFile(const std::string& name, const std::string& reason);
    std::vector<UnloadableFile> getUnloadableFiles() const;

    // The "file not found" pop-up: here a log line for each file that cannot be read.
    void setPopupNotify(bool enabled);
    bool isPopupNotify() const;

    // The one atomic write: a temporary file in the same directory, written, flushed to disk and renamed
    // over `path`. On failure the old file stays, the temporary file is removed and the answer is false.
    // The directory must exist; `path` is taken as given (callers join it with the writable path).
    // The temporary file is "<path>.tmp-<n>", n the lowest number that no other open writer of the same
    // file in this process holds (0 unless two write it at once). A write killed midway leaves that
    // file, and the next write of `path` replaces it.
    static bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                                    mode_t mode = 0644);
    static bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0644);

    // Removes the temporary files that killed atomic writes left in `directory` and its folders (16
    // levels deep; links are not followed): regular files named "<name>.tmp-" and one to six letters or
    // digits (earlier builds used six random ones), except those of writers open in this process. A folder
    // that cannot be listed or a file that cannot be removed is logged once and skipped. Answers the number
    // removed.
    static std::size_t removeStaleTemporaryFiles(const std::string& directory);

    // Tests make the next atomic writes fail at one stage (root ignores file permissions).
    enum class WriteFault { None, Open, Write, Sync, Rename };
    static void setWriteFaultForTesting(WriteFault fault);

private:
    FileUtils();
    void resetLocked();
    std::string resolveLocked(const std::string& filename) const;
    std::string searchRootLocked(const std::string& searchPath) const;

    mutable std::mutex mutex_;
    std::string writablePath_;
    std::string packagePath_;
    std::vector<std::string> searchPaths_;
    std::vector<std::string> resolutionsOrder_;
    std::unordered_map<std::string, std::string> lookup_;
    std::unordered_map<std::string, std::string> fullPathCache_;
    bool popupNotify_ = true;
    std::vector<UnloadableFile> unloadable_;
};

// Streaming form of the atomic write: the new contents go to a temporary file beside `path` (named as
// above; it keeps its own name while open) and replace the old file only on commit. Dropped without
// commit, it removes the temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path, mode_t mode = 0644);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once anything has failed; later writes do nothing.
    bool good() const { return fd_ >= 0 && !failed_; }
    bool write(const void* data, std::size_t size);
    // Flushes, syncs and renames; false (and the old file untouched) when any step failed.
    bool commit();
    // Gives up: the temporary file is removed, the old file untouched.
    void discard();

private:
    void fail(const char* step);
    void removeTemporary();

    std::string path_;
    std::string tempPath_;
    std::string tempKey_;  // this writer's claim on its temporary file name
    mode_t mode_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace engine
