#include "ui/movieclip/MovieClipStageLoader.h"

#include <memory>

#include "engine/base/Log.h"
#include "ui/movieclip/QFXMovieClipStage.h"

engine::Node* MovieClipStageLoader::loadStage(const std::string& aniPath, engine::Texture2D* texture) {
    if (aniPath.empty()) {
        engine::log(engine::LogLevel::Error, "movie clip: no ANI file to load");
        return nullptr;
    }
    QFXStreamDataFromFile stream(aniPath);
    if (!stream.isLoaded()) {
        engine::logLine(engine::LogLevel::Error, "movie clip " + aniPath + ": cannot read the file");
        engine::FileUtils::getInstance().noteUnloadableFile(aniPath, "cannot read the file");
        return nullptr;
    }
    // Shared: the engine's cache holds the texture too.
    return QFXMovieClipStage::createWithANIAndTexture(&stream, texture, true, aniPath);
}

void registerMovieClipStageLoader() {
    QFResourceCenter::setStageLoader(std::make_shared<MovieClipStageLoader>());
}
