/*
 * Shows a one-field dialog that sends a typed code to the server and reports the answer. OK hides
 * the field and either complains about an empty code or sends the request; the reply arrives
 * through one of two callback proxies. After a success the dialog stays open and the message's
 * answer brings the field back, whereas a failure closes the dialog. The field and the OK button
 * are created in init, and checkOkBtn uses both without a null test.
 */
#include "screens/front/settings/GameRedeemView.h"

#include "app/GameData.h"
#include "data/GameError.h"
#include "data/Player.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "screens/front/settings/AccountPages.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "ui/kit/NodeFit.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// 320 x 480 layout; every element 44 points higher on the tall screen.
constexpr float kTallShift = 44;
constexpr float kDimTallY = -44.0f;
constexpr const char* kBackground = "ui/dialog/dialog_common.jpg";
const engine::Point kBackgroundCentre(160, 240);
constexpr const char* kFieldBackground = "ui/others/input_bg.jpg";
const engine::Size kFieldSize(148, 26);
constexpr const char* kPlaceholder = "请输入兑奖码";
const engine::Point kFieldCentre(160, 260);
constexpr int kFieldPriorityOffset = 500;
constexpr const char* kButtonNormal = "ui/common/130X48_1.png";
constexpr const char* kButtonPressed = "ui/common/130X48_2.png";
const engine::Point kOkTopLeft(69, 220);
const engine::Point kCancelTopLeft(187, 220);
// Fixed texts of this dialog, not localisation keys.
constexpr const char* kEmptyCodeText = "请输入您的兑奖码！";

constexpr const char* kAction = "RewardAction.reward";

GameData* game() {
    return GameData::getInstance();
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

// The anchor (0, 1) makes the given point the button's upper left corner, unlike the sprites and
// the field here, which are placed by their centres. The tag is what menuCallback later switches
// on.
MenuItemImageLabel1* makeButton(const char* key, const char* text, const engine::Point& topLeft, int tag,
                                GameRedeemView* target) {
    MenuItemImageLabel1* item =
        MenuItemImageLabel1::create(getLocalizedString(key, text).c_str(), kButtonNormal, kButtonPressed,
                                    target, menu_selector(GameRedeemView::menuCallback));
    item->setAnchorPoint(engine::Point(0, 1));
    item->setPosition(topLeft);
    item->setTag(tag);
    return item;
}

}  // namespace

GameRedeemView::GameRedeemView()
    : success_(this, &GameRedeemView::onSuccCallBack), failure_(this, &GameRedeemView::onFailCallBack) {}

GameRedeemView::~GameRedeemView() {
    // Both proxies refer to this dialog, so they are marked invalid before it goes.
    success_.setInvalid();
    failure_.setInvalid();
}

bool GameRedeemView::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    // The page shift is 44 and the dim layer's offset -44, so on the tall screen the two add up to
    // zero.
    if (tall) page_layout::raiseBy(this, kTallShift);
    page_layout::addDimLayer(this, tall ? kDimTallY : 0.0f);
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setPosition(kBackgroundCentre);
        addChild(background);
    }
    engine::Sprite* fieldBackground = engine::Sprite::create(kFieldBackground);
    // The picture is brought to the field's 148 x 26 before the edit box takes it as its
    // background.
    if (fieldBackground) scaleNodeToSize(fieldBackground, kFieldSize.width, kFieldSize.height);
    codeField_ = engine::EditBox::create(kFieldSize, fieldBackground);
    codeField_->setPlaceHolder(kPlaceholder);
    codeField_->setMaxLength(kMaxCodeLength);
    codeField_->setReturnType(engine::KeyboardReturnType::Done);
    codeField_->setTouchPriority(getTouchPriority() - kFieldPriorityOffset);
    codeField_->setDelegate(this);
    codeField_->setPosition(kFieldCentre);
    addChild(codeField_, 2);

    MenuItemImageLabel1* ok = makeButton("UI:Button:BTN_YES", "OK", kOkTopLeft, kOkTag, this);
    MenuItemImageLabel1* cancel =
        makeButton("UI:Button:BTN-CANCEL-1", "Cancel", kCancelTopLeft, kCancelTag, this);
    page_layout::addMenu(this, {ok, cancel}, 3);
    // Kept for checkOkBtn. Nothing disables it here, so OK can be pressed before anything has been
    // typed.
    okButton_ = ok;
    return true;
}

// Counts bytes: 1 and 20 enable the button, 0 and 21 disable it. It runs from the three edit
// callbacks below, not from init.
void GameRedeemView::checkOkBtn() {
    const std::size_t bytes = codeField_->getText().size();
    okButton_->setEnabled(bytes >= 1 && bytes <= static_cast<std::size_t>(kMaxCodeLength));
}

void GameRedeemView::editBoxEditingDidEnd(engine::EditBox*) {
    checkOkBtn();
}

void GameRedeemView::editBoxTextChanged(engine::EditBox*, const std::string&) {
    checkOkBtn();
}

void GameRedeemView::editBoxReturn(engine::EditBox*) {
    checkOkBtn();
}

// Answers both the empty-code message and the success message. The placeholder is set again
// because the empty-code path blanked it; text already typed is left alone.
void GameRedeemView::dialogBtnClik(int) {
    codeField_->setVisible(true);
    codeField_->setPlaceHolder(kPlaceholder);
}

void GameRedeemView::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    switch (item ? item->getTag() : -1) {
        case kCancelTag:
            playSound("close.wav");
            codeField_->setVisible(false);
            account_pages::closePage(this);
            break;
        case kOkTag: {
            playSound("open.wav");
            // Copied into a local before the field is hidden, then used for both the test and the
            // request.
            const std::string code = codeField_->getText();
            codeField_->setVisible(false);
            // Reachable although checkOkBtn rejects an empty code, because the button is enabled
            // until the first edit. Nothing is sent; the field returns through dialogBtnClik.
            if (code.empty()) {
                codeField_->setPlaceHolder("");
                game()->showCommonMessage(kEmptyCodeText, this,
                                          dialog_selector(GameRedeemView::dialogBtnClik));
                return;
            }
            account_pages::send(kAction, &success_, &failure_, account_pages::textArguments({code}));
            break;
        }
        default:
            break;
    }
}

// A reply without a player still leads to the success message; just the host player stays as it
// was.
void GameRedeemView::onSuccCallBack(orn::OrnASObject* payload, std::string action) {
    if (orn::Player* player = orn::Player::generateByAmf(payload ? payload->valueForKey("player") : nullptr))
        game()->setHostPlayer(player);
    else
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no player, the host player is kept",
                    action.c_str());
    // The heading and the server's text go on separate lines: with the built-in heading and a
    // message of "100", the player reads "您成功领取了:" and "100" below it. This dialog is the
    // message's target, so the answer shows the field for another code.
    game()->showCommonMessage(
        getLocalizedString("RecivedSucc", "您成功领取了:") + "\n" + account_pages::textOf(payload, "message"),
        this, dialog_selector(GameRedeemView::dialogBtnClik));
}

// A null error gives code 0 in the log and an empty message. The field is not shown again, since
// the dialog closes right after; another attempt needs a new dialog.
void GameRedeemView::onFailCallBack(orn::GameError* error, std::string action) {
    engine::log(engine::LogLevel::Warning, "%s failed with %d", action.c_str(), error ? error->errorCode : 0);
    game()->showCommonMessage(error ? error->errorMessage : std::string(), 1);
    account_pages::closePage(this);
}
