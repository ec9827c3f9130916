/*
 * Builds a form for logging in or creating an account, sends its requests through the data manager
 * and hands the account replies to the start-up screen. initWithType has to come first, because it
 * fixes the mode and creates the boxes and buttons that the rest works on. Edits in the boxes
 * switch the OK button, and OK leads to a login or a creation request. Requests share one success
 * and one failure callback, so a pending flag separates a random-name reply from an account reply.
 * Failures hide the boxes behind a dialog until it is answered.
 */
#include "screens/front/startup/LoadingInputView.h"

#include <fstream>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "data/GameError.h"
#include "data/Player.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "platform/ZURManager.h"
#include "screens/front/startup/InitViewController.h"
#include "screens/front/startup/LoginPictures.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"
#include "util/Utilities.h"

namespace {

// Pictures and fields.
constexpr const char* kFieldPicture = "ui/loading/new_user_label.png";
const engine::Size kBoxSize(162, 26);
constexpr const char* kBoxFont = "Arial";
constexpr float kBoxFontSize = 14;
const engine::Color3B kBoxColour(255, 247, 231);
// This and the password limit below are used twice: as the box's own maximum and as the byte limit
// that checkOkBtn applies.
constexpr int kNameLength = 8;
constexpr int kPasswordLength = 12;
// Both offsets are subtracted from the layer's touch priority: with a layer at 0 the boxes get
// -500 and the menu -129.
constexpr int kBoxPriorityOffset = 500;
constexpr int kMenuPriorityOffset = 129;
// Buttons.
constexpr const char* kOkNormal = "ui/common/130X48_1.png";
constexpr const char* kOkSelected = "ui/common/130X48_2.png";
constexpr const char* kOkDisabled = "ui/common/130X48_3.png";
constexpr const char* kRandomNormal = "ui/common/random_name_1.png";
constexpr const char* kRandomSelected = "ui/common/random_name_2.png";
// Layout of each mode (320 x 480; 44 higher on the tall screen).
constexpr float kCentreX = 160;
constexpr float kLoginNameY = 300;
constexpr float kLoginPasswordY = 244;
constexpr float kLoginButtonsY = 184;
constexpr float kCreateRandomY = 334;
constexpr float kCreateNameY = 280;
constexpr float kCreateButtonsY = 214;
constexpr float kOkX = 100;
constexpr float kBackX = 220;
constexpr float kTallShift = 44;
// Actions and texts.
constexpr const char* kLoginAction = "PlayerAction.login";
constexpr const char* kRandomNameAction = "PlayerAction.getRandomPlayerName";
constexpr const char* kCreateAction = "PlayerAction.createPlayerWithHero";
constexpr const char* kCreateForTestAction = "PlayerAction.createPlayerWithHeroForTest";
constexpr const char* kCreateOutsideAction = "PlayerAction.createPlayerWithHeroByFacebook";
// Only the game writes its data directory, so a marker there cannot be planted by another app.
constexpr const char* kTestMarker = ".vorn.skip";
constexpr int kOutsideKind = 1;

GameData* game() {
    return GameData::getInstance();
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

orn::OrnASObject* textValue(const std::string& value) {
    return orn::OrnASObject::objectWithString(value.c_str(), orn::kStringLength);
}

std::string namePlaceholder() {
    return getLocalizedString("USER_INPUT_NAME", "请输入用户名");
}

std::string passwordPlaceholder() {
    return getLocalizedString("USER_InputPwd", "请输入密码");
}

// Counts bytes, not characters. With a limit of 8, sizes 1 to 8 pass, while an empty text and one
// of 9 bytes fail.
bool bytesWithin(const std::string& text, std::size_t most) {
    return !text.empty() && text.size() <= most;
}

// Whether the file can be opened is what counts; its contents are not read. The slash is added
// because the directory may come without one, which would otherwise glue the marker name to the
// last folder name.
bool testMarkerPresent() {
    std::string path = engine::FileUtils::getInstance().getWritablePath();
    if (!path.empty() && path.back() != '/') path += '/';
    return std::ifstream(path + kTestMarker).good();
}

}  // namespace

LoadingInputView::LoadingInputView()
    : success_(this, &LoadingInputView::onSuccCallBack), failure_(this, &LoadingInputView::onFailCallBack) {}

// Back can remove the form while a request is still out, so both proxies are marked invalid before
// the members go.
LoadingInputView::~LoadingInputView() {
    success_.setInvalid();
    failure_.setInvalid();
}

// Puts the field picture at depth 1 and the box above it at depth 2. A picture that cannot be
// created costs the background alone; the box is still made. With this form as its delegate, the
// box reports edits to the editBox methods below. The returned pointer is to a child of the form.
engine::EditBox* LoadingInputView::makeBox(const engine::Point& at, const std::string& placeholder,
                                           int maxLength) {
    if (engine::Sprite* field = engine::Sprite::create(kFieldPicture)) {
        field->setPosition(at);
        addChild(field, 1);
    }
    engine::EditBox* box = engine::EditBox::create(kBoxSize);
    box->setPosition(at);
    box->setFont(kBoxFont, kBoxFontSize);
    box->setFontColor(kBoxColour);
    box->setPlaceHolder(placeholder);
    box->setMaxLength(maxLength);
    box->setReturnType(engine::KeyboardReturnType::Done);
    box->setTouchPriority(getTouchPriority() - kBoxPriorityOffset);
    box->setDelegate(this);
    addChild(box, 2);
    return box;
}

// The mode is checked before anything is added, so a refused call leaves mode_ unchanged and the
// form without children.
bool LoadingInputView::initWithType(int mode) {
    if (mode != kCreateMode && mode != kLoginMode) {
        engine::log(engine::LogLevel::Warning, "login form: no mode %d", mode);
        return false;
    }
    mode_ = mode;
    addLoginBackdrop(this);
    // Added to every height below, so the form moves as one block: the login name box goes from
    // 300 to 344 on the tall screen.
    const float shift = isIphone5() ? kTallShift : 0;
    const bool login = mode == kLoginMode;
    nameBox_ = makeBox(engine::Point(kCentreX, (login ? kLoginNameY : kCreateNameY) + shift),
                       namePlaceholder(), kNameLength);
    if (login) {
        passwordBox_ =
            makeBox(engine::Point(kCentreX, kLoginPasswordY + shift), passwordPlaceholder(), kPasswordLength);
        passwordBox_->setInputFlag(engine::EditBoxInputFlag::Password);
    }

    const float buttonsY = (login ? kLoginButtonsY : kCreateButtonsY) + shift;
    // OK gets a third picture for its disabled state; Back has none, as it is not disabled here.
    MenuItemImageLabel1* ok = MenuItemImageLabel1::create(
        getLocalizedString("UI:Button:BTN_YES", "OK").c_str(), kOkNormal, kOkSelected, kOkDisabled, this,
        menu_selector(LoadingInputView::menuCallback));
    MenuItemImageLabel1* back =
        MenuItemImageLabel1::create(getLocalizedString("UI:Button:BTN_BACK", "Back").c_str(), kOkNormal,
                                    kOkSelected, this, menu_selector(LoadingInputView::menuCallback));
    engine::Menu* menu = engine::Menu::create(ok, back, nullptr);
    ok->setTag(kOkTag);
    ok->setPosition(engine::Point(kOkX, buttonsY));
    // The boxes start empty, so OK stays off until checkOkBtn finds acceptable text.
    ok->setEnabled(false);
    back->setTag(kBackTag);
    back->setPosition(engine::Point(kBackX, buttonsY));
    if (!login) {
        engine::MenuItemImage* random = engine::MenuItemImage::create(
            kRandomNormal, kRandomSelected, this, menu_selector(LoadingInputView::menuCallback));
        // The random-name button is optional: if it cannot be created, the form works without it.
        if (random) {
            random->setTag(kRandomNameTag);
            random->setPosition(engine::Point(kCentreX, kCreateRandomY + shift));
            menu->addChild(random);
        }
    }
    menu->setPosition(engine::Point(0, 0));
    menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
    addChild(menu, 3);
    okButton_ = ok;
    setKeypadEnabled(true);
    return true;
}

// Judges the current text of the boxes afresh each time, so the order of typing does not matter.
// In login mode a 4-byte name with an empty password keeps OK off; adding a password of 1 to 12
// bytes turns it on.
void LoadingInputView::checkOkBtn() {
    if (!okButton_ || !nameBox_) return;
    bool enabled = bytesWithin(nameBox_->getText(), kNameLength);
    if (mode_ == kLoginMode)
        enabled = enabled && passwordBox_ && bytesWithin(passwordBox_->getText(), kPasswordLength);
    okButton_->setEnabled(enabled);
}

void LoadingInputView::editBoxEditingDidEnd(engine::EditBox*) {
    checkOkBtn();
}

void LoadingInputView::editBoxTextChanged(engine::EditBox*, const std::string&) {
    checkOkBtn();
}

void LoadingInputView::editBoxReturn(engine::EditBox*) {
    checkOkBtn();
}

void LoadingInputView::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    // A sender that is no node yields 0, which matches no button tag, so the call does nothing.
    switch (item ? item->getTag() : 0) {
        case kOkTag:
            playSound("open.wav");
            if (mode_ == kCreateMode)
                createPlayer(nameBox_->getText());
            else
                sendLogin();
            break;
        case kBackTag:
            playSound("close.wav");
            // Removal can drop the last reference to the form, so nothing after it may touch a
            // member.
            removeFromParentAndCleanup(true);
            break;
        case kRandomNameTag:
            playSound("open.wav");
            askRandomName();
            break;
        default:
            break;
    }
}

