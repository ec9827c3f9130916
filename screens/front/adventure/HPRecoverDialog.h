#pragma once

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class MenuItem;
class Sprite;
}  // namespace engine

// The choice of a recovery item (rows 2 and 3 of the item table): use one held, or buy and use one.
// The target's member receives the item and 0 (use), 1 (buy and use) or -1 (closed, when asked for).
class HPRecoverDialog : public CustomerLayer {
public:
    static constexpr int kFirstItem = 2, kSecondItem = 3;
    static constexpr int kCancelTag = 0, kOkTag = 1, kBuyTag = 2;
    static constexpr int kNameTag = 71;

    CUSTOMER_LAYER_CREATE(HPRecoverDialog)
    bool init() override;
    void initWithTarget(engine::Object* target, SEL_ItemHandler selector);
    void initWithTarget(engine::Object* target, SEL_ItemHandler selector, bool notifyOnClose);

    void changeBtnState();
    void confirmbtnPress();
    void closeBtnPress();
    void menuCallback(engine::Object* sender);
    void dialogBtnClik(int button);

    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchCancelled(engine::Touch*, engine::Event*) override {}

    int getSelectedItemId() const { return selectedItemId; }
    engine::MenuItem* getOkButton() const { return okButton; }
    engine::MenuItem* getBuyButton() const { return buyButton; }
    engine::Sprite* getFirstItemIcon() const { return firstItemIcon; }
    engine::Sprite* getSecondItemIcon() const { return secondItemIcon; }
    engine::Sprite* getSelectionFrame() const { return selectionFrame; }

private:
    engine::Object* target = nullptr;  // not retained
    SEL_ItemHandler selector = nullptr;
    engine::MenuItem* okButton = nullptr;      // held by the tree
    engine::MenuItem* buyButton = nullptr;     // held by the tree
    engine::Sprite* firstItemIcon = nullptr;   // held by the tree; null without its item row
    engine::Sprite* secondItemIcon = nullptr;  // held by the tree; null without its item row
    engine::Sprite* selectionFrame = nullptr;  // held by the tree
    int selectedItemId = kFirstItem;
    bool notifyOnClose = false;
};
