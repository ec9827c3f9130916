/*
 * Captures the running scene as an image file, and looks up textures through the engine cache. A
 * capture goes through an offscreen target, an encoder and the save-file helper in turn. Each step
 * that can fail returns "" at once, so the helper gets bytes only after the encoding has
 * succeeded.
 */
#include "util/ScreenImage.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "platform/ZURManager.h"
#include "util/FileHelpers.h"
#include "util/JpegWriter.h"

namespace {
constexpr int kJpegQuality = 90;
}

engine::Texture2D* vornGetTexture(const std::string& path) {
    return engine::TextureCache::getInstance().addImage(path);
}

std::string saveScreenImage(const engine::Rect& rect, const std::string& name, bool asPng) {
    const std::string& saveDirectory = ZURManager::getInstance()->getGameSavePath();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (saveDirectory.empty() || !scene || name.empty()) return "";

    engine::RenderTexture* target = engine::RenderTexture::create(rect.size.width, rect.size.height);
    if (!target) return "";
    const engine::Point position = scene->getPosition();
    // The scene itself is moved so that the rectangle's corner falls on the target's origin: with
    // the scene at (0, 0) and an origin of (100, 50), it is drawn at (-100, -50). The saved
    // position must go back before any later return, or the live scene would stay shifted.
    scene->setPosition(engine::Point(position.x - rect.origin.x, position.y - rect.origin.y));
    target->beginWithClear(0, 0, 0, 0);
    scene->visit();
    target->end();
    scene->setPosition(position);
    engine::Image* image = target->newImage();
    if (!image) return "";

    std::vector<unsigned char> bytes;
    bool encoded;
    if (asPng) {
        std::string error;
        encoded = engine::encodePng(image->getData(), image->getWidth(), image->getHeight(), bytes, error);
        if (!encoded) engine::log(engine::LogLevel::Error, "saveScreenImage: %s", error.c_str());
    } else {
        encoded =
            encodeJpeg(image->getData(), image->getWidth(), image->getHeight(), true, kJpegQuality, &bytes);
    }
    if (!encoded) return "";

    // Only the last extension is replaced: "shot.final.jpg" saved as PNG becomes "shot.final.png".
    const std::size_t dot = name.rfind('.');
    const std::string file =
        (dot == std::string::npos ? name : name.substr(0, dot)) + (asPng ? ".png" : ".jpg");
    if (!quillfen_SaveFile(file, bytes.data(), bytes.size())) return "";
    return saveDirectory + "/" + file;
}
