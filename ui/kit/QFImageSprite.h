#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Sprite.h"

// A sprite that shows a placeholder (or the image, when it can load at once) and swaps in the image
// the resource centre hands it. Only the latest request counts: an answer to an older one is ignored.
// A failed answer (an error, or a search that found no file) keeps the current picture.
class QFImageSprite : public engine::Sprite {
public:
    using Done = std::function<void(const std::string& path, int error)>;
    // The one call that fetches a file; by default QFResourceCenter::loadResource. Tests install one
    // that answers later. Null restores the default.
    using Loader = std::function<void(const std::string& name, int mode, const Done& done)>;
    static void setLoader(Loader loader);

    // Calls `function` with the sprite when the image has arrived.
    static QFImageSprite* create(const std::string& image, const std::string& placeholder,
                                 std::function<void(QFImageSprite*)> function);
    // Scaled to width x height when the image arrives (a factor only where both sizes are above 0).
    static QFImageSprite* create(const std::string& image, float width, float height);

    bool initWithImage(const std::string& image, const std::string& placeholder,
                       std::function<void(QFImageSprite*)> function);
    // Another image for this sprite, scaled to the stored target size; no function is called.
    void setImage(const std::string& image);

    int getRequestSerial() const { return requestSerial_; }

private:
    void request(const std::string& image, int mode, bool callFunction);
    void arrived(int serial, bool callFunction, const std::string& path, int error);
    void applyTargetSize();

    float targetWidth_ = 0;
    float targetHeight_ = 0;
    int requestSerial_ = 0;
    std::function<void(QFImageSprite*)> function_;
    // Expires with the sprite, so a late answer finds nothing to change.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
