#include <gtest/gtest.h>

#include <sstream>

#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "engine/platform/AudioEngine.h"
#include "tests/support/FighterFixture.h"

using testing_support::FighterFixture;
using testing_support::PhaseReading;

namespace {

// One fight-log entry: its integers and the terminator after it ('\0' for none).
struct LogEntry {
    std::vector<int> numbers;
    char terminator = '\0';
};

std::vector<LogEntry> parseLog(const std::string& log) {
    std::vector<LogEntry> entries;
    LogEntry current;
    std::string number;
    auto flushNumber = [&] {
        if (!number.empty()) current.numbers.push_back(std::stoi(number));
        number.clear();
    };
    for (char c : log) {
        if (c == ',') {
            flushNumber();
        } else if (c == ';' || c == '.') {
            flushNumber();
            current.terminator = c;
            entries.push_back(current);
            current = LogEntry();
        } else {
            number += c;
        }
    }
    flushNumber();
    if (!current.numbers.empty()) entries.push_back(current);
    return entries;
}

std::vector<std::string> audioCalls() {
    std::vector<std::string> out;
    // What was played (the switches' set-up calls come once per process).
    for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().log())
        if (event.call.rfind("play", 0) == 0) out.push_back(event.call + ":" + event.name);
    return out;
}

// Whole battles on the sample-free tables: enemies gather three balls of each kind and two combos a
// round (bands with "randNum" 0).
class RoundTest : public FighterFixture {
protected:
    static constexpr int kFrameBound = 60 * 120;

    void SetUp() override {
        FighterFixture::SetUp();
        loadTables(R"("NPCBallGetConfig": [{"gid": 1, "agi": 100000, "ball": 3, "randNum": 0}],
                      "NPCComboGetConfig": [{"gid": 1, "spdex": 100000, "combo": 2, "randNum": 0}])");
        BattleContext::setCurrent(nullptr);
        GameData::getInstance()->moveTimeBonus = 2.0f;
    }

    static Hero* soldier(int hp, float attack) {
        Hero* hero = record(1, 5, attack, 0.0f, hp, 20);
        hero->setIsSoldier(true);
        return hero;
    }

    // One own hero against two soldiers; a strong hero wins both duels, a weak one loses the first.
    void chapterTeams(bool strong) {
        setTeams({record(0, 10, strong ? 400.0f : 5.0f, 0.0f, strong ? 5000 : 300, 100)},
                 {soldier(strong ? 400 : 4000, strong ? 10.0f : 400.0f), soldier(600, 10.0f)});
    }

    struct Run {
        int result = 0;
        std::string log, detail;
        std::vector<std::string> audio, controllerCalls;
        std::vector<PhaseReading> phases;
    };
    Run playChapter(uint32_t seed, bool strong) {
        engine::AudioEngine::getInstance().clearLog();
        GameData::getInstance()->fightDetail.clear();
        chapterTeams(strong);
        startFight(seed, 0);
        EXPECT_TRUE(playToEnd(kFrameBound)) << "the battle never handed over; statuses "
                                            << ::testing::PrintToString(statuses);
        Run run;
        run.result = GameData::getInstance()->fightResult;
        run.log = fightLog;
        run.detail = fightDetail;
        run.audio = audioCalls();
        run.controllerCalls = controller.calls;
        run.phases = phases;
        return run;
    }

    void resetReaders() {
        statuses.clear();
        phases.clear();
        fightLog.clear();
        fightDetail.clear();
        controller.calls.clear();
        dialogs.clear();
        handOvers = 0;
        GameData::getInstance()->fightRunning = true;
    }
};

}  // namespace

TEST_F(RoundTest, AWonChapterBattleEndsWithOneDeathAPhaseAndALogEntryARound) {
    const Run run = playChapter(20261227, true);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(handOvers, 1) << "quitChapter took the battle down once";
    EXPECT_FALSE(GameData::getInstance()->fightRunning);
    EXPECT_EQ(GameData::getInstance()->battleLayer, nullptr);
    ASSERT_EQ(run.phases.size(), 2u) << "each phase ends a duel: two soldiers, two phases";
    for (const PhaseReading& phase : run.phases) {
        EXPECT_NE(phase.hpAfter[0] == 0, phase.hpAfter[1] == 0) << "exactly one fighter dies";
        EXPECT_GE(std::max(phase.hpAfter[0], phase.hpAfter[1]), 1) << "the winner keeps at least 1";
        for (int side = 0; side < 2; ++side)
            EXPECT_EQ(phase.shownChange[side], phase.hpAfter[side] - phase.hpBefore[side])
                << "side " << side << ": the shown changes add up to the real one";
    }
    const std::vector<LogEntry> entries = parseLog(run.log);
    ASSERT_EQ(entries.size(), 2u) << run.log;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PhaseReading& phase = run.phases[i];
        ASSERT_EQ(entries[i].numbers.size(), 8u) << run.log;
        EXPECT_EQ(entries[i].numbers[0], phase.hpBefore[1] - phase.hpAfter[1]) << "dealt";
        EXPECT_EQ(entries[i].numbers[1], phase.hpBefore[0] - phase.hpAfter[0]) << "taken";
        for (int k = 0; k < 6; ++k) EXPECT_EQ(entries[i].numbers[2 + k], phase.balls[k]) << "count " << k + 1;
    }
    EXPECT_EQ(entries[0].terminator, ';') << "a fighter was replaced";
    EXPECT_EQ(entries[1].terminator, '\0') << "nothing after a won fight's last round";
    int moved = 0;
    for (const PhaseReading& phase : run.phases) moved += phase.balls[0] + phase.balls[1] + phase.balls[2];
    EXPECT_GT(moved, 0) << "the moves found on the board gathered balls";
}

