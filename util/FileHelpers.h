#pragma once

#include <cstddef>
#include <string>

// Files of the game save directory (the writable directory ZURManager records at launch). Relative
// names are joined to it with "/". Every write goes through the engine's one atomic write, so a
// failure leaves the old file as it was and answers false. Before launch (no save directory) every
// call fails.

// The whole file, as text up to its first zero byte; deciphered with btea first when `enciphered`.
// "" for a missing or empty file and for a block that does not decipher.
std::string readBteaFile(const std::string& path, bool enciphered);
// Writes the text, enciphered with btea when `encipher`; the result of the write.
bool saveBteaFile(const std::string& path, const std::string& text, bool encipher);
// Makes the directories of the name, then replaces the file with the bytes.
bool quillfen_SaveFile(const std::string& name, const void* bytes, std::size_t length);
// Creates, in walk order and with mode 0751, every missing directory of a relative name; true when
// they all exist afterwards. A name without "/" needs none.
bool createDirForFile(const std::string& name);
// The whole file (relative names under the save directory) as a new block the caller frees with
// delete[], and its length; null and 0 when it cannot be read.
unsigned char* quillfen_ReadFile(const std::string& name, std::size_t* outLength);

// Copies "assets/" + name out of the package to directory + "/" + name, making the name's
// directories under the save directory first.
bool copyDataFromApkToSdCard(const char* name, const std::string& directory);
// True for "/..." and for package names ("assets/...").
bool isAbsolutePath(const std::string& path);
