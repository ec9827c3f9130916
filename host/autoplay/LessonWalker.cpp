/*
 * Starts tutorial lessons and walks through one by making the gesture each step waits for.
 * walkLesson loops: it records a new step, tests for an ending, picks an action from the overlay's
 * hot type or the battle's move phase, then runs frames. Touches and frames go through
 * WalkerHooks, and the director's state is read afresh on each pass because those frames can
 * change it. The down, move, up and advance hooks are called without a test and must be set;
 * react, stop, freeMove and screens may be empty.
 */
#include "host/autoplay/LessonWalker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BattleTutorial.h"
#include "battle/GameLayer.h"
#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "engine/platform/NotificationCenter.h"
#include "data/Player.h"
#include "screens/front/tutorial/SelectTutoView.h"
#include "screens/front/tutorial/TutoConfig.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/tutorial/TutoLayer.h"

namespace autoplay {

namespace {

// Away from the skip button (bottom right) and the talk boxes' hot spots.
const engine::Point kNeutralPoint(24, 24);
// Frames between two actions on the same step, and frames a dragged ball takes to reach a cell.
constexpr int kActionPause = 12;
constexpr int kDragFramesPerCell = 10;
constexpr const char* kEndDialog = "TUTO_POP_CONTINUE_DIALOG";

const char* const kLessonNames[] = {"fight", "adventure", "pvp", "combine", "reward", "once"};

// Notes that the lesson-end dialog was asked for.
class EndWatch : public engine::Object {
public:
    // Listens for as long as the object lives. The flag is never cleared, so a post that arrives
    // during any hook is still seen on the walker's next pass.
    EndWatch() {
        engine::NotificationCenter::getInstance().addObserver(this, callfuncO_selector(EndWatch::seen), kEndDialog,
                                                              nullptr);
    }
    ~EndWatch() override { engine::NotificationCenter::getInstance().removeAllObservers(this); }
    void seen(engine::Object*) { shown = true; }
    bool shown = false;
};

// Null when there is no battle layer or it is not a GameLayer.
GameLayer* runningBattle() {
    return dynamic_cast<GameLayer*>(GameData::getInstance()->battleLayer);
}

// Cell centres are local to the node that holds the balls, so the conversion goes through the
// ball's parent. An empty cell, or a ball without a parent, falls back to the battle layer.
engine::Point cellPoint(const GameLayer& battle, int column, int row) {
    const engine::Point local = BallViewController::cellCentre(column, row);
    BallViewController* ball = battle.ballAt(column, row);
    const engine::Node* board = ball && ball->getParent() ? ball->getParent() : static_cast<const engine::Node*>(&battle);
    return board->convertToWorldSpace(local);
}

// Holds one finger down over the whole path; three cells take 1 + 2 * 10 = 21 frames. Each point
// is worked out just before its move, after the earlier frames have run.
void dragCells(GameLayer& battle, const std::vector<std::pair<int, int>>& cells, const WalkerHooks& hooks) {
    if (cells.empty()) return;
    const int id = hooks.down(cellPoint(battle, cells[0].first, cells[0].second));
    hooks.advance(1);
    for (std::size_t i = 1; i < cells.size(); ++i) {
        hooks.move(id, cellPoint(battle, cells[i].first, cells[i].second));
        hooks.advance(kDragFramesPerCell);
    }
    hooks.up(id);
}

}  // namespace

bool isLessonName(const std::string& name) {
    return std::find(std::begin(kLessonNames), std::end(kLessonNames), name) != std::end(kLessonNames);
}

bool startLesson(const std::string& lesson) {
    GameData* game = GameData::getInstance();
    auto* host = dynamic_cast<orn::Player*>(game->getHostPlayer());
    if (!isLessonName(lesson) || !host) return false;
    TutoHelper* director = TutoHelper::getInstance();
    // This lesson differs from the others: it resets the host player's own progress to unfinished,
    // stage 1, before the director checks it. The others mark the tutorial finished and open one
    // part directly.
    if (lesson == "once") {
        host->tutoFinish = false;
        host->tutoStage = 1;
        director->checkTutoStage();
        return true;
    }
    director->cleanTutoStatus();
    host->tutoFinish = true;
    if (lesson == "fight" || lesson == "adventure") {
        if (!game->windowLayer) return false;
        SelectTutoView* list = SelectTutoView::create(TutoLayer::kListPriority);
        if (!list) return false;
        list->initWithType(1);
        game->windowLayer->addChild(list, TutoLayer::kListZOrder);
        // The list is initialised and added to the window before a row is chosen: row 0 for
        // "fight", row 1 for "adventure".
        list->chooseRow(lesson == "fight" ? 0 : 1);
    } else if (lesson == "pvp") {
        director->showPVPFight();
    } else if (lesson == "combine") {
        director->showCombineTuto();
    } else {
        // Only "reward" gets here, since unknown names were turned away at the top.
        director->showRewardTuto();
    }
    return true;
}

engine::Point holeCentre(const engine::Rect& hot) {
    const float x = hot.origin.x, y = hot.origin.y, w = hot.size.width, h = hot.size.height;
    // True for heights below 2, where half the width serves as the vertical offset too. A hole at
    // (100, 50) of width 40 gives (120, 70) with height 0, but (120, 60) with height 20.
    if (static_cast<int>(h / 2 + 1) <= 1) return engine::Point(x + w / 2, y + w / 2);
    return engine::Point(x + w / 2, y + h / 2);
}

// Works out the path by asking the battle about every cell: first which one may be picked, then
// which ones may be entered. The result is empty when no path is scripted or no cell can be
// picked.
std::vector<std::pair<int, int>> scriptedPathCells(const GameLayer& battle) {
    std::vector<std::pair<int, int>> cells;
    if (battle.tutoPathStep == 0) return cells;
    for (int c = 0; c < GameLayer::kColumns && cells.empty(); ++c)
        for (int r = 0; r < GameLayer::kRows && cells.empty(); ++r)
            if (battle.pathAllowsCell(c, r, true)) cells.emplace_back(c, r);
    if (cells.empty()) return cells;
    std::vector<std::pair<int, int>> allowed;
    for (int c = 0; c < GameLayer::kColumns; ++c)
        for (int r = 0; r < GameLayer::kRows; ++r)
            if (battle.pathAllowsCell(c, r, false) && std::make_pair(c, r) != cells[0]) allowed.emplace_back(c, r);
    if (allowed.size() == 1) {
        // Only the goal may be entered: go straight there, down the column first.
        auto [c, r] = cells[0];
        // From (2, 1) to (4, 3) the result is (2, 1), (2, 2), (2, 3), (3, 3), (4, 3).
        const auto goal = allowed[0];
        while (r != goal.second) cells.emplace_back(c, r += goal.second > r ? 1 : -1);
        while (c != goal.first) cells.emplace_back(c += goal.first > c ? 1 : -1, r);
        return cells;
    }
    // A longer path: from the picked cell, always to the neighbouring allowed cell not yet used.
    while (!allowed.empty()) {
        const std::pair<int, int> last = cells.back();
        auto next = std::find_if(allowed.begin(), allowed.end(), [&last](const std::pair<int, int>& cell) {
            // A distance of 1 in column and row together rules out diagonal neighbours.
            return std::abs(cell.first - last.first) + std::abs(cell.second - last.second) == 1;
        });
        // With no unused neighbour left, the cells found so far are returned as the path.
        if (next == allowed.end()) break;
        cells.push_back(*next);
        allowed.erase(next);
    }
    return cells;
}

WalkResult walkLesson(const std::string& lesson, const WalkerHooks& hooks, int frameBound) {
    WalkResult result;
    TutoHelper* director = TutoHelper::getInstance();
    EndWatch watch;
    int lastIndex = -1, framesOnStep = 0, attempt = 0;
    while (true) {
        engine::Array* list = director->getStepList();
        const int index = director->stepIndex;
        // Step indices start at 1. The new step is recorded before the ending tests, so a step on
        // which the walk ends still appears in the result.
        if (list && index >= 1 && index <= static_cast<int>(list->count()) && index != lastIndex) {
            result.steps.push_back(index);
            lastIndex = index;
            framesOnStep = 0;
            attempt = 0;
        }
        if (watch.shown) {
            result.ended = true;
            result.endedBy = "dialog";
            break;
        }
        if (!list || index > static_cast<int>(list->count()) || index < 1) {
            result.ended = true;
            result.endedBy = "list";
            break;
        }
        if (hooks.stop && hooks.stop()) {
            result.ended = true;
            result.endedBy = "stop";
            break;
        }
        auto* overlay = dynamic_cast<TutoLayer*>(director->getTutoLayer());
        // Without a visible overlay the value 10 matches neither pair of hot types below, so only
        // the battle branches can apply.
        const int hot = overlay && overlay->isVisible() ? overlay->getHotType() : 10;
        WalkStep step;
        step.lesson = lesson;
        step.index = index;
        step.stage = director->stage;
        step.hotType = hot;
        step.step = list->at<TutoConfig>(static_cast<std::size_t>(index - 1));
        step.attempt = attempt;

        GameLayer* battle = runningBattle();
        const bool movePhase = battle && battle->getStatus() == kStatusMove && !director->aiMoveRunning;
        // react gets the first chance at every pass; when it returns true, the built-in action is
        // skipped.
        if (hooks.react && hooks.react(step)) {
        } else if (hot == 0 || hot == 1) {
            // overlay cannot be null here, because 0 or 1 can only have come from a visible one.
            const engine::Point at = holeCentre(overlay->getHotRect());
            hooks.up(hooks.down(at));
        } else if (hot == 2 || hot == 3) {
            hooks.up(hooks.down(kNeutralPoint));
        } else if (movePhase && battle->tutoPathStep != 0 && !battle->tutoPathFinished) {
            dragCells(*battle, scriptedPathCells(*battle), hooks);
        } else if (movePhase && hooks.freeMove) {
            // The result is not used: a refused move is simply offered again after the pause.
            hooks.freeMove(*battle);
        }
        ++attempt;
        hooks.advance(kActionPause);
        framesOnStep += kActionPause;
        // Only the pauses count towards the bound, not frames run inside a drag. With a bound of
        // 600, the 51st pass on one step gives up, at 612. A step that has just changed is spared,
        // as the next pass resets the count.
        if (director->stepIndex == lastIndex && framesOnStep > frameBound) {
            result.error = engine::formatString("lesson %s stalled at step %d (stage %d, hot type %d); screens: %s",
                                                lesson.c_str(), index, director->stage, hot,
                                                hooks.screens ? hooks.screens().c_str() : "?");
            break;
        }
    }
    return result;
}

}  // namespace autoplay
