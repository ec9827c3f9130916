/*
 * Drives the tutorial director through whole lessons and judges it by what it leaves behind: the
 * logged step events, the values handed to a recording overlay, the stage number, and which player
 * is host or parked. A show call builds a lesson's list and shows its first step, showNextStep
 * moves on, and cleanTutoStatus ends the lesson and restores the real player. Other tests feed the
 * director setting texts and check how it falls back when a text is malformed. The director, the
 * game state and the settings are shared, so values set early in a test stay in force for its
 * later calls.
 */
#include "screens/front/tutorial/TutoHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "battle/BattleTutorial.h"
#include "screens/front/tutorial/TutoConfig.h"
#include "tests/screens/front/tutorial/TutorialWorld.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RequestRecorder.h"

namespace {

using tutorial_test::TutorialWorld;

// Counts lines, not occurrences, for the tests in which a message must appear an exact number of
// times.
std::size_t linesMentioning(const testing_support::LogCapture& logs, const std::string& fragment) {
    std::size_t n = 0;
    for (const std::string& line : logs.lines()) n += line.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}

class DirectorTest : public TutorialWorld {};

// --- stepping ---

TEST_F(DirectorTest, AStepIsLoggedAndHandedToTheOverlayWithTheRectangleOfTheScreen) {
    for (const bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "tall screen" : "normal screen");
        GameData::getInstance()->tallScreen = tall;
        // Both passes use the same overlay and event record, so these are emptied to let the
        // counts below start from nothing.
        overlay().shown.clear();
        host->clearCalls();
        director()->showPVEFight();
        // The event number is the lesson's base plus the step's place counted from 1, here 2000 +
        // 1.
        ASSERT_EQ(stepEvents(), std::vector<std::string>{"TUTORIAL_STEP_2001"});
        ASSERT_EQ(overlay().shown.size(), 1u);
        const tutorial_test::ShownStep& shown = overlay().shown.front();
        EXPECT_EQ(shown.desc, "");
        EXPECT_EQ(shown.name, "");
        EXPECT_EQ(shown.talkPosition, engine::Point(0, 300));
        EXPECT_EQ(shown.hotRect, tall ? engine::Rect(154, 246, 72, 22) : engine::Rect(154, 180, 72, 20));
        EXPECT_EQ(shown.hotType, 0);
        EXPECT_EQ(shown.handType, 1);
        EXPECT_EQ(shown.headName, "");
        EXPECT_EQ(shown.headType, 2);
        EXPECT_EQ(shown.eventName, "SHOW_AREA_VIEW");
        EXPECT_EQ(shown.clickEventName, "");
        EXPECT_EQ(shown.showSkip, 0);
        EXPECT_EQ(shown.clientStage, 2000);
        EXPECT_EQ(director()->stage, 2000);
        EXPECT_TRUE(overlay().isVisible()) << "a new list makes the overlay visible";

        director()->showNextStep();
        ASSERT_EQ(overlay().shown.size(), 2u);
        EXPECT_EQ(overlay().shown.back().desc, "totuDialogConfig:content:41");
        EXPECT_EQ(overlay().shown.back().name, "TOTU_WENDY");
        EXPECT_EQ(overlay().shown.back().headName, "tutoAva1.png");
        EXPECT_EQ(stepEvents().back(), "TUTORIAL_STEP_2002");
    }
}

// The second and third records are changed in the live list before they are shown. With i = 0 the
// record at index 1 gets clientStage 0, the next call shows it and stepIndex becomes 2, yet the
// stage stays at 2000.
TEST_F(DirectorTest, AStepWithoutAPositiveStageLeavesTheStage) {
    director()->showPVEFight();
    ASSERT_EQ(director()->stage, 2000);
    engine::Array* list = director()->getStepList();
    ASSERT_NE(list, nullptr);
    const int values[] = {0, -5};
    for (int i = 0; i < 2; ++i) {
        static_cast<TutoConfig*>(list->objectAtIndex(static_cast<std::size_t>(i + 1)))->clientStage =
            values[i];
        director()->showNextStep();
        EXPECT_EQ(director()->stepIndex, i + 2);
        EXPECT_EQ(director()->stage, 2000) << "clientStage " << values[i];
    }
}

