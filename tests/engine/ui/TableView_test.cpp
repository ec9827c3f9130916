/*
 * Checks that a table view builds cells just for the rows in view, reuses the cells that scroll
 * out and reports taps by row. Rows serves as both data source and delegate and records what the
 * table asks of it and tells it. The fixture connects it to a table of 100 rows, and the tests
 * then inject touches, step frames or reload, and compare those records with the cells the table
 * holds. Records pile up from set-up onwards, so a test that looks at one action clears them first
 * or allows for the five rows already built.
 */
#include "engine/ui/TableView.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tests/support/TouchInjector.h"
#include "tests/support/WidgetActions.h"

using namespace engine;

namespace {

constexpr int kLabelTag = 7;

// Rows of 210 x 45; each cell has one child tagged kLabelTag whose own tag-free name is its row.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    Size cellSizeForTable(TableView*) override { return Size(210, 45); }
    // Tries the table's queue first and creates a cell only when that is empty, so created counts
    // the cells that reuse could not supply. A reused cell still has its label, which is why the
    // child is added only to new ones.
    TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
        asked.push_back(idx);
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            dequeued.push_back(cell);
        } else {
            cell = TableViewCell::create();
            Node* label = Node::create();
            label->setTag(kLabelTag);
            cell->addChild(label);
            ++created;
        }
        // Runs for new and reused cells alike, because a reused label still carries the number of
        // its former row.
        cell->getChildByTag(kLabelTag)->setZOrder(static_cast<int>(idx));  // stands for refilled text
        return cell;
    }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    // Records the touch before running the callback, so the record is complete even when the
    // callback removes the table.
    void tableCellTouched(TableView* table, TableViewCell* cell) override {
        touched.push_back(cell->getIdx());
        touchedCells.push_back(cell);
        if (onTouched) onTouched(table, cell);
    }
    void scrollViewDidScroll(ScrollView*) override { ++scrolled; }
    void scrollViewDidZoom(ScrollView*) override {}

    // Changing this does not by itself rebuild the cells; the tests call reloadData afterwards.
    unsigned count = 100;
    std::vector<unsigned> asked;
    std::vector<TableViewCell*> dequeued;
    std::vector<unsigned> touched;
    std::vector<TableViewCell*> touchedCells;
    int created = 0;
    int scrolled = 0;
    std::function<void(TableView*, TableViewCell*)> onTouched;
};

// A 210 x 210 top-down table at (20, 100): rows 0 to 4 are in view at first.
class TableViewTest : public testing_support::EngineFixture {
protected:
    // The view covers world y 100 to 310. At 45 a row, 210 points hold four whole rows and part of
    // a fifth.
    void SetUp() override {
        EngineFixture::SetUp();
        table = TableView::create(&rows, Size(210, 210));
        table->setDelegate(&rows);
        table->setVerticalFillOrder(TableViewVerticalFillOrder::TopDown);
        table->setPosition(Point(20, 100));
        scene()->addChild(table);
    }
    // Looks no further than rows.count, so cells left over beyond a reduced count would not show
    // here; the reload test counts the container's children for that.
    std::vector<unsigned> builtRows() const {
        std::vector<unsigned> out;
        for (unsigned i = 0; i < rows.count; ++i) {
            if (table->cellAtIndex(i)) out.push_back(i);
        }
        return out;
    }

    Rows rows;
    TableView* table = nullptr;
    testing_support::TouchInjector touches;
};

