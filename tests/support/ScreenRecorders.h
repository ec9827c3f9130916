#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Object.h"

class CommonInfoDialog;

namespace testing_support {

// Posts of the named notifications (engine::NotificationCenter), in order, from construction on.
class NotificationRecorder {
public:
    struct Post {
        std::string name;
        engine::Object* object = nullptr;  // not retained: compare, do not use
    };
    explicit NotificationRecorder(const std::vector<std::string>& names);
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    const std::vector<Post>& posts() const { return posts_; }
    std::size_t count(const std::string& name) const;

private:
    class Listener;
    std::vector<engine::Retained<Listener>> listeners_;
    std::vector<Post> posts_;
};

// The real common dialogs shown now on GameData's dialog and window layers, in child order (dialog
// layer first).
class DialogRecorder {
public:
    struct Shown {
        CommonInfoDialog* dialog = nullptr;
        std::string text;
        int style = 0;
        bool onWindowLayer = false;
        int zOrder = 0;
        int touchPriority = 0;
    };
    std::vector<Shown> shown() const;
    std::vector<std::string> texts() const;
    // Presses OK (result 1: the left OK of a two-button style, else the centre one) or the right-hand
    // button (result 0) of dialog `index` as a finger would, through its menu item. False when there is
    // no such dialog or the button is not shown.
    bool press(std::size_t index, int result) const;
};

// Effects played through the audio engine since construction, by the name asked for.
class SoundRecorder {
public:
    SoundRecorder();
    std::vector<std::string> effects() const;

private:
    std::size_t start_ = 0;
};

// Calls of the director's end hook from construction on (the hook it replaces is not called).
class EndHookRecorder {
public:
    EndHookRecorder();
    int calls() const { return *calls_; }

private:
    std::shared_ptr<int> calls_ = std::make_shared<int>(0);
};

}  // namespace testing_support
