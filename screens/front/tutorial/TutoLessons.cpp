/*
 * Holds the scripts of the six lessons as constant tables and turns their rows into TutoConfig
 * steps. A request names a lesson by its kind; lessonOf finds the table with its stage and logging
 * data, appendTutoSteps walks the rows in order, and stepOf makes one step from each row it keeps.
 * Nothing here changes after start-up, so the same arguments give the same script each time. Only
 * the fight lesson branches, at its end. The tables' order, the enum's order and the row numbers
 * are tied together and have to be changed together.
 */
#include "screens/front/tutorial/TutoLessons.h"

#include <string>

#include "engine/base/Array.h"
#include "screens/front/tutorial/TutoConfig.h"

namespace {

// Joined with a row's text suffix to make the full key: suffix "19_1" gives
// "totuDialogConfig:content:19_1". The suffix is text and not a number, which lets a line be put
// between two others without renumbering the keys.
constexpr const char* kTextKeyPrefix = "totuDialogConfig:content:";
// Name and avatar belong together in pairs. A row stores only the speaker's letter and stepOf
// picks both from it, so a new speaker needs a new pair here and a new branch there.
constexpr const char* kWendyName = "TOTU_WENDY";
constexpr const char* kWendyAvatar = "tutoAva1.png";
constexpr const char* kOldManName = "TOTU_OLD_MAN";
constexpr const char* kOldManAvatar = "tutoAva2.png";

// The talk box's top y on the normal and the tall screen; its x is always 0.
struct TalkY {
    // The order is normal, then tall, and the rows rely on it because they fill the fields by
    // position: {240, 284} means y 240 on the normal screen and 284 on the tall one. Rows without
    // a talk box carry a value too, and it is passed on like the others.
    float normal, tall;
};

// The hot rectangle on the normal screen, and the tall screen's y and height (x and width never
// differ).
struct Hot {
    // Six numbers describe two rectangles. For example {140, 160, 90, 90, 189.5, 90} is (140, 160,
    // 90, 90) on the normal screen and (140, 189.5, 90, 90) on the tall one. The height is given
    // twice because it can differ as well: {154, 180, 72, 20, 246, 22} grows from 20 to 22. Floats
    // are needed for values such as 189.5.
    float x, y, w, h, tallY, tallH;
};
// Gives an empty rectangle at the origin on both screens, for steps that point at no place. The
// rows with hot type 4 or 10 all use it.
constexpr Hot kNone{0, 0, 0, 0, 0, 0};

// One step: speaker 'W' (Wendy), 'O' (the old man) or '-' (no talk box), the text key's suffix.
struct StepRow {
    // The rows are filled by position, so a field added or moved here shifts the meaning of every
    // row, and neighbours of the same type, such as the three ints, would be swapped without a
    // compile error. Texts a row does not need are "" and never null, because stepOf reads the
    // first character of the text and builds strings from these pointers. A '-' row in these
    // tables also has an empty text. The number behind each row is its place counted from 1, which
    // appendTutoSteps relies on for the fight lesson.
    char speaker;
    const char* text;
    const char* event;
    const char* clickEvent;
    int headType, hotType, handType;
    TalkY talkY;
    Hot hot;
    int clientStage;  // 0: the stage stays
};

// Fight lesson (stages 1 to 1500).
constexpr StepRow kFightLesson[] = {
    {'W', "1", "TUTO_SHOW_BG", "", 2, 3, 0, {240, 284}, kNone, 1},                                   // 1
    {'W', "2", "", "", 2, 3, 0, {240, 284}, kNone, 0},                                               // 2
    {'-', "", "TUTO_START_FIRST_FIGHT", "", 0, 10, 0, {240, 284}, kNone, 10},                        // 3
    {'W', "4", "TUTO_SHOW_BALL_ATTRIBUTE", "", 10, 3, 0, {90, 90}, kNone, 0},                        // 4
    {'W', "5", "TUTO_FIGHT_MOVE_ATTACK1", "", 3, 4, 0, {120, 120}, kNone, 210},                      // 5
    {'W', "6", "TUTO_FIGHT_MOVE_ATTACK1", "", 3, 4, 0, {120, 120}, kNone, 220},                      // 6
    {'W', "7", "TUTO_FIGHT_MOVE_ATTACK1", "", 3, 4, 0, {120, 120}, kNone, 230},                      // 7
    {'W', "8", "TUTO_FIGHT_USE_SKILL", "", 0, 0, 3, {120, 120}, {8, 432, 25, 25, 520, 25}, 240},     // 8
    {'W', "9", "", "", 10, 2, 3, {370, 414}, {0, 268, 320, 16, 268, 16}, 0},                         // 9
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 310},                                             // 10
    {'W', "10", "TUTO_FIGHT_NPC_USE_SKILL", "", 0, 3, 0, {370, 414}, kNone, 311},                    // 11
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 317},                                             // 12
    {'W', "11", "TUTO_FIGHT_MOVE_ATTACK1", "", 0, 4, 0, {370, 414}, kNone, 320},                     // 13
    {'W', "12", "TUTO_FIGHT_USE_SKILL", "", 0, 0, 3, {120, 120}, {48, 432, 25, 25, 520, 25}, 340},   // 14
    {'W', "13", "", "", 0, 3, 0, {120, 120}, kNone, 0},                                              // 15
    {'W', "14", "TUTO_FIGHT_MOVE_ATTACK1", "", 0, 4, 0, {370, 414}, kNone, 410},                     // 16
    {'W', "15", "", "", 0, 3, 0, {120, 120}, kNone, 0},                                              // 17
    {'W', "16", "", "", 0, 2, 3, {120, 120}, {286, 396, 60, 20, 418, 20}, 0},                        // 18
    {'-', "", "", "", 0, 3, 0, {240, 284}, kNone, 420},                                              // 19
    {'W', "17", "TUTO_FIGHT_USE_SKILL", "", 0, 0, 3, {120, 120}, {89, 432, 25, 25, 520, 25}, 440},   // 20
    {'W', "18", "", "TUTO_FIGHT_PLAYER_MOVE", 0, 2, 3, {120, 120}, {130, 339, 60, 0, 339, 0}, 500},  // 21
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 500},                                             // 22
    {'W', "19", "", "", 3, 3, 0, {120, 120}, kNone, 0},                                              // 23
    {'W', "19_1", "", "", 3, 3, 0, {120, 120}, kNone, 0},                                            // 24
    {'O', "19_2", "", "TUTO_QUIT_BATTLE", 3, 3, 0, {120, 120}, kNone, 0},                            // 25
    {'-', "", "TUTO_POP_CONTINUE_DIALOG", "", 0, 3, 0, {350, 350}, kNone, 1500},                     // 26
    {'W', "19_3", "", "", 0, 2, 3, {120, 120}, {168, 264, 48, 12, 308, 12}, 0},                      // 27
    {'W', "20", "", "", 0, 3, 3, {120, 120}, {300, 268, 320, 16, 268, 16}, 0},                       // 28
};

