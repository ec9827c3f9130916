#pragma once

#include <functional>

namespace engine {
class TableViewCell;
}
class GameAct;

// The row of the activity tables: the activities screen's list and the endless-cave window's bands.
// The collection folder installs the maker of its cell; the windows fill each row through the role.
class GameActCellRole {
public:
    virtual ~GameActCellRole() = default;
    // bandVariant 0: the activity's own row; 1: its band `band`.
    virtual void initWithConfig(GameAct* activity, int bandVariant, int band) = 0;
};

// Makes a new cell (autoreleased) that implements GameActCellRole.
using GameActCellMaker = std::function<engine::TableViewCell*()>;

// An empty maker uninstalls it.
void setGameActCellMaker(GameActCellMaker maker);
// A new cell, or null when no maker is installed.
engine::TableViewCell* makeGameActCell();
