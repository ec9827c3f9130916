// The settings page's binding of the player to the outside sign-in account: bind a player that has
// none, offer to switch a player bound to another account, offer to unbind (which ends the game) a
// player bound to the signed-in one. Sign-in events reach the page through the notification centre on
// the main thread (the host's callbacks are queued there) and count only while it waits for a sign-in.
#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/GameError.h"
#include "data/Player.h"
#include "engine/base/Log.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "platform/ZURManager.h"
#include "screens/front/settings/AccountPages.h"
#include "screens/front/settings/GameSetViewController.h"
#include "util/I18nManager.h"

namespace {

// The constructor and destructor use the same two names, so the observers removed are exactly
// those added.
constexpr const char* kSignedInEvent = "EVENT_FACEBOOK_GETUSERID_SUCC";
constexpr const char* kSignedOutEvent = "EVENT_FACEBOOK_LOGOUT";
// The bridge's kind of the outside service, and its items of the signed-in account.
constexpr int kOutsideKind = 1;
constexpr int kIdItem = 0, kServerItem = 1, kNameItem = 2;
// The player is bound to another outside account; the outside account is bound to another player.
constexpr int kPlayerBoundElsewhere = 68;
constexpr int kAccountBoundElsewhere = 69;

constexpr const char* kUnbindKey = "FACEBOOK_BIND_NAME";
constexpr const char* kUnbindText =
    "您目前的游戏角色已经和当前FACEBOOK账号%s绑定，点击确定退出FACEBOOK（将会退出游戏,"
    "下次只能使用FACEBOOK账号或者"
    "用户名和密码登陆本账号，请确认是否设置了用户名和密码），点击取消返回！";
// Both switch texts go under this one key and differ only in the text passed with it. Their two
// places are filled in order, first the name the player is bound to, then the signed-in name, so a
// translation has to keep that order.
constexpr const char* kSwitchKey = "FACEBOOK_BIND_NAME_1";
// Offered on opening the binding.
constexpr const char* kSwitchText =
    "您目前的游戏角色已经绑定另一个FACEBOOK账号%s,并不是当前FACEBOOK账号%"
    "s，点击确定切换FACEBOOK账号，点击取消返回!";
// Offered after a new sign-in and on error 68.
constexpr const char* kSwitchAgainText =
    "您目前的游戏角色已经绑定另一个FACEBOOK账号%s,并不是当前FACEBOOK账号%"
    "s，点击确定切换FACEBOOK，点击取消返回!";
constexpr const char* kTakenKey = "FACEBOOK_BIND_NAME_2";
constexpr const char* kTakenText =
    "您当前的FACEBOOK账号%s已经绑定了另外一个角色,不能绑定当前角色，点击确定切换FACEBOOK，点击取消返回!";
constexpr const char* kSwitchFailedKey = "FACEBOOK_UNBIND_FAIL";
constexpr const char* kSwitchFailedText =
    "FACEBOOK账号切换失败,可能是您装有FACEBOOK APP,您必须手动去FACEBOOK "
    "APP切换账号，点击确定去切换账号（会退出游戏）,"
    "点击取消返回!";

// An empty id means that no account could be read; the callers test it before they use the other
// two fields.
struct OutsideAccount {
    std::string id;
    std::string item;
    std::string name;
};

OutsideAccount signedInAccount() {
    ZURManager* bridge = ZURManager::getInstance();
    return {bridge->getThirdPartUserInfo(kIdItem, kOutsideKind),
            bridge->getThirdPartUserInfo(kServerItem, kOutsideKind),
            bridge->getThirdPartUserInfo(kNameItem, kOutsideKind)};
}

GameData* game() {
    return GameData::getInstance();
}

// Gives null when there is no host player or when it is not an orn::Player, so each caller checks
// or substitutes an empty name.
orn::Player* hostPlayer() {
    return dynamic_cast<orn::Player*>(game()->getHostPlayer());
}

// What follows a sign-out depends on facebookState: in kWaitingSignIn the sign-out event asks the
// bridge for a new sign-in, in other states the event is ignored. This is how the same call serves
// both switching and unbinding.
void signOut() {
    ZURManager::getInstance()->thirdPartLogout(kOutsideKind);
}

}  // namespace