// Adventure lesson (stages 2000 to 2500).
constexpr StepRow kAdventureLesson[] = {
    {'-', "", "SHOW_AREA_VIEW", "", 2, 0, 1, {300, 300}, {154, 180, 72, 20, 246, 22}, 2000},  // 1
    {'W', "41", "", "", 3, 2, 1, {300, 300}, {122, 88, 60, 18, 132, 18}, 0},                  // 2
    {'W', "42", "", "", 3, 2, 1, {300, 300}, {202, 88, 36, 18, 132, 18}, 0},                  // 3
    {'W', "43", "", "", 3, 0, 1, {300, 300}, {122, 88, 110, 20, 132, 20}, 0},                 // 4
    {'W',
     "44",
     "",
     "TUTO_POP_CONTINUE_DIALOG",
     1,
     3,
     1,
     {120, 120},
     {106, 248, 108, 24, 292, 24},
     2500},  // 5
};

// PvP lesson (stages 3000 to 3500).
constexpr StepRow kPvpLesson[] = {
    {'O',
     "51",
     "SHOW_HOME_VIEW",
     "SHOW_HOME_PK_VIEW",
     1,
     1,
     3,
     {120, 120},
     {134, 260, 86, 120, 289.5, 120},
     3000},                                                                                       // 1
    {'-', "", "", "TUTO_SELECT_ONLINE_PK", 1, 1, 3, {120, 120}, {58, 292, 204, 30, 292, 30}, 0},  // 2
    {'-', "", "", "TUTO_ENTER_ONLINE_PK", 1, 1, 1, {120, 120}, {106, 8, 64, 21, 8, 21}, 0},       // 3
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                            // 4
    {'-', "", "", "", 1, 0, 3, {120, 120}, {255, 356, 60, 20, 444, 20}, 0},                       // 5
    {'O', "52", "", "", 3, 3, 0, {120, 120}, kNone, 0},                                           // 6
    {'O', "52_1", "", "", 3, 3, 0, {120, 120}, kNone, 0},                                         // 7
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                            // 8
    {'O', "53", "", "", 1, 3, 0, {120, 120}, kNone, 3010},                                        // 9
    {'-', "", "TUTO_FIGHT_MOVE_ATTACK1", "", 0, 4, 0, {370, 414}, kNone, 3020},                   // 10
    {'O', "54", "TUTO_FIGHT_PLAYER_MOVE", "", 1, 3, 0, {120, 120}, kNone, 0},                     // 11
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                            // 12
    {'O', "55", "", "", 1, 3, 0, {90, 90}, kNone, 0},                                             // 13
    {'O', "56", "", "", 1, 3, 0, {90, 90}, kNone, 3499},                                          // 14
    {'-', "", "TUTO_POP_CONTINUE_DIALOG", "", 0, 3, 0, {350, 350}, kNone, 3500},                  // 15
};

