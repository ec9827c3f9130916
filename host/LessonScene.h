#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Object.h"

namespace rilo_host {

// The script's `lesson [STAGE]` step: the lesson in progress played by the lesson walker through the
// touch dispatcher, `frames(n)` running n frames of the host's loop, until its end dialog shows, its
// list runs out or (with STAGE above 0) the director's stage reaches STAGE. The free move phases take
// the battle's move hint. False with the reason when the walk stalls or ends before STAGE; `framesRun`
// counts the frames it ran.
bool playRunningLesson(int untilStage, const std::function<void(int)>& frames, long& framesRun, std::string& error);

// `--scene lesson:<name>`: once the game has entered (a fresh account's starting-hero choice is
// confirmed for it), the lesson is started through the director; the tutorial's posts that lead on
// are noted with their frames for the summary.
class LessonScene : public engine::Object {
public:
    // Empty when the scene is no lesson.
    static std::string lessonOf(const std::string& scene);

    explicit LessonScene(std::string lesson);
    ~LessonScene() override;
    // After each frame of the run.
    void afterFrame(long frame);
    std::vector<std::string> summary() const;

    void note(const std::string& name);

private:
    class Watch;
    std::vector<engine::Retained<Watch>> watches_;

    std::string lesson_;
    long frame_ = 0;
    long enteredAt_ = -1;
    long startedAt_ = -1;
    bool confirmed_ = false;
    std::vector<std::string> lines_;
};

}  // namespace rilo_host
