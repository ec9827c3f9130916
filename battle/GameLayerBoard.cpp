// The board part of the battle layer: drag input, matches, dissolving, refill, cascades and the
// ball changes made by skills.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BattleTutorial.h"
#include "battle/BoardFighter.h"
#include "battle/BoardRuns.h"
#include "battle/GameLayer.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Touch.h"
#include "util/AudioManager.h"

namespace {

// These two limits do double duty: getBallPoint clamps to them, while handTouch refuses a new
// touch beyond them.
constexpr float kBoardRight = 320;
constexpr float kBoardTop = 268;
constexpr float kPickedAlpha = 0.3f;
// Drop distance in rows when no falling ball sets one: the whole initial board, and refilled
// columns where nothing slid down.
constexpr int kFreshDropRows = 5;
constexpr float kEnemySkillMoveSeconds = 20;

}  // namespace

namespace {
// "%d,%d" of every cell, made once: the board reads its cells many times a frame.
const std::string& keyOf(int column, int row) {
    // The function-local static is filled on the first call and never changed, so the returned
    // references stay valid.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (int c = 0; c < GameLayer::kColumns; ++c)
            for (int r = 0; r < GameLayer::kRows; ++r) all.push_back(engine::formatString("%d,%d", c, r));
        return all;
    }();
    // The index must match the fill order above, with all rows of column 0 first: cell 2,3 is
    // entry 2 * kRows + 3. Nothing is range-checked here, so callers must pass a cell on the
    // board.
    return keys[static_cast<std::size_t>(column * GameLayer::kRows + row)];
}
}  // namespace

std::string GameLayer::cellKey(int column, int row) {
    if (column >= 0 && column < kColumns && row >= 0 && row < kRows) return keyOf(column, row);
    return engine::formatString("%d,%d", column, row);
}

// Cells off the board give null just as empty ones do, so checkArround can step over an edge
// without testing for it.
BallViewController* GameLayer::ballAt(int column, int row) const {
    if (!ballDic_ || column < 0 || column >= kColumns || row < 0 || row >= kRows) return nullptr;
    return ballDic_->get<BallViewController>(keyOf(column, row));
}

// Changes only the dictionary; a null ball clears the cell. The ball's own ballColumn and ballRow
// are not touched, so callers update them as well, through changeBallPosition or changeBall. The
// cell must be on the board.
void GameLayer::setBall(BallViewController* ball, int column, int row) {
    if (ball) {
        ballDic_->setObject(ball, keyOf(column, row));
    } else {
        ballDic_->removeObjectForKey(keyOf(column, row));
    }
}

// Maps any point to a cell by clamping it, so a finger that slides off the board keeps addressing
// the nearest edge cell.
BoardCellIndex GameLayer::getBallPoint(float x, float y) {
    x = std::min(std::max(x, BallViewController::kOriginX), kBoardRight);
    y = std::min(std::max(y, BallViewController::kOriginY), kBoardTop);
    BoardCellIndex cell;
    cell.column = std::min(
        std::max(static_cast<int>((x - BallViewController::kOriginX) / BallViewController::kCell), 0),
        kColumns - 1);
    cell.row = std::min(
        std::max(static_cast<int>((y - BallViewController::kOriginY) / BallViewController::kCell), 0),
        kRows - 1);
    return cell;
}

// --- the initial board ---