// Starting the lesson shows step 1 and the loop shows steps 2 to 4, which exhausts the list. The
// further call finds nothing left: it hides the overlay, shows no fifth step and logs no event.
TEST_F(DirectorTest, RunningOutOfStepsHidesTheOverlayAndKeepsTheStage) {
    director()->showRewardTuto();
    for (int i = 0; i < 3; ++i) director()->showNextStep();
    EXPECT_EQ(director()->stage, 5500);
    EXPECT_EQ(overlay().count("hideTuto"), 0);
    director()->showNextStep();
    EXPECT_EQ(director()->stage, 5500) << "only the last step or the clean-up moves it";
    EXPECT_EQ(overlay().count("hideTuto"), 1);
    EXPECT_EQ(overlay().shown.size(), 4u);
    const std::vector<std::string> steps = stepEvents();
    // The event number does not follow the stage: the fourth step logs 5000 + 4 while the stage
    // reads 5500.
    EXPECT_EQ(steps.back(), "TUTORIAL_STEP_5004");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "PLAYER_FINISH_TUTORIAL"), 0);
}

TEST_F(DirectorTest, OnlyTheOnceOnlyLessonLogsItsFinish) {
    // stepIndex counts the steps already shown, so 18 makes the lesson resume at its nineteenth
    // and last step, logged as 1000 + 19. That step already moves the stage to 9999, but the
    // finish is logged only by the next call, which runs out of steps.
    director()->stepIndex = 18;
    director()->showOnceTuto();
    EXPECT_EQ(overlay().count("hideTutoBg"), 1);
    EXPECT_EQ(stepEvents(), std::vector<std::string>{"TUTORIAL_STEP_1019"});
    EXPECT_EQ(director()->stage, 9999);
    director()->showNextStep();
    EXPECT_EQ(stepEvents().back(), "PLAYER_FINISH_TUTORIAL");
    EXPECT_EQ(overlay().count("hideTuto"), 1);
}

TEST_F(DirectorTest, WithoutAListNothingHappensAndWithoutAnOverlayTheStepsStillRun) {
    director()->showNextStep();
    EXPECT_EQ(director()->stepIndex, 0);
    EXPECT_TRUE(stepEvents().empty());

    // A layer that is no overlay (the placeholder screen) counts as none.
    engine::Retained<engine::Layer> plain(engine::Layer::create());
    // The director hands back whatever layer it was given, but a layer that does not implement the
    // overlay interface receives no steps. Index, stage and events must advance regardless.
    director()->setTutoLayer(plain.get());
    EXPECT_EQ(director()->getTutoLayer(), plain.get());
    testing_support::LogCapture logs;
    director()->showPVEFight();
    director()->showNextStep();
    EXPECT_EQ(director()->stepIndex, 2);
    EXPECT_EQ(director()->stage, 2000);
    EXPECT_EQ(stepEvents(), (std::vector<std::string>{"TUTORIAL_STEP_2001", "TUTORIAL_STEP_2002"}));
    // Two steps were shown without an overlay, so a message for each step would give 2.
    EXPECT_EQ(linesMentioning(logs, "no overlay"), 1u) << "logged once";
    EXPECT_TRUE(overlay().shown.empty());
}

// --- game entry ---

struct EntryCase {
    const char* what;
    bool withHost;
    bool tutoFinish;
    int tutoStage;
    const char* stageConfig;
    int firstStep;  // the once-only step shown first; 0 for none
    bool finishLogged;
    int stage;  // afterwards
};

// GoogleTest picks this up by argument type and prints the description in place of the raw bytes
// of the struct.
void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.what;
}

