#include "tests/support/MessageRecorder.h"

#include "engine/platform/NotificationCenter.h"

namespace testing_support {

void MessageRecorder::press(std::size_t index, int button) {
    // A copy: the handler may show further dialogs.
    const CommonDialogSpec spec = dialogs.at(index);
    if (spec.target && spec.selector)
        (spec.target->*spec.selector)(button);
    else if (spec.function)
        spec.function(button);
    if (!spec.notificationName.empty())
        engine::NotificationCenter::getInstance().postNotification(spec.notificationName);
}

std::vector<std::string> MessageRecorder::dialogTexts() const {
    std::vector<std::string> texts;
    for (const CommonDialogSpec& spec : dialogs) texts.push_back(spec.text);
    return texts;
}

}  // namespace testing_support
