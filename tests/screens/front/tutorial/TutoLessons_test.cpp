// The six lesson lists as the director builds them, checked field by field on both screen sizes against
// the lesson tables as written for the scripts' authors (one row a step, "—" for nothing, "a/b" for the
// normal and the tall screen's values).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "screens/front/tutorial/TutoConfig.h"
#include "tests/screens/front/tutorial/TutorialWorld.h"

namespace {

using tutorial_test::TutorialWorld;

// Cells run left to right: step number, speaker letter, dialogue key, event, click event,
// headType, hotType, handType, talk box y, hot rectangle (x, y, width, height) and clientStage.
// Row 8 thus expects hotType 0, handType 3, talk y 120, the rectangle (8, 432, 25, 25) or (8, 520,
// 25, 25), and stage 240. Rows 1 to 25 are shared by both fight lists; row 26 ends one and rows 27
// and 28 end the other, so neither list holds all 28.
const char* const kFightRows = R"(
| 1 | W | 1 | "TUTO_SHOW_BG" | — | 2 | 3 | 0 | 240/284 | none | 1 |
| 2 | W | 2 | — | — | 2 | 3 | 0 | 240/284 | none | — |
| 3 | — | — | "TUTO_START_FIRST_FIGHT" | — | 0 | 10 | 0 | 240/284 | none | 10 |
| 4 | W | 4 | "TUTO_SHOW_BALL_ATTRIBUTE" | — | 10 | 3 | 0 | 90 | none | — |
| 5 | W | 5 | "TUTO_FIGHT_MOVE_ATTACK1" | — | 3 | 4 | 0 | 120 | none | 210 |
| 6 | W | 6 | "TUTO_FIGHT_MOVE_ATTACK1" | — | 3 | 4 | 0 | 120 | none | 220 |
| 7 | W | 7 | "TUTO_FIGHT_MOVE_ATTACK1" | — | 3 | 4 | 0 | 120 | none | 230 |
| 8 | W | 8 | "TUTO_FIGHT_USE_SKILL" | — | 0 | 0 | 3 | 120 | 8, 432/520, 25, 25 | 240 |
| 9 | W | 9 | — | — | 10 | 2 | 3 | 370/414 | 0, 268, 320, 16 | — |
| 10 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | 310 |
| 11 | W | 10 | "TUTO_FIGHT_NPC_USE_SKILL" | — | 0 | 3 | 0 | 370/414 | none | 311 |
| 12 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | 317 |
| 13 | W | 11 | "TUTO_FIGHT_MOVE_ATTACK1" | — | 0 | 4 | 0 | 370/414 | none | 320 |
| 14 | W | 12 | "TUTO_FIGHT_USE_SKILL" | — | 0 | 0 | 3 | 120 | 48, 432/520, 25, 25 | 340 |
| 15 | W | 13 | — | — | 0 | 3 | 0 | 120 | none | — |
| 16 | W | 14 | "TUTO_FIGHT_MOVE_ATTACK1" | — | 0 | 4 | 0 | 370/414 | none | 410 |
| 17 | W | 15 | — | — | 0 | 3 | 0 | 120 | none | — |
| 18 | W | 16 | — | — | 0 | 2 | 3 | 120 | 286, 396/418, 60, 20 | — |
| 19 | — | — | — | — | 0 | 3 | 0 | 240/284 | none | 420 |
| 20 | W | 17 | "TUTO_FIGHT_USE_SKILL" | — | 0 | 0 | 3 | 120 | 89, 432/520, 25, 25 | 440 |
| 21 | W | 18 | — | "TUTO_FIGHT_PLAYER_MOVE" | 0 | 2 | 3 | 120 | 130, 339, 60, 0 | 500 |
| 22 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | 500 |
| 23 | W | 19 | — | — | 3 | 3 | 0 | 120 | none | — |
| 24 | W | 19_1 | — | — | 3 | 3 | 0 | 120 | none | — |
| 25 | O | 19_2 | — | "TUTO_QUIT_BATTLE" | 3 | 3 | 0 | 120 | none | — |
| 26 | — | — | "TUTO_POP_CONTINUE_DIALOG" | — | 0 | 3 | 0 | 350 | none | 1500 |
| 27 | W | 19_3 | — | — | 0 | 2 | 3 | 120 | 168, 264/308, 48, 12 | — |
| 28 | W | 20 | — | — | 0 | 3 | 3 | 120 | 300, 268, 320, 16 | — |
)";

