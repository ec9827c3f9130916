#pragma once

// PLACEHOLDER: stands in for the activity row until the activities screen's issue lands; listed in
// screens/PLACEHOLDERS.md. Its issue deletes this file and installs the real cell's maker. Never keep
// or extend it: only the endless-cave window's band table and its tests show it.

#include "engine/ui/TableView.h"
#include "screens/GameActCells.h"

// The row's picture, the level band (tag 3) and the stamina or attempts text (tag 5).
class GameActCell : public engine::TableViewCell, public GameActCellRole {
public:
    static constexpr int kLevelTag = 3, kCostTag = 5;

    ENGINE_CREATE_FUNC(GameActCell)
    bool init() override;
    void initWithConfig(GameAct* activity, int bandVariant, int band) override;
};