// Combine lesson (stages 4000 to 4500).
constexpr StepRow kCombineLesson[] = {
    {'O', "61", "SHOW_HOME_VIEW", "", 1, 3, 0, {100, 100}, kNone, 0},                                  // 1
    {'O', "62", "", "SHOW_HOME_SHOP_VIEW", 1, 1, 1, {100, 100}, {140, 160, 90, 90, 189.5, 90}, 0},     // 2
    {'-', "", "", "SHOW_GACHA_SHOP_VIEW", 0, 1, 3, {240, 284}, {50, 280, 220, 60, 309.5, 60}, 0},      // 3
    {'-', "", "", "TUTO_GACHA_SPECIAL_OPEN", 0, 1, 3, {240, 284}, {239, 71, 61, 24, 100.5, 24}, 0},    // 4
    {'-', "", "", "TUTO_OPEN_CURRENT_GACHA", 1, 1, 3, {240, 284}, {170, 120, 120, 25, 149.5, 25}, 0},  // 5
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                                 // 6
    {'O', "63", "", "", 1, 2, 2, {100, 100}, {10, 160, 100, 194, 189.5, 194}, 0},                      // 7
    {'O', "64", "", "", 1, 2, 2, {100, 100}, {112, 160, 100, 194, 189.5, 194}, 0},                     // 8
    {'O', "65", "", "", 1, 2, 4, {100, 100}, {214, 160, 100, 194, 189.5, 194}, 0},                     // 9
    {'O', "66", "", "", 1, 3, 0, {100, 100}, kNone, 0},                                                // 10
    {'-', "", "", "SHOW_HOME_VIEW", 0, 1, 1, {240, 284}, {6, 5, 50, 58, 34.5, 58}, 0},                 // 11
    {'-', "", "", "SHOW_HOME_COMBINE_VIEW", 0, 1, 1, {240, 284}, {226, 230, 90, 106, 259.5, 106}, 0},  // 12
    {'-', "", "", "TUTO_ENHANCE_SELECT_MAIN", 0, 1, 1, {240, 284}, {127, 216, 65, 60, 245.5, 60}, 0},  // 13
    {'-', "", "", "", 1, 0, 1, {240, 284}, {15, 246, 94, 104, 275.5, 104}, 0},                         // 14
    {'-', "", "", "TUTO_ENHANCE_SELECT_EQUIP", 1, 1, 1, {240, 284}, {130, 70, 60, 19, 99.5, 19}, 0},   // 15
    {'-', "", "", "TUTO_ENHANCE_SELECT_SUCAI", 1, 1, 1, {240, 284}, {40, 217, 58, 60, 246.5, 60}, 0},  // 16
    {'-', "", "", "", 1, 0, 1, {240, 284}, {15, 246, 94, 104, 275.5, 104}, 0},                         // 17
    {'-', "", "", "TUTO_ENHANCE_SELECT_EQUIP", 1, 1, 1, {240, 284}, {130, 70, 60, 19, 99.5, 19}, 0},   // 18
    {'-', "", "", "TUTO_ENHANCE_HECHENG", 1, 1, 1, {240, 284}, {240, 80, 64, 60, 109.5, 60}, 0},       // 19
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                                 // 20
    {'O', "67", "", "", 3, 3, 0, {100, 100}, kNone, 0},                                                // 21
    {'-', "", "", "SHOW_HOME_VIEW", 0, 1, 1, {240, 284}, {6, 5, 50, 58, 34.5, 58}, 0},                 // 22
    {'-', "", "", "SHOW_HOME_COMBINE_VIEW", 0, 1, 1, {240, 284}, {226, 230, 90, 106, 259.5, 106}, 0},  // 23
    {'-', "", "", "SHOW_HOME_EVOLU_VIEW", 0, 1, 1, {240, 284}, {88, 355, 68, 23, 384.5, 23}, 0},       // 24
    {'-', "", "", "TUTO_ENHANCE_SELECT_MAIN", 0, 1, 1, {240, 284}, {127, 216, 65, 60, 245.5, 60}, 0},  // 25
    {'O', "67_1", "", "", 1, 0, 1, {100, 100}, {15, 246, 94, 104, 275.5, 104}, 0},                     // 26
    {'-', "", "", "TUTO_ENHANCE_SELECT_EQUIP", 1, 1, 1, {240, 284}, {130, 70, 60, 19, 99.5, 19}, 0},   // 27
    {'O', "67_2", "", "", 1, 2, 0, {100, 100}, {30, 156, 266, 196, 185.5, 196}, 0},                    // 28
    {'O', "67_3", "", "TUTO_ENHANCE_HECHENG", 1, 1, 1, {260, 304}, {240, 80, 64, 60, 109.5, 60}, 0},   // 29
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                                 // 30
    {'O', "68", "", "", 1, 3, 0, {100, 100}, kNone, 0},                                                // 31
    {'O', "69", "", "", 1, 3, 0, {100, 100}, kNone, 0},                                                // 32
    {'O', "70", "", "TUTO_POP_CONTINUE_DIALOG", 1, 3, 0, {100, 100}, kNone, 4500},                     // 33
};

