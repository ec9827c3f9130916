/*
 * Turns each kind of error or prompt into one native dialog, described by its texts, up to three
 * buttons and the name of a notification. The public message methods pick these and hand them to
 * show, which pauses the director and calls the bridge. The paused director doubles as the "dialog
 * is open" flag: a request made meanwhile is dropped, not queued, until something resumes the
 * director. Closing a dialog without resuming would therefore block the later ones too.
 */
#include "ui/kit/DialogManager.h"

#include "engine/base/Format.h"
#include "engine/core/Director.h"
#include "platform/ZURManager.h"
#include "ui/kit/GameView.h"
#include "util/I18nManager.h"

namespace {

DialogManager* g_instance = nullptr;

std::string text(const char* key, const char* fallback) {
    return getLocalizedString(key, fallback);
}

std::string hint() {
    return text("UI:N:TISHI", "Hint");
}
std::string restart() {
    return text("restart", "Restart");
}
std::string quit() {
    return text("quitgame", "Quit");
}
std::string okay() {
    return text("sureBtn", "Okay");
}

// GameView listens for the two quit events and the dialog callback through literals of its own, so
// a change of spelling here must be made there as well.
constexpr const char* kRestartEvent = "GAME_RESTART_EVENT";
constexpr const char* kReconnectEvent = "RECONNECT_EVENT";
constexpr const char* kQuitEvent = "QUIT_GAME";
constexpr const char* kDialogCallback = "NAVITE_DIALOG_CALLBACK";
constexpr const char* kDownloadEvent = "NEED_DOWNLOAD_CLIENT_ERROR";
constexpr const char* kQuitConfirmEvent = "QUIT_GAME_CONFIRM";

}  // namespace

DialogManager* DialogManager::getInstance() {
    if (!g_instance) g_instance = new DialogManager();
    return g_instance;
}

// Clearing the pointer lets the next getInstance build a new manager; deleting a null pointer does
// nothing, so a second call is harmless.
void DialogManager::Destory() {
    delete g_instance;
    g_instance = nullptr;
}

// Gives 0 while GameView has no dialog layer, that is before initGameLayers and after restartGame.
int DialogManager::getChildCount() const {
    engine::Node* layer = GameView::getInstance()->getDialogLayer();
    return layer ? static_cast<int>(layer->getChildrenCount()) : 0;
}

// Unused buttons are passed as empty strings. The paused check must come before pause(), or each
// request would find the director paused by itself and return.
void DialogManager::show(const std::string& title, const std::string& message, const std::string& button1,
                         const std::string& button2, const std::string& button3,
                         const std::string& notification) {
    engine::Director* director = engine::Director::getInstance();
    if (director->isPaused()) return;
    director->pause();
    ZURManager::getInstance()->showNaviteDialog(title, message, button1, button2, button3, notification);
}

// The early check spares the text lookups when show would drop the request anyway. With the
// fallback text and code 504 the title reads "Connection failed,code:504". restartOnly offers a
// single restart button; otherwise Retry comes first and Quit second, and the answer goes out as
// the reconnect event.
void DialogManager::showNetWorkError(bool restartOnly, int code) {
    if (engine::Director::getInstance()->isPaused()) return;
    // The localised text is never a format: the code goes into a literal of our own.
    const std::string title =
        text("connectionFail", "Connection failed") + engine::formatString(",code:%d", code);
    if (restartOnly)
        show(title,
             text("connectionFailReStart", "Unable to connect with the server,\nPlease restart the game"),
             restart(), "", "", kRestartEvent);
    else
        show(title, text("cannotConectionToServer", "Unable to connect with the server"),
             text("retry", "Retry"), quit(), "", kReconnectEvent);
}

void DialogManager::throwDataNoSync() {
    show(hint(), text("userDataNoSync", "User data unsynchronized"), restart(), "", "", kRestartEvent);
}

void DialogManager::showSessionTimeout() {
    show(hint(), text("SessionValidate", "Session invalid"), restart(), "", "", kRestartEvent);
}

void DialogManager::showSystemInRemian(const std::string& message) {
    show(hint(), message, quit(), "", "", kQuitEvent);
}

// Any type other than 1 and 2 ends in the plain okay dialog, so an unknown type from the server
// still shows its message.
void DialogManager::showMessageFromServer(const std::string& message, int, int type) {
    if (type == 1)
        show(hint(), message, restart(), "", "", kRestartEvent);
    else if (type == 2)
        show(hint(), message, quit(), "", "", kQuitEvent);
    else
        show(hint(), message, okay(), "", "", kDialogCallback);
}

void DialogManager::showNeedDownloadNewClient(const std::string&) {
    show(text("SYS_SystemTipMsg", "System prompt"),
         text("SYS_LatestClientForUpdate", "Please update to the latest version"), okay(), "", "",
         kDownloadEvent);
}

// Quit is the first button and Back the second. GameView's handler for this event leaves the game
// on an answer of 0 and resumes the director on any other.
void DialogManager::showConfirmQuitDialog() {
    show(hint(), text("quitgame1", "Are you sure to quit"), quit(), text("UI:N:Back", "Back"), "",
         kQuitConfirmEvent);
}
