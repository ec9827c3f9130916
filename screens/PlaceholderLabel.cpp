/*
 * Puts a 16-point text label at half the window's width on the given layer. If the label can't be
 * created, the layer is left as it was.
 */
#include "screens/PlaceholderLabel.h"

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/kit/Fonts.h"

void showPlaceholderName(CustomerLayer* layer, const char* className, float y) {
    engine::LabelTTF* label = engine::LabelTTF::create(className, FONT_ZH_USE, 16);
    if (!label) return;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    label->setPosition(window.width / 2, y);
    layer->addChild(label);
}
