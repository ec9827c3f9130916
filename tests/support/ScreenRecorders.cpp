/*
 * Lets screen tests observe notifications, common dialogs, sound effects and the director's end
 * call, and press a dialog's button. Notifications and end calls arrive through callbacks
 * installed at construction, and sounds are read from the audio engine's log past a remembered
 * index, so those recorders must exist before the action under test. Dialogs are looked up afresh
 * on GameData's layers at every call, so a DialogRecorder keeps no state and can be made at any
 * moment.
 */
#include "tests/support/ScreenRecorders.h"

#include <algorithm>

#include "app/GameData.h"
#include "engine/core/Director.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Node.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/CommonInfoDialog.h"

namespace testing_support {

// The selector is handed just the posted object, not the notification's name, so there is one
// listener per name, each adding its own name to the shared list of posts.
class NotificationRecorder::Listener : public engine::Object {
public:
    Listener(NotificationRecorder* owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    void heard(engine::Object* object) { owner_->posts_.push_back({name_, object}); }

private:
    NotificationRecorder* owner_;
    std::string name_;
};

NotificationRecorder::NotificationRecorder(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        auto* listener = new Listener(this, name);
        listeners_.emplace_back(listener);
        // The Retained entry keeps its own reference, so dropping the one from new leaves the
        // vector as the owner.
        listener->release();
        engine::NotificationCenter::getInstance().addObserver(listener, callfuncO_selector(Listener::heard),
                                                              name);
    }
}

NotificationRecorder::~NotificationRecorder() {
    // Each listener holds a bare pointer to this recorder, so the observers must be removed before
    // the recorder's members go; a later post would otherwise write into a destroyed list.
    for (auto& listener : listeners_)
        engine::NotificationCenter::getInstance().removeAllObservers(listener.get());
}

std::size_t NotificationRecorder::count(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(posts_.begin(), posts_.end(), [&](const Post& post) { return post.name == name; }));
}

std::vector<DialogRecorder::Shown> DialogRecorder::shown() const {
    std::vector<Shown> out;
    GameData* game = GameData::getInstance();
    for (engine::Node* layer : {game->dialogLayer, game->windowLayer}) {
        if (!layer) continue;
        for (engine::Node* child : layer->getChildren()) {
            auto* dialog = dynamic_cast<CommonInfoDialog*>(child);
            if (!dialog) continue;
            out.push_back({dialog, dialog->getMessage(), dialog->getStyle(), layer == game->windowLayer,
                           dialog->getZOrder(), dialog->getTouchPriority()});
        }
    }
    return out;
}

std::vector<std::string> DialogRecorder::texts() const {
    std::vector<std::string> out;
    for (const Shown& s : shown()) out.push_back(s.text);
    return out;
}

bool DialogRecorder::press(std::size_t index, int result) const {
    // The index counts in the order of shown() at this moment, so take a fresh list after a press
    // that closes a dialog.
    const std::vector<Shown> dialogs = shown();
    if (index >= dialogs.size()) return false;
    const int style = dialogs[index].style;
    const bool pair =
        style == COMMON_INFO_DIALOG_STYLE_OK_CANCEL || style == COMMON_INFO_DIALOG_STYLE_OK_BACK;
    // Result 1 presses the left OK for OK_CANCEL and OK_BACK and the centre OK for other styles;
    // any other result goes to the right-hand button.
    const int tag = result == 1 ? (pair ? CommonInfoDialog::kLeftOkTag : CommonInfoDialog::kCentreOkTag)
                                : CommonInfoDialog::kRightTag;
    return fireMenuItem(dialogs[index].dialog, tag);
}

// With 5 events already logged, reading starts at index 5, so earlier sounds are left out.
SoundRecorder::SoundRecorder() : start_(engine::AudioEngine::getInstance().logSize()) {}

std::vector<std::string> SoundRecorder::effects() const {
    std::vector<std::string> out;
    const std::vector<engine::AudioEvent> log = engine::AudioEngine::getInstance().log();
    for (std::size_t i = start_; i < log.size(); ++i)
        if (log[i].call == "playEffect") out.push_back(log[i].name);
    return out;
}

EndHookRecorder::EndHookRecorder() {
    // The hook shares ownership of the counter instead of pointing at the recorder, so it can
    // still run after the recorder is gone.
    std::shared_ptr<int> calls = calls_;
    engine::Director::getInstance()->setEndHook([calls] { ++*calls; });
}

}  // namespace testing_support
