#pragma once

// PLACEHOLDER: stands in for the login chooser until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and builds the real class under the name.
// It shows its class name and creates an account at once with the first selectable starting hero.

#include <string>

#include "app/cppCallback.h"
#include "ui/kit/CustomerLayer.h"

class ChooseLoginView : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(ChooseLoginView)
    ChooseLoginView();
    ~ChooseLoginView() override;
    bool init() override;

    void setNewPlayerButtonVisible(bool visible) { newPlayerVisible_ = visible; }
    void setBackButtonVisible(bool visible) { backVisible_ = visible; }
    bool isNewPlayerButtonVisible() const { return newPlayerVisible_; }
    bool isBackButtonVisible() const { return backVisible_; }
    void refreshPosition() {}
    // Sends "PlayerAction.createPlayerWithHero" for the first hero row with "select" 1.
    void enterCreateView();

    void onCreated(orn::OrnASObject* reply, std::string action);
    void onCreateFailed(orn::GameError* error, std::string action);

private:
    bool newPlayerVisible_ = false;
    bool backVisible_ = false;
    callback_proxy<ChooseLoginView> success_;
    callback_proxy<ChooseLoginView> failure_;
};