void GameLayer::buildInitialBoard() {
    for (int column = 0; column < kColumns; ++column) {
        for (int row = kRows - 1; row >= 0; --row) {
            // The kind is drawn again while it would complete a line with the balls placed so far,
            // so the board opens without ready matches unless the kind is forced.
            int kind = getNextRandom();
            // A forced kind draws nothing, so drawing again could never end.
            while (checkBallInAction(column, row, kind) && !(player_ && player_->getTypeBall() > 0))
                kind = getNextRandom();
            BallViewController* ball = BallViewController::create();
            ball->initWithType(kind, column, row);
            ballParent_->addChild(ball);
            setBall(ball, column, row);
            ball->setVisible(false);
            ball->showBallDownLoadAni(0.5f + 0.3f * row,
                                      engine::Point(static_cast<float>(column), kFreshDropRows));
        }
    }
    // The drag copy hangs on the layer itself rather than on ballParent_. Its kind 1 and cell 0,0
    // are only starting values: handTouch gives it the look of the picked ball each time.
    BallViewController* drag = BallViewController::create();
    drag->initWithType(1, 0, 0);
    addChild(drag, kDragBallZ);
    ballDic_->setObject(drag, kDragBallKey);
    drag->setVisible(false);
    drag->isDragCopy = true;
    drag->setScale(kDragBallScale);
    dragBall_.reset(drag);
}

// Asks whether a ball of this kind would be part of a line at the cell. The kind is passed in
// because buildInitialBoard asks before the cell has a ball, while check1 asks for one in place.
bool GameLayer::checkBallInAction(int column, int row, int kind) const {
    return lineThrough(column, row, [&](int c, int r) {
        const BallViewController* b = ballAt(c, r);
        return b && b->kind == kind && b->canbeDis();
    });
}

// --- drag input ---

bool GameLayer::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!inputAllowed_ || BattleTutorial::current()->demonstration()) return true;
    const engine::Point at = touch->getLocation();
    // The skill area is tested before the board and over a wider range of statuses, so a touch it
    // takes never starts a drag.
    if (status_ >= kStatusMove && status_ <= kStatusDropping && skillAreaCheck(at)) return true;
    if (status_ == kStatusMove) handTouch(at);
    return true;
}

void GameLayer::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    if (dragging_ && !BattleTutorial::current()->demonstration() && selected_) handMove(touch->getLocation());
}

void GameLayer::ccTouchEnded(engine::Touch*, engine::Event*) {
    if (!BattleTutorial::current()->demonstration()) timeUpForBallMove();
}

// Ends the drag like a lifted finger, but without the demonstration test of ccTouchEnded.
void GameLayer::ccTouchCancelled(engine::Touch*, engine::Event*) {
    timeUpForBallMove();
}

void GameLayer::handTouch(const engine::Point& point) {
    if (dragging_) return;
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    // The comparison uses whole numbers, so x = 320.6 becomes 320 and still counts, while 321 is
    // refused. Points left of or below the board pass and are clamped to the first column or row.
    if (x > kBoardRight || y > kBoardTop) return;
    const BoardCellIndex cell = getBallPoint(static_cast<float>(x), static_cast<float>(y));
    if (!pathAllowsCell(cell.column, cell.row, true)) return;
    BallViewController* ball = ballAt(cell.column, cell.row);
    if (!ball || !ball->canBeSelect()) return;
    dragging_ = true;
    swapped_ = false;
    selected_ = ball;
    // From here two balls show the same piece: the real one stays in its cell, faded, and the copy
    // follows the finger.
    dragBall_->changeBall(ball->kind, ball->statusBits, cell.column, cell.row);
    dragBall_->blocked = false;
    dragBall_->setVisible(true);
    ball->showAlphaChange(kPickedAlpha);
}

