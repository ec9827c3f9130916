#pragma once

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>

class FakeHostBridge;
namespace engine {
class Object;
}
namespace orn {
class OrnASObject;
}

namespace rilo_host {

// The checkpoints of a script: at each `stage NAME` a screenshot "NN-NAME.png" in the shots
// directory and one record of what the game shows and holds then, written as JSON at the end. No
// record holds a path, and credentials never appear: the arguments of the credential-bearing
// requests are masked, and the stored credential is only reported as present.
class StageSummary {
public:
    using FrameSaver = std::function<bool(const std::string& path)>;

    StageSummary(std::string shotsDir, std::shared_ptr<FakeHostBridge> bridge, FrameSaver saveFrame);
    ~StageSummary();
    StageSummary(const StageSummary&) = delete;
    StageSummary& operator=(const StageSummary&) = delete;

    // A request sent since the last stage.
    void noteRequest(const std::string& action, orn::OrnASObject* arguments);
    // The screenshot and the record; false when the screenshot could not be written.
    bool stage(const std::string& name, long frame, double seconds, double wallTime);
    // The records with the end time; false (reason printed) when the file cannot be written.
    bool write(const std::string& path, double endTime) const;

    static Json::Value argumentsOf(const std::string& action, orn::OrnASObject* arguments);
    // A posted dictionary (and what it holds) as JSON.
    static Json::Value postedValueOf(engine::Object* object);

private:
    std::string shotsDir_;
    std::shared_ptr<FakeHostBridge> bridge_;
    FrameSaver saveFrame_;
    Json::Value stages_{Json::arrayValue};
    Json::Value requests_{Json::arrayValue};
    // Notifications posted with a dictionary since the last stage (the ones that carry state
    // between screens; bare signals such as the waiting view's are left out).
    Json::Value notifications_{Json::arrayValue};
    std::size_t analyticsSeen_ = 0;
    std::size_t soundsSeen_ = 0;
};

}  // namespace rilo_host
