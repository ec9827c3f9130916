#pragma once

#include "engine/ui/TableView.h"
#include "screens/front/LessonsListRole.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Array;
}

// The lessons a player can replay: a page pushed on the settings tab (type 0) or a panel on the
// window layer after a lesson (type 1). Touching a row starts its lesson.
class SelectTutoView : public CustomerLayer,
                       public LessonsListRole,
                       public engine::TableViewDataSource,
                       public engine::TableViewDelegate {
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

    engine::TableView* getTableView() const { return tableView; }
    int getType() const { return type; }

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

    engine::Array* lessonTitles = nullptr;  // retained
    engine::TableView* tableView = nullptr;  // child
    int type = 0;
};
