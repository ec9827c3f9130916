#pragma once

#include <string>
#include <vector>

#include "app/DataManager.h"
#include "engine/base/Object.h"
#include "net/amf/OrnASObject.h"

namespace testing_support {

// Keeps every request sent through a gateway, in send order, for as long as it lives. Argument trees
// are retained, so they can be read after the frame's pool has been drained.
class RequestRecorder {
public:
    struct Request {
        std::string action;
        engine::Retained<orn::OrnASObject> arguments;
        bool first = false;
        bool showWaiting = false;
        bool third = false;
    };

    explicit RequestRecorder(DataManager& gateway);
    ~RequestRecorder();
    RequestRecorder(const RequestRecorder&) = delete;
    RequestRecorder& operator=(const RequestRecorder&) = delete;

    const std::vector<Request>& requests() const { return requests_; }
    std::vector<std::string> actions() const;
    void clear() { requests_.clear(); }

private:
    DataManager& gateway_;
    std::vector<Request> requests_;
};

}  // namespace testing_support
