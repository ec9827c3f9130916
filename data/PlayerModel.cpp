#include "data/PlayerModel.h"

#include <utility>

namespace orn {

namespace {
PlayerModel::SaveReader& saveReader() {
    static PlayerModel::SaveReader reader;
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