// Reward lesson (stages 5000 to 5500).
constexpr StepRow kRewardLesson[] = {
    {'W', "71", "SHOW_HOME_VIEW", "", 0, 2, 3, {120, 120}, {275, 434, 32, 42, 463.5, 42}, 5000},  // 1
    {'W', "72", "", "", 1, 2, 1, {350, 350}, {85, 93, 106, 72, 122.5, 72}, 0},                    // 2
    {'W', "73", "", "", 1, 2, 1, {350, 350}, {284, 64, 36, 30, 93.5, 30}, 0},                     // 3
    {'-', "", "TUTO_POP_CONTINUE_DIALOG", "", 0, 3, 0, {350, 350}, kNone, 5500},                  // 4
};

// Once-only lesson (stages 7000 to 9999).
constexpr StepRow kOnceLesson[] = {
    {'W',
     "21",
     "SHOW_HOME_VIEW",
     "SHOW_HOME_SHOP_VIEW",
     4,
     1,
     1,
     {110, 110},
     {140, 160, 90, 90, 189.5, 90},
     7000},                                                                                               // 1
    {'W', "21_1", "", "SHOW_GACHA_SHOP_VIEW", 4, 1, 3, {110, 110}, {50, 280, 220, 60, 309.5, 60}, 7001},  // 2
    {'W',
     "21_2",
     "",
     "TUTO_GACHA_WEAPON_OPEN",
     1,
     1,
     3,
     {110, 110},
     {22, 228, 64, 24, 257.5, 24},
     7010},                                                                                              // 3
    {'-', "", "", "TUTO_OPEN_CURRENT_GACHA", 1, 1, 3, {240, 284}, {30, 120, 120, 25, 149.5, 25}, 7010},  // 4
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                                   // 5
    {'W', "21_3", "", "TUTO_EQUIPDETAIL_CLOSE", 1, 1, 3, {110, 110}, {292, 375, 23, 24, 404.5, 24}, 0},  // 6
    {'-',
     "",
     "SHOW_HOME_VIEW",
     "SHOW_MONSTER_VIEW",
     1,
     1,
     1,
     {240, 284},
     {111, 5, 50, 58, 34.5, 58},
     7010},                                                                                             // 7
    {'-', "", "", "TUTO_EQUIPMENT_WEAPON_CLICK", 1, 1, 1, {240, 284}, {4, 245, 55, 57, 274.5, 57}, 0},  // 8
    {'-', "", "", "", 1, 0, 1, {240, 284}, {15, 270, 90, 110, 299.5, 110}, 0},                          // 9
    {'-', "", "", "TUTO_EQUIPMENT_SELECT_1", 1, 1, 1, {240, 284}, {130, 69, 60, 19, 98.5, 19}, 0},      // 10
    {'W', "22", "", "", 2, 2, 3, {240, 284}, {0, 65, 320, 90, 94.5, 90}, 0},                            // 11
    {'W', "23", "", "", 2, 0, 1, {300, 300}, {58, 5, 50, 58, 34.5, 58}, 0},                             // 12
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                                  // 13
    {'-',
     "",
     "SHOW_AREA_VIEW",
     "SHOW_CHAPTER_VIEW",
     2,
     1,
     1,
     {300, 300},
     {154, 180, 72, 20, 246, 22},
     7200},                                                                                          // 14
    {'-', "", "", "TUTO_START_SECOND_FIGHT_1", 2, 1, 1, {300, 300}, {171, 80, 40, 40, 124, 40}, 0},  // 15
    {'-', "", "", "", 0, 10, 0, {240, 284}, kNone, 0},                                               // 16
    {'W', "100", "SHOW_HOME_VIEW", "TUTO_CLOSE_FIGHT_RESULT", 10, 3, 0, {110, 110}, kNone, 0},       // 17
    {'-', "", "", "SHOW_HOME_VIEW", 0, 1, 1, {240, 284}, {6, 5, 50, 58, 34.5, 58}, 0},               // 18
    {'W', "101", "SHOW_HOME_VIEW", "", 3, 1, 2, {120, 120}, {20, 234, 115, 136, 263.5, 136}, 9999},  // 19
};

