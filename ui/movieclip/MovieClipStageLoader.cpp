/*
 * Builds a movie clip stage from an ANI file and attaches a QFXPyroOb to it before returning it.
 * An empty path, an unreadable file or a stage that cannot be made each yields null; only the
 * unreadable file is also noted with FileUtils here.
 */
#include "ui/movieclip/MovieClipStageLoader.h"

#include <memory>

#include "engine/base/Log.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/QFXPyroOb.h"

engine::Node* MovieClipStageLoader::loadStage(const std::string& aniPath, engine::Texture2D* texture) {
    if (aniPath.empty()) {
        engine::log(engine::LogLevel::Error, "movie clip: no ANI file to load");
        return nullptr;
    }
    // The stream is a local and is gone once this function returns.
    QFXStreamDataFromFile stream(aniPath);
    if (!stream.isLoaded()) {
        engine::logLine(engine::LogLevel::Error, "movie clip " + aniPath + ": cannot read the file");
        engine::FileUtils::getInstance().noteUnloadableFile(aniPath, "cannot read the file");
        return nullptr;
    }
    // Shared: the engine's cache holds the texture too.
    QFXMovieClipStage* stage = QFXMovieClipStage::createWithANIAndTexture(&stream, texture, true, aniPath);
    // The stages the centre loads play their "EVENT_PYRO" events as particle nodes.
    if (stage) stage->addMovieClipInstanceLifeOb(QFXPyroOb::create(stage));
    return stage;
}

void registerMovieClipStageLoader() {
    QFResourceCenter::setStageLoader(std::make_shared<MovieClipStageLoader>());
}
