/*
 * Hashes a file's contents block by block and creates the directories a relative file name needs,
 * using POSIX calls directly. The functions share no state and report failure by their result
 * alone.
 */
#include "net/FileMd5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/Md5.h"

std::string file_md5(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    MD5_CTX context;
    MD5Init(&context);
    unsigned char block[1024];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        // A signal interrupted the read before it moved data, so the same read is repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::string();
        }
        if (got == 0) break;
        MD5Update(&context, block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    unsigned char digest[16];
    MD5Final(digest, &context);
    return md5HexOfDigest(digest);
}

namespace netutil {

bool makeDirectoriesFor(const std::string& base, const std::string& name, unsigned mode) {
    std::size_t slash = name.find('/');
    while (slash != std::string::npos) {
        const std::string directory = base + name.substr(0, slash);
        // EEXIST is also the answer when a plain file has that name, so the stat below must
        // confirm a directory.
        if (::mkdir(directory.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
        struct stat info {};
        if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
        slash = name.find('/', slash + 1);
    }
    return true;
}

}  // namespace netutil
