#pragma once

#include <string>

#include "net/QFResourceCenter.h"

// The resource centre's stage loader: an ANI file (with the texture the centre found, or the
// embedded one when it found none) into a shared, autoreleased QFXMovieClipStage.
class MovieClipStageLoader : public QFResourceCenter::StageLoader {
public:
    engine::Node* loadStage(const std::string& aniPath, engine::Texture2D* texture) override;
};

// Installs the loader in the resource centre; the host's start-up calls it once, tests in SetUp
// (and reset the centre's loader to null in TearDown).
void registerMovieClipStageLoader();