void LoadingInputView::keyBackClicked() {
    // The hidden creation form of the hero choice is no form the player sees.
    if (!isVisibleWithAncestors() || !getParent()) return;
    playSound("close.wav");
    removeFromParentAndCleanup(true);
}

// The arguments go in the order name, then the result of passwordHash in place of the typed
// password. The host player is cleared here and set again by takeAccount when the reply brings
// one.
void LoadingInputView::sendLogin() {
    GameData* state = game();
    if (!state->dataManager || !passwordBox_) return;
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(2);
    orn::appendAmfArgument(arguments, textValue(nameBox_->getText()));
    orn::appendAmfArgument(arguments, textValue(passwordHash(passwordBox_->getText())));
    state->dataManager->send(kLoginAction, &success_, &failure_, arguments, false, true, true);
    storeLogin_ = true;
    state->setHostPlayer(nullptr);
}

void LoadingInputView::askRandomName() {
    GameData* state = game();
    if (!state->dataManager) return;
    // Tells onSuccCallBack that the next reply is a name; that method does not look at the action
    // to find out.
    randomNamePending_ = true;
    state->dataManager->send(kRandomNameAction, &success_, &failure_, nullptr, false, true, true);
}

// The start-up screen is needed because its outside-account flag picks the action. The early
// return comes before the host player is cleared, so a call that cannot send leaves the current
// player in place.
void LoadingInputView::createPlayer(const std::string& name) {
    GameData* state = game();
    InitViewController* start = InitViewController::current("account creation");
    if (!start || !state->dataManager) return;
    ZURManager* platform = ZURManager::getInstance();
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(7);
    orn::appendAmfArgument(arguments, textValue(name));
    orn::appendAmfArgument(arguments, orn::OrnASObject::objectWithInt(state->chosenHeroKind));
    orn::appendAmfArgument(arguments, textValue(state->getDeviceID()));
    orn::appendAmfArgument(arguments, textValue(platform->getDeviceInfo()));
    state->setHostPlayer(nullptr);
    const char* action = kCreateAction;
    // Four arguments are already in the list; fields 0, 1 and 2 of the outside account bring it to
    // the reserved seven. This case is tested first, so the marker file has no effect on an
    // outside account.
    if (start->getOutsideAccount()) {
        for (int field = 0; field < 3; ++field)
            orn::appendAmfArgument(arguments, textValue(platform->getThirdPartUserInfo(field, kOutsideKind)));
        action = kCreateOutsideAction;
    } else if (testMarkerPresent()) {
        action = kCreateForTestAction;
    }
    engine::log(engine::LogLevel::Info, "account creation: %s with hero %d", action, state->chosenHeroKind);
    state->dataManager->send(action, &success_, &failure_, arguments, false, true, true);
}

