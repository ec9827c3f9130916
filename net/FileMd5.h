#pragma once

#include <string>

// The MD5 of a file's bytes, read in blocks of 1,024, as 32 lower-case hexadecimal digits; "" when the
// file cannot be opened or read.
std::string file_md5(const std::string& path);

namespace netutil {
// Creates every missing directory along `name` (its last part is the file) below `base`, which ends
// in "/"; true when they all exist afterwards.
bool makeDirectoriesFor(const std::string& base, const std::string& name, unsigned mode = 0755);
}  // namespace netutil
