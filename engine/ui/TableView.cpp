/*
 * Shows equal rows from a data source while holding cells only for the rows in view. reloadData
 * reads the row count and cell size, sizes the container and sets the offset; after that, each
 * offset change reaches layoutCells through offsetChanged. layoutCells moves cells between used_,
 * sorted by row, and freed_, from which the data source takes them back with dequeueCell. The
 * touch handlers add tap detection on top of the scroll view's dragging and let only one touch in.
 */
#include "engine/ui/TableView.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool TableViewCell::init() {
    return Node::init();
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    TableView* table = createObjectWith<TableView>(&TableView::initWithViewSize, size, container);
    if (table) table->setDataSource(dataSource);
    return table;
}

bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    setDirection(ScrollViewDirection::Vertical);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    // The base class keeps its own pointer for scroll and zoom callbacks, so both have to be set
    // together.
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order) {
    if (fillOrder_ == order) return;
    fillOrder_ = order;
    // Before the first load nothing is placed yet, and that load will use the new order.
    if (loaded_) reloadData();
}

void TableView::onEnter() {
    ScrollView::onEnter();
    // Entering the scene again keeps the rows already loaded.
    if (!loaded_) reloadData();
}

unsigned TableView::rowCount() {
    return dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
}

void TableView::reloadData() {
    Retained<TableView> self(this);  // a data source may drop the table
    // Runs from the back because recycle erases from used_, which shifts the later positions.
    for (std::size_t i = used_.size(); i-- > 0;) recycle(i);
    bool first = !loaded_;
    loaded_ = true;
    rows_ = rowCount();
    cellSize_ = dataSource_ ? dataSource_->cellSizeForTable(this) : Size();
    // Must come before the offset is set, since the limits are computed from the container's size.
    updateContentSize();
    if (first) {
        bool horizontal = getDirection() == ScrollViewDirection::Horizontal;
        // Ten rows of 50 in a view 200 high give y = 200 - 500 = -300, which shows the top.
        setContentOffset(horizontal ? Point(0, 0) : Point(0, minContainerOffset().y));
    } else {
        setContentOffset(clampOffset(getContentOffset()));
    }
    // Needed even after setContentOffset, which triggers no layout when the offset stays the same.
    layoutCells();
}

void TableView::updateContentSize() {
    float count = static_cast<float>(rows_);
    if (getDirection() == ScrollViewDirection::Horizontal) {
        // The other axis takes the view's size, so at scale 1 there is nothing to scroll that way.
        setContentSize(Size(cellSize_.width * count, getViewSize().height));
    } else {
        setContentSize(Size(getViewSize().width, cellSize_.height * count));
    }
}

Point TableView::offsetFromIndex(unsigned idx) const {
    float i = static_cast<float>(idx);
    if (getDirection() == ScrollViewDirection::Horizontal) return Point(cellSize_.width * i, 0);
    if (fillOrder_ == TableViewVerticalFillOrder::TopDown) {
        // A cell's position is its lower edge, hence i + 1: with ten rows of 50, row 0 sits at 450
        // and row 9 at 0.
        return Point(0, getContainerSize().height - cellSize_.height * (i + 1.0f));
    }
    return Point(0, cellSize_.height * i);
}

TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    // The most recently freed cell goes out first. It leaves the queue at once, so two calls in a
    // row never return the same entry.
    Retained<TableViewCell> cell = std::move(freed_.back());
    freed_.pop_back();
    // Alive until the data source hands it back (or to the end of the frame).
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    for (const auto& cell : used_) {
        if (cell->getIdx() == idx) return cell.get();
    }
    return nullptr;
}

void TableView::recycle(std::size_t usedIndex) {
    // This reference keeps the cell alive while both used_ and the parent let go of it.
    Retained<TableViewCell> cell = std::move(used_[usedIndex]);
    used_.erase(used_.begin() + static_cast<std::ptrdiff_t>(usedIndex));
    cell->removeFromParentAndCleanup(true);
    cell->reset();
    freed_.push_back(std::move(cell));
}

void TableView::buildCell(unsigned idx) {
    if (!dataSource_) return;
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    // The row stays empty, and the next layout asks for it again.
    if (!cell) return;
    for (const auto& used : used_) {
        if (used.get() == cell) return;  // handed out twice by the data source: keep its first row
    }
    cell->setIdx(idx);
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getParent() != getContainer()) {
        // Without cleanup, because the cell only changes parent and stays in use.
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        getContainer()->addChild(cell);
    }
    // Keeps used_ in row order: with rows 2, 3 and 5 present, row 4 goes in before 5.
    auto at = std::find_if(used_.begin(), used_.end(),
                           [idx](const Retained<TableViewCell>& c) { return c->getIdx() > idx; });
    used_.insert(at, Retained<TableViewCell>(cell));
}

void TableView::updateCellAtIndex(unsigned idx) {
    for (std::size_t i = 0; i < used_.size(); ++i) {
        if (used_[i]->getIdx() == idx) {
            // Recycled first, so the data source can dequeue this very cell and refill it.
            recycle(i);
            buildCell(idx);
            return;
        }
    }
}