// Moves the real ball one cell at a time by swapping it with the neighbour under the finger,
// diagonals included. From 2,2 the finger may swap into 3,3; at 4,2 the difference is 2, so
// nothing swaps and at most the copy follows.
void GameLayer::handMove(const engine::Point& point) {
    if (!selected_) return;
    const BoardCellIndex cell = getBallPoint(point.x, point.y);
    const int fromColumn = selected_->ballColumn, fromRow = selected_->ballRow;
    if (cell.column == fromColumn && cell.row == fromRow) {
        dragBall_->blocked = false;
    } else if (std::abs(cell.column - fromColumn) < 2 && std::abs(cell.row - fromRow) < 2) {
        if (!pathAllowsCell(cell.column, cell.row, false)) {
            // The call may clear selected_, so the method must return without using it again.
            timeUpForBallMove();
            return;
        }
        BallViewController* other = ballAt(cell.column, cell.row);
        if (!other || !other->canBeSelect()) {
            // A ball that can't be selected stops the copy from following. It moves again once the
            // finger is back on its own cell or on a neighbour that can be swapped.
            dragBall_->blocked = true;
            return;
        }
        // Both balls learn their new cells and both dictionary entries are overwritten; leaving
        // out either half would make ballAt disagree with the balls' own coordinates.
        other->changeBallPosition(fromColumn, fromRow);
        selected_->changeBallPosition(cell.column, cell.row);
        setBall(other, fromColumn, fromRow);
        setBall(selected_, cell.column, cell.row);
        swapped_ = true;
        status_ = kStatusDragSwapped;
        dragBall_->blocked = false;
        riloAudio::AudioManager::getInstance()->playSound("move.wav");
    }
    if (!dragBall_->blocked) dragBall_->setPosition(point);
}

// Ends a drag. With no swap made and time left, the ball is simply put down and the move is not
// used up. After a swap, or with the time at zero, the move is committed if pathAcceptsMove
// agrees.
void GameLayer::timeUpForBallMove() {
    if (!dragging_) return;
    dragBall_->setVisible(false);
    if (selected_) selected_->showAlphaChange(1.0f);
    if (!swapped_ && moveTime_ > 0) {
        dragging_ = false;
        selected_ = nullptr;
        return;
    }
    if (pathAcceptsMove()) timeUpForBallMove(true);
}

void GameLayer::timeUpForBallMove(bool counts) {
    if (!counts) return;
    dragging_ = false;
    if (selected_)
        selected_->changeBall(selected_->kind, selected_->statusBits, selected_->ballColumn,
                              selected_->ballRow);
    selected_ = nullptr;
    status_ = kStatusDissolving;
    // check1 has to come first: it marks balls by the lines on the full board, and check may take
    // those balls off the board at once.
    check1();
    check();
}

// --- matches ---

void GameLayer::check1() {
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            BallViewController* ball = ballAt(column, row);
            if (!ball || !ball->canbeDis()) continue;
            ball->changeBallStatus(checkBallInAction(column, row, ball->kind) ? 1 : 0);
        }
    }
}

// Adds the balls of one run to the list of their kind, each ball once. A row 0,0 to 2,0 and a
// column 0,0 to 0,2 of one kind share a corner, so the list gets five balls, not six.
void GameLayer::addRun(int kind, int column, int row, int dc, int dr, int length) {
    auto* list = disLists_->get<engine::Array>(std::to_string(kind));
    if (!list) return;
    for (int i = 0; i < length; ++i) {
        BallViewController* ball = ballAt(column + dc * i, row + dr * i);
        if (ball && !list->containsObject(ball)) list->addObject(ball);
    }
}

// Empty cells and balls that can't dissolve are both written as 0, which lies outside the kinds 1
// to 5 that xiaoChuAction works through.
BoardKinds GameLayer::boardKinds() const {
    BoardKinds kinds{};
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            const BallViewController* ball = ballAt(column, row);
            kinds[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] =
                ball && ball->canbeDis() ? ball->kind : 0;
        }
    return kinds;
}

// Decides what follows a settled board: runs are dissolved; without runs, the attack starts if the
// time is up and no skill holds the board; otherwise the player may move.
void GameLayer::check() {
    const BoardRuns found = findBoardRuns(boardKinds());
    for (int i = 0; i < found.count; ++i) {
        const BoardRun& run = found.runs[static_cast<std::size_t>(i)];
        addRun(run.kind, run.column, run.row, run.dc, run.dr, run.length);
    }
    if (found.count > 0) {
        // The order of this condition matters, because checkHasBallChangeSkillInHero can start a
        // skill or a refill. It is asked only when there are no runs and no move time is left.
        xiaoChuAction();
    } else if (moveTime_ <= 0 && !checkHasBallChangeSkillInHero(0)) {
        status_ = kStatusAttackStart;
    } else {
        status_ = kStatusMove;
    }
}

