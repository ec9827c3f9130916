#pragma once

#include "engine/ui/TableView.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Array;
class Dictionary;
class LabelTTF;
}  // namespace engine
class InitViewController;

// One row of the server list: the button picture (tag 11), the entry's "index" (2), "name" (3) and
// "statusName" (4), the status text coloured by "status".
class ServerSelectCell : public engine::TableViewCell {
public:
    enum Tag { kIndexTag = 2, kNameTag = 3, kStatusTag = 4, kButtonTag = 11 };

    ENGINE_CREATE_FUNC(ServerSelectCell)
    bool init() override;
    // Fills the cell from a server entry, drawn selected (untinted) or not (grey).
    void show(engine::Dictionary* entry, bool selected);
    // Only the look of the selection.
    void setSelected(bool selected);
};

// The servers of the game definition, the one of the last login marked, and OK to hand the chosen
// one to the start-up screen. No control of the game opens it.
class ServerSelectViewController : public CustomerLayer,
                                   public engine::TableViewDataSource,
                                   public engine::TableViewDelegate {
public:
    enum ButtonTag { kOkTag = 1 };
    static constexpr float kRowWidth = 210;
    static constexpr float kRowHeight = 45;

    CUSTOMER_LAYER_CREATE(ServerSelectViewController)
    ~ServerSelectViewController() override;
    bool init() override;

    // Remembers the start-up screen, shows the last login and selects its server (entry 0 when none
    // matches), then fills the table.
    void initWithView(InitViewController* startScreen);
    void menuCallback(engine::Object* sender);

    // Touches the screen takes go on to the table.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;

    int getSelectedIndex() const { return selected_; }
    engine::TableView* getTableView() const { return table_; }
    engine::LabelTTF* getLastLoginLabel() const { return lastLogin_; }

private:
    engine::Dictionary* entryAt(unsigned idx) const;
    // Every cell in view takes the look of the selected index.
    void refreshSelection();

    InitViewController* startScreen_ = nullptr;  // not owned: checked against the game state at OK
    engine::Array* servers_ = nullptr;           // retained
    engine::TableView* table_ = nullptr;         // child
    int selected_ = -1;
    engine::LabelTTF* lastLogin_ = nullptr;
};
