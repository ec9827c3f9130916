#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

class GameLayer;
class TutoConfig;

namespace autoplay {

// One step of the lesson as the walker meets it.
struct WalkStep {
    std::string lesson;
    int index = 0;  // the director's step, from 1
    int stage = 0;
    int hotType = -1;
    const TutoConfig* step = nullptr;
    int attempt = 0;  // how often the walker has acted on this step before
};

// What the caller provides: time, fingers, a move chooser for free move phases and its own reaction
// for steps that wait on a screen the walker does not know.
struct WalkerHooks {
    // Runs that many frames.
    std::function<void(int frames)> advance;
    // A finger: down gives its id.
    std::function<int(const engine::Point& at)> down;
    std::function<void(int id, const engine::Point& to)> move;
    std::function<void(int id)> up;
    // One move in a free move phase of the battle; false when it made none.
    std::function<bool(GameLayer& battle)> freeMove;
    // The caller's reaction to a step; false when it has none.
    std::function<bool(const WalkStep& step)> react;
    // What is on screen, for the stall message.
    std::function<std::string()> screens;
    // True ends the walk where it is (a caller that wants only part of the lesson).
    std::function<bool()> stop;
};

struct WalkResult {
    bool ended = false;
    // "dialog" (the lesson-end dialog showed), "list" (the steps ran out), "stop" (the caller's stop) or ""
    // (stalled).
    std::string endedBy;
    std::string error;
    std::vector<int> steps;  // the steps met, in order
};

// The lesson's short name: "fight", "adventure", "pvp", "combine", "reward" or "once".
bool isLessonName(const std::string& name);

// Starts the lesson through the director on the entered game, as the game starts it: the fight and
// adventure lessons by a row of the lessons list (the replay path), the PvP, combine and reward
// lessons by their builders, all with the host player's tutorial marked finished; the once-only lesson
// by game entry with the host player at its first tutorial stage. False without a host player or for
// an unknown name.
bool startLesson(const std::string& lesson);

// Plays the lesson in progress on the director from its current step until its end dialog shows, its
// list runs out or the caller's stop says so. For the step on the overlay it does what the step waits
// for: hot types 0 and 1 a tap in the hole, 2 and 3 a tap at a neutral point; in the battle, a drag
// along the scripted path or a move from the caller's chooser; otherwise the caller's reaction. A step
// that does not advance within `frameBound` frames stops the walk with a message naming the lesson, the step and the screens.
WalkResult walkLesson(const std::string& lesson, const WalkerHooks& hooks, int frameBound = 3600);

// Where a tap lands for a hot rectangle: its centre, or the centre of the round hole of a zero-height
// one.
engine::Point holeCentre(const engine::Rect& hot);

// The cells of the battle's scripted path, the picked cell first; empty without one.
std::vector<std::pair<int, int>> scriptedPathCells(const GameLayer& battle);

}  // namespace autoplay
