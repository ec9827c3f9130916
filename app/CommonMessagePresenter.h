#pragma once

#include <functional>
#include <string>

#include "engine/base/Object.h"

// Which buttons the common message dialog shows: 1 one centred OK, 2 OK and Cancel, 4 OK and Back;
// any other value shows as 1. A press delivers 1 for OK, 0 for Cancel or Back.
enum COMMON_INFO_DIALOG_STYLE {
    COMMON_INFO_DIALOG_STYLE_OK = 1,
    COMMON_INFO_DIALOG_STYLE_OK_CANCEL = 2,
    COMMON_INFO_DIALOG_STYLE_OK_BACK = 4,
};

// A member of the dialog's target that receives the pressed button's index.
using SEL_DialogHandler = void (engine::Object::*)(int);
#define dialog_selector(SEL) static_cast<SEL_DialogHandler>(&SEL)

// Everything the common message dialog is made from. The game state fills it; the presenter builds
// the dialog. The title is accepted and never shown.
struct CommonDialogRequest {
    static constexpr int kDialogPriority = -2201000;
    static constexpr int kNetworkErrorPriority = -100001000;
    static constexpr int kNetworkErrorZOrder = 100001000;

    enum class Layer {
        Dialog,  // the main scene's dialog layer
        Window,  // the main scene's window layer
    };

    std::string title;
    std::string text;
    // At most one handler is set: the target's member, else the function.
    engine::Object* target = nullptr;  // not owned
    SEL_DialogHandler selector = nullptr;
    std::function<void(int)> function;
    // Posted once through the engine's notification centre after the press; empty for none.
    std::string notificationName;
    int style = COMMON_INFO_DIALOG_STYLE_OK;
    // The dialog whose press ends the application.
    bool quitOnClose = false;
    int touchPriority = kDialogPriority;
    Layer layer = Layer::Dialog;
    int zOrder = 0;
};

// Shows what the game state's message operations ask for. app/ cannot reach the screen kit, so the
// kit implements this with its dialog and the top layer's toast, and tests install a recorder.
class CommonMessagePresenter {
public:
    virtual ~CommonMessagePresenter() = default;
    virtual void showDialog(const CommonDialogRequest& request) = 0;
    // A floating toast; flag 0 draws it orange, anything else yellow.
    virtual void showToast(const std::string& text, int flag) = 0;
};
