/*
 * Frames a web page chosen by a type number. Creation builds just the dim layer and the panel; the
 * web page opens when initWithTileAndType is called, so a caller needs both steps. Closing shuts
 * the web view before the base class removes the layer.
 */
#include "screens/front/settings/GameIntroViewController.h"

#include "app/GameData.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "util/AudioManager.h"

namespace {

// The tall values move by 58.75 in opposite directions: the panel from -100 to -158.75, the web
// view's y below from 138 to 196.75. Change them together or the page leaves its frame.
constexpr float kPanelY = -100, kPanelTallY = -144 - 14.75f;
constexpr float kCloseX = 287;
constexpr int kCloseTag = 0;
constexpr int kRulesType = 2;
constexpr const char* kQuery = "?t=";
constexpr float kWebX = 37, kWebY = 138, kWebTallY = 182 + 14.75f, kWebWidth = 246, kWebHeight = 238;

}  // namespace

bool GameIntroViewController::init() {
    if (!CustomerLayer::init()) return false;
    page_layout::addDimLayer(this, 0);
    page_layout::addWebPanel(this, isIphone5() ? kPanelTallY : kPanelY, kCloseX, this,
                             menu_selector(GameIntroViewController::menuCallback));
    return true;
}

void GameIntroViewController::initWithTileAndType(const std::string&, int type) {
    pageType = type;
    GameData* game = GameData::getInstance();
    // Any type other than 2, including the default 0, gets the world page.
    const std::string& address = type == kRulesType ? game->rulesIntroPage : game->worldIntroPage;
    page_layout::showWebPage(
        address, kQuery, engine::Rect(kWebX, isIphone5() ? kWebTallY : kWebY, kWebWidth, kWebHeight), true);
}

void GameIntroViewController::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kCloseTag) return;
    riloAudio::AudioManager::getInstance()->playSound("close.wav");
    closeCurLayer();
}

void GameIntroViewController::closeCurLayer() {
    page_layout::closeWebView();
    CustomerLayer::closeCurLayer();
}
