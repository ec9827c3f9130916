#pragma once

#include <string>
#include <vector>

#include "app/CommonMessagePresenter.h"

namespace testing_support {

// Stands in for the screen kit's dialog and toast: keeps every request and toast in order, and can press
// a recorded dialog's button the way the dialog delivers it (handler, then the notification).
class MessageRecorder : public CommonMessagePresenter {
public:
    struct Toast {
        std::string text;
        int flag = 0;
    };

    void showDialog(const CommonDialogRequest& request) override { dialogs.push_back(request); }
    void showToast(const std::string& text, int flag) override { toasts.push_back({text, flag}); }

    // Delivers the button index to dialog `index`'s handler, then posts its notification.
    void press(std::size_t index, int button);
    // Texts of the recorded dialogs, in order.
    std::vector<std::string> dialogTexts() const;
    void clear() {
        dialogs.clear();
        toasts.clear();
    }

    std::vector<CommonDialogRequest> dialogs;
    std::vector<Toast> toasts;
};

}  // namespace testing_support
