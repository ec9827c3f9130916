/*
 * Runs one table of starting levels and experience through validExp() on both a Skill and an
 * Equipment, so the two card types must give identical results. A case first loads the
 * configuration with or without the experience sheets, then sets the card's fields by hand and
 * validates it. The rows must be loaded before validExp() runs, because the outcome depends on
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/Equipment.h"
#include "data/Skill.h"
#include "tests/data/ModelFixture.h"

namespace {

// Skill and equipment cards climb the same way: a level only where the sheet has the next row and
// the experience reaches it.
class CardLevelTest : public data_test::ModelTest {
protected:
    // Kind 1 of each card goes up to level 10; both sheets have rows 1..4, row n needing n x 100.
    void loadSheets(bool withSheets) {
        std::string skillRows, equipRows;
        for (int n = 1; n <= 4; ++n) {
            const std::string need = std::to_string(n * 100);
            const std::string sep = n > 1 ? ", " : "";
            skillRows += sep + "{\"gid\": " + std::to_string(n) + ", \"maxExp\": " + need + "}";
            // Rarity 5 reads column 0.
            equipRows += sep + "{\"gid\": " + std::to_string(n) + ", \"maxExp\": [" + need + ", 0, 0, 0, 0]}";
        }
        // The JSON object is left open here so that the sheets can still be added; the closing
        // brace comes with the call to load().
        std::string sections = R"({"SkillConfig": [{"gid": 1, "maxLevel": 10}],
                                    "EquipmentConfig": [{"gid": 1, "rarity": 5, "maxLv": 10}])";
        if (withSheets)
            sections += ", \"SkillExpSheetConfig\": [" + skillRows + "], \"EquipExpSheetConfig\": [" + equipRows + "]";
        load(sections + "}");
    }
};

TEST_F(CardLevelTest, CardsStopWhereTheExperienceSheetEnds) {
    struct Case {
        const char* what;
        bool sheets;
        int level, exp;
        int wantLevel, wantExp;
    };
    // A row's need is paid to reach that level and is taken off the experience: from level 2 with
    // 350, row 3 takes 300 and leaves 50 at level 3.
    const Case cases[] = {
        {"at the last row with no experience", true, 4, 0, 4, 0},
        {"at the last row the experience is kept", true, 4, 9999, 4, 9999},
        {"exactly enough for rows 2 to 4", true, 1, 200 + 300 + 400, 4, 0},
        {"climbing to the last row drops the rest", true, 1, 200 + 300 + 400 + 50, 4, 0},
        {"not enough for the next row", true, 2, 299, 2, 299},
        {"one row climbed, the rest kept", true, 2, 350, 3, 50},
        {"no sheet: no level", false, 1, 0, 1, 0},
        {"no sheet: the experience is kept", false, 3, 5000, 3, 5000},
        {"at the kind's maximum the experience is kept", true, 10, 70, 10, 70},
        {"above the maximum it is set back", true, 12, 70, 10, 70},
    };
    for (const Case& c : cases) {
        loadSheets(c.sheets);
        auto climbs = [&c](auto* card, const char* kind) {
            card->configID = 1;
            card->level = c.level;
            card->exp = c.exp;
            card->validExp();
            EXPECT_EQ(card->level, c.wantLevel) << kind << ": " << c.what;
            EXPECT_EQ(card->exp, c.wantExp) << kind << ": " << c.what;
        };
        climbs(Skill::create(), "skill");
        auto* equipment = new Equipment();
        // The pool takes over the reference that new created, so the test must not delete the card
        // itself.
        equipment->autorelease();
        climbs(equipment, "equipment");
    }
}

}  // namespace
