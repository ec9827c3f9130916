/*
 * Builds a zip archive in a string by giving minizip a set of file callbacks that work on memory.
 * zipArchive owns one Memory and passes its address as the opaque pointer, through which the
 * callbacks share the bytes and the current position. The archive is complete only after zipClose
 * has written its directory, so the bytes are taken after that call.
 */
#include "tools/pdgen/ZipWriter.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace pdgen {

namespace {

// minizip's file functions over a string.
struct Memory {
    std::string bytes;
    ZPOS64_T position = 0;
};

// The name and mode are ignored; any non-null result tells minizip that the open succeeded.
voidpf openMemory(voidpf opaque, const void*, int) {
    return opaque;
}

uLong readMemory(voidpf opaque, voidpf, void* buffer, uLong size) {
    auto* m = static_cast<Memory*>(opaque);
    if (m->position >= m->bytes.size()) return 0;
    const uLong n = static_cast<uLong>(std::min<ZPOS64_T>(size, m->bytes.size() - m->position));
    std::memcpy(buffer, m->bytes.data() + m->position, n);
    m->position += n;
    return n;
}

uLong writeMemory(voidpf opaque, voidpf, const void* buffer, uLong size) {
    auto* m = static_cast<Memory*>(opaque);
    // Writes may land inside existing bytes, because minizip goes back to an entry's header to
    // fill in its checksum and sizes. With 10 bytes held and position 8, a write of 4 grows the
    // string to 12 and replaces bytes 8 and 9.
    if (m->position + size > m->bytes.size()) m->bytes.resize(static_cast<std::size_t>(m->position + size));
    std::memcpy(&m->bytes[static_cast<std::size_t>(m->position)], buffer, size);
    m->position += size;
    return size;
}

ZPOS64_T tellMemory(voidpf opaque, voidpf) {
    return static_cast<Memory*>(opaque)->position;
}

long seekMemory(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    auto* m = static_cast<Memory*>(opaque);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = m->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = m->bytes.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    m->position = base + offset;
    return 0;
}

// Nothing to free: the Memory belongs to zipArchive, which still reads it after the close.
int closeMemory(voidpf, voidpf) {
    return 0;
}

int errorMemory(voidpf, voidpf) {
    return 0;
}

}  // namespace

std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    Memory memory;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openMemory;
    functions.zread_file = readMemory;
    functions.zwrite_file = writeMemory;
    functions.ztell64_file = tellMemory;
    functions.zseek64_file = seekMemory;
    functions.zclose_file = closeMemory;
    functions.zerror_file = errorMemory;
    functions.opaque = &memory;

    zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
    if (zip == nullptr) return {};
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        // Zeroed for each entry, so no clock value enters the archive.
        zip_fileinfo info{};
        // Once a step fails, ok short-circuits the remaining calls for this and later entries.
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands on the left so that it runs even after a failure and frees minizip's state;
    // with ok first it would be skipped.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok ? memory.bytes : std::string();
}

}  // namespace pdgen