// A slash may stand in more than one part of a rectangle. Row 1 reads as (154, 180, 72, 20) on the
// normal screen and (154, 246, 72, 22) on the tall one, so both y and height change.
const char* const kAdventureRows = R"(
| 1 | — | — | "SHOW_AREA_VIEW" | — | 2 | 0 | 1 | 300 | 154, 180/246, 72, 20/22 | 2000 |
| 2 | W | 41 | — | — | 3 | 2 | 1 | 300 | 122, 88/132, 60, 18 | — |
| 3 | W | 42 | — | — | 3 | 2 | 1 | 300 | 202, 88/132, 36, 18 | — |
| 4 | W | 43 | — | — | 3 | 0 | 1 | 300 | 122, 88/132, 110, 20 | — |
| 5 | W | 44 | — | "TUTO_POP_CONTINUE_DIALOG" | 1 | 3 | 1 | 120 | 106, 248/292, 108, 24 | 2500 |
)";

// The tall y cannot be worked out from the normal one by a fixed offset: row 1 moves by 29.5 (260
// to 289.5) and row 5 by 88 (356 to 444). Both values have to be written down.
const char* const kPvpRows = R"(
| 1 | O | 51 | "SHOW_HOME_VIEW" | "SHOW_HOME_PK_VIEW" | 1 | 1 | 3 | 120 | 134, 260/289.5, 86, 120 | 3000 |
| 2 | — | — | — | "TUTO_SELECT_ONLINE_PK" | 1 | 1 | 3 | 120 | 58, 292, 204, 30 | — |
| 3 | — | — | — | "TUTO_ENTER_ONLINE_PK" | 1 | 1 | 1 | 120 | 106, 8, 64, 21 | — |
| 4 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 5 | — | — | — | — | 1 | 0 | 3 | 120 | 255, 356/444, 60, 20 | — |
| 6 | O | 52 | — | — | 3 | 3 | 0 | 120 | none | — |
| 7 | O | 52_1 | — | — | 3 | 3 | 0 | 120 | none | — |
| 8 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 9 | O | 53 | — | — | 1 | 3 | 0 | 120 | none | 3010 |
| 10 | — | — | "TUTO_FIGHT_MOVE_ATTACK1" | — | 0 | 4 | 0 | 370/414 | none | 3020 |
| 11 | O | 54 | "TUTO_FIGHT_PLAYER_MOVE" | — | 1 | 3 | 0 | 120 | none | — |
| 12 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 13 | O | 55 | — | — | 1 | 3 | 0 | 90 | none | — |
| 14 | O | 56 | — | — | 1 | 3 | 0 | 90 | none | 3499 |
| 15 | — | — | "TUTO_POP_CONTINUE_DIALOG" | — | 0 | 3 | 0 | 350 | none | 3500 |
)";

