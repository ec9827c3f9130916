#pragma once

#include <functional>
#include <string>

#include "app/CommonMessagePresenter.h"
#include "engine/base/Object.h"
#include "engine/scene/Label.h"
#include "ui/kit/CustomerLayer.h"

class MenuItemImageLabel1;

// The message box of the whole game: a dim layer, the box picture, the message (scrolling beyond 76
// points of height) and the buttons of its style. A press delivers 1 for OK, 0 for Cancel or Back,
// exactly once: the target's selector (else the function), then the notification, then the dialog
// closes. The dialog stays alive through the whole press, whatever the handler removes. The title is
// accepted and never shown; the back key does nothing here.
class CommonInfoDialog : public CustomerLayer {
public:
    enum ButtonTag { kLeftOkTag = 1, kCentreOkTag = 2, kRightTag = 3 };
    static constexpr float kMessageMaxHeight = 76;

    CUSTOMER_LAYER_CREATE(CommonInfoDialog)
    ~CommonInfoDialog() override;

    void initDialog(const std::string& title, const std::string& text, engine::Object* target,
                    SEL_DialogHandler selector, int style);
    void initDialog(const std::string& text, engine::Object* target, SEL_DialogHandler selector);
    void initDialog(const std::string& title, const std::string& text, engine::Object* target,
                    SEL_DialogHandler selector);
    void initDialog(const std::string& text, engine::Object* target, SEL_DialogHandler selector, int style);
    void initDialog(const std::string& text, std::function<void(int)> function, int style);
    void initDialog(const std::string& text, const std::string& notificationName, int style);
    // One OK, after whose press the application ends.
    void initWithCloseMessage(const std::string& text);
    // Every field of a presenter request (handler, notification, quit flag, style).
    void initWithRequest(const CommonDialogRequest& request);

    void setContentAlign(engine::TextHAlignment alignment);
    // Shows the buttons of the style: 2 and 4 left OK and right button (4 names it Back), else centre OK.
    void initBaseStyle();
    void menuCallback(engine::Object* sender);
    void btnPress(int result);

    int getStyle() const { return style_; }
    const std::string& getMessage() const { return message_; }
    engine::LabelTTF* getMessageLabel() const { return messageLabel_; }
    bool isQuitOnClose() const { return quitOnClose_ != 0; }

private:
    void build(const std::string& text);

    int quitOnClose_ = 0;
    engine::Object* target_ =
        nullptr;  // retained until the dialog goes, so a press never reaches a freed one
    SEL_DialogHandler selector_ = nullptr;
    engine::LabelTTF* messageLabel_ = nullptr;
    MenuItemImageLabel1* okCentreItem_ = nullptr;
    MenuItemImageLabel1* cancelItem_ = nullptr;
    MenuItemImageLabel1* okLeftItem_ = nullptr;
    int style_ = COMMON_INFO_DIALOG_STYLE_OK;
    std::function<void(int)> callback_;
    std::string notificationName_;
    bool webViewWasVisible_ = false;
    std::string message_;
    bool built_ = false;
    bool pressed_ = false;
};
