/*
 * Copies each request the gateway reports into a list that a test can read or clear.
 */
#include "tests/support/RequestRecorder.h"

namespace testing_support {

RequestRecorder::RequestRecorder(DataManager& gateway) : gateway_(gateway) {
    gateway_.setRequestObserver([this](const std::string& action, orn::OrnASObject* arguments, bool first,
                                       bool showWaiting, bool third) {
        requests_.push_back({action, arguments, first, showWaiting, third});
    });
}

RequestRecorder::~RequestRecorder() {
    // The observer captures this recorder, so it has to be removed before the list goes. The
    // gateway must therefore outlive the recorder.
    gateway_.setRequestObserver(nullptr);
}

std::vector<std::string> RequestRecorder::actions() const {
    std::vector<std::string> names;
    for (const Request& request : requests_) names.push_back(request.action);
    return names;
}

}  // namespace testing_support
