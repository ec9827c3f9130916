#pragma once

#include "ui/kit/CustomerLayer.h"

namespace engine {
class MenuItemImage;
}

// The options screen: music and sound-effect switches, the device binding for automatic login, and
// the (hidden) button to the language screen.
class GameOptionsViewController : public CustomerLayer {
public:
    enum Tag { kCloseTag = 0, kMusicTag = 1, kSoundTag = 2, kOkTag = 3, kBindTag = 4, kLanguageTag = 5 };

    CUSTOMER_LAYER_CREATE(GameOptionsViewController)
    bool init() override;

    void menuCallback(engine::Object* sender);
    // The binding dialog's answer: 1 (OK) binds or unbinds this device.
    void dialogBtnClik(int button);

    engine::MenuItemImage* getMusicSwitch() const { return musicSwitch; }
    engine::MenuItemImage* getSoundSwitch() const { return soundSwitch; }
    engine::MenuItemImage* getBindSwitch() const { return bindSwitch; }

private:
    engine::MenuItemImage* musicSwitch = nullptr;  // children of the menu
    engine::MenuItemImage* soundSwitch = nullptr;
    engine::MenuItemImage* bindSwitch = nullptr;
};
