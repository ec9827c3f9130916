/*
 * Encodes an inline JSON clip source into bytes and hands such bytes to the stage reader, so that
 * a test can describe a clip in a string.
 */
#include "tests/support/MovieClipSource.h"

#include <gtest/gtest.h>

#include "tools/anipack/AniSource.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace testing_support {

std::vector<uint8_t> aniBytesFromSource(const std::string& json, bool withTexture) {
    anipack::Package package;
    std::string error;
    std::vector<uint8_t> bytes;
    // The atlas goes in when the caller asks for it, the package is version 2 or later and its
    // atlas has a width. A failure is reported without stopping the test, and the bytes are still
    // returned.
    if (!anipack::parseSource(json, RILO_SOURCE_DIR "/assets/src/ani", package, error) ||
        !anipack::encodeAni(package, withTexture && package.version >= 2 && package.atlas.width > 0, bytes,
                            error))
        ADD_FAILURE() << "inline clip source: " << error;
    return bytes;
}

QFXMovieClipStage* stageFromBytes(const std::vector<uint8_t>& bytes, const std::string& key) {
    QFXStreamData stream(bytes.data(), bytes.size());
    return QFXMovieClipStage::createWithANIAndTexture(&stream, nullptr, true, key);
}

QFXMovieClipStage* stageFromSource(const std::string& json, const std::string& key) {
    return stageFromBytes(aniBytesFromSource(json), key);
}

}  // namespace testing_support