// Row 1 has no stage, so its step must carry clientStage 0, while kLists still wants the director
// at 4000 after the builder. Rows 15 and 18 are identical, as are 14 and 17, so only the position
// in the list tells them apart.
const char* const kCombineRows = R"(
| 1 | O | 61 | "SHOW_HOME_VIEW" | — | 1 | 3 | 0 | 100 | none | — |
| 2 | O | 62 | — | "SHOW_HOME_SHOP_VIEW" | 1 | 1 | 1 | 100 | 140, 160/189.5, 90, 90 | — |
| 3 | — | — | — | "SHOW_GACHA_SHOP_VIEW" | 0 | 1 | 3 | 240/284 | 50, 280/309.5, 220, 60 | — |
| 4 | — | — | — | "TUTO_GACHA_SPECIAL_OPEN" | 0 | 1 | 3 | 240/284 | 239, 71/100.5, 61, 24 | — |
| 5 | — | — | — | "TUTO_OPEN_CURRENT_GACHA" | 1 | 1 | 3 | 240/284 | 170, 120/149.5, 120, 25 | — |
| 6 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 7 | O | 63 | — | — | 1 | 2 | 2 | 100 | 10, 160/189.5, 100, 194 | — |
| 8 | O | 64 | — | — | 1 | 2 | 2 | 100 | 112, 160/189.5, 100, 194 | — |
| 9 | O | 65 | — | — | 1 | 2 | 4 | 100 | 214, 160/189.5, 100, 194 | — |
| 10 | O | 66 | — | — | 1 | 3 | 0 | 100 | none | — |
| 11 | — | — | — | "SHOW_HOME_VIEW" | 0 | 1 | 1 | 240/284 | 6, 5/34.5, 50, 58 | — |
| 12 | — | — | — | "SHOW_HOME_COMBINE_VIEW" | 0 | 1 | 1 | 240/284 | 226, 230/259.5, 90, 106 | — |
| 13 | — | — | — | "TUTO_ENHANCE_SELECT_MAIN" | 0 | 1 | 1 | 240/284 | 127, 216/245.5, 65, 60 | — |
| 14 | — | — | — | — | 1 | 0 | 1 | 240/284 | 15, 246/275.5, 94, 104 | — |
| 15 | — | — | — | "TUTO_ENHANCE_SELECT_EQUIP" | 1 | 1 | 1 | 240/284 | 130, 70/99.5, 60, 19 | — |
| 16 | — | — | — | "TUTO_ENHANCE_SELECT_SUCAI" | 1 | 1 | 1 | 240/284 | 40, 217/246.5, 58, 60 | — |
| 17 | — | — | — | — | 1 | 0 | 1 | 240/284 | 15, 246/275.5, 94, 104 | — |
| 18 | — | — | — | "TUTO_ENHANCE_SELECT_EQUIP" | 1 | 1 | 1 | 240/284 | 130, 70/99.5, 60, 19 | — |
| 19 | — | — | — | "TUTO_ENHANCE_HECHENG" | 1 | 1 | 1 | 240/284 | 240, 80/109.5, 64, 60 | — |
| 20 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 21 | O | 67 | — | — | 3 | 3 | 0 | 100 | none | — |
| 22 | — | — | — | "SHOW_HOME_VIEW" | 0 | 1 | 1 | 240/284 | 6, 5/34.5, 50, 58 | — |
| 23 | — | — | — | "SHOW_HOME_COMBINE_VIEW" | 0 | 1 | 1 | 240/284 | 226, 230/259.5, 90, 106 | — |
| 24 | — | — | — | "SHOW_HOME_EVOLU_VIEW" | 0 | 1 | 1 | 240/284 | 88, 355/384.5, 68, 23 | — |
| 25 | — | — | — | "TUTO_ENHANCE_SELECT_MAIN" | 0 | 1 | 1 | 240/284 | 127, 216/245.5, 65, 60 | — |
| 26 | O | 67_1 | — | — | 1 | 0 | 1 | 100 | 15, 246/275.5, 94, 104 | — |
| 27 | — | — | — | "TUTO_ENHANCE_SELECT_EQUIP" | 1 | 1 | 1 | 240/284 | 130, 70/99.5, 60, 19 | — |
| 28 | O | 67_2 | — | — | 1 | 2 | 0 | 100 | 30, 156/185.5, 266, 196 | — |
| 29 | O | 67_3 | — | "TUTO_ENHANCE_HECHENG" | 1 | 1 | 1 | 260/304 | 240, 80/109.5, 64, 60 | — |
| 30 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 31 | O | 68 | — | — | 1 | 3 | 0 | 100 | none | — |
| 32 | O | 69 | — | — | 1 | 3 | 0 | 100 | none | — |
| 33 | O | 70 | — | "TUTO_POP_CONTINUE_DIALOG" | 1 | 3 | 0 | 100 | none | 4500 |
)";

