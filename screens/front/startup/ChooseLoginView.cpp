/*
 * Offers the ways into the game when no login was resumed, and hands the outcome to the start-up
 * screen. The buttons share one handler, which branches on their tag: a tutorial fight, the login
 * form, a return to server selection, or a Facebook account lookup. Two notifications also drive
 * the view, one opening the hero choice and one reporting a finished Facebook sign-in. The lookup
 * answers through the success_ and failure_ proxies. InitViewController is fetched anew at each
 * use and checked, since it may have gone by then.
 */
#include "screens/front/startup/ChooseLoginView.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "data/GameError.h"
#include "engine/base/Log.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/ZURManager.h"
#include "screens/front/startup/InitViewController.h"
#include "screens/front/startup/LoadingInputView.h"
#include "screens/front/startup/LoginPictures.h"
#include "screens/front/startup/SelectHeroView.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// The button stack: Facebook, new player, user name, server list, the visible ones from the top.
constexpr const char* kButtonPicture = "ui/loading/new_user_label.png";
const engine::Size kButtonSize(210, 44);
constexpr const char* kButtonFont = "Arial";
constexpr float kButtonFontSize = 14;
constexpr float kButtonX = 58;
// Buttons are anchored at their top left corner, so these are top edges. With a height of 44 the
// first button spans 316 down to 272, which leaves 12 units before the next one at 260.
constexpr float kButtonHeights[4] = {316, 260, 204, 148};
constexpr int kButtonZ = 1;
// Child screens are created this far below the chooser's touch priority, while its own buttons sit
// just 1 below it. For a chooser at -1000 that gives -1001 for the buttons and -2000 for a child
// screen.
constexpr int kChildScreenPriorityOffset = 1000;
constexpr int kChildScreenZ = 100;
constexpr const char* kEnterHeroChoice = "TUTO_ENTER_SELECT_HERO";
constexpr const char* kOutsideUserId = "EVENT_FACEBOOK_GETUSERID_SUCC";
constexpr const char* kLookupAction = "PlayerAction.getPlayerByFacebook";
constexpr int kOutsideKind = 1;

orn::OrnASObject* textValue(const std::string& value) {
    return orn::OrnASObject::objectWithString(value.c_str(), orn::kStringLength);
}

}  // namespace

ChooseLoginView::ChooseLoginView()
    : success_(this, &ChooseLoginView::onSuccCallBack), failure_(this, &ChooseLoginView::onFailCallBack) {}

ChooseLoginView::~ChooseLoginView() {
    // A reply or a notification can still arrive after the view has gone, so both paths back into
    // it are cut here.
    success_.setInvalid();
    failure_.setInvalid();
    engine::NotificationCenter& centre = engine::NotificationCenter::getInstance();
    centre.removeObserver(this, kEnterHeroChoice);
    centre.removeObserver(this, kOutsideUserId);
}

engine::ControlButton* ChooseLoginView::makeButton(int tag, const char* key, const char* text) {
    engine::LabelTTF* title =
        engine::LabelTTF::create(getLocalizedString(key, text), kButtonFont, kButtonFontSize);
    engine::ControlButton* button =
        engine::ControlButton::create(title, engine::Scale9Sprite::create(kButtonPicture));
    button->setPreferredSize(kButtonSize);
    button->setAnchorPoint(engine::Point(0, 1));
    button->setTouchPriority(getTouchPriority() - 1);
    button->setZoomOnTouchDown(false);
    button->setTag(tag);
    button->addTargetWithActionForControlEvents(
        this, static_cast<engine::SEL_ControlHandler>(&ChooseLoginView::menuCallback),
        engine::ControlEvent::TouchUpInside);
    addChild(button, kButtonZ);
    return button;
}

bool ChooseLoginView::init() {
    if (!CustomerLayer::init()) return false;
    addLoginBackdrop(this);
    newPlayer_ = makeButton(kNewPlayerTag, "USER_AddNewUser", "新建用户");
    userName_ = makeButton(kUserNameTag, "USER_UserNameLogin", "用户名登陆");
    serverList_ = makeButton(kServerListTag, "USER_BACK_TO_SERVERLIST", "选择服务器");
    facebook_ = makeButton(kFacebookTag, "FACE_BOOK_LOGIN", "FaceBook登录");
    // Nothing shows the outside sign-in button.
    facebook_->setVisible(false);
    newPlayer_->setVisible(false);
    serverList_->setVisible(false);
    // With the other three hidden, the user-name button takes the top slot. The visibility setters
    // move nothing, so a caller that changes them has to call refreshPosition again.
    refreshPosition();
    engine::NotificationCenter& centre = engine::NotificationCenter::getInstance();
    centre.addObserver(this, callfuncO_selector(ChooseLoginView::enterCreateView), kEnterHeroChoice);
    centre.addObserver(this, callfuncO_selector(ChooseLoginView::onFacebookLoginSucc), kOutsideUserId);
    return true;
}

void ChooseLoginView::setNewPlayerButtonVisible(bool visible) {
    newPlayer_->setVisible(visible);
}

void ChooseLoginView::setBackButtonVisible(bool visible) {
    serverList_->setVisible(visible);
}

bool ChooseLoginView::isNewPlayerButtonVisible() const {
    return newPlayer_->isVisible();
}

