/*
 * Holds one side's name, hero, equipment, skills and HP as a message with twelve numbered fields.
 * pkclient sends the local one with "Register" and keeps the opponent's from "Opp"; a User message
 * nests one as its field 3.
 */
#pragma once

#include <string>

#include "pvp/model/GameObject.h"

namespace model {
namespace base {

// One side's team snapshot.
class Player : public model::GameObject {
    MODEL_MEMBER(IntList, equipmentLevel, EquipmentLevel);
    MODEL_MEMBER(int, heroLevel, HeroLevel);
    MODEL_MEMBER(IntList, equipmentConfig, EquipmentConfig);
    MODEL_MEMBER(int, heroConfig, HeroConfig);
    MODEL_MEMBER(int, maxHP, MaxHP);
    MODEL_MEMBER(int, currentHP, CurrentHP);
    MODEL_MEMBER(std::string, name, Name);
    MODEL_MEMBER(IntList, skillLevels, SkillLevels);
    MODEL_MEMBER(IntList, skillConfigs, SkillConfigs);
    MODEL_MEMBER(int, maxSP, MaxSP);
    MODEL_MEMBER(IntList, params, Params);
    MODEL_MEMBER(std::string, declare, Declare);
};

}  // namespace base

class Player : public base::Player {};

template <>
struct Schema<Player> {
    using B = base::Player;
    // The reader picks the class by this id, so no other class in MessageClasses may use 3.
    static constexpr int typeId = 3;
    // Each number from 1 to 12 is used once. The entries follow declaration order, so the next
    // free number is 13, not the one after the last entry.
    static constexpr auto fields = std::make_tuple(
        field(6, "equipmentLevel", &B::getEquipmentLevel, &B::setEquipmentLevel),
        field(4, "heroLevel", &B::getHeroLevel, &B::setHeroLevel),
        field(5, "equipmentConfig", &B::getEquipmentConfig, &B::setEquipmentConfig),
        field(3, "heroConfig", &B::getHeroConfig, &B::setHeroConfig),
        field(9, "maxHP", &B::getMaxHP, &B::setMaxHP),
        field(10, "currentHP", &B::getCurrentHP, &B::setCurrentHP),
        field(1, "name", &B::getName, &B::setName),
        field(8, "skillLevels", &B::getSkillLevels, &B::setSkillLevels),
        field(7, "skillConfigs", &B::getSkillConfigs, &B::setSkillConfigs),
        field(11, "maxSP", &B::getMaxSP, &B::setMaxSP), field(12, "params", &B::getParams, &B::setParams),
        field(2, "declare", &B::getDeclare, &B::setDeclare));
};

}  // namespace model