// The player is required and read first, so a reply without one changes nothing. Token and
// password are optional: when one is absent, the earlier value stays.
bool LoadingInputView::takeAccount(orn::OrnASObject* reply) {
    orn::Player* player = reply ? orn::Player::generateByAmf(reply->valueForKey("player")) : nullptr;
    if (!player) return false;
    GameData* state = game();
    state->setHostPlayer(player);
    if (orn::OrnASObject* token = reply->valueForKey("sessionToken"))
        state->sessionToken = token->getStringValue();
    if (orn::OrnASObject* password = reply->valueForKey("password"))
        state->autoLoginCredential = password->getStringValue();
    return true;
}

void LoadingInputView::onSuccCallBack(orn::OrnASObject* payload, std::string action) {
    // A name reply ends in this branch and never reaches the account handling. An empty or missing
    // name leaves the player's own text in the box.
    if (mode_ == kCreateMode && randomNamePending_) {
        randomNamePending_ = false;
        orn::OrnASObject* name = payload ? payload->valueForKey("name") : nullptr;
        const std::string text = name ? name->getStringValue() : std::string();
        if (text.empty() || !nameBox_) return;
        nameBox_->setText(text);
        if (okButton_) okButton_->setEnabled(true);
        return;
    }
    InitViewController* start = InitViewController::current("login form");
    // Checked before takeAccount, so without a start-up screen the reply is dropped and the game
    // state stays as it was.
    if (!start) return;
    // A reply without a player would leave the game without one: it counts as a failure.
    if (!payload || !payload->valueForKey("player") || !takeAccount(payload)) {
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no player", action.c_str());
        showFailure(DataManager::kUnknownError);
        return;
    }
    if (mode_ == kLoginMode) {
        start->loginPlayerSucc(payload, storeLogin_);
        return;
    }
    start->createPlayerSucc();
    ZURManager::getInstance()->logEvent("BUTTON_NEW_CHARACTER");
}