// Fight lesson: steps 1 to 25, then 26 for a parked player, else 27 and 28.
constexpr int kFightCommonSteps = 25;
// Row 26 is the whole ending for a parked player and rows 27 and 28 are the ending for anyone
// else. A row put in or taken out before this point moves the fork, so this number and
// kFightCommonSteps must move with it.
constexpr int kFightParkedEnd = 26;

// Ties a lesson's stage and log data to its rows. The rows are pointed to, not copied, so they
// must outlive this record; the tables above do, being constants at namespace scope. The count is
// needed because the tables differ in length and have no end marker.
struct Lesson {
    TutoLessonInfo info;
    const StepRow* rows;
    int count;
};

// Takes the table by reference to an array, so the compiler works out N from the table itself.
// Adding or removing a row therefore needs no count to be updated, and passing a plain pointer,
// whose length is unknown, does not compile.
template <int N>
constexpr Lesson lesson(TutoLessonInfo info, const StepRow (&rows)[N]) {
    // The array turns into a pointer to its first row here, and N is the only record of its length
    // from now on.
    return Lesson{info, rows, N};
}

// Finds a lesson by using the enum's value as an index, with no range check, so the kind must be
// one of the six enumerators. The result is a reference into a table that lives until the program
// ends, which is why tutoLessonInfo can hand out a part of it.
const Lesson& lessonOf(TutoLessonKind kind) {
    // The entries must stand in the order of TutoLessonKind: Fight is 0 and Once is 5. A new kind
    // needs its entry at the same place, or a lesson would play another one's script. The three
    // values in braces are the first stage, the step log base and the finish flag. With base 2000,
    // step 3 of the adventure lesson logs 2003; the once-only lesson has base 1000, unlike its
    // stage 7000, so its step 3 logs 1003.
    static const Lesson lessons[] = {
        lesson({1, 0, false}, kFightLesson),        lesson({2000, 2000, false}, kAdventureLesson),
        lesson({3000, 3000, false}, kPvpLesson),    lesson({4000, 4000, false}, kCombineLesson),
        lesson({5000, 5000, false}, kRewardLesson), lesson({7000, 1000, true}, kOnceLesson),
    };
    return lessons[static_cast<int>(kind)];
}