GameSetViewController::GameSetViewController()
    : success_(this, &GameSetViewController::onSuccCallBack),
      failure_(this, &GameSetViewController::onFailCallBack) {
    engine::NotificationCenter& centre = engine::NotificationCenter::getInstance();
    // The observers stay registered for the page's whole life, so the events also arrive when the
    // page has not asked for them; the handlers filter them by state.
    centre.addObserver(this, callfuncO_selector(GameSetViewController::onFacebookLoginSucc), kSignedInEvent);
    centre.addObserver(this, callfuncO_selector(GameSetViewController::onFacebookLoginOut), kSignedOutEvent);
}

// The notification centre was given this object itself, so both registrations are removed before
// it is gone. The proxies are marked invalid because a bind request may still be unanswered.
GameSetViewController::~GameSetViewController() {
    success_.setInvalid();
    failure_.setInvalid();
    engine::NotificationCenter& centre = engine::NotificationCenter::getInstance();
    centre.removeObserver(this, kSignedInEvent);
    centre.removeObserver(this, kSignedOutEvent);
}

void GameSetViewController::showFaceBookInfo() {
    // Signing out first makes the host sign in anew, which the events below pick up.
    if (!ZURManager::getInstance()->isThirdPartLogined(kOutsideKind)) {
        facebookState = kWaitingSignIn;
        signOut();
        return;
    }
    const OutsideAccount account = signedInAccount();
    // A sign-in without a usable id is treated like no sign-in at all, and the same sign-out and
    // renewed sign-in follow.
    if (account.id.empty()) {
        facebookState = kWaitingSignIn;
        signOut();
        return;
    }
    orn::Player* player = hostPlayer();
    if (!player) {
        engine::log(engine::LogLevel::Warning, "settings: no host player to bind the outside account to");
        return;
    }
    // Remembered so that onFacebookLoginSucc can tell whether a later sign-in brought a different
    // account or the same one again.
    lastOuterUserId = account.id;
    // Suppose the signed-in id is A. A player with an empty facebookId is bound to A without being
    // asked, a player bound to B is offered a switch, and a player bound to A reaches the unbind
    // offer below. As account.id is not empty here, equal ids mean a real binding.
    if (account.id != player->facebookId) {
        facebookState = kSwitchOffered;
        if (player->facebookId.empty())
            sendBindRequest(account.id, account.item, account.name);
        else
            showBindDialog(formatLocalized(kSwitchKey, kSwitchText, player->facebookName, account.name));
        return;
    }
    facebookState = kUnbindOffered;
    showBindDialog(formatLocalized(kUnbindKey, kUnbindText, account.name));
}

void GameSetViewController::facebookDialogback(int button) {
    // Cancel leaves the state as it was. An offered state makes both sign-in events do nothing, so
    // no sign-in starts from it.
    if (button != 1) return;
    switch (facebookState) {
        case kUnbindOffered: {
            // The state stays kUnbindOffered, so the sign-out event does not start a new sign-in.
            // No request is sent from this branch: it signs out and clears the sign-in data saved
            // on the device.
            signOut();
            engine::UserDefault& settings = engine::UserDefault::getInstance();
            settings.setStringForKey("PLAYER_SERVER_KEY", "");
            settings.setStringForKey("PLAYER_UUID", "");
            ProtectedCredential::store("");
            // The cleared values are written out before exitGame, since nothing after that call
            // can be relied on to save them.
            settings.flush();
            game()->exitGame();
            break;
        }
        case kSwitchOffered:
            signOut();
            // In this state the sign-out event leads to a new sign-in, whose result
            // onFacebookLoginSucc then compares with lastOuterUserId.
            facebookState = kWaitingSignIn;
            break;
        case kSwitchFailed:
            game()->exitGame();
            break;
        default:
            break;
    }
}