// --- dissolving ---

void GameLayer::xiaoChuAction() {
    status_ = kStatusDissolving;
    refillPending_ = true;
    const int multiplier = player_ ? player_->ballDisAddEffect() : 1;
    for (int kind = 1; kind <= 5; ++kind) {
        auto* list = disLists_->get<engine::Array>(std::to_string(kind));
        // Each pass ends with at least the first ball removed from the list by checkArround, which
        // is what brings the loop to its end.
        while (list && !list->empty()) {
            engine::Array* group = engine::Array::create();
            checkArround(list->at<BallViewController>(0), list, group);
            HeroShowAction* action = HeroShowAction::generateHeroAction(kShowBallDis, player_);
            action->balls.reset(group);
            action->ballKind = kind;
            action->comboIndex = ++combo_;
            action->comboAdd = 1;
            action->ballMultiplier = multiplier;
            action->comboMultiplier = multiplier;
            action->duration = getXiaoChuTimeForBall(kind);
            disQueue_->addObject(action);
        }
    }
}

// Collects a connected group by recursion over the four direct neighbours. Only balls in the list
// are followed, so a touching ball of the same kind that is in no run stays on the board. Runs
// that meet only diagonally become separate groups and separate combos.
void GameLayer::checkArround(BallViewController* ball, engine::Array* list, engine::Array* group) {
    if (!ball) return;
    // The ball is taken out of the dictionary and the list below, so this reference keeps it alive
    // until the call is done.
    engine::Retained<BallViewController> keep(ball);
    ball->visited = true;
    if (ballAt(ball->ballColumn, ball->ballRow) == ball) setBall(nullptr, ball->ballColumn, ball->ballRow);
    // moveAction later takes these same balls back as the new ones, so the number recycled matches
    // the cells emptied.
    recycled_->addObject(ball);
    const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : around) {
        BallViewController* next = ballAt(ball->ballColumn + d[0], ball->ballRow + d[1]);
        if (next && !next->visited && list->containsObject(next)) checkArround(next, list, group);
    }
    // A ball is added after its neighbours, so the start ball comes last: a lone run from 0,0 to
    // 2,0 started at 0,0 gives 2,0, then 1,0, then 0,0.
    group->addObject(ball);
    list->removeObject(ball);
}

void GameLayer::addAttributeBall(int kind, int count) {
    if (player_) player_->changeBallNum(kind, count);
    showNumChangeAni(kind);
}

void GameLayer::addComBom(int amount, int index, int kind, const engine::Point& centre) {
    int before = 0, after = 0;
    if (player_) {
        // The count must be read before it is changed, since the two readings are compared below.
        before = player_->ballNum(6);
        player_->changeBallNum(6, amount);
        after = player_->ballNum(6);
    }
    riloAudio::AudioManager::getInstance()->playBallDisSoundEffect(index, kind);
    showCombomAni(index, amount > 1, centre);
    const int spBefore = player_ ? player_->spGet(before) : 0;
    const int spAfter = player_ ? player_->spGet(after) : 0;
    // Passes on the difference in spGet, or 1 when there is none: values 10 and 15 give 5, while
    // 10 and 10 give 1. The cast yields null when the player is absent or of another class.
    spChange(spAfter != spBefore ? spAfter - spBefore : 1, dynamic_cast<HeroViewController*>(player_), kOptAdd);
}

float GameLayer::getXiaoChuTimeForBall(int kind) const {
    return player_ ? player_->ballDisTime(kind) : kDefaultDisTime;
}

// --- refill ---

BallViewController* GameLayer::getNextNoNullBallInCols(int column, int fromRow) {
    for (int row = fromRow + 1; row < kRows; ++row) {
        BallViewController* ball = ballAt(column, row);
        if (ball && ball->canBeDown()) return ball;
    }
    return nullptr;
}