// Builds one step from a row. Only the talk box is settled here, by the tall flag; both hot
// rectangles go into the step, and the choice between them is left to whoever shows it.
TutoConfig* stepOf(const StepRow& row, bool tall) {
    // All three start empty and stay so for a '-' row, which is how a step says that it has no
    // talk box.
    std::string name, avatar, desc;
    if (row.speaker == 'W') {
        name = kWendyName;
        avatar = kWendyAvatar;
    } else if (row.speaker == 'O') {
        name = kOldManName;
        avatar = kOldManAvatar;
    }
    // A row without text must keep the description empty. Adding the prefix regardless would give
    // the bare key "totuDialogConfig:content:", which is not empty and belongs to no line.
    if (row.text[0] != '\0') desc = std::string(kTextKeyPrefix) + row.text;
    // For the first fight row this gives (0, 240) on the normal screen and (0, 284) on the tall
    // one.
    const engine::Point talk(0, tall ? row.talkY.tall : row.talkY.normal);
    const Hot& hot = row.hot;
    // The arguments go by position, and the two rectangles differ only in y and height, so
    // swapping them would compile and merely misplace the hot area: fight row 8 gives (8, 432, 25,
    // 25) first and (8, 520, 25, 25) second. The final 0 is the same for all steps, since a row
    // has no field for it.
    return TutoConfig::createTuto2(name, desc, avatar, row.event, row.clickEvent, row.headType, row.hotType,
                                   row.handType, talk, engine::Rect(hot.x, hot.y, hot.w, hot.h),
                                   engine::Rect(hot.x, hot.tallY, hot.w, hot.tallH), row.clientStage, 0);
}

}  // namespace

// Returns a reference into the static table, so it costs no copy and stays valid for the caller to
// keep.
const TutoLessonInfo& tutoLessonInfo(TutoLessonKind lesson) {
    return lessonOf(lesson).info;
}

// Adds to the end of the list without clearing it, so a caller that rebuilds a lesson has to start
// from an empty list. The tall flag affects each step made, while playerParked matters for the
// fight lesson only. For that lesson a parked player gets 26 steps, the 25 common ones and row 26;
// otherwise there are 27, the common ones and rows 27 and 28.
void appendTutoSteps(TutoLessonKind kind, engine::Array* list, bool tall, bool playerParked) {
    // With no list there is nowhere to put the steps, and none are created.
    if (!list) return;
    const Lesson& lesson = lessonOf(kind);
    for (int i = 0; i < lesson.count; ++i) {
        // Counted from 1 to match the row numbers in the tables and the two fight constants.
        const int number = i + 1;
        // Past the common steps a row is kept when "is it row 26" and "is a player parked" have
        // the same answer. With a parked player row 26 passes and rows 27 and 28 are skipped;
        // without one, row 26 is skipped and the other two pass.
        if (kind == TutoLessonKind::Fight && number > kFightCommonSteps &&
            (number == kFightParkedEnd) != playerParked)
            continue;
        list->addObject(stepOf(lesson.rows[i], tall));
    }
}
