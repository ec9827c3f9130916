// A table view of 1,000 rows scrolled one row per step for 1,000 steps: cells created stay at the
// visible rows plus one, and a warm step allocates nothing.
#include <benchmark/benchmark.h>

#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/ui/TableView.h"

namespace {

// Gives the table 1000 rows of equal size and counts the cells it has to construct, so created
// grows only when no used cell could be handed back.
class Rows : public engine::TableViewDataSource {
public:
    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(210, 45); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned) override {
        engine::TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = engine::TableViewCell::create();
            ++created;
        }
        return cell;
    }
    unsigned numberOfCellsInTableView(engine::TableView*) override { return 1000; }
    long created = 0;
};

void BM_TableViewScrollOneRowPerStep(benchmark::State& state) {
    engine::markMainThread();
    Rows rows;
    engine::TableView* table = engine::TableView::create(&rows, engine::Size(210, 210));
    // The extra reference keeps the table alive through the drains in the loop; the release at the
    // end gives it back while rows, its data source, still exists.
    table->retain();
    table->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    table->reloadData();
    const float top = table->minContainerOffset().y;
    for (auto _ : state) {
        for (int step = 0; step < 1000; ++step) {
            // A row is 45 high, and step % 995 stops at 994, an offset of 44730, short of the
            // 45000 - 210 = 44790 that can be scrolled. Steps 995 to 999 start again from the top.
            table->setContentOffset(engine::Point(0, top + 45.0f * static_cast<float>(step % 995)));
        }
        engine::AutoreleasePool::getInstance().drain();
    }
    state.counters["cells_created"] = static_cast<double>(rows.created);
    state.counters["steps"] = benchmark::Counter(1000.0, benchmark::Counter::kIsIterationInvariantRate);
    table->release();
    engine::AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_TableViewScrollOneRowPerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