// tutoStage selects an entry, counted from 1, in a table of ten numbers, and the entry is the step
// to show first. With ten 3s, tutoStage 1 gives step 3, whose stage is 7010. A configured text
// with nine or eleven numbers is ignored and the built-in table is used. An entry of 0 or below,
// or a tutoStage outside the table, ends at 9999 without a logged finish; an entry past the last
// step ends there too but does log it.
const EntryCase kEntries[] = {
    {"a finished player", true, true, 1, "", 0, false, 9999},
    {"no host player", false, false, 0, "", 1, false, 7000},
    {"tutoStage 1", true, false, 1, "", 1, false, 7000},
    {"tutoStage 4", true, false, 4, "", 7, false, 7010},
    {"tutoStage 5", true, false, 5, "", 14, false, 7200},
    {"tutoStage 6, past the lesson", true, false, 6, "", 0, true, 9999},
    {"tutoStage 7, past the lesson", true, false, 7, "", 0, true, 9999},
    {"nine numbers are ignored", true, false, 1, "3,3,3,3,3,3,3,3,3", 1, false, 7000},
    {"eleven numbers are ignored", true, false, 1, "3,3,3,3,3,3,3,3,3,3,3", 1, false, 7000},
    {"ten numbers replace the table", true, false, 1, "3,3,3,3,3,3,3,3,3,3", 3, false, 7010},
    {"a piece that is no number reads 0", true, false, 1, "x,3,3,3,3,3,3,3,3,3", 0, false, 9999},
    {"a negative entry", true, false, 2, "3,-4,3,3,3,3,3,3,3,3", 0, false, 9999},
    {"tutoStage 0", true, false, 0, "", 0, false, 9999},
    {"tutoStage 9, an entry of 0", true, false, 9, "", 0, false, 9999},
    {"tutoStage 12", true, false, 12, "", 0, false, 9999},
    {"tutoStage minus 1", true, false, -1, "", 0, false, 9999},
};

class GameEntryTest : public TutorialWorld, public ::testing::WithParamInterface<EntryCase> {};

