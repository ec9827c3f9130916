#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "app/CommonMessagePresenter.h"

namespace orn {
class OrnASObject;
}

namespace rilo_host {

// What the library did during a run, gathered from its observers only (the gateway's request and
// reply observers, a presenter that records and forwards), for the summary.
class HostRecorder : public CommonMessagePresenter {
public:
    // Installs the observers on the gateway GameData holds (after launch) and wraps the presenter.
    void attach();
    void detach();

    void showDialog(const CommonDialogRequest& request) override;
    void showToast(const std::string& text, int flag) override;

    void note(const std::string& line) { lines_.push_back(line); }
    // Also told every request with its arguments.
    void setRequestListener(std::function<void(const std::string&, orn::OrnASObject*)> listener) {
        requestListener_ = std::move(listener);
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    CommonMessagePresenter* forward_ = nullptr;
    std::function<void(const std::string&, orn::OrnASObject*)> requestListener_;
};

// The frame number the director has reached and the main scene's ticks, for the recorder's lines.
uint64_t currentFrame();
long currentTick();

}  // namespace rilo_host