void TableView::offsetChanged() {
    layoutCells();
    ScrollView::offsetChanged();
}

void TableView::layoutCells() {
    // buildCell calls the data source, which may move the offset and so come back here; the inner
    // call returns and leaves used_ to the outer loop.
    if (!loaded_ || laying_) return;
    Retained<TableView> self(this);
    laying_ = true;
    bool horizontal = getDirection() == ScrollViewDirection::Horizontal;
    double extent = horizontal ? cellSize_.width : cellSize_.height;
    long first = 0;
    // The range 0 to -1 is empty: without rows or a cell size, all cells are recycled and none is
    // built.
    long last = -1;
    if (rows_ > 0 && extent > 0) {
        double scale = getZoomScale() > 0 ? getZoomScale() : 1.0;
        Point offset = getContentOffset();
        // Dividing by the zoom turns view distances into container units, in which the cells are
        // measured.
        double low = horizontal ? -offset.x / scale : -offset.y / scale;
        double high = low + (horizontal ? getViewSize().width : getViewSize().height) / scale;
        if (!horizontal && fillOrder_ == TableViewVerticalFillOrder::TopDown) {
            // Measured from the top of the content.
            double height = getContainerSize().height;
            double top = height - high;
            high = height - low;
            low = top;
        }
        // With ten top-down rows of 50 at offset -300 in a view 200 high, low is 0 and high is
        // 200, giving rows 0 to 3; row 4 only touches the edge and is left out. While bouncing,
        // low can be negative or high can pass the end, so both are cut to existing rows.
        first = std::max(0L, static_cast<long>(std::floor(low / extent)));
        last = std::min(static_cast<long>(rows_) - 1, static_cast<long>(std::ceil(high / extent)) - 1);
    }
    // Rows that left the view free their cells before any new row is asked for.
    for (std::size_t i = used_.size(); i-- > 0;) {
        long idx = static_cast<long>(used_[i]->getIdx());
        if (idx < first || idx > last) recycle(i);
    }
    for (long idx = first; idx <= last; ++idx) {
        if (!cellAtIndex(static_cast<unsigned>(idx))) buildCell(static_cast<unsigned>(idx));
    }
    laying_ = false;
}

TableViewCell* TableView::cellAtPoint(const Point& world) const {
    // A cell may stick out of the view, and its clipped part must not take a tap.
    if (!isPointInView(world)) return nullptr;
    Point local = getContainer()->convertToNodeSpace(world);
    for (const auto& cell : used_) {
        if (Rect(cell->getPosition().x, cell->getPosition().y, cellSize_.width, cellSize_.height)
                .containsPoint(local)) {
            return cell.get();
        }
    }
    return nullptr;
}

bool TableView::ccTouchBegan(Touch* touch, Event* event) {
    // The same touch may be delivered twice. It goes through to the base class again but does not
    // restart the tap.
    bool mine = touch->getID() == tapTouch_;
    if (!mine && claimedTouchCount() > 0) return false;  // one touch at a time
    if (!ScrollView::ccTouchBegan(touch, event)) return false;
    if (!mine) {
        tapTouch_ = touch->getID();
        tapStart_ = touch->getLocation();
        tapValid_ = true;
    }
    return true;
}

void TableView::ccTouchMoved(Touch* touch, Event* event) {
    // Measured from the start, and never set back to true during the touch: moving 12 points out
    // and returning is still no tap.
    if (touch->getID() == tapTouch_ && (touch->getLocation() - tapStart_).length() > kTapThreshold) {
        tapValid_ = false;
    }
    ScrollView::ccTouchMoved(touch, event);
}

void TableView::ccTouchEnded(Touch* touch, Event* event) {
    if (touch->getID() != tapTouch_) {
        ScrollView::ccTouchEnded(touch, event);
        return;
    }
    Retained<TableView> self(this);
    // Decided before the fields are cleared. The last location is checked again because the end
    // may carry movement that no move event reported.
    bool tap = tapValid_ && (touch->getLocation() - tapStart_).length() <= kTapThreshold;
    tapTouch_ = -1;
    tapValid_ = false;
    ScrollView::ccTouchEnded(touch, event);
    if (!tap || !tableDelegate_) return;
    // Held because the delegate may reload the table and so recycle the cell during the call.
    Retained<TableViewCell> cell(cellAtPoint(touch->getLocation()));
    if (cell) tableDelegate_->tableCellTouched(this, cell.get());
}

void TableView::ccTouchCancelled(Touch* touch, Event* event) {
    // Must come before the base call, which leads back into this class's ccTouchEnded. With
    // tapTouch_ cleared, that takes the plain path and a cancelled touch reports no tap.
    if (touch->getID() == tapTouch_) {
        tapTouch_ = -1;
        tapValid_ = false;
    }
    ScrollView::ccTouchCancelled(touch, event);
}

}  // namespace engine
