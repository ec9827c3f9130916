/*
 * Builds the waiting picture on top of the base layer's setup: it loads the package's stage,
 * centres a repeating clip on it and adds the stage as a child. A missing package or clip costs
 * only the picture.
 */
#include "ui/kit/LoadingView.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "net/QFResourceCenter.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {
constexpr const char* kPackage = "tools";
constexpr const char* kClip = "waiting";
}  // namespace

bool LoadingView::init() {
    if (!CustomerLayer::init()) return false;
    auto* stage =
        dynamic_cast<QFXMovieClipStage*>(QFResourceCenter::sharedInstance()->loadTaxAniNode(kPackage, true));
    if (!stage) {
        engine::log(engine::LogLevel::Warning, "waiting view: no \"%s\" package; touches are still held",
                    kPackage);
        // Returning true keeps the layer usable as a touch blocker; false would report the whole
        // view as failed.
        return true;
    }
    if (QFXMovieClipInstance* waiting = stage->createMovieClipInstanceByName(kClip)) {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        waiting->setRepeat(-1);
        waiting->setPosition(engine::Point(win.width / 2, win.height / 2));
        waiting->setTag(kWaitingTag);
    }
    addChild(stage);
    return true;
}
