#pragma once

#include <vector>

#include "ui/kit/CustomerLayer.h"

class BallViewController;

// The move hint: after a while without input in the move phase, a path along which one ball can be
// dragged to complete a line of three, drawn one segment every 0.2 s over the current battle's board.
class MoveHelperLayer : public CustomerLayer {
public:
    static constexpr int kTouchPriority = -100000000;
    static constexpr int kZOrder = 100000000;
    static constexpr float kSegmentSeconds = 0.2f;
    // Rounds of the path walk before a pair is given up.
    static constexpr int kPathRounds = 51;
    static constexpr int kColumns = 6;
    static constexpr int kRows = 5;

    static MoveHelperLayer* create(int priority);
    bool init() override;

    // Looks for a hint on the current battle's board and starts drawing it. A search that finds
    // nothing still counts as shown, so it is not repeated until hideMove.
    void showMove();
    void hideMove();
    bool findShowPath(BallViewController* ball);
    bool getClosedBall(BallViewController* a, BallViewController* b);
    // One segment of the path a call.
    void showInfo(float dt);

    // Not called by the battle: a given path, or one stepped column first then row.
    void showMoveForTuto(const std::vector<int>& columns, const std::vector<int>& rows);
    void showMoveForTuto(int fromColumn, int fromRow, int toColumn, int toRow);
    // The diagonal variant: no diagonal pair makes a line, so it never finds one.
    bool findShowPath1(BallViewController* ball);
    bool getClosedBall1(BallViewController* a, BallViewController* b);

    bool isShowing() const { return showing_; }
    const std::vector<int>& pathColumns() const { return columns_; }
    const std::vector<int>& pathRows() const { return rows_; }
    int drawnSegments() const { return index_; }
    // Pairs examined by every hint layer of the process; odd picks the nearest mover, even the farthest.
    static int examinedPairs();

private:
    void startDrawing();
    // During showMove the board as read once at its start; otherwise the battle's board.
    BallViewController* searchBall(int column, int row) const;

    std::vector<int> columns_;
    std::vector<int> rows_;
    int index_ = 0;
    bool showing_ = false;
    bool searching_ = false;
    BallViewController* board_[kColumns][kRows] = {};
};
