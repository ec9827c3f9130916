#pragma once

namespace engine {
class Array;
}

// The six lessons the director builds, with their scripts as data.
enum class TutoLessonKind { Fight, Adventure, Pvp, Combine, Reward, Once };

struct TutoLessonInfo {
    int firstStage;   // set by the builder before the first step (the once-only lesson keeps its stage)
    int stepLogBase;  // "TUTORIAL_STEP_%d" of step n logs base + n
    bool logFinish;   // running out of steps logs "PLAYER_FINISH_TUTORIAL"
};

const TutoLessonInfo& tutoLessonInfo(TutoLessonKind lesson);

// Appends the lesson's steps (TutoConfig) in order; the talk box's y is the tall screen's when `tall`.
// The fight lesson ends with its lesson-end dialog step when a real player is parked (the lesson was
// started from the lessons list), else with the two steps that lead a new player on.
void appendTutoSteps(TutoLessonKind lesson, engine::Array* list, bool tall, bool playerParked);
