#pragma once

#include <string>

#include "app/cppCallback.h"
#include "engine/ui/TableView.h"
#include "ui/kit/CustomerLayer.h"

namespace orn {
class GameError;
class OrnASObject;
}  // namespace orn
class GameAct;

// The endless cave's entry window: one row per level band of the activity. Tapping a band checks
// the highest hero level against it, the main hero's stamina (a refill is offered for gems) and both
// bags, then starts the cave fight of the band. The close button goes back to the activities window.
class InfiniteBattleView : public CustomerLayer,
                           public engine::TableViewDataSource,
                           public engine::TableViewDelegate {
public:
    static constexpr int kCloseTag = 0;
    static constexpr int kRefillRequest = 1, kBookRequest = 2;
    static constexpr float kTableWidth = 267, kTableHeight = 300, kRowHeight = 70;

    CUSTOMER_LAYER_CREATE(InfiniteBattleView)
    InfiniteBattleView();
    ~InfiniteBattleView() override;
    bool init() override;

    // Shows the bands of this activity (retained; a previous one is released).
    void initAct(GameAct* act);

    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    // The band start of row `band`: level, stamina, then the bag checks.
    void startBand(int band);
    // True when the main hero has at least `need` stamina; otherwise offers the refill.
    bool skipStaView(int need);
    // The bag checks, then the cave fight of the band tapped last.
    void dialogBtnClik1(int button);
    void buyStaminaDialogback(int button);
    void showCardCapacityDialogView(int kind);
    void useItem(int itemId, int needsBuy);
    void dialogClose();
    void dialogBtnClik(int button);
    void menuCallback(engine::Object* sender);

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // --- read by tests ---
    GameAct* getActivity() const { return activity; }
    engine::TableView* getBandTable() const { return bandTable; }
    int getRequestKind() const { return requestKind; }
    int getBandIndex() const { return bandIndex; }
    int getCapacityKind() const { return capacityKind; }

private:
    void send(const char* action, orn::OrnASObject* arguments, int kind);

    GameAct* activity = nullptr;             // retained
    engine::TableView* bandTable = nullptr;  // a child
    int requestKind = 0;
    int bandIndex = 0;
    int capacityKind = 0;
    callback_proxy<InfiniteBattleView> successProxy;
    callback_proxy<InfiniteBattleView> failureProxy;
};
