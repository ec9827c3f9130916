/*
 * Declines each touch as it begins, looking at neither its position nor the event.
 */
#include "ui/kit/DialogLayer.h"

bool DialogLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return false;
}
