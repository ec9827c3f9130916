/*
 * Builds a password page whose layout follows the host player: two fields when no password change
 * is recorded, three otherwise. Typing in a field re-evaluates the OK button; pressing OK hides
 * the fields, runs the input rules and sends the request through a pair of callback proxies. A
 * refused input comes back through the message's answer, which shows the fields again, while a
 * reply ends in the success or failure handler. The shared state is the game object's
 * tabSwitchLocked, which blocks closing, and forcing_, which records that this page set that lock.
 * The fields must exist before refreshView runs, because it positions them without a null test.
 */
#include "screens/front/settings/GamePasswordSetViewController.h"

#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/GameError.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/SystemConfig.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "screens/front/settings/AccountPages.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"
#include "util/Utilities.h"

namespace {

// 320 x 480 layout, raised on the tall screen like the settings page.
constexpr float kDimTallY = -44.0f;
constexpr const char* kSetBackground = "ui/others/other-setpassword.jpg";
constexpr const char* kChangeBackground = "ui/others/set_pw_bk.jpg";
const engine::Point kBackgroundCentre(160, 250);
const engine::Size kFieldSize(120, 30);
constexpr int kFieldPriorityOffset = 500;
constexpr float kFieldX = 196;
// Field centres from the top field down: set mode two, change mode three.
constexpr float kSetFieldY[] = {270, 230};
// The same 40 point step as in set mode, starting 20 higher to make room for the third field:
// current at 290, new at 250, confirmation at 210.
constexpr float kChangeFieldY[] = {290, 250, 210};
constexpr const char* kButtonNormal = "ui/common/130X48_1.png";
constexpr const char* kButtonPressed = "ui/common/130X48_2.png";
const engine::Point kOkCentre(100, 165);
const engine::Point kCancelCentre(220, 165);

constexpr const char* kAction = "PlayerAction.changePassword";
constexpr int kAlternativeCancelTag = 0;

GameData* game() {
    return GameData::getInstance();
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

// Three conditions must hold: a host player, a non-empty facebookId and a setting of exactly 1.
// With no configuration loaded the setting counts as 1, so such a player is forced; a loaded value
// of 0 lets the same player leave the page.
bool forcesFirstPassword(const orn::Player* player) {
    const SystemConfig* config = game()->systemConfig;
    const int force = config ? config->needforceSetPassowrd : 1;  // the built-in default before loading
    return player && !player->facebookId.empty() && force == 1;
}

// Counts bytes, not characters, and knows nothing of the minimum length: "abc" passes here and is
// refused later by checkInputPwd.
bool withinBytes(const std::string& text) {
    return !text.empty() &&
           text.size() <= static_cast<std::size_t>(GamePasswordSetViewController::kMaxPasswordBytes);
}

}  // namespace

GamePasswordSetViewController::GamePasswordSetViewController()
    : success_(this, &GamePasswordSetViewController::onSuccCallBack),
      failure_(this, &GamePasswordSetViewController::onFailCallBack) {}

GamePasswordSetViewController::~GamePasswordSetViewController() {
    // Both proxies hold this page as their target, so they are marked invalid before it goes.
    success_.setInvalid();
    failure_.setInvalid();
    // However the page goes, it does not leave the tab bar locked behind it.
    if (forcing_ && game()->tabSwitchLocked) {
        game()->tabSwitchLocked = false;
        engine::log(engine::LogLevel::Info, "password page: closed before a password was set, tabs unlocked");
    }
}

// Makes one masked field and hands it to the page as a child at depth 2, above the backgrounds at
// 1 and below the buttons at 3. The page is its delegate, so edits reach checkOkBtn. The caller
// sets the position, since that depends on the mode.
engine::EditBox* GamePasswordSetViewController::makeField() {
    engine::EditBox* field = engine::EditBox::create(kFieldSize);
    field->setInputFlag(engine::EditBoxInputFlag::Password);
    field->setMaxLength(kMaxPasswordBytes);
    field->setReturnType(engine::KeyboardReturnType::Done);
    field->setPlaceHolder("");
    field->setTouchPriority(getTouchPriority() - kFieldPriorityOffset);
    field->setDelegate(this);
    addChild(field, 2);
    return field;
}

bool GamePasswordSetViewController::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, page_layout::kTallShift);
    page_layout::addDimLayer(this, tall ? kDimTallY : 0.0f);
    const struct {
        const char* file;
        int tag;
    } backgrounds[] = {{kSetBackground, kSetBackgroundTag}, {kChangeBackground, kChangeBackgroundTag}};
    // Both pictures are added up front and told apart by tag; refreshView shows one and hides the
    // other. A picture that could not be created is skipped, and refreshView tests for that.
    for (const auto& background : backgrounds) {
        if (engine::Sprite* picture = engine::Sprite::create(background.file)) {
            picture->setPosition(kBackgroundCentre);
            picture->setTag(background.tag);
            addChild(picture, 1);
        }
    }
    newField_ = makeField();
    confirmField_ = makeField();

    MenuItemImageLabel1* ok = MenuItemImageLabel1::create(
        getLocalizedString("UI:Button:BTN_YES", "OK").c_str(), kButtonNormal, kButtonPressed, this,
        menu_selector(GamePasswordSetViewController::menuCallback));
    ok->setTag(kOkTag);
    ok->setPosition(kOkCentre);
    MenuItemImageLabel1* cancel = MenuItemImageLabel1::create(
        getLocalizedString("UI:Button:BTN-CANCEL-1", "Cancel").c_str(), kButtonNormal, kButtonPressed, this,
        menu_selector(GamePasswordSetViewController::menuCallback));
    cancel->setTag(kCancelTag);
    cancel->setPosition(kCancelCentre);
    page_layout::addMenu(this, {ok, cancel}, 3);
    okButton_ = ok;
    // Last, because it needs the two fields, the tagged backgrounds and okButton_ made above.
    refreshView();
    return true;
}