bool ChooseLoginView::isBackButtonVisible() const {
    return serverList_->isVisible();
}

void ChooseLoginView::refreshPosition() {
    int slot = 0;
    // The order of this list is the order on screen, and a hidden button uses up no slot. If just
    // the user name and the server list are visible, they stand at 316 and 260.
    for (engine::ControlButton* button : {facebook_, newPlayer_, userName_, serverList_}) {
        if (!button->isVisible()) continue;
        button->setPosition(engine::Point(kButtonX, kButtonHeights[slot++]));
    }
}

engine::ControlButton* ChooseLoginView::getButton(int tag) const {
    switch (tag) {
        case kNewPlayerTag:
            return newPlayer_;
        case kUserNameTag:
            return userName_;
        case kServerListTag:
            return serverList_;
        case kFacebookTag:
            return facebook_;
        default:
            return nullptr;
    }
}

void ChooseLoginView::menuCallback(engine::Object* sender, engine::ControlEvent) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    riloAudio::AudioManager::getInstance()->playSound("open.wav");
    // A sender that is no node counts as tag 0, which matches no button.
    switch (button ? button->getTag() : 0) {
        case kNewPlayerTag:
            startFightLesson();
            break;
        case kUserNameTag:
            enterPasswordView();
            break;
        case kServerListTag:
            // backToSerVerList removes the chooser from its parent, so no member may be used after
            // this call.
            if (InitViewController* start = InitViewController::current("login chooser"))
                start->backToSerVerList();
            break;
        case kFacebookTag:
            facebookLogin();
            break;
        default:
            break;
    }
}

void ChooseLoginView::startFightLesson() {
    TutoHelper::getInstance()->showTutoFight();
}

void ChooseLoginView::enterCreateView(engine::Object*) {
    SelectHeroView* choice = SelectHeroView::create(getTouchPriority() - kChildScreenPriorityOffset);
    if (!choice) return;
    addChild(choice, kChildScreenZ);
    ZURManager::getInstance()->logEvent("NEW_ACCOUNT");
}

void ChooseLoginView::enterPasswordView() {
    LoadingInputView* form = LoadingInputView::create(getTouchPriority() - kChildScreenPriorityOffset);
    if (!form || !form->initWithType(LoadingInputView::kLoginMode)) return;
    addChild(form, kChildScreenZ);
    ZURManager::getInstance()->logEvent("LOGIN");
}

void ChooseLoginView::facebookLogin() {
    // Set before the sign-in check, because onFacebookLoginSucc ignores a call without it,
    // including the direct one below.
    facebookRequested_ = true;
    ZURManager* platform = ZURManager::getInstance();
    // An account that is already signed in goes straight to the lookup. Otherwise the platform is
    // asked for access, and the user id notification continues from there.
    if (platform->isThirdPartLogined(kOutsideKind) &&
        !platform->getThirdPartUserInfo(0, kOutsideKind).empty()) {
        onFacebookLoginSucc(nullptr);
        return;
    }
    platform->thirdPartAccess(kOutsideKind);
}

void ChooseLoginView::onFacebookLoginSucc(engine::Object*) {
    if (!facebookRequested_) return;
    InitViewController* start = InitViewController::current("login chooser");
    GameData* game = GameData::getInstance();
    if (!start || !game->dataManager) return;
    // Cleared only after the checks above, so a call that finds no start-up screen or data manager
    // leaves the request pending. From here on a repeated notification does nothing.
    facebookRequested_ = false;
    start->setOutsideAccount(true);
    ZURManager* platform = ZURManager::getInstance();
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(2);
    // Field 0 goes first and field 1 second, the same order in which InitViewController sends this
    // action.
    orn::appendAmfArgument(arguments, textValue(platform->getThirdPartUserInfo(0, kOutsideKind)));
    orn::appendAmfArgument(arguments, textValue(platform->getThirdPartUserInfo(1, kOutsideKind)));
    game->dataManager->send(kLookupAction, &success_, &failure_, arguments, false, true, true);
}

void ChooseLoginView::onSuccCallBack(orn::OrnASObject* payload, std::string action) {
    InitViewController* start = InitViewController::current("login chooser");
    if (!start) return;
    // A reply without a player would enter the game without one.
    if (!payload || !payload->valueForKey("player")) {
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no player", action.c_str());
        GameData::getInstance()->showCommonMessage(DataManager::kUnknownError);
        return;
    }
    // The start-up screen takes the token, credential and player from the reply and moves its own
    // state on towards the game.
    start->loginPlayerSuccByFacebook(payload);
}

void ChooseLoginView::onFailCallBack(orn::GameError* error, std::string action) {
    const int code = error ? error->errorCode : 0;
    engine::log(engine::LogLevel::Warning, "%s failed with %d", action.c_str(), code);
    // Code 1 shows the server's message, with a dialog handler that ends the application. Other
    // codes, and a missing error object, which counts as 0, lead into the same tutorial fight as
    // the new-player button.
    if (code == 1) {
        InitViewController* start = InitViewController::current("login chooser");
        if (start)
            GameData::getInstance()->showCommonMessage(error->errorMessage, start,
                                                       dialog_selector(InitViewController::menuCallback));
        return;
    }
    startFightLesson();
}