TEST_F(RoundTest, ALostChapterFightEndsItsLogWithAFullStopAndARefusedReviveHandsOverMinusOne) {
    reviveChoice = 0;
    const Run run = playChapter(99, false);
    EXPECT_EQ(run.result, -1);
    ASSERT_EQ(run.phases.size(), 1u);
    EXPECT_EQ(run.phases[0].hpAfter[0], 0);
    EXPECT_GE(run.phases[0].hpAfter[1], 1);
    const std::vector<LogEntry> entries = parseLog(run.log);
    ASSERT_EQ(entries.size(), 1u) << run.log;
    EXPECT_EQ(entries[0].terminator, '.') << run.log;
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back()->request.kind, BattleDialogKind::Relive);
    EXPECT_EQ(dialogs.back()->request.touchPriority, kBattlePriority - 1000);
    EXPECT_EQ(std::find(statuses.begin(), statuses.end(), kStatusRevive) != statuses.end(), true);
}

TEST_F(RoundTest, TheSameSeedAndMovesGiveTheSameFightAtEitherFrameRate) {
    config()->needOtherFightDetail = 1;
    const Run first = playChapter(4711, true);
    resetReaders();
    const Run again = playChapter(4711, true);
    EXPECT_EQ(again.log, first.log);
    EXPECT_EQ(again.detail, first.detail);
    EXPECT_FALSE(first.detail.empty());
    EXPECT_EQ(again.audio, first.audio);
    EXPECT_EQ(again.controllerCalls, first.controllerCalls);
    EXPECT_EQ(again.result, first.result);

    resetReaders();
    frameDt = 1.0 / 30.0;
    const Run slow = playChapter(4711, true);
    EXPECT_EQ(slow.result, first.result);
    EXPECT_EQ(slow.log, first.log) << "the same moves at half the frame rate";
    ASSERT_EQ(slow.phases.size(), first.phases.size());
    for (std::size_t i = 0; i < slow.phases.size(); ++i) {
        EXPECT_EQ(slow.phases[i].seed, first.phases[i].seed);
        EXPECT_EQ(slow.phases[i].hpAfter[0], first.phases[i].hpAfter[0]);
        EXPECT_EQ(slow.phases[i].hpAfter[1], first.phases[i].hpAfter[1]);
    }
}

