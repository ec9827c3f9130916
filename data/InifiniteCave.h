#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

class BattleConfig;

// An enemy of the endless cave, ordered by "index" within its cave level, with its drop roll.
//
// "dropInfo": a mode character then entries "probability:kind:value" separated by ";". Mode 'a'
// rolls every entry; any other mode rolls cumulatively and stops at the first hit. Kinds 0 gold,
// 1 money, 2 exp are amounts; 3 equip, 4 skill, 5 item are ids separated by ",", one drawn.
class InifiniteCave : public GameConfig {
public:
    static InifiniteCave* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<InifiniteCave>& reader();

    // The rows of a cave level sorted by "index"; equal indices keep packet order.
    static engine::Array* getInifiniteCaveConfig(int level);
    // A new battle row with the enemy's fields; its id stays -1.
    BattleConfig* copyToBC() const;
    // Drops of the enemies of the running cave fight defeated so far, rolled from the fight's seed:
    // kind name -> Integer amount or Array of Integer ids.
    static engine::Dictionary* getCurDropInfo(int level);
    // Appends the display entries of a drop dictionary: icon paths, texts and two numbers each.
    static void generateDropShowInfo(const engine::Dictionary* drops, engine::Array* icons,
                                     engine::Array* texts, engine::Array* values1, engine::Array* values2);

    int charID = 0;
    int charLv = 0;
    int isMain = 0;  // 0 soldier kind, 1 hero kind, 2 guild boss
    int sk1 = 0;
    int sk2 = 0;
    int sk3 = 0;
    int skr1 = 0;
    int skr2 = 0;
    int skr3 = 0;
    float enermyAttackFactor = 0.0f;
    float heroAttackFactor = 0.0f;
    int battleLevel = 0;
    int index = 0;
    std::string dropInfo;
};
