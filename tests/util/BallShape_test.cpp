/*
 * Checks the tests that decide whether a group of balls contains a square, a ring, an L or a
 * cross. Groups are built from (x, y) cells, with x growing to the right and y upwards, and go to
 * the shape functions through one common signature so that a single table can cover all four. The
 * later tests cover empty and null groups, the ordering and lookup helpers, and members that are
 * not balls.
 */
#include "util/BallShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Value.h"
#include "tests/support/TestBall.h"

namespace {

using testing_support::TestBall;

using Cell = std::pair<int, int>;

class BallShapeTest : public ::testing::Test {
protected:
    // The pool is drained only after the test body, so pooled objects made by a test stay usable
    // until its end.
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }

    static engine::Array* group(const std::vector<Cell>& cells) { return testing_support::ballGroup(cells); }
};

using ShapeTest = std::function<bool(const engine::Array*, int, int)>;

// For the rectangles, rings and Ls, a is the width in columns and b the height in rows. The cross
// takes them as the lengths of its horizontal and vertical arms, centre included.
struct ShapeCase {
    std::string name;
    ShapeTest test;
    std::vector<Cell> cells;  // deliberately not in board order
    int a;
    int b;
    bool expected;
};

// The eight border cells of a 3 x 3 block, without the centre (1, 1).
const std::vector<Cell> kRing3 = {{2, 2}, {0, 0}, {1, 2}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 0}};
const std::vector<Cell> kFull3 = {{1, 1}, {2, 2}, {0, 0}, {1, 2}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 0}};
// Centre (2, 2) with one ball on each of its four sides.
const std::vector<Cell> kPlus = {{2, 3}, {1, 2}, {2, 2}, {3, 2}, {2, 1}};
// Centre (2, 1): two balls to the left and two to the right, but only one above and one below.
// That makes it 5 wide and 3 high, so swapping a and b must fail.
const std::vector<Cell> kWideCross = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {2, 0}, {2, 2}};

// Extra balls do not spoil a shape: the square is found beside a stray ball, and the ring test
// accepts a filled centre. The number of balls alone is not enough either. The ring with a gap has
// eight balls, as many as a real ring, but one sits in the centre and the corner (2, 2) is empty.
TEST_F(BallShapeTest, ShapesTable) {
    const std::vector<ShapeCase> cases = {
        {"square in the top right corner", checkRectNum, {{5, 4}, {4, 3}, {5, 3}, {4, 4}}, 2, 2, true},
        {"three balls are never a square", checkRectNum, {{0, 0}, {1, 0}, {0, 1}}, 2, 2, false},
        {"square after a stray ball", checkRectNum, {{4, 4}, {0, 0}, {4, 3}, {5, 3}, {5, 4}}, 2, 2, true},
        {"square with a hole", checkRectNum, {{0, 0}, {1, 0}, {0, 1}, {2, 2}}, 2, 2, false},
        {"ring is not a filled rectangle", checkRectNum, kRing3, 3, 3, false},
        {"filled rectangle", checkRectNum, kFull3, 3, 3, true},
        {"filled 3 x 2 is not 2 x 3",
         checkRectNum,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}},
         2,
         3,
         false},
        {"ring", checkKongRectNum, kRing3, 3, 3, true},
        {"filled rectangle has a border", checkKongRectNum, kFull3, 3, 3, true},
        {"ring with a gap",
         checkKongRectNum,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {1, 1}},
         3,
         3,
         false},
        {"L with its corner at the lower left",
         checkLNum,
         {{2, 0}, {0, 2}, {0, 0}, {1, 0}, {0, 1}},
         3,
         3,
         true},
        {"mirrored L", checkLNum, {{2, 0}, {2, 1}, {2, 2}, {1, 0}, {0, 0}}, 3, 3, false},
        {"L with its corner at the upper left",
         checkLNum,
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}},
         3,
         3,
         false},
        {"tall L", checkLNum, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, 0}}, 2, 4, true},
        {"plus sign", checkTenNum, kPlus, 3, 3, true},
        {"plus sign needs five balls", checkTenNum, {{1, 2}, {2, 2}, {3, 2}, {2, 1}}, 3, 3, false},
        {"a = 3, b = 1 needs only the side neighbours", checkTenNum, {{1, 2}, {2, 2}, {3, 2}}, 3, 1, true},
        {"a vertical run has no side neighbours", checkTenNum, {{2, 1}, {2, 2}, {2, 3}}, 3, 1, false},
        {"cross 5 wide and 3 high", checkTenNum, kWideCross, 5, 3, true},
        {"cross 5 wide is not 5 high", checkTenNum, kWideCross, 3, 5, false},
    };
    // The case name is printed on failure, as the loop gives no other hint of which row went
    // wrong.
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(c.test(group(c.cells), c.a, c.b), c.expected) << c.name;
    }
}

