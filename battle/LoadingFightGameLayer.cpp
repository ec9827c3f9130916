#include "battle/LoadingFightGameLayer.h"

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "ui/kit/Fonts.h"

bool LoadingFightGameLayer::init() {
    if (!CustomerLayer::init()) return false;
    // battle/ sits below screens/, so it names itself without the screens' helper.
    if (engine::LabelTTF* label = engine::LabelTTF::create("LoadingFightGameLayer", FONT_ZH_USE, 16)) {
        label->setPosition(engine::Director::getInstance()->getWinSize().width / 2, 240);
        addChild(label);
    }
    return true;
}