TEST_F(TableViewTest, BuildsOnlyTheRowsInViewWithRowZeroAtTheTop) {
    // Each row is asked for once over the whole set-up, although the fill order is set after the
    // table is created.
    EXPECT_EQ(rows.asked, (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(builtRows(), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    // Row 0's top edge is the view's top edge (world y 310).
    TableViewCell* top = table->cellAtIndex(0);
    EXPECT_EQ(top->convertToWorldSpace(Point(0, 45)), Point(20, 310));
    EXPECT_EQ(top->getIdx(), 0u);
    EXPECT_EQ(table->cellAtIndex(50), nullptr);
    // 100 rows x 45 points: the container has its full height from the start, though five cells
    // exist.
    EXPECT_EQ(table->getContainerSize(), Size(210, 4500));
}

TEST_F(TableViewTest, ScrollingQueuesTheLeavingCellBeforeAskingForTheNewRow) {
    rows.asked.clear();
    TableViewCell* row0 = table->cellAtIndex(0);
    // One move of 50 points: row 0 leaves and row 5 enters in the same pass.
    testing_support::scrollViewBy(table, Point(0, 50), touches, 1);
    // Row 5 comes into view after 15 points and row 0 is gone only after 45. Split into smaller
    // moves, the drag would need row 5 while row 0 still showed, and a sixth cell would be
    // created.
    EXPECT_EQ(rows.asked, (std::vector<unsigned>{5}));
    ASSERT_EQ(rows.dequeued.size(), 1u);
    EXPECT_EQ(rows.dequeued[0], row0);
    EXPECT_EQ(row0->getIdx(), 5u);
    EXPECT_NE(row0->getChildByTag(kLabelTag), nullptr);  // children kept
    EXPECT_EQ(builtRows(), (std::vector<unsigned>{1, 2, 3, 4, 5}));
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(rows.created, 5);
    EXPECT_GT(rows.scrolled, 0);
}

TEST_F(TableViewTest, TapTouchesTheCellUnderTheFingerAndADragTouchesNothing) {
    // Row 2 spans world y 175..220 (from the top at 310).
    int id = touches.begin(Point(100, 200));
    touches.move(id, Point(101, 201));
    // The finger wanders a point or two between press and release, which must still count as a
    // tap.
    touches.move(id, Point(100, 202));
    touches.end(id);
    ASSERT_EQ(rows.touched, (std::vector<unsigned>{2}));
    EXPECT_EQ(rows.touchedCells[0], table->cellAtIndex(2));

    // The rows follow the finger, so it lifts over the row it pressed; the 20 points travelled are
    // what must rule out a touch.
    touches.drag(Point(100, 200), Point(100, 220), 4);
    EXPECT_EQ(rows.touched.size(), 1u);
    // A tap outside the view touches nothing either.
    touches.tap(Point(100, 90));
    EXPECT_EQ(rows.touched.size(), 1u);
}

TEST_F(TableViewTest, TakesOneTouchAtATime) {
    int first = touches.begin(Point(100, 200));
    // This finger is on row 1 (world y 220 to 265), so taking it as well would add a 1 to the
    // touched rows.
    int second = touches.begin(Point(100, 250));
    EXPECT_EQ(table->claimedTouchCount(), 1u);
    touches.end(second);
    touches.end(first);
    EXPECT_EQ(rows.touched, (std::vector<unsigned>{2}));
}

TEST_F(TableViewTest, ReloadWithFewerRowsLeavesThemAllInViewAtTheTop) {
    testing_support::scrollViewBy(table, Point(0, 500), touches);
    step(30);
    // Three rows need 135 points of the 210, so the earlier scroll position can't be kept and row
    // 0 must return to the top edge.
    rows.count = 3;
    table->reloadData();
    EXPECT_EQ(builtRows(), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 3u);
    EXPECT_EQ(table->cellAtIndex(0)->convertToWorldSpace(Point(0, 45)), Point(20, 310));
    rows.count = 0;
    table->reloadData();
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, RemovingTheTableInsideTableCellTouchedIsSafe) {
    rows.onTouched = [](TableView* t, TableViewCell* cell) {
        t->removeFromParentAndCleanup(true);
        EXPECT_EQ(cell->getIdx(), 2u);  // still usable after the table left the scene
    };
    touches.tap(Point(100, 200));
    EXPECT_EQ(rows.touched.size(), 1u);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    // Draining the pool and stepping two frames lets delayed releases and updates run, so a late
    // use of the removed table would surface within this test.
    drainPool();
    step(2);
}

TEST_F(TableViewTest, BottomUpAndHorizontalLayouts) {
    Rows strip;
    strip.count = 10;
    TableView* icons = TableView::create(&strip, Size(100, 45));
    icons->setDirection(ScrollViewDirection::Horizontal);
    scene()->addChild(icons);
    // 210-wide cells in a 100-wide view: row 0 only, at the left.
    EXPECT_EQ(strip.asked, (std::vector<unsigned>{0}));
    // Horizontal offsets add up cell widths: 3 x 210 = 630.
    EXPECT_EQ(icons->offsetFromIndex(3), Point(630, 0));

    Rows up;
    up.count = 3;
    TableView* bottomUp = TableView::create(&up, Size(210, 210));
    scene()->addChild(bottomUp);
    EXPECT_EQ(bottomUp->offsetFromIndex(0), Point(0, 0));
    // No fill order is set, so rows stack upwards from the container's bottom: row 2 starts at 2 x
    // 45 = 90.
    EXPECT_EQ(bottomUp->offsetFromIndex(2), Point(0, 90));
    EXPECT_EQ(up.asked.size(), 3u);
}

}  // namespace