// The player's fields and the setting must be in place before checkTutoStage, which reads them
// once. In the case without a host the fixture's player still exists but is not the host, so its
// fields have no effect.
TEST_P(GameEntryTest, TheStageCheckResumesTheOnceOnlyLesson) {
    const EntryCase& c = GetParam();
    realPlayer()->tutoFinish = c.tutoFinish;
    realPlayer()->tutoStage = c.tutoStage;
    if (!c.withHost) GameData::getInstance()->setHostPlayer(nullptr);
    system()->tutoStageConfig = c.stageConfig;

    director()->checkTutoStage();

    EXPECT_EQ(director()->stage, c.stage);
    EXPECT_EQ(director()->isInTuto(), c.stage != 9999);
    std::vector<std::string> expected;
    if (c.firstStep > 0) expected.push_back("TUTORIAL_STEP_" + std::to_string(1000 + c.firstStep));
    if (c.finishLogged) expected.push_back("PLAYER_FINISH_TUTORIAL");
    EXPECT_EQ(stepEvents(), expected);
    ASSERT_EQ(overlay().shown.size(), c.firstStep > 0 ? 1u : 0u);
    if (c.firstStep > 0) {
        // stepIndex is the number of the step on view, so its record sits one lower in the list.
        // Comparing both event names with that record shows that the right step was handed over,
        // which the count alone would not.
        EXPECT_EQ(director()->stepIndex, c.firstStep);
        engine::Array* list = director()->getStepList();
        ASSERT_NE(list, nullptr);
        auto* step = static_cast<TutoConfig*>(list->objectAtIndex(static_cast<std::size_t>(c.firstStep - 1)));
        EXPECT_EQ(overlay().shown.front().eventName, step->eventName);
        EXPECT_EQ(overlay().shown.front().clickEventName, step->clickEventName);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, GameEntryTest, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so the rest is dropped. Two descriptions must not become
                             // equal that way, which is why -1 is spelled out: "tutoStage -1" and
                             // "tutoStage 1" would both become tutoStage1.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// --- the sandbox player ---

struct SandboxCase {
    // Null leaves the setting as the fixture made it. A text has five pieces split by semicolons:
    // name, hero, skills, money and gold.
    const char* text;
    std::string name;
    int hero;
    int money, gold;
    std::vector<int> skills;
};

void PrintTo(const SandboxCase& c, std::ostream* out) {
    *out << (c.text ? c.text : "the built-in text");
}

// The nine skills given when the text's own list is not usable, for example when it holds two ids.
const std::vector<int> kBuiltInSkills = {2111, 2008, 2027, 2001, 2002, 2003, 2004, 2017, 2022};

class SandboxTest : public TutorialWorld, public ::testing::WithParamInterface<SandboxCase> {};

// The hero and each skill card use their config id as gid too, and start at level 1.
TEST_P(SandboxTest, TheSandboxPlayerComesFromItsText) {
    const SandboxCase& c = GetParam();
    if (c.text) system()->tutoPlayerInfo = c.text;
    orn::Player* sandbox = director()->createPlayerTuto();
    ASSERT_NE(sandbox, nullptr);
    EXPECT_TRUE(sandbox->isSandbox());
    EXPECT_EQ(sandbox->name, c.name);
    EXPECT_EQ(sandbox->money, c.money);
    EXPECT_EQ(sandbox->gold, c.gold);

    ASSERT_TRUE(sandbox->heroes);
    ASSERT_EQ(sandbox->heroes->count(), 1u);
    PlayerHero* hero = sandbox->getMainPlayerHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->configID, c.hero);
    EXPECT_EQ(hero->gid, c.hero);
    EXPECT_EQ(hero->level, 1);
    EXPECT_EQ(hero->skillIndex, 0);
    const auto* row = configRow<PlayerHeroConfig>("PlayerHeroConfig", c.hero);
    ASSERT_NE(row, nullptr);
    // Checked ahead of the comparison, which would also pass if both sides were 0.
    EXPECT_GT(hero->maxHP, 0);
    EXPECT_EQ(hero->maxHP, row->getMaxHp(1));
    EXPECT_EQ(hero->maxSP, row->getMaxSp(1));

    ASSERT_TRUE(sandbox->skills);
    ASSERT_EQ(sandbox->skills->count(), c.skills.size());
    // Rebuilds the comma-joined id list, such as "2001,2002,2003", because skillInfo must agree
    // with the cards in number and order.
    std::string info;
    for (std::size_t i = 0; i < c.skills.size(); ++i) {
        auto* card = static_cast<Skill*>(sandbox->skills->objectAtIndex(i));
        EXPECT_EQ(card->configID, c.skills[i]);
        EXPECT_EQ(card->gid, c.skills[i]);
        EXPECT_EQ(card->level, 1);
        info += (i ? "," : "") + std::to_string(c.skills[i]);
    }
    EXPECT_EQ(sandbox->skillInfo, info);
}

// The last three cases show two levels of fallback. With four pieces the whole text is refused, so
// even the name is empty and money and gold become 100000. With five pieces each is judged alone:
// two skills bring in the built-in nine, and hero 4242, which has no row, becomes 1002, while
// name, money and gold are still taken.
INSTANTIATE_TEST_SUITE_P(
    Texts, SandboxTest,
    ::testing::Values(SandboxCase{nullptr, "PLAYER", 1006, 1000000, 1000000, kBuiltInSkills},
                      SandboxCase{"Kim;1011;2001,2002,2003,2004,2005,2006,2007,2008,2009;70;80",
                                  "Kim",
                                  1011,
                                  70,
                                  80,
                                  {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009}},
                      // Four pieces: the fallbacks, even with nine skills in the third piece.
                      SandboxCase{"Kim;1011;2001,2002,2003,2004,2005,2006,2007,2008,2009;70", "", 1002,
                                  100000, 100000, kBuiltInSkills},
                      SandboxCase{"Kim;1011;2001,2002;70;80", "Kim", 1011, 70, 80, kBuiltInSkills},
                      SandboxCase{"Kim;4242;2001,2002;70;80", "Kim", 1002, 70, 80, kBuiltInSkills}));

// Removing the whole table also takes away the row of the fallback hero 1002. A hero must still
// come back, with zero HP and SP, and the log names the missing row.
TEST_F(SandboxTest, AHeroWithoutAnyRowHasNoHpAndIsLogged) {
    registry_->removeObjectForKey("PlayerHeroConfig");
    testing_support::LogCapture logs;
    orn::Player* sandbox = director()->createPlayerTuto();
    PlayerHero* hero = sandbox->getMainPlayerHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->configID, 1002);
    EXPECT_EQ(hero->maxHP, 0);
    EXPECT_EQ(hero->maxSP, 0);
    EXPECT_TRUE(logs.mentions("no PlayerHeroConfig row 1002"));
}

