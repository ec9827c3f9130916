#include "data/PlayerModel.h"

#include <utility>

#include "data/Player.h"

namespace orn {

namespace {
PlayerModel::SaveReader& saveReader() {
    // The game's own player reads saves unless something else is installed.
    static PlayerModel::SaveReader reader = &Player::readSaveTree;
    return reader;
}
}  // namespace

PlayerModel::~PlayerModel() = default;

void PlayerModel::installSaveReader(SaveReader reader) {
    saveReader() = std::move(reader);
}

bool PlayerModel::hasSaveReader() {
    return static_cast<bool>(saveReader());
}

PlayerModel* PlayerModel::fromSaveTree(OrnASObject* tree) {
    if (!tree || !saveReader()) return nullptr;
    return saveReader()(tree);
}

}  // namespace orn
