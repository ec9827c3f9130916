#pragma once

// PLACEHOLDER: stands in for the screen of this name until that screen lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and registers the real class under the name.
// Never keep or extend it: only the chapter screen and its tests rely on it.

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

class CardCapacityDialogViewController : public CustomerLayer, public CardCapacityDialogRole {
public:
    static constexpr int kCloseTag = 0;

    CUSTOMER_LAYER_CREATE(CardCapacityDialogViewController)
    bool init() override;
    void initWithCardType(int kind, int need, engine::Object* target, engine::SEL_CallFunc close,
                          SEL_ItemHandler expand) override;

    int getKind() const { return kind_; }
    int getNeed() const { return need_; }

private:
    void closeBtnPress(engine::Object* sender);

    int kind_ = 0;
    int need_ = 0;
    engine::Object* target_ = nullptr;  // not retained
    engine::SEL_CallFunc close_ = nullptr;
    SEL_ItemHandler expand_ = nullptr;
};
