// The battle layer's guidance: the move hint over MoveHelperLayer, and the tutorial's hooks
// (scripted boards and paths, the demonstration drag, the second demonstration fight and the
// enemy's skill lesson).
#include <cstdio>
#include <vector>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BattleTutorial.h"
#include "battle/BoardFighter.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "battle/MoveHelperLayer.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

constexpr float kPathClipScale = 0.5f;
constexpr const char* kTutoTimeText = "30";
// The demonstration drag: where it touches, how far the copy moves at the start and every tick,
// and where it lets go.
const engine::Point kDemoTouch(10, 258);
constexpr float kDemoFirstStep = -5;
constexpr float kDemoStep = -10;
constexpr float kDemoTickSeconds = 0.05f;
constexpr float kDemoEndY = 50;

// The scripted boards, bottom row first; 0 stands for the board type itself.
using Board = int[GameLayer::kRows][GameLayer::kColumns];
constexpr Board kLineLessonBoard = {
    {4, 3, 3, 4, 1, 3}, {2, 4, 4, 5, 3, 4}, {1, 2, 2, 5, 2, 4}, {4, 0, 0, 4, 3, 3}, {0, 3, 2, 5, 3, 1},
};
constexpr Board kBlackLessonBoard = {
    {4, 3, 3, 4, 1, 3}, {2, 4, 4, 5, 3, 4}, {3, 2, 2, 5, 2, 4}, {2, 3, 3, 4, 3, 3}, {3, 2, 2, 5, 3, 1},
};

// A scripted path's cells and where the picked ball must end.
struct ScriptedPath {
    std::vector<BoardCellIndex> cells;
    BoardCellIndex goal;
};
const ScriptedPath& scriptedPath(int step) {
    static const ScriptedPath shortPath{{{0, 4}, {0, 3}}, {0, 3}};
    static const ScriptedPath columnPath{{{0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}, {0, 0}};
    static const ScriptedPath longPath{{{0, 4}, {0, 3}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}},
                                       {3, 0}};
    if (step == 4) return columnPath;
    if (step == 5) return longPath;
    return shortPath;
}
constexpr BoardCellIndex kPathStart{0, 4};

// What a lesson step lays out: the path step, the board (0 unchanged), whether the black-ball mask is
// read from the board first, and the path clip (0 none).
struct LessonStep {
    int tutoStep;
    int pathStep;
    int board;
    bool maskFromBoard;
    int clip;
};
constexpr LessonStep kLessonSteps[] = {
    {210, 1, 1, false, 1}, {220, 2, 2, false, 1}, {230, 3, 3, false, 1}, {311, 0, 4, false, 0},
    {320, 4, 0, true, 2},  {410, 5, 5, true, 3},  {3020, 4, 4, false, 2},
};

}  // namespace

// --- the move hint ---

void GameLayer::addMoveHelper() {
    moveHelper_ = MoveHelperLayer::create(MoveHelperLayer::kTouchPriority);
    if (moveHelper_) addChild(moveHelper_, MoveHelperLayer::kZOrder);
}

void GameLayer::showMoveHint() {
    if (moveHelper_) moveHelper_->showMove();
}

void GameLayer::hideMoveHint() {
    if (moveHelper_) moveHelper_->hideMove();
}

bool GameLayer::moveHintShown() const {
    return moveHelper_ && moveHelper_->isShowing();
}

void GameLayer::setMoveHintLayerVisible(bool visible) {
    if (moveHelper_) moveHelper_->setVisible(visible);
}

// --- scripted boards and lessons ---

int GameLayer::blackBallMaskOfBoard() const {
    int mask = 0;
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            const BallViewController* ball = ballAt(column, row);
            if (ball && ball->inSubStatus(kBallBlack)) mask |= 1 << (column * kRows + row);
        }
    return mask;
}

void GameLayer::refreshCurBall(int type) {
    if (type < 1 || type > 5) return;
    const Board& board = type <= 3 ? kLineLessonBoard : kBlackLessonBoard;
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            BallViewController* ball = ballAt(column, row);
            if (!ball) continue;
            const int kind = board[row][column] == 0 ? type : board[row][column];
            const bool black = type >= 4 && (blackBallMask & (1 << (column * kRows + row))) != 0;
            ball->changeBall(kind, black ? kBallBlack : kBallPlain, column, row);
        }
    }
}

void GameLayer::showTutoMoveAttack() {
    tutoPathFinished = false;
    const int step = BattleTutorial::current()->step();
    for (const LessonStep& lesson : kLessonSteps) {
        if (lesson.tutoStep != step) continue;
        tutoPathStep = lesson.pathStep;
        if (lesson.maskFromBoard) blackBallMask = blackBallMaskOfBoard();
        if (lesson.board != 0) refreshCurBall(lesson.board);
        if (lesson.clip != 0) showTutoMove(lesson.clip);
        return;
    }
}