// Row 1 carries stage 5000, which is also the stage kLists expects as soon as the builder returns.
// Row 4 has neither speaker nor hot rectangle, so its name, text, avatar and rectangles must all
// be left at their defaults.
const char* const kRewardRows = R"(
| 1 | W | 71 | "SHOW_HOME_VIEW" | — | 0 | 2 | 3 | 120 | 275, 434/463.5, 32, 42 | 5000 |
| 2 | W | 72 | — | — | 1 | 2 | 1 | 350 | 85, 93/122.5, 106, 72 | — |
| 3 | W | 73 | — | — | 1 | 2 | 1 | 350 | 284, 64/93.5, 36, 30 | — |
| 4 | — | — | "TUTO_POP_CONTINUE_DIALOG" | — | 0 | 3 | 0 | 350 | none | 5500 |
)";

// Stages need not rise with each row: 7010 stands on rows 3, 4 and 7, with dashes between. Row 14
// is the one checked again by hand in SpotRowTest.
const char* const kOnceRows = R"(
| 1 | W | 21 | "SHOW_HOME_VIEW" | "SHOW_HOME_SHOP_VIEW" | 4 | 1 | 1 | 110 | 140, 160/189.5, 90, 90 | 7000 |
| 2 | W | 21_1 | — | "SHOW_GACHA_SHOP_VIEW" | 4 | 1 | 3 | 110 | 50, 280/309.5, 220, 60 | 7001 |
| 3 | W | 21_2 | — | "TUTO_GACHA_WEAPON_OPEN" | 1 | 1 | 3 | 110 | 22, 228/257.5, 64, 24 | 7010 |
| 4 | — | — | — | "TUTO_OPEN_CURRENT_GACHA" | 1 | 1 | 3 | 240/284 | 30, 120/149.5, 120, 25 | 7010 |
| 5 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 6 | W | 21_3 | — | "TUTO_EQUIPDETAIL_CLOSE" | 1 | 1 | 3 | 110 | 292, 375/404.5, 23, 24 | — |
| 7 | — | — | "SHOW_HOME_VIEW" | "SHOW_MONSTER_VIEW" | 1 | 1 | 1 | 240/284 | 111, 5/34.5, 50, 58 | 7010 |
| 8 | — | — | — | "TUTO_EQUIPMENT_WEAPON_CLICK" | 1 | 1 | 1 | 240/284 | 4, 245/274.5, 55, 57 | — |
| 9 | — | — | — | — | 1 | 0 | 1 | 240/284 | 15, 270/299.5, 90, 110 | — |
| 10 | — | — | — | "TUTO_EQUIPMENT_SELECT_1" | 1 | 1 | 1 | 240/284 | 130, 69/98.5, 60, 19 | — |
| 11 | W | 22 | — | — | 2 | 2 | 3 | 240/284 | 0, 65/94.5, 320, 90 | — |
| 12 | W | 23 | — | — | 2 | 0 | 1 | 300 | 58, 5/34.5, 50, 58 | — |
| 13 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 14 | — | — | "SHOW_AREA_VIEW" | "SHOW_CHAPTER_VIEW" | 2 | 1 | 1 | 300 | 154, 180/246, 72, 20/22 | 7200 |
| 15 | — | — | — | "TUTO_START_SECOND_FIGHT_1" | 2 | 1 | 1 | 300 | 171, 80/124, 40, 40 | — |
| 16 | — | — | — | — | 0 | 10 | 0 | 240/284 | none | — |
| 17 | W | 100 | "SHOW_HOME_VIEW" | "TUTO_CLOSE_FIGHT_RESULT" | 10 | 3 | 0 | 110 | none | — |
| 18 | — | — | — | "SHOW_HOME_VIEW" | 0 | 1 | 1 | 240/284 | 6, 5/34.5, 50, 58 | — |
| 19 | W | 101 | "SHOW_HOME_VIEW" | — | 3 | 1 | 2 | 120 | 20, 234/263.5, 115, 136 | 9999 |
)";

// This is the long dash, several bytes in UTF-8, and it is compared as a whole string. A plain
// hyphen typed in a table is not taken as "nothing": in the stage column it would reach std::stoi,
// which throws.
constexpr const char* kDash = "—";

// Strips spaces at both ends and nothing else, so tabs would stay in the cell and break the
// comparisons with "W", "O" and the dash.
std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    // A blank cell has no first character to start from, and substr with npos would throw, so it
    // is returned as an empty string here.
    if (first == std::string::npos) return std::string();
    // For "  ab " the first index is 2 and the last is 3, which gives a length of 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits on one character and trims each piece. It serves twice: with '|' for a whole row, then