// --- the PvP opponent ---

TEST_F(DirectorTest, ThePvpOpponentComesFromItsText) {
    PlayerHero* hero = director()->createPVPEnermyPlayerHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(GameData::getInstance()->pvpOpponentName, "ENERMY");
    EXPECT_EQ(hero->configID, 1011);
    EXPECT_EQ(hero->level, 1);
    EXPECT_EQ(hero->maxHP, configRow<PlayerHeroConfig>("PlayerHeroConfig", 1011)->getMaxHp(1));
    EXPECT_EQ(hero->maxSP, configRow<PlayerHeroConfig>("PlayerHeroConfig", 1011)->getMaxSp(1));
    engine::Array* skills = hero->getOwnSkills();
    ASSERT_NE(skills, nullptr);
    ASSERT_EQ(skills->count(), 3u);
    const int kinds[] = {2001, 2120, 2119};
    for (int i = 0; i < 3; ++i) {
        auto* card = static_cast<Skill*>(skills->objectAtIndex(static_cast<std::size_t>(i)));
        EXPECT_EQ(card->gid, i);
        EXPECT_EQ(card->configID, kinds[i]);
        EXPECT_EQ(card->level, 1);
        EXPECT_EQ(card->rate, 100);
    }
    ASSERT_TRUE(hero->equipments);
    EXPECT_EQ(hero->equipments->count(), 0u);
    const std::pair<Equipment*, int> worn[] = {
        {hero->weapon.get(), 13033}, {hero->armor.get(), 25006}, {hero->accessories.get(), 33032}};
    for (const auto& [card, kind] : worn) {
        ASSERT_NE(card, nullptr) << kind;
        EXPECT_EQ(card->configID, kind);
        EXPECT_EQ(card->gid, 0);
        EXPECT_EQ(card->level, 1);
    }
}

// Three pieces are refused as a whole, so the hero falls back to 1010 and the earlier opponent
// name stays. With four pieces each is judged alone: "Rook" is taken, hero 4242 and the two skills
// fall back, and the last piece still dresses the hero, with 102 in second place as the armor.
TEST_F(DirectorTest, ABadOpponentTextFallsBackAndKeepsTheName) {
    GameData::getInstance()->pvpOpponentName = "Earlier";
    system()->tutoPVPEnermyInfo = "X;1006;2001,2002,2003";
    PlayerHero* hero = director()->createPVPEnermyPlayerHero();
    EXPECT_EQ(hero->configID, 1010);
    EXPECT_EQ(GameData::getInstance()->pvpOpponentName, "Earlier");
    EXPECT_EQ(static_cast<Skill*>(hero->getOwnSkills()->objectAtIndex(1))->configID, 2120);

    system()->tutoPVPEnermyInfo = "Rook;4242;2001,2002;101,102,103";
    hero = director()->createPVPEnermyPlayerHero();
    EXPECT_EQ(GameData::getInstance()->pvpOpponentName, "Rook");
    EXPECT_EQ(hero->configID, 1010) << "a hero without a row";
    EXPECT_EQ(static_cast<Skill*>(hero->getOwnSkills()->objectAtIndex(1))->configID, 2120) << "two skills";
    EXPECT_EQ(hero->armor->configID, 102);
}

// --- the combine lesson's data ---

std::vector<int> idsOf(engine::Array* cards) {
    // Takes lists of equipment cards as well as lists of boxed integers, and checks gid and level
    // of the cards on the way. An object of another type adds no id, so it shows up as a shorter
    // list; a null list gives an empty one.
    std::vector<int> ids;
    if (!cards) return ids;
    for (engine::Object* object : *cards) {
        if (auto* card = dynamic_cast<Equipment*>(object)) {
            EXPECT_EQ(card->gid, card->configID);
            EXPECT_EQ(card->level, 1);
            ids.push_back(card->configID);
        } else if (auto* number = dynamic_cast<engine::Integer*>(object)) {
            ids.push_back(number->getValue());
        }
    }
    return ids;
}

