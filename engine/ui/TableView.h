#pragma once

#include <climits>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

class TableView;

// One row of a table. Screens subclass it and find their children again by tag when the cell is
// handed back for another row; the table never removes a cell's children.
class TableViewCell : public Node {
public:
    static constexpr unsigned kInvalidIndex = UINT_MAX;

    ENGINE_CREATE_FUNC(TableViewCell)
    bool init() override;

    unsigned getIdx() const { return idx_; }
    void setIdx(unsigned idx) { idx_ = idx; }
    // Called when the cell leaves the view for the reuse queue.
    virtual void reset() { idx_ = kInvalidIndex; }

private:
    unsigned idx_ = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Every row has this size.
    virtual Size cellSizeForTable(TableView* table) = 0;
    // The cell for row idx: a dequeued one refilled, or a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
};

enum class TableViewVerticalFillOrder { TopDown, BottomUp };

// A scroll view of equal rows from a data source. Only rows that intersect the view are built; when
// the view moves, cells that left it go to the reuse queue (removed from the table, children kept)
// before any new row is asked for, so dequeueCell hands them out again.
//
// The data source is first asked when the table enters the scene or on reloadData, whichever comes
// first. The first load shows the start: vertical tables their top (row 0 in top-down order, the last
// row in bottom-up order), horizontal ones their left end (row 0). Later reloads keep the offset,
// brought within the new limits.
//
// One touch at a time. A tap is a touch that never moved more than kTapThreshold points from where it
// began and ends inside a cell; the delegate's tableCellTouched then gets that cell. A drag touches no
// cell. The table, the cell and the delegate may remove or replace the table inside any callback.
//
// Its size is fixed at creation; like a layer it sits at its lower-left corner whatever its anchor.
class TableView : public ScrollView {
public:
    static constexpr float kTapThreshold = 10.0f;

    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container = nullptr);
    bool initWithViewSize(const Size& size, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }

    // Changing it on a loaded table reloads it.
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    void reloadData();
    // A cell waiting for reuse, or null.
    TableViewCell* dequeueCell();
    // The cell showing row idx, or null when that row is not built.
    TableViewCell* cellAtIndex(unsigned idx) const;
    // Asks the data source for row idx again, when it is in view.
    void updateCellAtIndex(unsigned idx);

    // Where row idx sits in the container.
    Point offsetFromIndex(unsigned idx) const;

    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onEnter() override;

protected:
    void offsetChanged() override;

private:
    void layoutCells();
    void updateContentSize();
    void recycle(std::size_t usedIndex);
    void buildCell(unsigned idx);
    TableViewCell* cellAtPoint(const Point& world) const;
    unsigned rowCount();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    TableViewVerticalFillOrder fillOrder_ = TableViewVerticalFillOrder::BottomUp;
    bool loaded_ = false;
    bool laying_ = false;
    unsigned rows_ = 0;
    Size cellSize_;
    std::vector<Retained<TableViewCell>> used_;   // in view, by row
    std::vector<Retained<TableViewCell>> freed_;  // waiting for reuse
    int tapTouch_ = -1;
    Point tapStart_;
    bool tapValid_ = false;
};

}  // namespace engine
