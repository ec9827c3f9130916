#pragma once

#include <string>

#include "app/CommonMessagePresenter.h"

class RiLoTopLayer;

// The kit's side of GameData's common messages: dialogs become CommonInfoDialogs on the main scene's
// dialog or window layer (request.layer), at request.zOrder and request.touchPriority; toasts go to
// the top layer in the scene (logged when there is none).
class ScreenKitPresenter : public CommonMessagePresenter {
public:
    void showDialog(const CommonDialogRequest& request) override;
    void showToast(const std::string& text, int flag) override;

    // The top layer registers while it is in the scene.
    void setTopLayer(RiLoTopLayer* layer, bool present);
    RiLoTopLayer* getTopLayer() const { return topLayer_; }

private:
    RiLoTopLayer* topLayer_ = nullptr;  // not owned
};

// The process's presenter.
ScreenKitPresenter& screenKitPresenter();

// Start-up of the screen kit: installs its presenter in GameData. Called by the library's launch
// path and by the screen tests.
void registerScreenKit();