// with ',' for the rectangle cell. That works because the commas lie inside a single '|' cell.
std::vector<std::string> cellsOf(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, separator)) cells.push_back(trim(cell));
    return cells;
}

// "a" or "a/b": the normal and the tall screen's value.
std::pair<float, float> screens(const std::string& cell) {
    // "240/284" has its slash at index 3 and gives {240, 284}; "90" has none and gives {90, 90},
    // so callers can pick first or second without asking whether the screens differ.
    const std::size_t slash = cell.find('/');
    if (slash == std::string::npos) return {std::stof(cell), std::stof(cell)};
    return {std::stof(cell.substr(0, slash)), std::stof(cell.substr(slash + 1))};
}

// Turns the dash into an empty string, which is what a step without that event must hold. Anything
// else has to be in double quotes, so a name with a forgotten quote is reported instead of being
// cut by a character at each end.
std::string unquoted(const std::string& cell) {
    if (cell == kDash) return std::string();
    EXPECT_TRUE(cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') << cell;
    return cell.substr(1, cell.size() - 2);
}

// One table row turned into the values a TutoConfig should have. The defaults matter: zero, empty
// strings and default rectangles stand for the dashes and "none", and the test compares them like
// any other value.
struct Expected {
    int number = 0;
    std::string name, desc, avatar, event, click;
    int head = 0, hot = 0, hand = 0, stage = 0;
    // The normal screen's y comes first and the tall screen's second.
    std::pair<float, float> talkY;
    // rect is for the normal screen and rect5 for the tall one, matching hotRect and hotRect5 of
    // the step.
    engine::Rect rect, rect5;
};

// Reads a whole table into Expected rows in the order written. It returns a value, so it cannot
// use the ASSERT macros, which need a void function; bad rows are reported with EXPECT and then
// skipped.
std::vector<Expected> parse(const char* rows) {
    std::vector<Expected> steps;
    std::stringstream in(rows);
    std::string line;
    while (std::getline(in, line)) {
        // The raw strings start with a line break right after the opening bracket, so the first
        // line read is empty and must not count as a row.
        if (line.empty()) continue;
        std::vector<std::string> cells = cellsOf(line, '|');
        // A leading and a trailing "|" give empty cells at both ends.
        cells.erase(cells.begin());
        // A row that ends exactly at its last bar has no cell after it, while spaces behind that
        // bar leave a blank one. Hence the check before popping. A real stage cell is not lost,
        // since it holds a number or the dash.
        if (!cells.empty() && cells.back().empty()) cells.pop_back();
        EXPECT_EQ(cells.size(), 11u) << line;
        // Without this the indexes up to 10 below could run past the end. The dropped row also
        // makes the list too short, which the size check in the test catches.
        if (cells.size() != 11) continue;
        Expected step;
        step.number = std::stoi(cells[0]);
        // The speaker letter settles both the name and the avatar, so the two cannot disagree in
        // the table. With a dash both stay empty.
        if (cells[1] == "W") {
            step.name = "TOTU_WENDY";
            step.avatar = "tutoAva1.png";
        } else if (cells[1] == "O") {
            step.name = "TOTU_OLD_MAN";
            step.avatar = "tutoAva2.png";
        } else {
            EXPECT_EQ(cells[1], kDash) << line;
        }
        // The expected text is the dialogue key itself: a cell of 19_1 becomes
        // "totuDialogConfig:content:19_1". The cell is kept as text because keys such as this one
        // are not numbers.
        if (cells[2] != kDash) step.desc = "totuDialogConfig:content:" + cells[2];
        step.event = unquoted(cells[3]);
        step.click = unquoted(cells[4]);
        step.head = std::stoi(cells[5]);
        step.hot = std::stoi(cells[6]);
        step.hand = std::stoi(cells[7]);
        step.talkY = screens(cells[8]);
        // With "none" both rectangles keep their default value, and the step is expected to have
        // default rectangles too.
        if (cells[9] != "none") {
            const std::vector<std::string> parts = cellsOf(cells[9], ',');
            EXPECT_EQ(parts.size(), 4u) << line;
            if (parts.size() == 4) {
                // Each of the four parts may carry its own slash. "154, 180/246, 72, 20/22" gives
                // y {180, 246} and h {20, 22}, while x and w hold the same number twice.
                const auto x = screens(parts[0]), y = screens(parts[1]), w = screens(parts[2]),
                           h = screens(parts[3]);
                // All the first halves form the normal rectangle and all the second halves the
                // tall one, so the two screens' values are never mixed.
                step.rect = engine::Rect(x.first, y.first, w.first, h.first);
                step.rect5 = engine::Rect(x.second, y.second, w.second, h.second);
            }
        }
        // A dash means the step sets no stage of its own, which the step shows as 0.
        step.stage = cells[10] == kDash ? 0 : std::stoi(cells[10]);
        steps.push_back(step);
    }
    return steps;
}

// Picks rows by step number, in the order of the numbers asked for and not of the table. A number
// with no row adds nothing, so the caller has to compare sizes to notice it.
std::vector<Expected> only(const std::vector<Expected>& steps, const std::vector<int>& numbers) {
    std::vector<Expected> kept;
    for (int number : numbers)
        for (const Expected& step : steps)
            if (step.number == number) kept.push_back(step);
    return kept;
}

// Both ends are included: range(1, 5) gives 1, 2, 3, 4, 5. If first is above last the result is
// empty.
std::vector<int> range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

// One lesson to build and what to expect from it. The label goes into the failure trace, and the
// builder is called through a member pointer on the shared director, so one loop can run all the
// lessons.
struct ListCase {
    const char* lesson;
    void (TutoHelper::*builder)();
    const char* rows;
    bool namedHost;          // the host player has a name (the fight lesson parks it)
    std::vector<int> steps;  // the table's steps the list holds, in order
    int firstStage;          // the stage right after the builder
    int firstLog;            // "TUTORIAL_STEP_%d" of the first step
};

// Joins the shared steps 1 to 25 to the given ending. {26} makes a list of 26 steps, {27, 28} one
// of 27.
std::vector<int> fightSteps(std::vector<int> tail) {
    std::vector<int> steps = range(1, 25);
    steps.insert(steps.end(), tail.begin(), tail.end());
    return steps;
}

// The fight lesson stands here twice with the same builder and table; the host player's name alone
// decides which ending is expected. The first logged number is not a fixed step from the stage:
// 2000 goes with 2001, but 1 goes with 1 and 7000 with 1001, so both are given for each list.
const ListCase kLists[] = {
    {"fight, from the lessons list", &TutoHelper::showTutoFight, kFightRows, true, fightSteps({26}), 1, 1},
    {"fight, a new player", &TutoHelper::showTutoFight, kFightRows, false, fightSteps({27, 28}), 1, 1},
    {"adventure", &TutoHelper::showPVEFight, kAdventureRows, true, range(1, 5), 2000, 2001},
    {"PvP", &TutoHelper::showPVPFight, kPvpRows, true, range(1, 15), 3000, 3001},
    {"combine", &TutoHelper::showCombineTuto, kCombineRows, true, range(1, 33), 4000, 4001},
    {"reward", &TutoHelper::showRewardTuto, kRewardRows, true, range(1, 4), 5000, 5001},
    {"once-only", &TutoHelper::showOnceTuto, kOnceRows, true, range(1, 19), 7000, 1001},
};

// The parameter is the screen: true for the tall one, false for the normal one.
class LessonListTest : public TutorialWorld, public ::testing::WithParamInterface<bool> {};

// Runs all lessons in turn on the same director and compares each built list with its table. An
// ASSERT that fails ends the whole test, so the lessons after it are not run on that screen; a
// failed EXPECT lets the comparison go on.
TEST_P(LessonListTest, EveryListHoldsItsTableRowsInOrder) {
    const bool tall = GetParam();
    // Must be set before a builder runs, because the talk position is chosen for the screen while
    // the list is built.
    GameData::getInstance()->tallScreen = tall;
    for (const ListCase& lesson : kLists) {
        SCOPED_TRACE(std::string(lesson.lesson) + (tall ? ", tall screen" : ", normal screen"));
        director()->cleanTutoStatus();
        // Drops the calls recorded so far. The check on the first step event below would otherwise
        // find the event of an earlier lesson.
        host->clearCalls();
        // Set after the cleaning and before the builder, which looks at the host's name. An empty
        // name leads the fight lesson to steps 27 and 28 instead of 26.
        realPlayer()->name = lesson.namedHost ? "Ayla" : "";
        (director()->*lesson.builder)();

        const std::vector<Expected> expected = only(parse(lesson.rows), lesson.steps);
        // Checks the table side first: a malformed or missing row would otherwise look like a
        // fault in the built list.
        ASSERT_EQ(expected.size(), lesson.steps.size());
        engine::Array* list = director()->getStepList();
        ASSERT_NE(list, nullptr);
        // Equal counts rule out extra steps at the end, which the loop below would not visit, and
        // keep its index inside the list.
        ASSERT_EQ(list->count(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Expected& want = expected[i];
            // The trace shows the table's number and not the index, since the two part in the new
            // player's fight list, where step 27 sits at index 25.
            SCOPED_TRACE("table step " + std::to_string(want.number));
            auto* step = dynamic_cast<TutoConfig*>(list->objectAtIndex(i));
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->gid, 0);
            EXPECT_EQ(step->name, want.name);
            EXPECT_EQ(step->desc, want.desc);
            EXPECT_EQ(step->headName, want.avatar);
            EXPECT_EQ(step->eventName, want.event);
            EXPECT_EQ(step->clickEventName, want.click);
            EXPECT_EQ(step->headType, want.head);
            EXPECT_EQ(step->hotType, want.hot);
            EXPECT_EQ(step->handType, want.hand);
            // The talk position already holds this screen's value, so what is expected depends on
            // tall. Row 1 of the fight wants y 240 or 284.
            EXPECT_EQ(step->talkPosition, engine::Point(0, tall ? want.talkY.second : want.talkY.first));
            // The second talk position stays at its default on both screens, unlike hotRect5
            // below, which is filled.
            EXPECT_EQ(step->talkPosition5, engine::Point());
            // Both rectangles are expected whatever the screen: the step carries the pair, and the
            // choice between them falls when it is shown.
            EXPECT_EQ(step->hotRect, want.rect);
            EXPECT_EQ(step->hotRect5, want.rect5);
            EXPECT_EQ(step->clientStage, want.stage);
            EXPECT_EQ(step->showSkip, 0);
        }
        // Building a list also shows its first step, which leaves stepIndex at 1 and not 0.
        EXPECT_EQ(director()->stepIndex, 1);
        // Checked apart from the steps because the stage may not come from the first row: combine
        // must stand at 4000 though its row 1 has a dash.
        EXPECT_EQ(director()->stage, lesson.firstStage);
        ASSERT_FALSE(stepEvents().empty());
        EXPECT_EQ(stepEvents().front(), "TUTORIAL_STEP_" + std::to_string(lesson.firstLog));
        // The first step reaches the overlay with the rectangle of this screen.
        ASSERT_FALSE(overlay().shown.empty());
        // The newest entry is taken because this loop does not clear the overlay's record, so
        // steps of earlier lessons may stand before it.
        EXPECT_EQ(overlay().shown.back().hotRect, tall ? expected.front().rect5 : expected.front().rect);
    }
}

// Runs the test body once for each screen. The suffix Normal or Tall in the test name tells which
// one failed.
INSTANTIATE_TEST_SUITE_P(Screens, LessonListTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Tall" : "Normal";
                         });

