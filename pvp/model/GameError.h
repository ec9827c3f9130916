/*
 * Defines a message of an int and a string, with the Schema that gives the codec its type id and
 * accessors.
 */
#pragma once

#include <string>

#include "pvp/model/GameObject.h"

namespace model {
namespace base {

class GameError : public model::GameObject {
    MODEL_MEMBER(int, errcode, Errcode);
    MODEL_MEMBER(std::string, errmsg, Errmsg);
};

}  // namespace base

class GameError : public base::GameError {};

template <>
struct Schema<GameError> {
    using B = base::GameError;
    // The reader picks the class by this number, so no other message class may use it.
    static constexpr int typeId = 6;
    static constexpr auto fields = std::make_tuple(field(1, "errcode", &B::getErrcode, &B::setErrcode),
                                                   field(2, "errmsg", &B::getErrmsg, &B::setErrmsg));
};

}  // namespace model
