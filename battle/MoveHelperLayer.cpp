/*
 * Finds one ball that can be dragged to complete a line of three and draws its way over the board.
 * showMove takes a snapshot of the board and offers each ball to findShowPath, which pairs it with
 * a matching neighbour; getClosedBall then chooses the target cell, the mover and the route. The
 * route is kept in columns_ and rows_, two lists of equal length, and showInfo draws it on a timer
 * with index_ as its position. The tutorial overloads fill the same lists directly. Both ways in
 * start with hideMove, so only one hint exists at a time.
 */
#include "battle/MoveHelperLayer.h"

#include <cstdlib>

#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kStartPicture = "game/movestart.png";
constexpr const char* kLinePicture = "game/moveline.png";
constexpr const char* kEndPicture = "game/moveend.png";
// The line picture lies along a row when unturned, so a step within a column needs a quarter turn.
constexpr float kColumnLineRotation = 90;
constexpr float kEndUpRotation = 180;
// The unturned end picture fits a last step towards a lower row; the other angles turn it for the
// remaining directions.
constexpr float kEndDownRotation = 0;
constexpr float kEndLeftRotation = 90;
constexpr float kEndRightRotation = -90;

// Kept for the whole process: successive hints alternate between near and far movers, even across
// battles.
int g_examinedPairs = 0;

BallViewController* boardBall(int column, int row) {
    GameLayer* layer = GameLayer::current();
    return layer ? layer->ballAt(column, row) : nullptr;
}

// The sign of the distance left; 0 on arrival, which ends the loops built on it.
int stepTowards(int from, int to) {
    return from < to ? 1 : from > to ? -1 : 0;
}

}  // namespace

// board_ is sized by this class's constants but filled with loops over GameLayer's, so a
// difference would write outside the array.
static_assert(MoveHelperLayer::kColumns == GameLayer::kColumns && MoveHelperLayer::kRows == GameLayer::kRows,
              "the hint reads the battle's board");

// The range check is needed because findShowPath asks for neighbours beyond the edge, such as
// column -1, which would index outside the snapshot.
BallViewController* MoveHelperLayer::searchBall(int column, int row) const {
    if (!searching_) return boardBall(column, row);
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return nullptr;
    return board_[column][row];
}

MoveHelperLayer* MoveHelperLayer::create(int priority) {
    return CustomerLayer::createWithPriority<MoveHelperLayer>(priority);
}

bool MoveHelperLayer::init() {
    if (!CustomerLayer::init()) return false;
    // The hint lies over the board and must leave the touches to it.
    setTouchEnabled(false);
    return true;
}

int MoveHelperLayer::examinedPairs() {
    return g_examinedPairs;
}

// Stops the timer before clearing the lists it reads. The pair counter is left alone, so the
// alternation between near and far movers carries on into the next hint.
void MoveHelperLayer::hideMove() {
    unschedule(schedule_selector(MoveHelperLayer::showInfo));
    removeAllChildren();
    columns_.clear();
    rows_.clear();
    index_ = 0;
    showing_ = false;
}

void MoveHelperLayer::showMove() {
    hideMove();
    showing_ = true;
    for (int column = 0; column < GameLayer::kColumns; ++column)
        for (int row = 0; row < GameLayer::kRows; ++row) {
            BallViewController* ball = boardBall(column, row);
            board_[column][row] = ball;
            // Marks from an earlier search stay on the balls, so all of them are cleared before
            // the first pair is tried.
            if (ball) ball->hintVisited = false;
        }
    // Has to be reset on every way out: the snapshot holds plain pointers that are meant for this
    // call only.
    searching_ = true;
    for (int column = 0; column < GameLayer::kColumns; ++column) {
        for (int row = 0; row < GameLayer::kRows; ++row) {
            BallViewController* ball = board_[column][row];
            if (!ball || !ball->canbeDis()) continue;
            if (findShowPath(ball)) {
                searching_ = false;
                return;
            }
            // All pairs of this ball have failed, so the mark keeps a later neighbour from trying
            // the same pair from its side.
            ball->hintVisited = true;
        }
    }
    searching_ = false;
}

