/*
 * Builds a page over a dimmed background in one of two forms, chosen by whether the host player's
 * recommend text is empty: an input field with an OK button, or a label showing that text. OK
 * closes the web view and sends the field's text, and the answer comes back through one of two
 * callback proxies. A good reply replaces the host player first and only then switches the page to
 * the label, because the label is filled from that player. Success and failure both end in a
 * message whose answer reopens the rules page.
 */
#include "screens/front/settings/GameReferralCodeViewController.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "data/GameError.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "screens/front/settings/AccountPages.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// 320 x 480 layout, raised on the tall screen like the settings page.
constexpr float kDimTallY = -44.0f;
constexpr const char* kPanel = "ui/dialog/dialog_tjgz.jpg";
constexpr const char* kTitle = "ui/dialog/title_tjgz.png";
const engine::Point kPanelCentre(160, 240);
const engine::Point kTitleCentre(160, 410);
const engine::Point kClosePosition(280, 428);
constexpr float kOwnCodeFontSize = 12;
const engine::Size kOwnCodeBox(98, 21);
const engine::Point kOwnCodeLeft(150, 370);
constexpr const char* kReferrerBackground = "ui/others/recommend_namebg.jpg";
constexpr float kReferrerFontSize = 14;
const engine::Size kReferrerBox(104, 21);
const engine::Point kReferrerCentre(200, 335);
const engine::Size kCodeFieldSize(104, 20);
const engine::Color3B kCodeColour(255, 255, 255);
constexpr int kCodeFieldPriorityOffset = 100;
constexpr const char* kButtonNormal = "ui/common/130X48_1.png";
constexpr const char* kButtonPressed = "ui/common/130X48_2.png";
const engine::Point kOkCentre(160, 110);
// The rules page, y from the top of the screen.
constexpr float kWebX = 28, kWebY = 177, kWebTallY = 235.75f, kWebWidth = 273, kWebHeight = 156;
constexpr const char* kQuery = "?t=";

constexpr const char* kAction = "PlayerAction.setRecommander";

GameData* game() {
    return GameData::getInstance();
}

// The pointer to member lets one helper read different text fields of the player. A missing host
// player reads as empty text, so init then treats the page as having no referrer and builds the
// input field.
std::string hostText(std::string orn::Player::*field) {
    const orn::Player* player = ModelContext::hostPlayer();
    return player ? player->*field : std::string();
}

}  // namespace

GameReferralCodeViewController::GameReferralCodeViewController()
    : success_(this, &GameReferralCodeViewController::onSuccCallBack),
      failure_(this, &GameReferralCodeViewController::onFailCallBack) {}

// A request sent by doRecommend may still be unanswered when the page is closed, so both proxies
// are marked invalid before the members are destroyed.
GameReferralCodeViewController::~GameReferralCodeViewController() {
    success_.setInvalid();
    failure_.setInvalid();
}