// A forced kind above 0 wins and uses no random number. Otherwise one number is drawn, or two with
// a chapter list, so changing the draws would shift every later result of random_. Without a list,
// a first number of 12 gives 12 % 5 + 1 = 3.
int GameLayer::getNextRandom() {
    if (player_ && player_->getTypeBall() > 0) return player_->getTypeBall();
    const int first = random_->rand_int();
    if (!hasChapterKinds_ || !chapterKinds_ || chapterKinds_->empty()) return first % 5 + 1;
    const int second = random_->rand_int();
    const auto* item =
        chapterKinds_->at<engine::String>(static_cast<std::size_t>(second) % chapterKinds_->count());
    // A list entry that isn't a string falls back to the first number, which is why that one is
    // drawn even when the list is used.
    return item ? item->intValue() : first % 5 + 1;
}

// Fills each column from the bottom up: an empty cell takes the next ball above that can fall, and
// when there is none, a recycled ball with a new kind.
void GameLayer::moveAction() {
    for (int column = 0; column < kColumns; ++column) {
        int distance = 0;
        for (int row = 0; row < kRows; ++row) {
            if (ballAt(column, row)) continue;
            engine::Retained<BallViewController> ball(getNextNoNullBallInCols(column, row));
            if (ball) {
                // The first fall sets the distance for the whole column. With rows 1 and 2 empty,
                // the ball from row 3 lands in row 1 with distance 2, and the later ones, new
                // balls included, also use 2.
                if (distance == 0) distance = ball->ballRow - row;
                setBall(nullptr, ball->ballColumn, ball->ballRow);
                ball->dropOrigin = engine::Point(static_cast<float>(column), static_cast<float>(distance));
                ball->changeBall(ball->kind, ball->statusBits, column, row);
                ball->visited = false;
            } else {
                if (recycled_->empty()) {
                    // The cell stays empty and the remaining cells are still handled.
                    engine::log(engine::LogLevel::Error, "battle: no ball left to refill %d,%d", column, row);
                    continue;
                }
                // The ball is held here before it leaves recycled_, which may have had the last
                // reference to it.
                ball.reset(recycled_->at<BallViewController>(0));
                recycled_->removeObjectAtIndex(0);
                ball->visited = false;
                ball->changeBall(getNextRandom(), kBallPlain, column, row);
                ball->setVisible(false);
                ball->dropOrigin =
                    engine::Point(static_cast<float>(column),
                                  static_cast<float>(distance != 0 ? distance : kFreshDropRows));
            }
            setBall(ball.get(), column, row);
            ball->showBallDownLoadAni(0, ball->dropOrigin);
        }
    }
    status_ = kStatusDropping;
}

// Empty cells don't hold up the result, so a cell that could not be refilled can't keep the board
// dropping forever.
bool GameLayer::allBallDownFinish() const {
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            const BallViewController* ball = ballAt(column, row);
            if (ball && ball->inMotion) return false;
        }
    return true;
}

void GameLayer::ballDownLoadFinish() {
    // Must come before check: a new match puts its balls into recycled_, and clearing afterwards
    // would lose them. Leftovers would also make checkHasBallChangeSkillInHero start another
    // refill.
    recycled_->removeAllObjects();
    check();
}

// Snaps every ball to the centre of its cell and shows it, including refill balls that moveAction
// had hidden.
void GameLayer::resetBallPosition() {
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            if (BallViewController* ball = ballAt(column, row)) {
                ball->setVisible(true);
                ball->setPosition(BallViewController::cellCentre(column, row));
            }
}

// --- ball changes by skills ---

