#pragma once

#include <string>

// The older root view's native message dialogs, through the bridge. Each pauses the director (the
// answer's notification resumes it); while the director is paused every call does nothing.
class DialogManager {
public:
    static DialogManager* getInstance();
    static void Destory();

    // The children of GameView's dialog layer.
    int getChildCount() const;
    void showNetWorkError(bool restartOnly, int code);
    void throwDataNoSync();
    void showSessionTimeout();
    void showSystemInRemian(const std::string& message);
    // Type 0: OK; 1: restart; 2: quit.
    void showMessageFromServer(const std::string& message, int value, int type);
    void showNeedDownloadNewClient(const std::string& text);
    void showConfirmQuitDialog();

private:
    DialogManager() = default;
    void show(const std::string& title, const std::string& message, const std::string& button1,
              const std::string& button2, const std::string& button3, const std::string& notification);
};
