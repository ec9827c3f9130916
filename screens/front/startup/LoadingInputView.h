#pragma once

#include <string>

#include "app/cppCallback.h"
#include "engine/ui/EditBox.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class MenuItem;
}

// The name form of the login routes. Mode 2 logs in with a user name and a password; mode 1 takes a
// player name (with a random-name button) and creates the account, which the starting-hero choice
// does through a hidden form. Replies go to the start-up screen.
class LoadingInputView : public CustomerLayer, public engine::EditBoxDelegate {
public:
    enum Mode { kCreateMode = 1, kLoginMode = 2 };
    enum ButtonTag { kOkTag = 1, kBackTag = 2, kRandomNameTag = 3 };

    CUSTOMER_LAYER_CREATE(LoadingInputView)
    LoadingInputView();
    ~LoadingInputView() override;

    // Builds the form of mode 1 or 2; false for any other mode.
    bool initWithType(int mode);
    // OK is enabled for a name of 1 to 8 bytes and, in mode 2, a password of 1 to 12 bytes.
    void checkOkBtn();
    // Sends the account creation with the chosen starting hero.
    void createPlayer(const std::string& name);
    void menuCallback(engine::Object* sender);
    // The failure dialog's button: the boxes come back.
    void dialogBtnClik(int button);

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    // The back key acts as Back while the form is shown.
    void keyBackClicked() override;

    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    int getMode() const { return mode_; }
    engine::EditBox* getNameBox() const { return nameBox_; }
    engine::EditBox* getPasswordBox() const { return passwordBox_; }
    engine::MenuItem* getOkButton() const { return okButton_; }
    bool isRandomNamePending() const { return randomNamePending_; }

private:
    engine::EditBox* makeBox(const engine::Point& at, const std::string& placeholder, int maxLength);
    void showBoxes(bool shown);
    void sendLogin();
    void askRandomName();
    // The reply's player, token and credential; false (nothing changed) without a player.
    bool takeAccount(orn::OrnASObject* reply);
    void showFailure(const std::string& message);

    int mode_ = 0;
    engine::EditBox* nameBox_ = nullptr;      // children
    engine::EditBox* passwordBox_ = nullptr;  // mode 2 only
    engine::MenuItem* okButton_ = nullptr;
    bool randomNamePending_ = false;
    bool storeLogin_ = true;
    callback_proxy<LoadingInputView> success_;
    callback_proxy<LoadingInputView> failure_;
};