void GameSetViewController::onFacebookLoginOut(engine::Object*) {
    if (facebookState == kWaitingSignIn) ZURManager::getInstance()->thirdPartAccess(kOutsideKind);
}

void GameSetViewController::onFacebookLoginSucc(engine::Object*) {
    if (facebookState != kWaitingSignIn) return;
    // Reset first, so each early return below leaves the page idle and a repeated event is
    // ignored.
    facebookState = kBindIdle;
    const OutsideAccount account = signedInAccount();
    // A sign-in that names no account would bind the player to nobody.
    if (account.id.empty()) {
        engine::log(engine::LogLevel::Warning, "settings: the outside sign-in gave no user id");
        return;
    }
    orn::Player* player = hostPlayer();
    if (!player) {
        engine::log(engine::LogLevel::Warning, "settings: no host player to bind the outside account to");
        return;
    }
    // Suppose the last id was A and the player is bound to B. Signing in as C offers the switch
    // again; signing in as B matches the binding, so nothing is sent and the page stays idle;
    // signing in as A again means the switch did not happen and falls through to the failure text.
    if (lastOuterUserId.empty() || lastOuterUserId != account.id) {
        lastOuterUserId = account.id;
        if (player->facebookId.empty()) {
            sendBindRequest(account.id, account.item, account.name);
        } else if (player->facebookId != account.id) {
            facebookState = kSwitchOffered;
            showBindDialog(formatLocalized(kSwitchKey, kSwitchAgainText, player->facebookName, account.name));
        }
        return;
    }
    // The service came back with the account it had: it could not switch.
    facebookState = kSwitchFailed;
    showBindDialog(getLocalizedString(kSwitchFailedKey, kSwitchFailedText));
}

void GameSetViewController::sendBindRequest(const std::string& id, const std::string& item,
                                            const std::string& displayName) {
    // The three texts travel as a plain list, so their order is part of the request.
    account_pages::send(kBindAction, &success_, &failure_,
                        account_pages::textArguments({id, item, displayName}));
}

// Set facebookState before calling this: the answer carries only the button, and
// facebookDialogback decides by the state what OK does.
void GameSetViewController::showBindDialog(const std::string& text) {
    game()->showCommonMessage(text, this, dialog_selector(GameSetViewController::facebookDialogback),
                              COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
}

void GameSetViewController::onSuccCallBack(orn::OrnASObject* payload, std::string action) {
    orn::Player* player = orn::Player::generateByAmf(payload);
    if (!player) {
        engine::log(engine::LogLevel::Warning, "%s: the reply holds no player", action.c_str());
        game()->showCommonMessage(DataManager::kUnknownError, 1);
        return;
    }
    // The next showFaceBookInfo compares against this player's facebookId. When the reply holds no
    // player, the old one is kept.
    game()->setHostPlayer(player);
    game()->showCommonMessage(getLocalizedString("FACEBOOK_BIND_SUCC", "绑定FACEBOOK成功"));
}

void GameSetViewController::onFailCallBack(orn::GameError* error, std::string action) {
    const int code = error ? error->errorCode : 0;
    engine::log(engine::LogLevel::Warning, "%s failed with %d", action.c_str(), code);
    // The error does not bring the account's name back, so it is read from the bridge again for
    // the dialog texts.
    const std::string displayName = ZURManager::getInstance()->getThirdPartUserInfo(kNameItem, kOutsideKind);
    orn::Player* player = hostPlayer();
    if (code == kPlayerBoundElsewhere) {
        facebookState = kSwitchOffered;
        showBindDialog(formatLocalized(kSwitchKey, kSwitchAgainText,
                                       player ? player->facebookName : std::string(), displayName));
    } else if (code == kAccountBoundElsewhere) {
        // OK has the same effect as for error 68, signing out and waiting for another account, so
        // the state is shared and only the text differs.
        facebookState = kSwitchOffered;
        showBindDialog(formatLocalized(kTakenKey, kTakenText, displayName));
    } else {
        game()->showCommonMessage(error ? error->errorMessage : std::string(DataManager::kUnknownError), 1);
    }
}