void GamePasswordSetViewController::refreshView() {
    // OK starts disabled after each arrangement and comes back through checkOkBtn once the fields
    // are filled.
    if (okButton_) okButton_->setEnabled(false);
    const orn::Player* player = ModelContext::hostPlayer();
    engine::Node* setBackground = getChildByTag(kSetBackgroundTag);
    engine::Node* changeBackground = getChildByTag(kChangeBackgroundTag);
    // A missing player is treated like one without a password; forcesFirstPassword then returns
    // false, so that case does not lock the tabs.
    const bool setMode = !player || player->passwordChangeTime == 0;
    if (setBackground) setBackground->setVisible(setMode);
    if (changeBackground) changeBackground->setVisible(!setMode);
    if (setMode) {
        mode_ = kSetMode;
        newField_->setPosition(kFieldX, kSetFieldY[0]);
        confirmField_->setPosition(kFieldX, kSetFieldY[1]);
        // forcing_ keeps a repeated refresh from taking the lock again, and tells the destructor
        // that the lock is this page's to release.
        if (forcesFirstPassword(player) && !forcing_) {
            forcing_ = true;
            game()->tabSwitchLocked = true;
        }
        return;
    }
    mode_ = kChangeMode;
    // The third field is made on first need and reused by later refreshes, so it stays null on a
    // page that has been in set mode throughout.
    if (!currentField_) currentField_ = makeField();
    currentField_->setPosition(kFieldX, kChangeFieldY[0]);
    newField_->setPosition(kFieldX, kChangeFieldY[1]);
    confirmField_->setPosition(kFieldX, kChangeFieldY[2]);
}

// Leaves the current password out in set mode, where waiting for it would keep OK disabled. The
// order is that of the screen, top to bottom.
std::vector<engine::EditBox*> GamePasswordSetViewController::fields() const {
    std::vector<engine::EditBox*> all;
    if (mode_ == kChangeMode && currentField_) all.push_back(currentField_);
    all.push_back(newField_);
    all.push_back(confirmField_);
    return all;
}

// One unsuitable field is enough to disable OK. In change mode "oldpass", "abc" and an empty
// confirmation give a disabled button; typing "abc" into the last one enables it, and the minimum
// of 6 is then left to checkInputPwd.
void GamePasswordSetViewController::checkOkBtn() {
    if (!okButton_) return;
    bool enabled = true;
    for (engine::EditBox* field : fields()) enabled = enabled && withinBytes(field->getText());
    okButton_->setEnabled(enabled);
}

void GamePasswordSetViewController::editBoxEditingDidEnd(engine::EditBox*) {
    checkOkBtn();
}

void GamePasswordSetViewController::editBoxTextChanged(engine::EditBox*, const std::string&) {
    checkOkBtn();
}

void GamePasswordSetViewController::editBoxReturn(engine::EditBox*) {
    checkOkBtn();
}

// Covers all three fields whatever the mode, so the current one may be null here.
void GamePasswordSetViewController::showFields(bool shown) {
    for (engine::EditBox* field : {currentField_, newField_, confirmField_})
        if (field) field->setVisible(shown);
}

// The message gets this page as target: its answer arrives in dialogBtnClik, which undoes the
// hiding done by setPassword or modifyPassword.
void GamePasswordSetViewController::refuse(const char* key, const char* text) {
    game()->showCommonMessage(getLocalizedString(key, text), this,
                              dialog_selector(GamePasswordSetViewController::dialogBtnClik));
}

// The first broken rule wins, so one press gives at most one message. For "abc" against "abd" the
// length rule answers and the mismatch is not reported. The current password is tested here for
// being empty, not for its length.
bool GamePasswordSetViewController::checkInputPwd() {
    const std::string& fresh = newField_->getText();
    if (mode_ == kChangeMode && currentField_ && currentField_->getText().empty()) {
        refuse("USER_InputOriPwd", "请输入原始密码");
        return false;
    }
    if (fresh.empty()) {
        refuse("USER_InputPwd", "请输入密码");
        return false;
    }
    if (confirmField_->getText().empty()) {
        refuse("USER_ConfirmPwd", "请输入确认密码");
        return false;
    }
    // Both ends are allowed: 6 and 12 bytes pass, 5 and 13 do not.
    if (fresh.size() < static_cast<std::size_t>(kMinPasswordBytes) ||
        fresh.size() > static_cast<std::size_t>(kMaxPasswordBytes)) {
        refuse("USER_PwdRule", "请输入6-12位数字、字母或者符号");
        return false;
    }
    if (fresh != confirmField_->getText()) {
        refuse("USER_TwoPwdIsWrong", "两次密码输入不一致");
        return false;
    }
    return true;
}

