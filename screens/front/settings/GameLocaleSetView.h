#pragma once

#include "engine/ui/TableView.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Array;
}

// The language screen: three rows; choosing one stores its language and restarts the game.
class GameLocaleSetView : public CustomerLayer,
                          public engine::TableViewDataSource,
                          public engine::TableViewDelegate {
public:
    enum CellTag { kBackgroundTag = 1, kTitleTag = 110, kMarkTag = 111 };

    CUSTOMER_LAYER_CREATE(GameLocaleSetView)
    ~GameLocaleSetView() override;
    bool init() override;

    // The rows' texts; the marked row is 1.
    void initList();
    // The rules of a touched row.
    void chooseRow(int row);

    engine::TableView* getTableView() const { return tableView; }
    int getSelectedRow() const { return selectedRow; }

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

private:
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void menuCallback(engine::Object* sender);

    engine::Array* languageTitles = nullptr;  // retained
    engine::TableView* tableView = nullptr;   // child
    int selectedRow = 0;
};
