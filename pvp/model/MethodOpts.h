/*
 * Carries the loose arguments of match commands as three ints, three floats and three strings.
 * pkclient fills it for "Opp" (intopt is the tower flag, stropt and stropt1 the two keys) and for
 * "Skill" (intopt is the skill), and reads intopt back when the opponent's "Skill" arrives.
 */
#pragma once

#include <string>

#include "pvp/model/GameObject.h"

namespace model {
namespace base {

// A generic argument record; each command gives some members a meaning.
class MethodOpts : public model::GameObject {
    MODEL_MEMBER(float, floatopt2, Floatopt2);
    MODEL_MEMBER(float, floatopt, Floatopt);
    MODEL_MEMBER(std::string, stropt, Stropt);
    MODEL_MEMBER(float, floatopt1, Floatopt1);
    MODEL_MEMBER(int, intopt1, Intopt1);
    MODEL_MEMBER(std::string, stropt2, Stropt2);
    MODEL_MEMBER(std::string, stropt1, Stropt1);
    MODEL_MEMBER(int, intopt2, Intopt2);
    MODEL_MEMBER(int, intopt, Intopt);
};

}  // namespace base

// A received "Skill" payload is cast to this outer class, so an object of the base class alone
// would be ignored.
class MethodOpts : public base::MethodOpts {};

template <>
struct Schema<MethodOpts> {
    using B = base::MethodOpts;
    static constexpr int typeId = 1;
    // Ints have numbers 1 to 3, floats 4 to 6 and strings 7 to 9, though the entries stand in
    // declaration order.
    static constexpr auto fields = std::make_tuple(field(6, "floatopt2", &B::getFloatopt2, &B::setFloatopt2),
                                                   field(4, "floatopt", &B::getFloatopt, &B::setFloatopt),
                                                   field(7, "stropt", &B::getStropt, &B::setStropt),
                                                   field(5, "floatopt1", &B::getFloatopt1, &B::setFloatopt1),
                                                   field(2, "intopt1", &B::getIntopt1, &B::setIntopt1),
                                                   field(9, "stropt2", &B::getStropt2, &B::setStropt2),
                                                   field(8, "stropt1", &B::getStropt1, &B::setStropt1),
                                                   field(3, "intopt2", &B::getIntopt2, &B::setIntopt2),
                                                   field(1, "intopt", &B::getIntopt, &B::setIntopt));
};

}  // namespace model