// The text's four pieces are the weapon, nine chest cards, the evolution result and five
// materials. In "1;7,8,9,10,11,12,13,14,15;2;3,4,5,6,16" the chest gives 7 to 15, the result is 2,
// and getEvolutaionMate gives 7, the first chest card. The fixture's text and the built-in list
// hold different chest ids, so each check shows which of them was used.
TEST_F(DirectorTest, TheCombineDataComesFromItsTextPieceByPiece) {
    const std::vector<int> textGacha = {45001, 45016, 45026, 45006, 45011, 45021, 43003, 43013, 43023};
    const std::vector<int> builtInGacha = {45001, 45011, 45021, 44002, 44012, 44022, 43003, 43013, 43023};
    const std::vector<int> builtInMaterials = {34017, 33031, 33036, 33065, 31050};
    EXPECT_EQ(idsOf(director()->getEquipmentForOpenGacha()), textGacha);
    EXPECT_EQ(director()->getEvolutaionMate(), 45001);
    EXPECT_EQ(idsOf(director()->getEvolutionMate()), builtInMaterials);
    EXPECT_EQ(director()->getEvolutionResult()->configID, 15005);

    system()->tutoEvolution = "1;7,8,9,10,11,12,13,14,15;2;3,4,5,6,16";
    EXPECT_EQ(idsOf(director()->getEquipmentForOpenGacha()),
              (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(director()->getEvolutaionMate(), 7);
    EXPECT_EQ(idsOf(director()->getEvolutionMate()), (std::vector<int>{3, 4, 5, 6, 16}));
    EXPECT_EQ(director()->getEvolutionResult()->configID, 2);

    // Pieces of the wrong size fall back one by one; a text of three pieces falls back whole.
    system()->tutoEvolution = "1;7,8;2,3;3,4,5,6";
    EXPECT_EQ(idsOf(director()->getEquipmentForOpenGacha()), builtInGacha);
    EXPECT_EQ(director()->getEvolutaionMate(), 45001);
    EXPECT_EQ(idsOf(director()->getEvolutionMate()), builtInMaterials);
    EXPECT_EQ(director()->getEvolutionResult()->configID, 15005);
    system()->tutoEvolution = "1;7,8,9,10,11,12,13,14,15;2";
    EXPECT_EQ(idsOf(director()->getEquipmentForOpenGacha()), builtInGacha);
    EXPECT_EQ(director()->getEvolutionResult()->configID, 15005);
}

// Nine chest cards and one evolved card make the ten. The getters therefore change the host: each
// call adds its new cards to the bag.
TEST_F(DirectorTest, ChestAndEvolutionCardsGoIntoTheHostBag) {
    const std::size_t before = realPlayer()->equipments->count();
    engine::Array* drawn = director()->getEquipmentForOpenGacha();
    Equipment* evolved = director()->getEvolutionResult();
    ASSERT_EQ(realPlayer()->equipments->count(), before + 10);
    for (engine::Object* card : *drawn) EXPECT_TRUE(realPlayer()->equipments->containsObject(card));
    EXPECT_TRUE(realPlayer()->equipments->containsObject(evolved));

    // A host without a bag gets one; without a host the cards are still made.
    realPlayer()->equipments.reset();
    EXPECT_EQ(director()->getEquipmentForOpenGacha()->count(), 9u);
    ASSERT_TRUE(realPlayer()->equipments);
    EXPECT_EQ(realPlayer()->equipments->count(), 9u);
    GameData::getInstance()->setHostPlayer(nullptr);
    testing_support::LogCapture logs;
    EXPECT_EQ(director()->getEquipmentForOpenGacha()->count(), 9u);
    EXPECT_NE(director()->getEvolutionResult(), nullptr);
    // One line from each of the two calls made without a host.
    EXPECT_EQ(linesMentioning(logs, "no host player"), 2u);
}

// --- lessons with prepared data, and the clean-up ---

TEST_F(DirectorTest, ThePvpLessonParksTheRealPlayerAndDressesTheSandbox) {
    // The real player is set aside before the sandbox becomes host, and the sandbox wears three
    // pieces while its bag exists but is empty. Here the worn cards carry their config id as gid,
    // unlike the opponent's, which carry 0.
    GameData* game = GameData::getInstance();
    director()->showPVPFight();
    EXPECT_EQ(game->parkedPlayer, realPlayer());
    orn::Player* sandbox = hostRecord();
    ASSERT_NE(sandbox, nullptr);
    EXPECT_NE(sandbox, realPlayer());
    EXPECT_TRUE(sandbox->isSandbox());
    EXPECT_TRUE(director()->freezeMoveTimer);
    EXPECT_EQ(director()->stage, 3000);
    ASSERT_TRUE(sandbox->equipments);
    EXPECT_EQ(sandbox->equipments->count(), 0u);
    PlayerHero* hero = sandbox->getMainPlayerHero();
    ASSERT_NE(hero, nullptr);
    const std::pair<Equipment*, int> worn[] = {
        {hero->weapon.get(), 14011}, {hero->armor.get(), 24007}, {hero->accessories.get(), 23016}};
    for (const auto& [card, kind] : worn) {
        ASSERT_NE(card, nullptr) << kind;
        EXPECT_EQ(card->configID, kind);
        EXPECT_EQ(card->gid, kind);
        EXPECT_EQ(card->level, 1);
    }

    // Starting again while the sandbox is the host keeps the real player in the park.
    director()->showPVPFight();
    EXPECT_EQ(game->parkedPlayer, realPlayer());
    // Had the second start parked the sandbox, the clean-up would bring back the sandbox instead
    // of the real player.
    director()->cleanTutoStatus();
    EXPECT_EQ(game->getHostPlayer(), realPlayer());
}

// The weapon is worn by the sandbox's hero and the materials lie in its bag. The first piece of
// the text chooses the weapon, so 101 replaces 14011; a text of three pieces is refused as a whole
// and 14011 returns. Each round is cleaned up before the next, so every start begins with the real
// player as host.
TEST_F(DirectorTest, TheCombineLessonGivesTheSandboxItsWeaponAndMaterials) {
    GameData* game = GameData::getInstance();
    director()->showCombineTuto();
    EXPECT_EQ(game->parkedPlayer, realPlayer());
    orn::Player* sandbox = hostRecord();
    ASSERT_NE(sandbox, nullptr);
    EXPECT_TRUE(sandbox->isSandbox());
    EXPECT_TRUE(director()->isShowCombine());
    PlayerHero* hero = sandbox->getMainPlayerHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->weapon);
    EXPECT_EQ(hero->weapon->configID, 14011);
    EXPECT_EQ(hero->weapon->gid, 14011);
    EXPECT_EQ(idsOf(sandbox->equipments.get()), (std::vector<int>{34017, 33031, 33036, 33065, 31050}));
    director()->cleanTutoStatus();

    system()->tutoEvolution = "101;7,8,9,10,11,12,13,14,15;2;3,4,5,6,16";
    director()->showCombineTuto();
    EXPECT_EQ(hostRecord()->getMainPlayerHero()->weapon->configID, 101);
    EXPECT_EQ(idsOf(hostRecord()->equipments.get()), (std::vector<int>{3, 4, 5, 6, 16}));
    director()->cleanTutoStatus();
    system()->tutoEvolution = "101;7;2";
    director()->showCombineTuto();
    EXPECT_EQ(hostRecord()->getMainPlayerHero()->weapon->configID, 14011);
}

// The name decides whether this is a replay. A nameless host is not parked and gets 27 steps; a
// named one is parked and gets 26. In both cases the real player remains host when the lesson
// starts, unlike in the PvP and combine lessons.
TEST_F(DirectorTest, TheFightLessonParksOnlyANamedHost) {
    GameData* game = GameData::getInstance();
    realPlayer()->name = "";
    director()->showTutoFight();
    EXPECT_EQ(game->parkedPlayer, nullptr);
    EXPECT_EQ(listSize(), 27);
    EXPECT_EQ(game->getHostPlayer(), realPlayer()) << "the fight lesson makes no sandbox itself";
    director()->cleanTutoStatus();

    realPlayer()->name = "Ayla";
    director()->showTutoFight();
    EXPECT_EQ(game->parkedPlayer, realPlayer());
    EXPECT_EQ(listSize(), 26);
    EXPECT_EQ(game->getHostPlayer(), realPlayer());
}

TEST_F(DirectorTest, TheCleanUpEndsTheLessonAndBringsTheRealPlayerBack) {
    GameData* game = GameData::getInstance();
    testing_support::RequestRecorder requests(*gateway());
    director()->showPVPFight();
    // Set by hand so that the check for false below proves something; the lesson itself has
    // already set freezeMoveTimer.
    director()->aiMoveRunning = true;
    director()->showNextStep();
    ASSERT_TRUE(game->getHostPlayer()->isSandbox());
    // Drops the requests made while the lesson ran, so what is recorded from here on belongs to
    // the clean-up.
    requests.clear();

    director()->cleanTutoStatus();

    EXPECT_EQ(director()->stage, 9999);
    EXPECT_FALSE(director()->isInTuto());
    EXPECT_FALSE(director()->freezeMoveTimer);
    EXPECT_FALSE(director()->aiMoveRunning);
    EXPECT_EQ(director()->stepIndex, 0);
    EXPECT_EQ(director()->getStepList(), nullptr);
    EXPECT_EQ(overlay().count("cleanTutoStatus"), 1);
    EXPECT_EQ(game->getHostPlayer(), realPlayer());
    EXPECT_EQ(game->parkedPlayer, nullptr);
    // A third reference would mean that the parking place had not given its own back.
    EXPECT_EQ(realPlayer()->retainCount(), 2u) << "held by the fixture and the game state only";
    EXPECT_TRUE(requests.actions().empty());
    // Gives the gateway time to send what it may have queued, since the check just above sees only
    // requests made at once.
    gateway()->tick(0.1f);
    EXPECT_TRUE(requests.actions().empty());

    // Nothing left to step.
    director()->showNextStep();
    EXPECT_EQ(director()->stepIndex, 0);
}

// --- what the battle reads ---

TEST_F(DirectorTest, TheBattleReadsTheStageAndBothFlags) {
    BattleTutorial::install(director());
    BattleTutorial* battle = BattleTutorial::current();
    ASSERT_EQ(battle, director());
    EXPECT_TRUE(battle->inTutorial()) << "stage 0 before game entry";
    director()->showTutoFight();
    director()->stage = 317;
    director()->freezeMoveTimer = true;
    director()->aiMoveRunning = true;
    EXPECT_TRUE(battle->inTutorial());
    EXPECT_EQ(battle->step(), 317);
    EXPECT_TRUE(battle->timerPaused());
    EXPECT_TRUE(battle->demonstration());
    // Ending the demonstration clears its own flag only; the move timer stays frozen until
    // something else releases it.
    battle->endDemonstration();
    EXPECT_FALSE(director()->aiMoveRunning);
    EXPECT_TRUE(director()->freezeMoveTimer);
    battle->showNextStep();
    // Starting the lesson showed step 1, so the step requested through the battle's interface is
    // the second.
    EXPECT_EQ(director()->stepIndex, 2);
    director()->cleanTutoStatus();
    EXPECT_FALSE(battle->inTutorial());
    EXPECT_EQ(battle->step(), 9999);
    // The installed tutorial is global and would otherwise stay in place for the tests that
    // follow.
    BattleTutorial::install(nullptr);
}

// Each range is tested on both sides of its ends: combine covers 4000 to 4998 and the once-only
// lesson 7000 to 9998. Stages 4999 and 6999 belong to neither but still count as in the tutorial,
// since 9999 alone among these values means finished.
TEST_F(DirectorTest, TheLessonRangesHoldExactly) {
    struct Range {
        int stage;
        bool combine, once;
    };
    for (const Range& r : {Range{3999, false, false}, Range{4000, true, false}, Range{4998, true, false},
                           Range{4999, false, false}, Range{6999, false, false}, Range{7000, false, true},
                           Range{9998, false, true}, Range{9999, false, false}}) {
        director()->stage = r.stage;
        EXPECT_EQ(director()->isShowCombine(), r.combine) << r.stage;
        EXPECT_EQ(director()->isOnceTuto(), r.once) << r.stage;
        EXPECT_EQ(director()->isInTuto(), r.stage != 9999) << r.stage;
    }
}

}  // namespace
