/*
 * Starts a sprite with a picture that is available at once, then asks a replaceable loader for the
 * wanted file and swaps the texture in when the answer comes. Each request raises a serial number
 * that its callback carries back to arrived, which compares it with the current one. The request
 * made at creation ends in the stored function, while those from setImage end in the stored target
 * size.
 */
#include "ui/kit/QFImageSprite.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "net/QFResourceCenter.h"

namespace {

// An empty function is the normal state and sends requests to the resource centre.
QFImageSprite::Loader& loader() {
    static QFImageSprite::Loader instance;
    return instance;
}

void loadThroughResourceCentre(const std::string& name, int mode, const QFImageSprite::Done& done) {
    QFResourceCenter::sharedInstance()->loadResource(
        name, mode, [done](const std::string& path, int error, bool) { done(path, error); }, nullptr);
}

engine::Texture2D* textureNow(const std::string& file) {
    const std::string path = engine::FileUtils::getInstance().fullPathForFilename(file);
    return path.empty() ? nullptr : engine::TextureCache::getInstance().addImage(path);
}

}  // namespace

void QFImageSprite::setLoader(Loader replacement) {
    loader() = std::move(replacement);
}

QFImageSprite* QFImageSprite::create(const std::string& image, const std::string& placeholder,
                                     std::function<void(QFImageSprite*)> function) {
    return engine::createObjectWith<QFImageSprite>(&QFImageSprite::initWithImage, image, placeholder,
                                                   std::move(function));
}

QFImageSprite* QFImageSprite::create(const std::string& image, float width, float height) {
    auto scale = [width, height](QFImageSprite* sprite) {
        sprite->targetWidth_ = width;
        sprite->targetHeight_ = height;
        sprite->applyTargetSize();
    };
    QFImageSprite* sprite = create(image, std::string(), scale);
    if (sprite) {
        // The answer may have come inside create or may still be on its way. Setting the size here
        // scales the picture shown now and stores the target for later setImage calls.
        sprite->targetWidth_ = width;
        sprite->targetHeight_ = height;
        sprite->applyTargetSize();
    }
    return sprite;
}

bool QFImageSprite::initWithImage(const std::string& image, const std::string& placeholder,
                                  std::function<void(QFImageSprite*)> function) {
    if (!placeholder.empty()) {
        engine::Texture2D* texture = textureNow(placeholder);
        if (!texture ||
            !initWithTexture(texture, engine::Rect(engine::Point(), texture->getContentSize()), false))
            return false;
    } else if (engine::Texture2D* texture = image.empty() ? nullptr : textureNow(image)) {
        if (!initWithTexture(texture, engine::Rect(engine::Point(), texture->getContentSize()), false))
            return false;
    } else if (!init()) {
        return false;
    }
    // Stored before the request, since an answer inside the call already runs it.
    function_ = std::move(function);
    if (!image.empty()) request(image, 1, true);
    return true;
}

void QFImageSprite::setImage(const std::string& image) {
    request(image, 0, false);
}

void QFImageSprite::request(const std::string& image, int mode, bool callFunction) {
    // Raised before asking: the default loader answers inside the call.
    const int serial = ++requestSerial_;
    std::weak_ptr<int> alive = alive_;
    Done done = [this, alive, serial, callFunction](const std::string& path, int error) {
        // Must come before any use of this, which may point to a destroyed sprite.
        if (alive.expired()) return;
        arrived(serial, callFunction, path, error);
    };
    if (loader())
        loader()(image, mode, done);
    else
        loadThroughResourceCentre(image, mode, done);
}

void QFImageSprite::arrived(int serial, bool callFunction, const std::string& path, int error) {
    // If B is requested as number 2 while A, number 1, is still loading, A's answer carries 1 and
    // is dropped.
    if (serial != requestSerial_) return;
    // The function called below may remove the sprite from its parent; this reference keeps it
    // alive until the method returns.
    engine::Retained<QFImageSprite> keep(this);
    if (error != 0 || path.empty()) {
        engine::log(engine::LogLevel::Warning, "QFImageSprite: no file for the image (error %d)", error);
        return;
    }
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(path);
    if (!texture) {
        engine::log(engine::LogLevel::Warning, "QFImageSprite Texutre is NULL %s", path.c_str());
        return;
    }
    setTexture(texture);
    // The old rectangle belongs to the earlier picture. It is replaced before any scaling, because
    // applyTargetSize divides by the content size.
    setTextureRect(engine::Rect(engine::Point(), texture->getContentSize()));
    if (callFunction) {
        if (function_) function_(this);
    } else {
        applyTargetSize();
    }
}

void QFImageSprite::applyTargetSize() {
    const engine::Size size = getContentSize();
    // A target of 100 for a picture 200 wide gives 0.5. The content size does not include the
    // scale, so repeated calls do not add up.
    if (size.width > 0 && targetWidth_ > 0) setScaleX(targetWidth_ / size.width);
    if (size.height > 0 && targetHeight_ > 0) setScaleY(targetHeight_ / size.height);
}