engine::Array* GameLayer::changeBall(BoardFighter* fighter, int count, int from, int to) {
    if (!fighter || !player_ || !fighter->isSameHero(player_)) return nullptr;
    engine::Array* list = engine::Array::create();
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            BallViewController* ball = ballAt(column, row);
            if (ball && ball->canBeChangeType(from, to)) list->addObject(ball);
        }
    // Removes random candidates until count are left: nine candidates and a count of 3 lose six.
    // The empty test stops the loop for a negative count.
    while (static_cast<int>(list->count()) > count && !list->empty())
        list->removeObjectAtIndex(
            static_cast<std::size_t>(rilo_lrand48Index(static_cast<int>(list->count()))));
    return list;
}

// Removes blocks whose life has run out as one action, then ages the others. Returns true only if
// something was removed, but the ageing happens either way.
bool GameLayer::checkHasBallChangeActionBeforRound() {
    engine::Array* group = engine::Array::create();
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            BallViewController* ball = ballAt(column, row);
            if (ball && ball->inSubStatus(kBallBlock) && ball->blockLife == 0) {
                group->addObject(ball);
                recycled_->addObject(ball);
                setBall(nullptr, column, row);
            }
        }
    // Ageing comes after removal, so a block with life 1 drops to 0 now and goes at the next call.
    // In the other order it would vanish one call early.
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            BallViewController* ball = ballAt(column, row);
            if (ball && ball->blockLife > 0) --ball->blockLife;
        }
    if (group->empty()) return false;
    const int multiplier = player_ ? player_->ballDisAddEffect() : 1;
    HeroShowAction* action = HeroShowAction::generateHeroAction(kShowBallDis, player_);
    action->balls.reset(group);
    action->ballKind = 6;
    action->comboIndex = 1;
    action->comboAdd = 1;
    action->ballMultiplier = multiplier;
    action->comboMultiplier = multiplier;
    action->duration = getXiaoChuTimeForBall(6);
    // This action is held in preRound_ and started directly instead of waiting in disQueue_;
    // combo_ is not advanced.
    preRound_.reset(action);
    action->startAction();
    return true;
}

void GameLayer::startMoveSkillAction(HeroShowAction* action, bool endsDrag) {
    // The action must be stored before the drag ends: timeUpForBallMove can lead through check
    // into checkHasBallChangeSkillInHero, which then sees a running action instead of taking
    // another.
    moveSkillAction_.reset(action);
    action->startAction();
    if (endsDrag && dragging_) timeUpForBallMove();
}

// True means the board is busy and the attack must wait. The tests run in order of priority, and
// at most one thing is started per call: a running skill, then the refill, then the player's
// skills, then the enemy's.
bool GameLayer::checkHasBallChangeSkillInHero(float) {
    if (moveSkillAction_) {
        // The frame that finds it finished still holds the board; the next checks run next frame.
        engine::Retained<HeroShowAction> running = moveSkillAction_;
        if (running->isFinish() == 1) moveSkillAction_.reset();
        return true;
    }
    // Recycled balls mean cells are waiting to be filled, so no new skill starts before the
    // refill. boardHold delays the refill, yet the board still counts as busy.
    if (recycled_ && !recycled_->empty()) {
        if (!GameData::getInstance()->boardHold) moveAction();
        return true;
    }
    if (player_) {
        if (HeroShowAction* action = player_->takeBallChangeSkillAction()) {
            startMoveSkillAction(action, false);
            return true;
        }
        if (player_->hasRoundReleaseSkill()) {
            HeroShowAction* action = player_->takeRoundReleaseAction();
            if (!action) return false;
            startMoveSkillAction(action, true);
            return true;
        }
    }
    // In fightMode 1 the enemy's queued skills may start at any time. Otherwise they wait for the
    // move time to reach 20: at 25 nothing happens, at 18 they can start.
    if (enemy_ && enemy_->hasQueuedSkills() &&
        (GameData::getInstance()->fightMode == 1 || moveTime_ <= kEnemySkillMoveSeconds)) {
        if (HeroShowAction* action = enemy_->takeRoundReleaseAction()) {
            startMoveSkillAction(action, true);
            return true;
        }
    }
    return false;
}
