#pragma once

#include <string>
#include <vector>

#include "app/cppCallback.h"
#include "engine/ui/EditBox.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class MenuItem;
}
namespace orn {
class OrnASObject;
class GameError;
}  // namespace orn

// The password page of the settings tab: sets the account's first password or changes it. Only the
// digest of each password is sent; the reply's new credential is kept in the game state and, for the
// account bound to this device, stored protected.
//
// A player with an outside sign-in and no password may be forced to set one: the page then locks the
// tab bar and the head bar (the game state's tabSwitchLocked) and cannot be closed until a password
// has been set. It never leaves the lock behind: a failed reply keeps the page open, and a page that
// locked the bar and goes away unlocks it.
class GamePasswordSetViewController : public CustomerLayer, public engine::EditBoxDelegate {
public:
    enum Mode { kSetMode = 0, kChangeMode = 1 };
    enum Tag { kCancelTag = 2, kOkTag = 1, kSetBackgroundTag = 10, kChangeBackgroundTag = 11 };
    static constexpr int kMaxPasswordBytes = 12;
    static constexpr int kMinPasswordBytes = 6;

    CUSTOMER_LAYER_CREATE(GamePasswordSetViewController)
    GamePasswordSetViewController();
    ~GamePasswordSetViewController() override;
    bool init() override;

    // Chooses the mode from the host player's "passwordChangeTime" and arranges the fields.
    void refreshView();
    // OK is enabled while every field of the mode holds 1 to 12 bytes.
    void checkOkBtn();
    // The input rules; each refusal is a message whose OK shows the fields again.
    bool checkInputPwd();
    void setPassword();
    void modifyPassword();
    void menuCallback(engine::Object* sender);
    // A rule message's OK: the fields come back.
    void dialogBtnClik(int button);
    // Does nothing while the tab bar is locked.
    void closeCurLayer() override;

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    int getMode() const { return mode_; }
    // True when this page locked the tab bar and has not unlocked it yet.
    bool isForcing() const { return forcing_; }
    engine::EditBox* getCurrentField() const { return currentField_; }
    engine::EditBox* getNewField() const { return newField_; }
    engine::EditBox* getConfirmField() const { return confirmField_; }
    engine::MenuItem* getOkButton() const { return okButton_; }

private:
    engine::EditBox* makeField();
    std::vector<engine::EditBox*> fields() const;
    void showFields(bool shown);
    void refuse(const char* key, const char* text);
    void send(const std::string& current);

    int mode_ = kSetMode;
    bool forcing_ = false;
    engine::EditBox* currentField_ = nullptr;  // children; the current password in change mode only
    engine::EditBox* newField_ = nullptr;
    engine::EditBox* confirmField_ = nullptr;
    engine::MenuItem* okButton_ = nullptr;
    callback_proxy<GamePasswordSetViewController> success_;
    callback_proxy<GamePasswordSetViewController> failure_;
};
