#pragma once

#include "app/ScreenRoles.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class LabelTTF;
class MenuItemImage;
}  // namespace engine
class CustomerProgress;
class QFImageSprite;

// The bar at the top of the main scene: the main hero's head, the player's name, gems and gold, the
// hero's level, experience and stamina with their bars and the countdown to the next stamina point.
// Its head opens the heroes tab; detail screens show its close button.
class HeadViewController : public CustomerLayer, public HeadViewRole {
public:
    static constexpr float kBarWidth = 122;

    CUSTOMER_LAYER_CREATE(HeadViewController)
    ~HeadViewController() override;
    bool init() override;

    // Redraws every player value.
    void refreshPlayer();
    // Redraws the stamina and the countdown (every second).
    void showHPRecover(float dt);
    void refreshNotice(engine::Object* /*sender*/) {}
    void showCloseBtn(bool shown) override;
    // Tags 1 (reminders) and 2 (VIP page); bound to no control.
    void menuCallback(engine::Object* sender);

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // --- read by the tests ---
    QFImageSprite* getHeadPicture() const { return head_; }
    engine::LabelTTF* getNameLabel() const { return name_; }
    engine::LabelTTF* getLevelLabel() const { return level_; }
    engine::LabelTTF* getExpLabel() const { return expLabel_; }
    engine::LabelTTF* getGemsLabel() const { return gems_; }
    engine::LabelTTF* getGoldLabel() const { return gold_; }
    engine::LabelTTF* getStaminaLabel() const { return staminaLabel_; }
    engine::LabelTTF* getCountdownCaption() const { return caption_; }
    engine::LabelTTF* getCountdownLabel() const { return countdown_; }
    CustomerProgress* getExpBar() const { return expBar_; }
    CustomerProgress* getStaminaBar() const { return staminaBar_; }
    engine::MenuItemImage* getCloseButton() const { return close_; }

private:
    void onPlayerInfoChange(engine::Object* object);
    // Steps 4 and 6 of the refresh.
    void showStamina(int current, int maximum);

    // All held by the tree.
    QFImageSprite* head_ = nullptr;
    engine::LabelTTF* name_ = nullptr;
    engine::LabelTTF* level_ = nullptr;
    engine::LabelTTF* expLabel_ = nullptr;
    engine::LabelTTF* gems_ = nullptr;
    engine::LabelTTF* gold_ = nullptr;
    engine::LabelTTF* staminaLabel_ = nullptr;
    engine::LabelTTF* caption_ = nullptr;
    engine::LabelTTF* countdown_ = nullptr;
    CustomerProgress* expBar_ = nullptr;
    CustomerProgress* staminaBar_ = nullptr;
    engine::MenuItemImage* close_ = nullptr;
};
