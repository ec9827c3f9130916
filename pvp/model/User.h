#pragma once

#include <memory>
#include <string>

#include "pvp/model/Player.h"

namespace model {
namespace base {

// A key and a player snapshot. There is no field 2.
class User : public model::GameObject {
    MODEL_MEMBER(std::shared_ptr<model::Player>, player, Player);
    MODEL_MEMBER(std::string, key, Key);
};

}  // namespace base

class User : public base::User {};

template <>
struct Schema<User> {
    using B = base::User;
    static constexpr int typeId = 5;
    static constexpr auto fields = std::make_tuple(field(3, "player", &B::getPlayer, &B::setPlayer),
                                                   field(1, "key", &B::getKey, &B::setKey));
};

}  // namespace model
