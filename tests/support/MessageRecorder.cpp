/*
 * Plays back the user's answer to a dialog that was only recorded, not shown.
 */
#include "tests/support/MessageRecorder.h"

#include "engine/platform/NotificationCenter.h"

namespace testing_support {

void MessageRecorder::press(std::size_t index, int button) {
    // A copy: the handler may show further dialogs.
    const CommonDialogRequest request = dialogs.at(index);
    // A target with a selector takes precedence over a function, so at most one handler runs; with
    // neither, only the notification can follow.
    if (request.target && request.selector)
        (request.target->*request.selector)(button);
    else if (request.function)
        request.function(button);
    if (!request.notificationName.empty())
        engine::NotificationCenter::getInstance().postNotification(request.notificationName);
}

std::vector<std::string> MessageRecorder::dialogTexts() const {
    std::vector<std::string> texts;
    for (const CommonDialogRequest& request : dialogs) texts.push_back(request.text);
    return texts;
}

}  // namespace testing_support
