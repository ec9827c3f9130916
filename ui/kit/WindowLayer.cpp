/*
 * Returns false for whatever touch arrives, leaving it unclaimed.
 */
#include "ui/kit/WindowLayer.h"

bool WindowLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return false;
}