// The labels and the OK button are created before the choice between the two forms, since
// showRecommend writes to referrer_ without a null check.
bool GameReferralCodeViewController::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, page_layout::kTallShift);
    page_layout::addDimLayer(this, tall ? kDimTallY : 0.0f);
    // A picture that cannot be created is left out, and the rest of the page is still built.
    if (engine::Sprite* panel = engine::Sprite::create(kPanel)) {
        panel->setPosition(kPanelCentre);
        addChild(panel);
    }
    if (engine::Sprite* title = engine::Sprite::create(kTitle)) {
        title->setPosition(kTitleCentre);
        addChild(title);
    }
    ownCode_ =
        engine::LabelTTF::create(hostText(&orn::Player::referralCode), FONT_NUM_USE, kOwnCodeFontSize,
                                 kOwnCodeBox, engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    // With the anchor on the left edge, the 98 wide box runs from x 150 to 248, so codes of
    // different lengths start at the same place.
    ownCode_->setAnchorPoint(engine::Point(0, 0.5f));
    ownCode_->setPosition(kOwnCodeLeft);
    addChild(ownCode_, 1);

    referrerBackground_ = engine::Sprite::create(kReferrerBackground);
    if (referrerBackground_) {
        referrerBackground_->setPosition(kReferrerCentre);
        addChild(referrerBackground_, 1);
    }
    referrer_ = engine::LabelTTF::create("", FONT_ZH_USE, kReferrerFontSize, kReferrerBox,
                                         engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    referrer_->setPosition(kReferrerCentre);
    // The label shares its centre with the background picture, so it is added at order 2 against
    // the picture's 1 to stay in front.
    addChild(referrer_, 2);

    MenuItemImageLabel1* ok = MenuItemImageLabel1::create(
        getLocalizedString("UI:Button:BTN_YES", "OK").c_str(), kButtonNormal, kButtonPressed, this,
        menu_selector(GameReferralCodeViewController::menuCallback));
    // menuCallback tells the two buttons apart by tag alone. Only OK gets its tag here; the close
    // item has to come from makeCloseItem already carrying kCloseTag.
    ok->setTag(kOkTag);
    ok->setPosition(kOkCentre);
    okButton_ = ok;
    page_layout::addMenu(
        this,
        {page_layout::makeCloseItem(kClosePosition, this,
                                    menu_selector(GameReferralCodeViewController::menuCallback)),
         ok},
        3);

    if (!hostText(&orn::Player::recommend).empty()) {
        showRecommend();
    } else {
        // The field is created only in this branch. On a page opened with a referrer codeField_
        // stays null, and doRecommend returns at once. After a successful request the field is
        // only hidden, so the pointer stays set.
        codeField_ = engine::EditBox::create(kCodeFieldSize);
        codeField_->setFontColor(kCodeColour);
        codeField_->setInputMode(engine::EditBoxInputMode::Numeric);
        codeField_->setMaxLength(kMaxCodeLength);
        codeField_->setReturnType(engine::KeyboardReturnType::Done);
        codeField_->setTouchPriority(getTouchPriority() - kCodeFieldPriorityOffset);
        codeField_->setDelegate(this);
        codeField_->setPosition(kReferrerCentre);
        addChild(codeField_, 2);
        okButton_->setVisible(true);
        // The field sits at the same centre as the referrer's label and picture, so those two stay
        // hidden until showRecommend swaps them in.
        if (referrerBackground_) referrerBackground_->setVisible(false);
        referrer_->setVisible(false);
    }
    loadIntro(true);
    return true;
}

void GameReferralCodeViewController::loadIntro(bool show) {
    if (!show) {
        page_layout::closeWebView();
        return;
    }
    // Without an address nothing is opened, so callers can ask for the page without checking
    // first. On the tall screen only the top edge differs, 235.75 instead of 177; the size stays
    // 273 by 156.
    const std::string& address = game()->inviteRulesPage;
    if (address.empty()) return;
    page_layout::showWebPage(
        address, kQuery, engine::Rect(kWebX, isIphone5() ? kWebTallY : kWebY, kWebWidth, kWebHeight), false);
}

void GameReferralCodeViewController::doRecommend() {
    if (!codeField_) return;
    // Nothing reopens the web view here. Both reply handlers pass dialogBtnClik to their message,
    // and that brings the rules back once the message is answered.
    loadIntro(false);
    account_pages::send(kAction, &success_, &failure_, account_pages::textArguments({codeField_->getText()}));
}

// Called from init, where the field does not exist, and after a successful request, where it does;
// hence the null checks. The text is read from the current host player, so a new player has to be
// set before this call.
void GameReferralCodeViewController::showRecommend() {
    if (codeField_) codeField_->setVisible(false);
    if (okButton_) okButton_->setVisible(false);
    if (referrerBackground_) referrerBackground_->setVisible(true);
    referrer_->setVisible(true);
    referrer_->setString(hostText(&orn::Player::recommend));
}

void GameReferralCodeViewController::dialogBtnClik(int) {
    loadIntro(true);
}

void GameReferralCodeViewController::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    // A sender that is not a node gives -1, which matches neither tag and is ignored.
    switch (item ? item->getTag() : -1) {
        case kCloseTag: {
            riloAudio::AudioManager::getInstance()->playSound("close.wav");
            // The page holds no pointer to the web view, which is opened and closed through
            // page_layout, so it is closed explicitly before the page goes.
            page_layout::closeWebView();
            account_pages::closePage(this);
            break;
        }
        case kOkTag:
            doRecommend();
            break;
        default:
            break;
    }
}

void GameReferralCodeViewController::onSuccCallBack(orn::OrnASObject* payload, std::string action) {
    // The reply is the player itself; without one the referrer cannot be shown, so it counts as refused.
    orn::Player* player = orn::Player::generateByAmf(payload);
    if (!player) {
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no player", action.c_str());
        game()->showCommonMessage(DataManager::kUnknownError, this,
                                  dialog_selector(GameReferralCodeViewController::dialogBtnClik));
        return;
    }
    // This has to come before showRecommend below, which would otherwise show the old player's
    // text.
    game()->setHostPlayer(player);
    game()->showCommonMessage(getLocalizedString("RECOMMEND_SUCC", "推荐成功"), this,
                              dialog_selector(GameReferralCodeViewController::dialogBtnClik));
    showRecommend();
}

// The field and OK are left as they are, so the player can change the code and send it again. A
// missing error object is logged as code 0 and shown with the general unknown-error text.
void GameReferralCodeViewController::onFailCallBack(orn::GameError* error, std::string action) {
    engine::log(engine::LogLevel::Warning, "%s failed with %d", action.c_str(), error ? error->errorCode : 0);
    game()->showCommonMessage(error ? error->errorMessage : std::string(DataManager::kUnknownError), this,
                              dialog_selector(GameReferralCodeViewController::dialogBtnClik));
}