// A few rows written out by hand, so a fault shared by the table reader and the scripts shows too.
class SpotRowTest : public TutorialWorld, public ::testing::WithParamInterface<bool> {
protected:
    // Builds a lesson and returns one step of it. The number counts from 1, so step 21 is read at
    // index 20. It is the place in the built list, which matches the table for the steps asked for
    // here. The result is null when there is no list or the entry is not a TutoConfig.
    TutoConfig* stepOf(void (TutoHelper::*builder)(), int number) {
        (director()->*builder)();
        engine::Array* list = director()->getStepList();
        return list ? dynamic_cast<TutoConfig*>(list->objectAtIndex(static_cast<std::size_t>(number - 1)))
                    : nullptr;
    }
};

// The numbers here are typed in and do not pass through parse. Each block reads its step before
// cleanTutoStatus ends the lesson that holds it.
TEST_P(SpotRowTest, RowsAsWritten) {
    const bool tall = GetParam();
    GameData::getInstance()->tallScreen = tall;

    TutoConfig* pvp = stepOf(&TutoHelper::showPVPFight, 1);
    ASSERT_NE(pvp, nullptr);
    EXPECT_EQ(pvp->eventName, "SHOW_HOME_VIEW");
    EXPECT_EQ(pvp->clickEventName, "SHOW_HOME_PK_VIEW");
    EXPECT_EQ(pvp->headType, 1);
    EXPECT_EQ(pvp->hotType, 1);
    EXPECT_EQ(pvp->handType, 3);
    EXPECT_EQ(pvp->talkPosition, engine::Point(0, 120));
    EXPECT_EQ(pvp->hotRect, engine::Rect(134, 260, 86, 120));
    // Halves such as 289.5 are exact in a float, so comparing for equality is sound.
    EXPECT_EQ(pvp->hotRect5, engine::Rect(134, 289.5f, 86, 120));
    EXPECT_EQ(pvp->clientStage, 3000);
    director()->cleanTutoStatus();

    TutoConfig* fight = stepOf(&TutoHelper::showTutoFight, 21);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->clickEventName, "TUTO_FIGHT_PLAYER_MOVE");
    // The height is really 0 here, as in the table, and the row has no slash, so both rectangles
    // are the same.
    EXPECT_EQ(fight->hotRect, engine::Rect(130, 339, 60, 0));
    EXPECT_EQ(fight->hotRect5, engine::Rect(130, 339, 60, 0));
    EXPECT_EQ(fight->clientStage, 500);
    director()->cleanTutoStatus();

    // Step 28 has a speaker, a text key with an underscore and hotType 2 together with handType 0,
    // a mix the other picked rows do not have.
    TutoConfig* combine = stepOf(&TutoHelper::showCombineTuto, 28);
    ASSERT_NE(combine, nullptr);
    EXPECT_EQ(combine->name, "TOTU_OLD_MAN");
    EXPECT_EQ(combine->desc, "totuDialogConfig:content:67_2");
    EXPECT_EQ(combine->headName, "tutoAva2.png");
    EXPECT_EQ(combine->talkPosition, engine::Point(0, 100));
    EXPECT_EQ(combine->hotType, 2);
    EXPECT_EQ(combine->handType, 0);
    EXPECT_EQ(combine->hotRect, engine::Rect(30, 156, 266, 196));
    EXPECT_EQ(combine->hotRect5, engine::Rect(30, 185.5f, 266, 196));
    director()->cleanTutoStatus();

    TutoConfig* once = stepOf(&TutoHelper::showOnceTuto, 14);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->eventName, "SHOW_AREA_VIEW");
    EXPECT_EQ(once->clickEventName, "SHOW_CHAPTER_VIEW");
    EXPECT_EQ(once->talkPosition, engine::Point(0, 300));
    EXPECT_EQ(once->hotRect, engine::Rect(154, 180, 72, 20));
    // Height differs as well as y (20 and 22), so a builder that only shifted the rectangle would
    // fail here.
    EXPECT_EQ(once->hotRect5, engine::Rect(154, 246, 72, 22));
    EXPECT_EQ(once->clientStage, 7200);

    // The talk box moves down on the tall screen where the script says so.
    TutoConfig* first = stepOf(&TutoHelper::showTutoFight, 1);
    ASSERT_NE(first, nullptr);
    // The fight list was built straight over the once-only one, with no cleaning between. The
    // first step of the old list has its talk box at 110, so 240 or 284 also shows that the list
    // was replaced.
    EXPECT_EQ(first->talkPosition, engine::Point(0, tall ? 284 : 240));
}

INSTANTIATE_TEST_SUITE_P(Screens, SpotRowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Tall" : "Normal";
                         });

}  // namespace
