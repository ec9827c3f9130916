#pragma once

// Clip packages from readable JSON sources (see README.md): the model, the ".ani" writer, the
// zipped form and a text dump of what the game's reader loads.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/picture/Picture.h"

class QFXMovieClipStage;

namespace anipack {

struct Vertex {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};
struct Quad {
    uint8_t mcolor[4] = {255, 255, 255, 255};
    uint8_t acolor[4] = {0, 0, 0, 0};
    Vertex v[4];  // top-left, bottom-left, top-right, bottom-right
};
struct Ref {
    int frame = 0;
    int event = 0;
    float box[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
struct Clip {
    std::string name;
    std::vector<Ref> refs;
    std::vector<std::vector<Quad>> frames;
};
struct Event {
    std::string name;  // as stored, "EVENT_CONTINUE:" prefix included
    std::string data;
    int width = 0, height = 0;
};
struct File {
    std::string name;
    std::vector<uint8_t> bytes;
};

enum class TextureMode { None, Paired, Embedded, Both, Zip };

struct Package {
    int version = 2;
    int frameRate = 24;
    std::vector<Event> events;
    std::vector<Clip> clips;
    std::vector<File> files;
    TextureMode mode = TextureMode::None;
    std::string embeddedName = "texture.png";  // the name stored with an embedded atlas
    std::string pairedFile;                    // the file written beside the ".ani"
    picture::Canvas atlas;
};

// `baseDir` resolves picture and file sources named by path.
bool parseSource(const std::string& json, const std::string& baseDir, Package& out, std::string& error);
bool readSourceFile(const std::string& path, Package& out, std::string& error);

// The ".ani" bytes; `withTexture` embeds the atlas (version 2).
bool encodeAni(const Package& package, bool withTexture, std::vector<uint8_t>& out, std::string& error);
// A zip of stored entries (deterministic: fixed times, given order).
std::vector<uint8_t> encodeZip(const std::vector<File>& entries);
// The atlas as PNG bytes.
bool encodeAtlas(const Package& package, std::vector<uint8_t>& out, std::string& error);
// Writes the package at `outPath` (and the paired texture beside it), atomically.
bool writePackage(const Package& package, const std::string& outPath, std::string& error);

// What the game's reader loads, as text: from a loaded stage, and from a source model as the
// format will carry it.
std::string dumpStage(const QFXMovieClipStage& stage);
std::string dumpPackage(const Package& package);
// Loads a written package (".ani" or zip) and dumps it; false with `error` when it does not load.
bool dumpFile(const std::string& path, std::string& out, std::string& error);

}  // namespace anipack
