/*
 * Keeps one process-wide cell maker in a function-local static, which exists before its first use
 * whatever the initialisation order.
 */
#include "screens/GameActCells.h"

#include <utility>

namespace {
GameActCellMaker& installed() {
    static GameActCellMaker maker;
    return maker;
}
}  // namespace

void setGameActCellMaker(GameActCellMaker maker) {
    installed() = std::move(maker);
}

engine::TableViewCell* makeGameActCell() {
    // An empty std::function tests false, and calling one would throw.
    return installed() ? installed()() : nullptr;
}
