#pragma once

#include <string>

#include "app/cppCallback.h"
#include "engine/ui/Control.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class ControlButton;
}

// The login chooser of a player with no stored login: up to four stacked buttons (new player,
// user-name login, back to the server list, outside sign-in). It opens the starting-hero choice over
// itself at once, so its own buttons are reached only once that choice has gone.
class ChooseLoginView : public CustomerLayer {
public:
    enum ButtonTag { kNewPlayerTag = 1, kUserNameTag = 2, kServerListTag = 4, kFacebookTag = 5 };

    CUSTOMER_LAYER_CREATE(ChooseLoginView)
    ChooseLoginView();
    ~ChooseLoginView() override;
    bool init() override;

    // The start-up screen shows the new-player button for an open server and the server-list button
    // while its server-list flag is set; refreshPosition then stacks the visible ones.
    void setNewPlayerButtonVisible(bool visible);
    void setBackButtonVisible(bool visible);
    bool isNewPlayerButtonVisible() const;
    bool isBackButtonVisible() const;
    void refreshPosition();

    // Adds the starting-hero choice over the chooser (also on "TUTO_ENTER_SELECT_HERO").
    void enterCreateView(engine::Object* sender = nullptr);
    // Adds the login form in mode 2.
    void enterPasswordView();
    void facebookLogin();
    // On "EVENT_FACEBOOK_GETUSERID_SUCC": looks the outside account up, once per Facebook press.
    void onFacebookLoginSucc(engine::Object* sender);
    void menuCallback(engine::Object* sender, engine::ControlEvent event);

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    engine::ControlButton* getButton(int tag) const;
    bool isFacebookRequested() const { return facebookRequested_; }

private:
    engine::ControlButton* makeButton(int tag, const char* key, const char* text);
    void startFightLesson();

    engine::ControlButton* newPlayer_ = nullptr;  // children
    engine::ControlButton* userName_ = nullptr;
    engine::ControlButton* serverList_ = nullptr;
    engine::ControlButton* facebook_ = nullptr;
    bool facebookRequested_ = false;
    callback_proxy<ChooseLoginView> success_;
    callback_proxy<ChooseLoginView> failure_;
};
