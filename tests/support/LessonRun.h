#pragma once

#include <string>
#include <vector>

#include "host/autoplay/LessonWalker.h"

namespace testing_support {

class TouchInjector;

// A stand-in row: what a screen that has not landed yet would do at a lesson's step, and the screen
// class whose issue deletes the row.
struct StandInRow {
    const char* lesson;
    int step;
    const char* action;  // a notification to post, or "next" (showNextStep)
    const char* screen;  // the class that will do it
};

// The stand-in rows of the lessons, by lesson and step.
const std::vector<StandInRow>& standInRows();

// Plays the lesson in progress through the lesson walker with the real touch dispatcher and frames of
// 1/60 s, the free move phases played with line swaps found on the board, and the stand-in rows as
// the reaction. The rows used are listed in `rowsUsed` ("lesson step: action (screen)").
class LessonRun {
public:
    LessonRun(TouchInjector& touches, std::function<void(int)> frames) : touches_(touches), frames_(std::move(frames)) {}
    autoplay::WalkResult play(const std::string& lesson, int frameBound = 3600);
    std::vector<std::string> rowsUsed;

private:
    bool react(const autoplay::WalkStep& step);
    TouchInjector& touches_;
    std::function<void(int)> frames_;
    int lastMoveRound_ = -1;
};

}  // namespace testing_support
