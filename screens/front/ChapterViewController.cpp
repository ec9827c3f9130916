/*
 * Publishes itself in GameData as the current chapter screen on entering, and withdraws on leaving
 * or destruction.
 */
#include "screens/front/ChapterViewController.h"

#include "app/GameData.h"
#include "screens/PlaceholderLabel.h"

bool ChapterViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "ChapterViewController", 280);
    return true;
}

ChapterViewController::~ChapterViewController() {
    GameData* game = GameData::getInstance();
    // Covers destruction without an onExit, which would leave GameData pointing at a dead screen.
    if (game->chapterScreen == this) game->chapterScreen = nullptr;
}

void ChapterViewController::onEnter() {
    CustomerLayer::onEnter();
    GameData::getInstance()->chapterScreen = this;
}

void ChapterViewController::onExit() {
    GameData* game = GameData::getInstance();
    // If another chapter screen has entered in the meantime, its entry must stay.
    if (game->chapterScreen == this) game->chapterScreen = nullptr;
    CustomerLayer::onExit();
}

void ChapterViewController::backBtnPress() {
    // A parent layer has to pop the screen itself; without one the screen just detaches.
    if (CustomerLayer* owner = getParentLayer())
        owner->popNormalLayer(this, true);
    else
        removeFromParentAndCleanup(true);
}
