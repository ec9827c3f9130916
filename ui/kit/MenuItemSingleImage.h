#pragma once

#include "engine/scene/MenuItem.h"
#include "ui/kit/PressScale.h"

// Called on the item's target with the item and 1 when pressed, 2 when released.
using SEL_MenuItemStatusChange = void (engine::Object::*)(engine::Object*, int);
#define menuitemstatus_selector(SEL) static_cast<SEL_MenuItemStatusChange>(&SEL)

// The layout files' one-image item: it grows to 1.2 while pressed and can ask for a second tap (it
// pulses for 5 s; a tap within them activates it).
class MenuItemSingleImage : public engine::MenuItemImage {
public:
    static constexpr float kPressFactor = 1.2f;
    static constexpr float kPulseHigh = 1.2f;
    static constexpr float kPulseLow = 0.8f;
    static constexpr float kPulseSeconds = 0.3f;
    static constexpr float kSecondConfirmSeconds = 5.0f;

    static MenuItemSingleImage* create();
    static MenuItemSingleImage* create(const char* image, engine::Object* target,
                                       engine::SEL_MenuHandler selector);

    void setNormalSpriteFrame(engine::SpriteFrame* frame);
    void setMenuItemStatusChangeSelector(SEL_MenuItemStatusChange selector) { statusChange_ = selector; }
    void setNeedSecondConfirm(bool need) { needSecondConfirm_ = need; }
    bool needSecondConfirm() const { return needSecondConfirm_; }
    bool isInsecondConfirm() const { return inSecondConfirm_; }
    void setGray(bool gray);
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;
    void showSecondConfirmAniFinish(float dt);
    // Nothing sets the auto-scale flag this would act on.
    void checkNeedAutoScale() {}

private:
    bool initWith(const char* image, engine::Object* target, engine::SEL_MenuHandler selector);
    void reportStatus(int status);

    SEL_MenuItemStatusChange statusChange_ = nullptr;
    bool needSecondConfirm_ = false;
    bool inSecondConfirm_ = false;
    PressScale press_;
};
