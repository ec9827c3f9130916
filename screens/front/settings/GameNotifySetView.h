#pragma once

#include <string>

#include "app/cppCallback.h"
#include "screens/front/TableScreen.h"

namespace orn {
class GameError;
class OrnASObject;
}  // namespace orn

// The notification settings: twelve on/off switches read from the host player's "notifyOption" (a set
// bit switches its row off) and sent back as one mask with OK.
class GameNotifySetView : public TableScreen {
public:
    enum Tag { kCancelTag = 0, kOkTag = 1 };
    static constexpr int kRowCount = 12;
    static constexpr const char* kAction = "PlayerAction.changeNotifyOption";

    CUSTOMER_LAYER_CREATE(GameNotifySetView)
    GameNotifySetView();
    ~GameNotifySetView() override;
    bool init() override;

    // Loads the switches from the host player, then makes the table (first call) or reloads it.
    void initDatas();
    // Stores one switch (0 on, 1 off).
    void setNotifyFlag(int index, int value);
    // Sends the mask of the switches.
    void setNotifyFlag();
    // The switch of a row as held now (rows outside 0 to 11 read 0).
    static int notifyFlag(int index);
    // The mask the switches make: bit i set for every row i that is off.
    static int notifyMask();
    // A row's localised text.
    static std::string rowText(int row);

    void menuCallback(engine::Object* sender);
    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

private:
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}

    callback_proxy<GameNotifySetView> success_;
    callback_proxy<GameNotifySetView> failure_;
};