// Tries the row above, the row below, the left and the right neighbour, and stops at the first
// pair that yields a full path.
bool MoveHelperLayer::findShowPath(BallViewController* ball) {
    if (!ball) return false;
    const int around[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (const auto& d : around) {
        BallViewController* other = searchBall(ball->ballColumn + d[0], ball->ballRow + d[1]);
        if (!other || !other->canbeDis() || other->kind != ball->kind || other->hintVisited) continue;
        if (getClosedBall(ball, other)) return true;
    }
    return false;
}

bool MoveHelperLayer::getClosedBall(BallViewController* a, BallViewController* b) {
    // Counted before the parity is read, so the first pair of the process is number 1 and takes
    // the nearest mover. Failed pairs count too.
    ++g_examinedPairs;
    // The cell that completes the line: left of a horizontal pair, below a vertical one, or on the
    // far side when the pair holds the first column or row.
    int targetColumn = a->ballColumn;
    int targetRow = a->ballRow;
    if (a->ballRow == b->ballRow) {
        // Columns 3 and 4 give 7 / 2 = 3 and target 2; columns 1 and 2 give target 0. Columns 0
        // and 1 give half 0, where the cell to the left would be off the board, so column 2 is
        // used.
        const int half = (a->ballColumn + b->ballColumn) / 2;
        targetColumn = half == 0 ? 2 : half - 1;
    } else {
        const int half = (a->ballRow + b->ballRow) / 2;
        targetRow = half == 0 ? 2 : half - 1;
    }

    const bool nearest = g_examinedPairs % 2 == 1;
    BallViewController* mover = nullptr;
    int best = 0;
    for (int column = 0; column < GameLayer::kColumns; ++column) {
        for (int row = 0; row < GameLayer::kRows; ++row) {
            BallViewController* ball = searchBall(column, row);
            if (!ball || ball == a || ball == b || ball->kind != a->kind || !ball->canBeSelect()) continue;
            const int dc = column - targetColumn, dr = row - targetRow;
            const int distance = dc * dc + dr * dr;
            // Squared distances are enough for comparing: an offset of 2 and 1 counts as 5. The
            // nearest search needs the test for no mover because best starts at 0; the farthest
            // search needs a distance above 0. Ties keep the first ball found.
            if (nearest ? (!mover || distance < best) : distance > best) {
                mover = ball;
                best = distance;
            }
        }
    }
    if (!mover) return false;

    // The mover walks column first, then row, only over balls that can be picked and never through
    // the pair.
    auto walkable = [&](int column, int row) {
        BallViewController* ball = searchBall(column, row);
        return ball && ball != a && ball != b && ball->canBeSelect();
    };
    std::vector<int> columns{mover->ballColumn};
    std::vector<int> rows{mover->ballRow};
    int column = mover->ballColumn, row = mover->ballRow;
    // Each round goes as far as it can by column, then by row, so a row step may open a blocked
    // column. From (0, 0) to (2, 1) with (1, 0) blocked, round one moves to (0, 1), round two to
    // (2, 1), and round three notices the arrival.
    for (int round = 0; round < kPathRounds; ++round) {
        if (column == targetColumn && row == targetRow) {
            columns_ = std::move(columns);
            rows_ = std::move(rows);
            startDrawing();
            return true;
        }
        const std::size_t before = columns.size();
        for (int step = stepTowards(column, targetColumn); step != 0 && walkable(column + step, row);
             step = stepTowards(column, targetColumn)) {
            column += step;
            columns.push_back(column);
            rows.push_back(row);
        }
        for (int step = stepTowards(row, targetRow); step != 0 && walkable(column, row + step);
             step = stepTowards(row, targetRow)) {
            row += step;
            columns.push_back(column);
            rows.push_back(row);
        }
        // A round that got nowhere repeats itself until the limit: the pair fails either way.
        if (columns.size() == before) return false;
    }
    return false;
}

// The path must be stored before this call. The first segment appears after one interval, not at
// once.
void MoveHelperLayer::startDrawing() {
    index_ = 0;
    schedule(schedule_selector(MoveHelperLayer::showInfo), kSegmentSeconds);
}

void MoveHelperLayer::showInfo(float) {
    const int segments = static_cast<int>(columns_.size()) - 1;
    // A path of n cells has n - 1 segments: four cells draw three, and the fourth call stops the
    // timer.
    if (index_ >= segments) {
        unschedule(schedule_selector(MoveHelperLayer::showInfo));
        return;
    }
    const int i = ++index_;
    // Asks the live board, since balls may have changed after the search. If one is missing the
    // segment is skipped, but index_ has already moved on, so the drawing continues.
    BallViewController* from = boardBall(columns_[i - 1], rows_[i - 1]);
    BallViewController* to = boardBall(columns_[i], rows_[i]);
    if (!from || !to) return;
    const engine::Point start = from->getPosition();
    const engine::Point end = to->getPosition();
    auto add = [this](const char* file, const engine::Point& at, float rotation) {
        engine::Sprite* sprite = engine::Sprite::create(file);
        if (!sprite) {
            engine::log(engine::LogLevel::Warning, "move hint: no picture %s", file);
            return;
        }
        sprite->setPosition(at);
        sprite->setRotation(rotation);
        addChild(sprite);
    };
    const bool inColumn = columns_[i - 1] == columns_[i];
    add(kStartPicture, start, 0);
    add(kLinePicture, engine::Point((start.x + end.x) / 2, (start.y + end.y) / 2),
        inColumn ? kColumnLineRotation : 0);
    // Cells between two segments get the start picture; only the last cell gets the end picture.
    if (i < segments) {
        add(kStartPicture, end, 0);
        return;
    }
    float rotation = kEndDownRotation;
    if (rows_[i] > rows_[i - 1]) rotation = kEndUpRotation;
    else if (columns_[i] < columns_[i - 1]) rotation = kEndLeftRotation;
    else if (columns_[i] > columns_[i - 1]) rotation = kEndRightRotation;
    add(kEndPicture, end, rotation);
}

// Lists of different length or without cells leave no hint at all, as the old one has already been
// hidden.
void MoveHelperLayer::showMoveForTuto(const std::vector<int>& columns, const std::vector<int>& rows) {
    hideMove();
    if (columns.size() != rows.size() || columns.empty()) return;
    showing_ = true;
    columns_ = columns;
    rows_ = rows;
    startDrawing();
}

// From (1, 1) to (3, 2) the columns become 1, 2, 3, 3 and the rows 1, 1, 1, 2. The balls on the
// way are not checked, and equal ends give one cell and no segment.
void MoveHelperLayer::showMoveForTuto(int fromColumn, int fromRow, int toColumn, int toRow) {
    std::vector<int> columns{fromColumn};
    std::vector<int> rows{fromRow};
    for (int column = fromColumn; column != toColumn;) {
        column += stepTowards(column, toColumn);
        columns.push_back(column);
        rows.push_back(fromRow);
    }
    for (int row = fromRow; row != toRow;) {
        row += stepTowards(row, toRow);
        columns.push_back(toColumn);
        rows.push_back(row);
    }
    showMoveForTuto(columns, rows);
}

bool MoveHelperLayer::findShowPath1(BallViewController* ball) {
    if (!ball) return false;
    const int around[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (const auto& d : around) {
        BallViewController* other = boardBall(ball->ballColumn + d[0], ball->ballRow + d[1]);
        if (!other || other->kind != ball->kind) continue;
        if (getClosedBall1(ball, other)) return true;
    }
    return false;
}

bool MoveHelperLayer::getClosedBall1(BallViewController*, BallViewController*) {
    return false;
}
