/*
 * Connects GameData's messages to the screen: registerScreenKit installs the one presenter, which
 * puts dialogs on a layer GameData points to and passes toasts to the registered top layer.
 */
#include "ui/kit/ScreenKit.h"

#include "app/GameData.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "ui/kit/CommonInfoDialog.h"
#include "ui/kit/RiLoTopLayer.h"

ScreenKitPresenter& screenKitPresenter() {
    static ScreenKitPresenter presenter;
    return presenter;
}

void registerScreenKit() {
    GameData::getInstance()->setMessagePresenter(&screenKitPresenter());
}

void ScreenKitPresenter::showDialog(const CommonDialogRequest& request) {
    GameData* game = GameData::getInstance();
    engine::Node* parent =
        request.layer == CommonDialogRequest::Layer::Window ? game->windowLayer : game->dialogLayer;
    // With the layer unset the message is logged and dropped, not kept for later.
    if (!parent) {
        engine::log(engine::LogLevel::Warning, "message with no layer to show it on: %s",
                    request.text.c_str());
        return;
    }
    CommonInfoDialog* dialog = CommonInfoDialog::create(request.touchPriority);
    if (!dialog) return;
    dialog->initWithRequest(request);
    parent->addChild(dialog, request.zOrder);
}

void ScreenKitPresenter::showToast(const std::string& text, int flag) {
    if (!topLayer_) {
        engine::log(engine::LogLevel::Info, "toast with no top layer: %s", text.c_str());
        return;
    }
    topLayer_->addShowPiao(text, flag);
}

void ScreenKitPresenter::setTopLayer(RiLoTopLayer* layer, bool present) {
    // Only the registered layer can clear the entry. If a new layer registers before the old one
    // exits, the old one's call leaves the new one in place.
    if (present)
        topLayer_ = layer;
    else if (topLayer_ == layer)
        topLayer_ = nullptr;
}