TEST_F(BallShapeTest, EmptyGroupsAndDegenerateSizesAnswerFalse) {
    engine::Array* empty = group({});
    for (const ShapeTest& test :
         std::vector<ShapeTest>{checkRectNum, checkKongRectNum, checkLNum, checkTenNum}) {
        // A 0 x 0 shape needs no balls, so a test that only compared counts would accept the empty
        // group.
        EXPECT_FALSE(test(empty, 0, 0));
        EXPECT_FALSE(test(empty, 2, 2));
        EXPECT_FALSE(test(nullptr, 1, 1));
    }
    EXPECT_FALSE(checkKongRectNum(empty, 1, 1));
}

TEST_F(BallShapeTest, OrderingLookupAndTheGroupUnchanged) {
    TestBall low(0, 4);
    TestBall high(1, 0);
    // The column decides before the row: (0, 4) comes before (1, 0) although its y is larger.
    EXPECT_TRUE(eqSortByPosition(&low, &high));
    EXPECT_FALSE(eqSortByPosition(&high, &low));
    // A ball is not less than itself, as the standard sort requires of a comparison.
    EXPECT_FALSE(eqSortByPosition(&low, &low));

    engine::Array* balls = group({{2, 1}, {1, 1}, {2, 1}});
    // Two balls share the cell (2, 1), at indexes 0 and 2, and the lookup returns the first.
    EXPECT_EQ(getBallByXY(balls, 2, 1), balls->objectAtIndex(0));
    EXPECT_EQ(getBallByXY(balls, 1, 1), balls->objectAtIndex(1));
    EXPECT_EQ(getBallByXY(balls, 0, 0), nullptr);
    EXPECT_EQ(getBallByXY(nullptr, 0, 0), nullptr);

    engine::Array* square = group({{5, 4}, {4, 3}, {5, 3}, {4, 4}});
    // A copy of the member pointers in their unsorted order. It would differ afterwards if the
    // check sorted the caller's group in place.
    const std::vector<engine::Object*> before = square->data();
    EXPECT_TRUE(checkRectNum(square, 2, 2));
    EXPECT_EQ(square->data(), before);
}

TEST_F(BallShapeTest, MembersWithoutACellAreIgnored) {
    engine::Array* balls = group({{0, 0}, {1, 0}, {0, 1}});
    balls->insertObject(engine::String::create("not a ball"), 0);
    EXPECT_FALSE(checkRectNum(balls, 2, 2));  // four members, three balls
    // The string at index 0 is passed over, and the ball at (0, 0) has moved to index 1.
    EXPECT_EQ(getBallByXY(balls, 0, 0), balls->objectAtIndex(1));
    // Fills the missing corner, so the group has four balls among five members and the square is
    // found despite the string.
    balls->addObject(group({{1, 1}})->objectAtIndex(0));
    EXPECT_TRUE(checkRectNum(balls, 2, 2));
}

}  // namespace