void GamePasswordSetViewController::dialogBtnClik(int) {
    showFields(true);
}

// The argument order matters: the new password's digest comes first, the caller's value for the
// current one second.
void GamePasswordSetViewController::send(const std::string& current) {
    account_pages::send(kAction, &success_, &failure_,
                        account_pages::textArguments({passwordHash(newField_->getText()), current}));
}

void GamePasswordSetViewController::setPassword() {
    // Hidden before the check, so a refusal has something to restore. After a sent request they
    // stay hidden until the failure handler shows them or the page closes.
    showFields(false);
    // A first password has no current one: the server takes an empty text, not a digest.
    if (checkInputPwd()) send("");
}

void GamePasswordSetViewController::modifyPassword() {
    showFields(false);
    if (checkInputPwd()) send(passwordHash(currentField_ ? currentField_->getText() : std::string()));
}

void GamePasswordSetViewController::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    // A sender that is null or not a node becomes tag -1 and falls through to the default, which
    // does nothing.
    switch (item ? item->getTag() : -1) {
        case kCancelTag:
        case kAlternativeCancelTag:
            // Returns before the sound and the hiding, so a locked page keeps its fields usable.
            if (game()->tabSwitchLocked) return;
            playSound("close.wav");
            showFields(false);
            account_pages::closePage(this);
            break;
        case kOkTag:
            playSound("open.wav");
            if (mode_ == kChangeMode)
                modifyPassword();
            else
                setPassword();
            break;
        default:
            break;
    }
}

// Tests the shared lock, not forcing_, so a lock set elsewhere holds this page open too.
void GamePasswordSetViewController::closeCurLayer() {
    if (game()->tabSwitchLocked) return;
    CustomerLayer::closeCurLayer();
}

// Player, session token and credential are handled separately: whichever is missing from the reply
// leaves the stored value as it was, with a warning in the log. The success message and the
// closing follow in either case.
void GamePasswordSetViewController::onSuccCallBack(orn::OrnASObject* payload, std::string action) {
    GameData* state = game();
    orn::Player* player = orn::Player::generateByAmf(payload ? payload->valueForKey("player") : nullptr);
    const bool hasToken = payload && payload->valueForKey("sessionToken");
    const std::string credential = account_pages::textOf(payload, "password");
    if (hasToken) state->sessionToken = account_pages::textOf(payload, "sessionToken");
    // An empty credential would wipe the stored login after a message saying all went well.
    if (credential.empty()) {
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no new login, the old one is kept",
                    action.c_str());
    } else {
        state->autoLoginCredential = credential;
        // The credential in memory is replaced for any account; the protected store is written
        // just for the one bound to this device, because the left test stops the call otherwise.
        if (state->isCurUserBind() && !ProtectedCredential::store(credential))  // flushes
            engine::log(engine::LogLevel::Warning, "%s: the new login could not be stored", action.c_str());
    }
    if (!hasToken)
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no session, the old one is kept",
                    action.c_str());
    // Released before closePage, since closeCurLayer refuses while the lock is set. Clearing
    // forcing_ as well stops the destructor from releasing a lock that someone else takes later.
    state->tabSwitchLocked = false;
    forcing_ = false;
    TutoHelper* tutorial = TutoHelper::getInstance();
    if (tutorial->isInTuto()) tutorial->showNextStep();
    if (player)
        state->setHostPlayer(player);
    else
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no player, the host player is kept",
                    action.c_str());
    if (mode_ == kChangeMode)
        state->showCommonMessage(getLocalizedString("USER_PwdModifySucc", "密码修改成功"), 0);
    else
        state->showCommonMessage(getLocalizedString("USER_PwdSetSucc", "密码设置成功"), 0);
    account_pages::closePage(this);
}

// A null error is reported as code 0 with an empty message. What happens next depends on the lock:
// an unlocked page closes.
void GamePasswordSetViewController::onFailCallBack(orn::GameError* error, std::string action) {
    engine::log(engine::LogLevel::Warning, "%s failed with %d", action.c_str(), error ? error->errorCode : 0);
    game()->showCommonMessage(error ? error->errorMessage : std::string(), 1);
    // Closing now would leave the tabs locked with no page to set the password on: try again here.
    if (game()->tabSwitchLocked) {
        // The fields were hidden when the request went out; showing them does not touch their
        // text, so the player can correct it and press OK again.
        showFields(true);
        return;
    }
    account_pages::closePage(this);
}
