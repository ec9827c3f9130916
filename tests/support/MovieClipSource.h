#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QFXMovieClipStage;

namespace testing_support {

// The bytes tools/anipack writes for an inline JSON source (see assets/src/ani/README.md);
// `withTexture` embeds the atlas. Adds a test failure when the source does not parse.
std::vector<uint8_t> aniBytesFromSource(const std::string& json, bool withTexture = true);
// A stage loaded by the game's reader from those bytes (autoreleased; null when it does not load).
QFXMovieClipStage* stageFromSource(const std::string& json, const std::string& key = "inline.ani");
QFXMovieClipStage* stageFromBytes(const std::vector<uint8_t>& bytes, const std::string& key = "inline.ani");

}  // namespace testing_support
