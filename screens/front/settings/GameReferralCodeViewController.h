#pragma once

#include <string>

#include "app/cppCallback.h"
#include "engine/ui/EditBox.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class LabelTTF;
class MenuItem;
class Sprite;
}  // namespace engine
namespace orn {
class OrnASObject;
class GameError;
}  // namespace orn

// The referral page: the player's own code, the referrer once named (or a field to name one, once),
// and the invitation rules in the web view.
class GameReferralCodeViewController : public CustomerLayer, public engine::EditBoxDelegate {
public:
    enum Tag { kCloseTag = 0, kOkTag = 1 };
    static constexpr int kMaxCodeLength = 12;

    CUSTOMER_LAYER_CREATE(GameReferralCodeViewController)
    GameReferralCodeViewController();
    ~GameReferralCodeViewController() override;
    bool init() override;

    // true shows the rules page (when there is an address), false closes the web view.
    void loadIntro(bool show);
    // Sends the field's code, with the web view closed while the request runs.
    void doRecommend();
    // The referrer in place of the field and OK.
    void showRecommend();
    // A reply message's OK: the rules page comes back.
    void dialogBtnClik(int button);
    void menuCallback(engine::Object* sender);

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    engine::EditBox* getCodeField() const { return codeField_; }
    engine::MenuItem* getOkButton() const { return okButton_; }
    engine::LabelTTF* getOwnCodeLabel() const { return ownCode_; }
    engine::LabelTTF* getReferrerLabel() const { return referrer_; }
    engine::Sprite* getReferrerBackground() const { return referrerBackground_; }

private:
    engine::EditBox* codeField_ = nullptr;  // children; the field only while no referrer is named
    engine::MenuItem* okButton_ = nullptr;
    engine::LabelTTF* ownCode_ = nullptr;
    engine::LabelTTF* referrer_ = nullptr;
    engine::Sprite* referrerBackground_ = nullptr;
    callback_proxy<GameReferralCodeViewController> success_;
    callback_proxy<GameReferralCodeViewController> failure_;
};
