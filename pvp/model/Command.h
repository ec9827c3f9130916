/*
 * Defines a message of one nested object, two strings and an int, and the Schema through which the
 * codec reaches them by getter and setter.
 */
#pragma once

#include <memory>
#include <string>

#include "pvp/model/GameObject.h"

namespace model {
namespace base {

// One PvP message: the unit of every frame.
class Command : public model::GameObject {
    MODEL_MEMBER(std::shared_ptr<model::GameObject>, gameData, GameData);
    MODEL_MEMBER(std::string, command, Command);
    MODEL_MEMBER(int, mid, Mid);
    MODEL_MEMBER(std::string, key, Key);
};

}  // namespace base

class Command : public base::Command {};

template <>
struct Schema<Command> {
    using B = base::Command;
    static constexpr int typeId = 4;
    // Tuple order is byte order, so gameData is written first. Number 1 may also be gid's, because
    // the inherited block has its own table.
    static constexpr auto fields =
        std::make_tuple(field(4, "gameData", &B::getGameData, &B::setGameData),
                        field(3, "command", &B::getCommand, &B::setCommand),
                        field(2, "mid", &B::getMid, &B::setMid), field(1, "key", &B::getKey, &B::setKey));
};

}  // namespace model