TEST(RateTable, BracketsSumTheirPartsOfTheValue) {
    const std::string three = "100,0.001;200,0.0005;-1,0.0001";
    struct Case {
        std::string table;
        int value;
        float expected;
    };
    const Case cases[] = {
        {three, 150, 0.125f},
        {three, 300, 0.16f},
        {three, 100, 0.1f},
        {"-1,0.001", 7, 0.007f},
        {"-1,0.001", 2500, 2.5f},
        {"100,0.001", 100, 0.1f},
        {"100,0.001", 5000, 0.1f},
        {"100,0.001", 40, 0.04f},
        {"", 150, 0.0f},
        // Entries without exactly two parts (or without a number for a limit) are skipped.
        {"100;100,0.001,3;x,0.5;-1,0.001", 10, 0.01f},
        {"100,0.001;-1:0.5", 300, 0.1f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(getBaoJiOrSbValue(c.value, c.table), c.expected, 1e-6f) << c.table << " @ " << c.value;
}

namespace {

// One attack phase computed on its own: the fighters' round counts set by hand, then the phase.
class PhaseTest : public RoundTest {
protected:
    struct Outcome {
        int hp[2] = {0, 0};
        int dodge[2] = {0, 0};
        bool playerFirst = true;
        int hitsOn[2] = {0, 0};  // HP changes the passes recorded on each fighter
        HeroShowAction* root = nullptr;
    };

    // Masks drawn from empty tables: no dodge and no critical hit.
    void SetUp() override {
        RoundTest::SetUp();
        config()->baojiPara = "";
        config()->shanbiPara = "";
    }

    HeroViewController* player() const { return battle->playerView(); }
    HeroViewController* enemy() const { return battle->enemyView(); }

    void twoFighters(Hero* own, Hero* foe, int mode) {
        setTeams({own}, {foe});
        startFight(5, mode);
        ASSERT_NE(player(), nullptr);
        ASSERT_NE(enemy(), nullptr);
    }
    static void balls(HeroViewController* view, std::initializer_list<int> counts) {
        int kind = 1;
        for (int n : counts) view->changeBallNum(kind++, n);
    }
    Outcome phase(bool withEnemyMove = false) {
        if (withEnemyMove) {
            battle->generateHeroAttackAction();
        } else {
            battle->startHeroAction();
        }
        Outcome out;
        HeroViewController* views[2] = {player(), enemy()};
        for (int side = 0; side < 2; ++side) {
            out.hp[side] = views[side]->getHero()->getCurHp();
            out.dodge[side] = views[side]->dodgeMask;
            out.hitsOn[side] = static_cast<int>(views[side]->getHpValues()->count());
        }
        out.playerFirst = battle->getPlayerFirst();
        EXPECT_EQ(battle->getStatus(), kStatusAttackPlayback);
        EXPECT_EQ(battle->attackQueue()->count(), 1u);
        out.root = battle->attackQueue()->empty() ? nullptr : battle->attackQueue()->at<HeroShowAction>(0);
        return out;
    }
    static int shownOn(HeroShowAction* root, HeroViewController* view) {
        engine::Array* list = engine::Array::create();
        root->getHpChangeList(list, view);
        int sum = 0;
        for (engine::Object* object : *list) {
            auto* value = static_cast<HpValueObject*>(object);
            sum += value->getType() == HpValueObject::kLoss ? -value->getValue() : value->getValue();
        }
        return sum;
    }
};

}  // namespace

TEST_F(PhaseTest, EqualProductsGoToThePlayerOutsidePvpAndToTheFirstAttackerInPvp) {
    twoFighters(record(0, 10, 100, 0, 1000), record(1, 10, 100, 0, 1000), 0);
    balls(player(), {3, 3, 3});
    balls(enemy(), {3, 3, 3});
    Outcome out = phase();
    EXPECT_TRUE(out.playerFirst) << "equal agility: the player first";
    EXPECT_EQ(out.hp[1], 0) << "equal products outside PvP: the player wins";
    EXPECT_EQ(out.hp[0], 1) << "equal products: the winner's loss stops at 1 HP";
    resetReaders();

    // PvP: the same duel, the enemy's record with the higher gid attacks first and wins.
    Hero* own = record(0, 10, 100, 0, 1000);
    Hero* foe = record(1, 10, 100, 0, 1000);
    own->setGid(3);
    foe->setGid(8);
    twoFighters(own, foe, 1);
    balls(player(), {3, 3, 3});
    balls(enemy(), {3, 3, 3});
    out = phase();
    EXPECT_FALSE(out.playerFirst) << "equal agility in PvP: the higher gid first";
    EXPECT_EQ(out.hp[0], 0);
    EXPECT_EQ(out.hp[1], 1);
    EXPECT_EQ(battle->checkWhoFirst(enemy(), player()), 1) << "seen from the other peer, the same fighter";
}

TEST_F(PhaseTest, AWinnerThatDealtNothingStillWinsLosesNothingAndShowsItsMeleeOnTheWholeHp) {
    twoFighters(record(0, 10, 100, 0, 700), record(1, 10, 100, 0, 450), 0);
    balls(player(), {0, 0, 0, 2});
    balls(enemy(), {0, 0, 0, 0, 3});
    const Outcome out = phase();
    EXPECT_EQ(out.hp[0], 700) << "dealt nothing: loses nothing";
    EXPECT_EQ(out.hp[1], 0);
    ASSERT_NE(out.root, nullptr);
    EXPECT_TRUE(out.root->isAttackActionByHero(player())) << "the default finishing hit is the winner's melee";
    EXPECT_EQ(shownOn(out.root, enemy()), -450) << "the loser's whole HP as the hit";
    EXPECT_EQ(shownOn(out.root, player()), 0);
}

TEST_F(PhaseTest, InTheTutorialThePlayerWinsAndAWinnerWithOneHpLosesNothing) {
    tutorial.active = true;
    tutorial.current = 200;
    twoFighters(record(0, 10, 10, 0, 1), record(1, 10, 400, 0, 3000), 0);
    balls(player(), {1});
    balls(enemy(), {5, 5, 5});
    const Outcome out = phase();
    EXPECT_FALSE(out.playerFirst) << "in the tutorial the enemy goes first";
    EXPECT_EQ(out.hp[0], 1);
    EXPECT_EQ(out.hp[1], 0);
    EXPECT_EQ(out.dodge[1], 0) << "the tutorial's enemy never dodges";
    EXPECT_EQ(shownOn(out.root, player()), 0);
    EXPECT_EQ(shownOn(out.root, enemy()), -3000);
}

TEST_F(PhaseTest, BothFightersDodgingEverySlotKeepNeitherMask) {
    config()->shanbiPara = "-1,1";
    config()->agiSBMaxValue = 100.0f;
    config()->shanbiFactor3 = 1.0f;
    Hero* own = record(0, 10, 100, 0, 1000);
    Hero* foe = record(1, 10, 100, 0, 1000);
    own->setBaseAgility(500);
    foe->setBaseAgility(500);
    twoFighters(own, foe, 0);
    balls(player(), {2, 2, 2});
    balls(enemy(), {2, 2, 2});
    const Outcome out = phase();
    EXPECT_EQ(out.dodge[0], 0);
    EXPECT_EQ(out.dodge[1], 0);
    EXPECT_EQ(out.hitsOn[0], 6) << "every attack of both passes lands";
    EXPECT_NE(GameData::getInstance()->fightDetail.find("sb---0,0;"), std::string::npos);
}

TEST_F(PhaseTest, AFighterWithoutAttackBallsGivesBothOnePass) {
    for (const bool playerAttacks : {false, true}) {
        SCOPED_TRACE(playerAttacks);
        resetReaders();
        twoFighters(record(0, 10, 1, 0, 100000), record(1, 10, 1, 0, 100000), 0);
        balls(player(), {playerAttacks ? 1 : 0, 0, 0, 1});
        balls(enemy(), {2, 2, 2});
        const Outcome out = phase();
        EXPECT_EQ(out.hitsOn[0], playerAttacks ? 6 : 3) << "the enemy's attacks on the player";
    }
}

TEST_F(PhaseTest, AGuildBossAboveItsFightFactorGathersNothingAndAttacksNothing) {
    config()->guildbossFightFactor = -1.0f;
    Hero* boss = record(1, 10, 300, 0, 9000);
    boss->setBossConfig(configRow<GuildBossConfig>("GuildBossConfig", 5001));
    twoFighters(record(0, 10, 100, 0, 1000), boss, 3);
    balls(player(), {2, 2, 2});
    const int drawsBefore = drawsMade();
    const Outcome out = phase(true);
    EXPECT_EQ(drawsMade() - drawsBefore, 1) << "one draw against the factor, nothing more";
    for (int kind = 1; kind <= 6; ++kind) EXPECT_EQ(enemy()->ballNum(kind), 0) << kind;
    EXPECT_EQ(out.hitsOn[0], 0);
    EXPECT_EQ(out.hp[0], 1000);
    EXPECT_EQ(out.hp[1], 0);
    EXPECT_TRUE(out.playerFirst) << "against a guild boss the player goes first";
}

TEST_F(PhaseTest, TheEnemysMoveTakesItsBallsAndComboFromTheBandsAndThePhaseNothingFromTheBattle) {
    twoFighters(record(0, 10, 100, 0, 1000), record(1, 10, 100, 0, 1000), 0);
    const int drawsBefore = drawsMade();
    phase(true);
    for (int kind = 1; kind <= 5; ++kind) EXPECT_GT(enemy()->ballNum(kind), 0) << kind;
    EXPECT_GT(enemy()->ballNum(6), 0);
    EXPECT_EQ(drawsMade() - drawsBefore, 0)
        << "bands with randNum 0 draw nothing, and the phase draws from its own generator";
    EXPECT_EQ(battle->phaseSeed(), static_cast<uint32_t>((enemy()->ballNum(1)) * 500 + enemy()->ballNum(2) * 400 +
                                                         enemy()->ballNum(3) * 300 + enemy()->ballNum(4) * 200 +
                                                         enemy()->ballNum(5) * 100));
}

TEST_F(PhaseTest, AZeroAgilityDivisorDropsItsTerm) {
    config()->attackToAgiFactor = 0.0f;
    config()->defToAgiFactor = 0.0f;
    config()->baojiPara = "-1,1";
    twoFighters(record(0, 10, 100, 50, 1000), record(1, 10, 100, 50, 1000), 0);
    balls(player(), {1});
    balls(enemy(), {1});
    const Outcome out = phase();
    EXPECT_EQ(out.hp[0] == 0, out.hp[1] != 0) << "the phase completes with one death";
}
