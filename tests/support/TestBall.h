#pragma once

#include <utility>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Object.h"
#include "util/BallShape.h"

namespace testing_support {

// A board ball reduced to its cell, for the shape tests.
class TestBall : public engine::Object, public BallCell {
public:
    TestBall(int column, int row) : column_(column), row_(row) {}
    int column() const override { return column_; }
    int row() const override { return row_; }

private:
    int column_;
    int row_;
};

// An autoreleased group of balls on the given (column, row) cells, in that order.
inline engine::Array* ballGroup(const std::vector<std::pair<int, int>>& cells) {
    engine::Array* group = engine::Array::create();
    for (const auto& cell : cells) {
        auto* ball = new TestBall(cell.first, cell.second);
        group->addObject(ball);
        ball->release();
    }
    return group;
}

}  // namespace testing_support
