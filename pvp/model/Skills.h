/*
 * Carries one side's skill choice as two int lists; pkclient sends it with "Skills" and accepts
 * the opponent's only in state 4, which moves the match to state 5.
 */
#pragma once

#include "pvp/model/GameObject.h"

namespace model {
namespace base {

// One side's chosen skill set.
class Skills : public model::GameObject {
    MODEL_MEMBER(IntList, skillConfigs, SkillConfigs);
    MODEL_MEMBER(IntList, skillLevels, SkillLevels);
};

}  // namespace base

class Skills : public base::Skills {};

template <>
struct Schema<Skills> {
    using B = base::Skills;
    static constexpr int typeId = 7;
    static constexpr auto fields =
        std::make_tuple(field(1, "skillConfigs", &B::getSkillConfigs, &B::setSkillConfigs),
                        field(2, "skillLevels", &B::getSkillLevels, &B::setSkillLevels));
};

}  // namespace model
