#pragma once

#include "pvp/model/GameObject.h"

namespace model {
namespace base {

// One side's round record: queued skill indices, seven ball counters (kinds 1-5, SP, hero gid)
// and the combo counter.
class PlayData : public model::GameObject {
    MODEL_MEMBER(IntList, skills, Skills);
    MODEL_MEMBER(IntList, balls, Balls);
    MODEL_MEMBER(int, combo, Combo);
};

}  // namespace base

class PlayData : public base::PlayData {};

template <>
struct Schema<PlayData> {
    using B = base::PlayData;
    static constexpr int typeId = 2;
    static constexpr auto fields = std::make_tuple(field(3, "skills", &B::getSkills, &B::setSkills),
                                                   field(1, "balls", &B::getBalls, &B::setBalls),
                                                   field(2, "combo", &B::getCombo, &B::setCombo));
};

}  // namespace model