// A null error is logged as code 0 and shown with the unknown-error text.
void LoadingInputView::onFailCallBack(orn::GameError* error, std::string action) {
    engine::log(engine::LogLevel::Warning, "%s failed with %d", action.c_str(), error ? error->errorCode : 0);
    showFailure(error ? error->errorMessage : std::string(DataManager::kUnknownError));
}

void LoadingInputView::showFailure(const std::string& message) {
    // Without this reset, a failed name request would leave the flag set, and the next account
    // creation reply would be mistaken for a name.
    randomNamePending_ = false;
    // Native boxes would lie over the dialog.
    showBoxes(false);
    game()->showCommonMessage(getLocalizedString("SYS_ErrorTip", "错误提示"), message, this,
                              dialog_selector(LoadingInputView::dialogBtnClik));
}

// The button number is ignored: whichever button closes the dialog, the boxes return.
void LoadingInputView::dialogBtnClik(int) {
    showBoxes(true);
}

// The placeholder is blanked and restored along with the visibility. The typed text is not
// touched, so the player's entry is still there after the dialog. In creation mode there is no
// password box, hence the null test.
void LoadingInputView::showBoxes(bool shown) {
    if (nameBox_) {
        nameBox_->setVisible(shown);
        nameBox_->setPlaceHolder(shown ? namePlaceholder() : std::string());
    }
    if (passwordBox_) {
        passwordBox_->setVisible(shown);
        passwordBox_->setPlaceHolder(shown ? passwordPlaceholder() : std::string());
    }
}
