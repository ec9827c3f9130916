/*
 * Shows the large announcement page and, once it is closed, passes control on to the main scene.
 * The init method builds the frame, adds a close button above it and opens the web page. The
 * button and an outside call to closeCurLayer run the same path: sound, web view, removal of the
 * page, then the scene's daily reward step. That last step comes after the removal, so the scene
 * takes over with this page already gone.
 */
#include "screens/front/settings/BulletinViewController.h"

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "util/AudioManager.h"

namespace {

// This raise and the dim offset below are equal and opposite, 44 and -44, so they cancel out for
// the dim layer while the rest of the page moves up.
constexpr float kTallRaise = 44.0f;
constexpr float kDimTallY = -44.0f;
constexpr const char* kBackground = "ui/info/announcement_back_big.jpg";
constexpr float kBackgroundX = 21.5f, kBackgroundY = 20;
constexpr const char* kTitle = "ui/info/announcement_title.png";
constexpr float kTitleAbove = 423;
constexpr int kMenuZOrder = 100;
const engine::Point kClosePosition(272, 418);
constexpr float kBodyWidth = 258, kBodyHeight = 378;
const engine::Point kBodyPosition(31, 410);
constexpr const char* kQuery = "?type=outer&t=";
// On tall screens the web view's y is 88 + 58.75 = 146.75; its size does not change.
constexpr float kWebX = 52, kWebY = 88, kWebTallY = 146.75f, kWebWidth = 230, kWebHeight = 345;

}  // namespace

bool BulletinViewController::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, kTallRaise);
    page_layout::addDimLayer(this, tall ? kDimTallY : 0.0f);
    const engine::Point bottom = page_layout::visibleBottomCentre();
    // The left end of the visible bottom edge, found by going back half the visible width from its
    // centre. With a centre x of 160 and a width of 320 it is 0, and the background's left edge
    // then lies at 21.5.
    const engine::Point origin(bottom.x - engine::Director::getInstance()->getVisibleSize().width / 2,
                               bottom.y);
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setAnchorPoint(engine::Point(0, 0));
        background->setPosition(origin.x + kBackgroundX, origin.y + kBackgroundY);
        addChild(background);
    }
    if (engine::Sprite* title = engine::Sprite::create(kTitle)) {
        title->setPosition(bottom.x, bottom.y + kTitleAbove);
        addChild(title);
    }
    // The explicit z order of 100 keeps the menu above the pictures, which are added with the
    // default order.
    page_layout::addMenu(this,
                         {page_layout::makeCloseItem(kClosePosition, this,
                                                     menu_selector(BulletinViewController::menuCallback))},
                         kMenuZOrder);
    page_layout::addAnnouncementPage(this, kBodyPosition, engine::Size(kBodyWidth, kBodyHeight), kQuery,
                                     engine::Rect(kWebX, tall ? kWebTallY : kWebY, kWebWidth, kWebHeight));
    return true;
}

void BulletinViewController::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && item->getTag() == kCloseTag) closeCurLayer();
}

void BulletinViewController::closeCurLayer() {
    // Holds the page until this method returns, since popping or removing it may drop the last
    // other reference.
    engine::Retained<BulletinViewController> keep(this);
    riloAudio::AudioManager::getInstance()->playSound("close.wav");
    page_layout::closeWebView();
    // Without a slide; a stack that holds it lets it go too, so no stale entry stays behind.
    if (CustomerLayer* owner = getParentLayer())
        owner->popNormalLayer(this, false);
    else
        removeFromParentAndCleanup(true);
    // The cast gives null both when there is no main scene and when it is of another type; the
    // page is closed in either case and just the hand-over is skipped.
    if (auto* scene = dynamic_cast<HelloWorld*>(GameData::getInstance()->mainScene))
        scene->showDayrewared();
    else
        engine::log(engine::LogLevel::Warning, "bulletin: no main scene for the daily reward");
}
