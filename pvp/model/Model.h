#pragma once

#include "pvp/model/Command.h"
#include "pvp/model/GameError.h"
#include "pvp/model/GameObject.h"
#include "pvp/model/MethodOpts.h"
#include "pvp/model/PlayData.h"
#include "pvp/model/Player.h"
#include "pvp/model/Skills.h"
#include "pvp/model/User.h"

namespace model {

template <class... X>
struct TypeList {};

// The message classes in the order the writer tries them on a payload; the reader finds a
// type id's class in the same list.
using MessageClasses = TypeList<Player, Command, User, MethodOpts, Skills, PlayData, GameError>;

}  // namespace model
