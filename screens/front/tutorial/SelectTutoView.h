#pragma once

#include "screens/front/LessonsListRole.h"
#include "screens/front/TableScreen.h"

namespace engine {
class Array;
}

// The lessons a player can replay: a page pushed on the settings tab (type 0) or a panel on the
// window layer after a lesson (type 1). Touching a row starts its lesson.
class SelectTutoView : public TableScreen, public LessonsListRole {
public:
    enum CellTag { kBackgroundTag = 1, kTitleTag = 110, kStatusTag = 111 };
    static constexpr int kCloseTag = 0;

    CUSTOMER_LAYER_CREATE(SelectTutoView)
    ~SelectTutoView() override;
    bool init() override;
    void initWithType(int type) override;

    // The rows' texts.
    void initList();
    // Starts the row's lesson (the panel goes first).
    void chooseRow(int row);
    // The close question of the panel: 1 removes it.
    void closeDialogClick(int button);

    int getType() const { return type; }

private:
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    void menuCallback(engine::Object* sender);

    engine::Array* lessonTitles = nullptr;  // retained
    int type = 0;
};
