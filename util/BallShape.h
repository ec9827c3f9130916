#pragma once

#include "engine/base/Array.h"
#include "engine/base/Object.h"

// What the shape tests read of a board ball: its cell. Column 0 to 5 from the left, row 0 to 4 from
// the bottom. The battle's balls implement it beside their engine base, so the data model can test
// shapes without knowing the battle.
class BallCell {
public:
    virtual ~BallCell() = default;
    virtual int column() const = 0;
    virtual int row() const = 0;
};

// Groups are engine arrays of balls; members that carry no cell are ignored. None of the tests
// changes the group.

// p before q when column x 10000 + row of p is the smaller: by column, then by row.
bool eqSortByPosition(const BallCell* p, const BallCell* q);
// The first ball of the list standing on (column, row), or null.
engine::Object* getBallByXY(const engine::Array* list, int column, int row);

// A filled a x b rectangle (a columns wide, b rows high).
bool checkRectNum(const engine::Array* group, int a, int b);
// The border of an a x b rectangle.
bool checkKongRectNum(const engine::Array* group, int a, int b);
// An L of b cells upwards and a cells rightwards sharing its lower-left corner.
bool checkLNum(const engine::Array* group, int a, int b);
// A cross with (a - 1) / 2 cells to each side and (b - 1) / 2 above and below its centre.
bool checkTenNum(const engine::Array* group, int a, int b);