void GameLayer::showTutoMove(int clip) {
    hideTutoMove();
    hideMoveHint();
    if (!newbieStage_) return;
    char name[32];
    std::snprintf(name, sizeof name, "tutoMove%d", clip);
    tutoPathClip_ = newbieStage_->createMovieClipInstanceByName(name);
    if (!tutoPathClip_) return;
    tutoPathClip_->setScale(kPathClipScale);
    tutoPathClip_->setRepeat(-1);
    tutoPathClip_->setPosition(engine::Point(0, 0));
}

void GameLayer::hideTutoMove() {
    if (!tutoPathClip_) return;
    if (newbieStage_) newbieStage_->removeMovieClipInstance(tutoPathClip_);
    tutoPathClip_ = nullptr;
}

// --- following a scripted path ---

bool GameLayer::pathAllowsCell(int column, int row, bool picking) const {
    if (tutoPathStep == 0) return true;
    const BoardCellIndex cell{column, row};
    if (picking) return cell == kPathStart;
    const ScriptedPath& path = scriptedPath(tutoPathStep);
    // Steps 1 to 3 may only enter the goal; the longer paths any of their cells.
    if (tutoPathStep <= 3) return cell == path.goal;
    for (const BoardCellIndex& allowed : path.cells)
        if (allowed == cell) return true;
    return false;
}

bool GameLayer::pathAcceptsMove() {
    if (tutoPathStep == 0) return true;
    const ScriptedPath& path = scriptedPath(tutoPathStep);
    if (selected_ && BoardCellIndex{selected_->ballColumn, selected_->ballRow} == path.goal) {
        tutoPathFinished = true;
        return true;
    }
    // Not the lesson's move: the board as the step laid it out, and the player tries again.
    refreshCurBall(tutoPathStep);
    if (selected_)
        selected_->changeBall(selected_->kind, selected_->statusBits, selected_->ballColumn, selected_->ballRow);
    dragging_ = false;
    swapped_ = false;
    selected_ = nullptr;
    status_ = kStatusMove;
    return false;
}

// --- the demonstration drag ---

void GameLayer::showAIMoveBallStart() {
    const engine::SEL_SCHEDULE tick = schedule_selector(GameLayer::ballMovetick);
    if (isScheduled(tick)) return;
    handTouch(kDemoTouch);
    if (!dragging_) return;
    handMove(dragBall_->getPosition() + engine::Point(0, kDemoFirstStep));
    schedule(tick, kDemoTickSeconds);
}

void GameLayer::ballMovetick(float) {
    bool done = !dragging_ || dragBall_->getPositionY() <= kDemoEndY;
    if (!done) {
        const engine::Point before = dragBall_->getPosition();
        handMove(before + engine::Point(0, kDemoStep));
        // A copy held by a ball that cannot move would never reach the end.
        done = !dragging_ || dragBall_->getPosition() == before || dragBall_->getPositionY() <= kDemoEndY;
        if (!done) return;
    }
    unschedule(schedule_selector(GameLayer::ballMovetick));
    BattleTutorial::current()->endDemonstration();
    moveTime_ = 0;
    timeUpForBallMove();
}

// --- other hooks ---

void GameLayer::showTimeForTuto() {
    if (timeLabel_) {
        timeLabel_->setString(kTutoTimeText);
        timeLabel_->setVisible(true);
    }
    if (timeRedBg_) timeRedBg_->setVisible(true);
    if (timeFrame_) timeFrame_->setVisible(true);
}

void GameLayer::startTutoSecondFight() {
    engine::Array* team = GameData::getInstance()->enemyFighters;
    Hero* first = team && !team->empty() ? team->at<Hero>(0) : nullptr;
    if (!first) {
        engine::log(engine::LogLevel::Warning, "battle: second lesson fight without an enemy team");
        return;
    }
    first->relive(first->getTotalHp());
    enemyIndex_ = 0;
    HeroViewController* view = getNextHeroForFight(1);
    takeFighter(1, view);
    enemyJoined_ = false;
    joinFighter(view);
    status_ = kStatusJoining;
}

void GameLayer::showNPCSKillTuto() {
    drawEnemyRoundSkills();
    if (!enemy_) return;
    if (HeroShowAction* action = enemy_->takeRoundReleaseAction()) {
        if (dragging_) timeUpForBallMove();
        moveSkillAction_.reset(action);
        action->startAction();
        status_ = kStatusMove;
    }
}

void GameLayer::showTutoSkill() {
    tutoPathStep = 0;
    HeroViewController* fighter = playerView_.get();
    Hero* hero = fighter ? fighter->getHero() : nullptr;
    if (hero) spChange(hero->getTotalSp(), fighter, kOptAdd);
    hideMoveHint();
}
