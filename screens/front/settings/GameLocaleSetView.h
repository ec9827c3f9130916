#pragma once

#include "screens/front/TableScreen.h"

namespace engine {
class Array;
}

// The language screen: three rows; choosing one stores its language and restarts the game.
class GameLocaleSetView : public TableScreen {
public:
    enum CellTag { kBackgroundTag = 1, kTitleTag = 110, kMarkTag = 111 };

    CUSTOMER_LAYER_CREATE(GameLocaleSetView)
    ~GameLocaleSetView() override;
    bool init() override;

    // The rows' texts; the marked row is 1.
    void initList();
    // The rules of a touched row.
    void chooseRow(int row);

    int getSelectedRow() const { return selectedRow; }

private:
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    void menuCallback(engine::Object* sender);

    engine::Array* languageTitles = nullptr;  // retained
    int selectedRow = 0;
};
