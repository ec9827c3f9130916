#pragma once

#include <string>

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

// A dialog that claims what a redeem code gives. No screen opens it yet.
class GameRedeemView : public CustomerLayer, public engine::EditBoxDelegate {
public:
    enum Tag { kCancelTag = 0, kOkTag = 1 };
    static constexpr int kMaxCodeLength = 20;

    CUSTOMER_LAYER_CREATE(GameRedeemView)
    GameRedeemView();
    ~GameRedeemView() override;
    bool init() override;

    // OK is enabled while the code holds 1 to 20 bytes (it starts enabled).
    void checkOkBtn();
    // A message's OK: the field comes back with its placeholder.
    void dialogBtnClik(int button);
    void menuCallback(engine::Object* sender);

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    engine::EditBox* getCodeField() const { return codeField_; }
    engine::MenuItem* getOkButton() const { return okButton_; }

private:
    engine::EditBox* codeField_ = nullptr;  // children
    engine::MenuItem* okButton_ = nullptr;
    callback_proxy<GameRedeemView> success_;
    callback_proxy<GameRedeemView> failure_;
};
