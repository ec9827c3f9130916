#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/HostScript.h"

namespace engine {
class Node;
}

namespace rilo_host {

// A shown screen (a CustomerLayer visible with its ancestors in the running scene), for messages and
// the summary.
struct ShownScreen {
    std::string className;
    int priority = 0;
    int zOrder = 0;
    std::vector<std::string> labels;  // shown labels whose nearest screen is this one
    engine::Node* node = nullptr;     // the screen itself, for the frame it was taken in
};

// The demangled class of a node.
std::string classNameOf(const engine::Node* node);
// Shown screens from the top (last drawn first).
std::vector<ShownScreen> shownScreens();
// Every shown node of the running scene in drawing order (a parent before its children).
std::vector<engine::Node*> shownNodes();
// The screen (CustomerLayer) a node belongs to: its nearest such ancestor, or null.
const engine::Node* nearestScreen(const engine::Node* node);
// "A (priority P, z Z), B (...)", or "none".
std::string describeScreens(const std::vector<ShownScreen>& screens);

// A finger's tap at a design point through the touch dispatcher.
void tapAt(float x, float y);

// Runs a script frame by frame: call advance before each frame. Timed lines wait for their time;
// a step that cannot finish within its frame bound is missed.
class ScriptRunner {
public:
    // Frames a step may take unless it names its own bound.
    static constexpr long kDefaultBound = 600;
    // A whole battle's bound.
    static constexpr long kBattleBound = 36000;

    struct Actions {
        std::function<void()> background, foreground;
        std::function<void(const std::string& name)> stage;
        // Posts a native notification as the phone's host does.
        std::function<void(const std::string& name)> notify;
        std::function<void(const std::string& line)> note;
        // `lesson [STAGE]`: plays the lesson in progress, running frames itself; false with the reason.
        std::function<bool(int untilStage, long& framesRun, std::string& error)> lesson;
        // `battle`: one frame of the automatic player; true once the fight's result is shown.
        std::function<bool(long frame)> battle;
    };
    enum class Result { Running, Finished, Missed };

    ScriptRunner(std::vector<ScriptEvent> events, Actions actions);
    // `now` is the simulated time of the frame about to run, `frame` its number from 1.
    Result advance(double now, long frame);
    bool finished() const { return next_ >= events_.size(); }
    bool hasSteps() const;
    // The missed step and the screens shown then.
    const std::string& missReport() const { return missReport_; }

private:
    // True when the step has done its work.
    bool attempt(const ScriptEvent& event, double now, long frame);

    std::vector<ScriptEvent> events_;
    Actions actions_;
    std::size_t next_ = 0;
    bool started_ = false;
    long startFrame_ = 0;
    double startTime_ = 0;
    std::string missReport_;
    // Set by a step that cannot finish at all (a stalled lesson).
    std::string failure_;
    // Frames the last step ran itself.
    long framesRun_ = 0;
};

}  // namespace rilo_host
