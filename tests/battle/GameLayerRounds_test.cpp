/*
 * Plays seeded battles to their end, computes single attack phases from ball counts set by hand,
 * and runs two online peers in turns within one process. The fixtures build on each other:
 * RoundTest loads fixed enemy tables and plays whole fights, PhaseTest calls the phase directly
 * and reads its outcome before any playback, and OnlineTest switches the shared readers between
 * peers and carries records across. Results are gathered in the base fixture's statuses, phases,
 * logs, dialogs and controller calls, so a test that plays a second battle clears them first with
 * resetReaders(). The remaining tests cover timers, dialogs, reviving, quitting and the tutorial's
 * hooks.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "engine/platform/AudioEngine.h"
#include "tests/support/FighterFixture.h"

using testing_support::BattlePeer;
using testing_support::BattleDialogStandIn;
using testing_support::FighterFixture;
using testing_support::PhaseReading;

namespace {

// One fight-log entry: its integers and the terminator after it ('\0' for none).
struct LogEntry {
    std::vector<int> numbers;
    char terminator = '\0';
};

// Reads the log character by character: a comma ends a number, while ';' or '.' ends the number
// and the entry. "5,3;7,1" gives {5, 3} with ';' and then {7, 1} with '\0'.
std::vector<LogEntry> parseLog(const std::string& log) {
    std::vector<LogEntry> entries;
    LogEntry current;
    std::string number;
    auto flushNumber = [&] {
        // An empty piece, as between a comma and a terminator, is passed over, since std::stoi
        // throws on an empty string.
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
    // Numbers left over at the end form an entry without a terminator; a log that ends in ';' or
    // '.' leaves none and adds no empty entry.
    if (!current.numbers.empty()) entries.push_back(current);
    return entries;
}

// Keeps the calls whose name begins with "play" and writes each as call:name, so two runs can be
// compared as plain lists of strings.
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
    // 7200 frames, two minutes of battle at 60 frames a second; a fight that gets stuck then fails
    // its test instead of hanging it.
    static constexpr int kFrameBound = 60 * 120;

    void SetUp() override {
        FighterFixture::SetUp();
        loadTables(R"("NPCBallGetConfig": [{"gid": 1, "agi": 100000, "ball": 3, "randNum": 0}],
                      "NPCComboGetConfig": [{"gid": 1, "spdex": 100000, "combo": 2, "randNum": 0}])");
        BattleContext::setCurrent(nullptr);
        // Two-second rounds keep whole battles short. With a zero or negative bonus a round lasts
        // 15 seconds, as a test further down checks.
        GameData::getInstance()->moveTimeBonus = 2.0f;
    }

    // Makes an enemy record, side 1, without defence. Callers vary only HP and attack, the two
    // values that decide how long the soldier lasts and how hard it hits.
    static Hero* soldier(int hp, float attack) {
        Hero* hero = record(1, 5, attack, 0.0f, hp, 20);
        hero->setIsSoldier(true);
        return hero;
    }

    // One own hero against two soldiers; a strong hero wins both duels, a weak one loses the first.
    void chapterTeams(bool strong) {
        // The gap is wide on purpose, so that the winner does not hang on the balls gathered: 400
        // attack and 5000 HP against soldiers of 400 and 600 HP, or 5 attack and 300 HP against
        // one with 400 attack and 4000 HP.
        setTeams({record(0, 10, strong ? 400.0f : 5.0f, 0.0f, strong ? 5000 : 300, 100)},
                 {soldier(strong ? 400 : 4000, strong ? 10.0f : 400.0f), soldier(600, 10.0f)});
    }

    // Holds copies of everything a battle left behind. The fixture's own readers are cleared
    // before the next battle, so a comparison between runs needs its values kept here.
    struct Run {
        int result = 0;
        std::string log, detail;
        std::vector<std::string> audio, controllerCalls;
        std::vector<PhaseReading> phases;
    };
    // Plays one chapter battle from start to hand-over and returns what it produced. The audio log
    // and the fight detail are emptied before startFight, so that they hold this battle alone.
    Run playChapter(uint32_t seed, bool strong) {
        engine::AudioEngine::getInstance().clearLog();
        GameData::getInstance()->fightDetail.clear();
        chapterTeams(strong);
        startFight(seed, 0);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void; after
        // a failure the run is still filled and returned.
        EXPECT_TRUE(playToEnd(kFrameBound))
            << "the battle never handed over; statuses " << ::testing::PrintToString(statuses);
        Run run;
        run.result = GameData::getInstance()->fightResult;
        run.log = fightLog;
        run.detail = fightDetail;
        run.audio = audioCalls();
        run.controllerCalls = controller.calls;
        run.phases = phases;
        return run;
    }

    // Needed between two battles of one test. Besides emptying the readers it sets fightRunning
    // again, which the hand-over of the battle before has turned off.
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
        // Eight numbers make an entry: the HP the enemy lost, the HP the player lost, then the
        // player's counts of the six kinds in order.
        ASSERT_EQ(entries[i].numbers.size(), 8u) << run.log;
        EXPECT_EQ(entries[i].numbers[0], phase.hpBefore[1] - phase.hpAfter[1]) << "dealt";
        EXPECT_EQ(entries[i].numbers[1], phase.hpBefore[0] - phase.hpAfter[0]) << "taken";
        for (int k = 0; k < 6; ++k) EXPECT_EQ(entries[i].numbers[2 + k], phase.balls[k]) << "count " << k + 1;
    }
    EXPECT_EQ(entries[0].terminator, ';') << "a fighter was replaced";
    EXPECT_EQ(entries[1].terminator, '\0') << "nothing after a won fight's last round";
    // Only the first three kinds are summed, over both phases, so the fixture's moves must have
    // brought in at least one ball that attacks.
    int moved = 0;
    for (const PhaseReading& phase : run.phases) moved += phase.balls[0] + phase.balls[1] + phase.balls[2];
    EXPECT_GT(moved, 0) << "the moves found on the board gathered balls";
}

TEST_F(RoundTest, ALostChapterFightEndsItsLogWithAFullStopAndARefusedReviveHandsOverMinusOne) {
    // 0 has the fixture turn the revive down on its own; tests that press the dialog's buttons
    // themselves set -1 instead.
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
    // The fight must have passed through the revive status on its way; by now the hand-over is
    // done, so only the recorded statuses can show it.
    EXPECT_EQ(std::find(statuses.begin(), statuses.end(), kStatusRevive) != statuses.end(), true);
}

TEST_F(RoundTest, TheSameSeedAndMovesGiveTheSameFightAtEitherFrameRate) {
    // Switches the detailed record on. The check that it is not empty matters as much as the
    // equality, since two empty strings would also match.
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
    // Set after the first two runs, so that the third alone takes steps of 1/30 second. Only
    // result, log and phases are compared then; audio, detail and controller calls are not.
    frameDt = 1.0 / 30.0;
    const Run slow = playChapter(4711, true);
    EXPECT_EQ(slow.result, first.result);
    EXPECT_EQ(slow.log, first.log) << "the same moves at half the frame rate";
    ASSERT_EQ(slow.phases.size(), first.phases.size());
    for (std::size_t i = 0; i < slow.phases.size(); ++i) {
        // The phase's seed comes from the balls gathered, so equal seeds show that the moves
        // brought in the same counts at both rates.
        EXPECT_EQ(slow.phases[i].seed, first.phases[i].seed);
        EXPECT_EQ(slow.phases[i].hpAfter[0], first.phases[i].hpAfter[0]);
        EXPECT_EQ(slow.phases[i].hpAfter[1], first.phases[i].hpAfter[1]);
    }
}

TEST(RateTable, BracketsSumTheirPartsOfTheValue) {
    // Each entry is a limit and a rate, and the rate applies to the part of the value between the
    // previous limit and its own; a limit of -1 takes all that is left.
    const std::string three = "100,0.001;200,0.0005;-1,0.0001";
    struct Case {
        std::string table;
        int value;
        float expected;
    };
    // 150 gives 100 * 0.001 + 50 * 0.0005 = 0.125, and 300 gives 0.1 + 0.05 + 100 * 0.0001 = 0.16.
    // Without a -1 entry the part above the last limit adds nothing, so 5000 stays at 0.1. In the
    // first malformed table only "-1,0.001" counts, and 10 gives 0.01.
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
    // What one phase left behind, index 0 for the player and 1 for the enemy. The root action is
    // borrowed from the battle's queue and must not be used once that battle is gone.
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
        // Set after the base SetUp and before any fight starts. A test that wants dodges or
        // critical hits overwrites the table with "-1,1", one open bracket at rate 1.
        config()->baojiPara = "";
        config()->shanbiPara = "";
    }

    HeroViewController* player() const { return battle->playerView(); }
    HeroViewController* enemy() const { return battle->enemyView(); }

    // Starts a duel of one fighter a side. The modes used in these tests are 0 for a chapter, 1
    // for an online fight, 3 for a guild boss and 4 for the cave.
    void twoFighters(Hero* own, Hero* foe, int mode) {
        setTeams({own}, {foe});
        startFight(5, mode);
        ASSERT_NE(player(), nullptr);
        ASSERT_NE(enemy(), nullptr);
    }
    // Gives the counts to kinds 1, 2, 3 and so on in order; kinds past the end of the list are not
    // touched. {0, 0, 0, 2} means two balls of kind 4.
    static void balls(HeroViewController* view, std::initializer_list<int> counts) {
        int kind = 1;
        for (int n : counts) view->changeBallNum(kind++, n);
    }
    // Computes one phase and reads it at once. With withEnemyMove the battle first picks the
    // enemy's balls and combo; otherwise both sides keep the counts set by hand, which that choice
    // would disturb.
    Outcome phase(bool withEnemyMove = false) {
        if (withEnemyMove) {
            battle->generateHeroAttackAction();
        } else {
            battle->startHeroAction();
        }
        Outcome out;
        HeroViewController* views[2] = {player(), enemy()};
        for (int side = 0; side < 2; ++side) {
            // No frame is stepped in between, so this HP is the computed end of the phase, reached
            // before the playback has shown a single hit.
            out.hp[side] = views[side]->getHero()->getCurHp();
            out.dodge[side] = views[side]->dodgeMask;
            out.hitsOn[side] = static_cast<int>(views[side]->getHpValues()->count());
        }
        out.playerFirst = battle->getPlayerFirst();
        EXPECT_EQ(battle->getStatus(), kStatusAttackPlayback);
        EXPECT_EQ(battle->attackQueue()->count(), 1u);
        // The count check above does not stop the test, so emptiness is tested again before the
        // first element is asked for.
        out.root = battle->attackQueue()->empty() ? nullptr : battle->attackQueue()->at<HeroShowAction>(0);
        return out;
    }
    // Adds up the HP changes that an action tree will show on one fighter, with losses negative
    // and all other types positive: a single loss of 450 gives -450.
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
    // Records and balls are the same on both sides, so neither strength nor luck can decide, and
    // what remains is the rule for ties.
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
    // With agility equal, the gid settles the order: 8 beats 3, so the enemy strikes first, and in
    // PvP the tie goes to the one who strikes first.
    own->setGid(3);
    foe->setGid(8);
    twoFighters(own, foe, 1);
    balls(player(), {3, 3, 3});
    balls(enemy(), {3, 3, 3});
    out = phase();
    EXPECT_FALSE(out.playerFirst) << "equal agility in PvP: the higher gid first";
    EXPECT_EQ(out.hp[0], 0);
    EXPECT_EQ(out.hp[1], 1);
    // With the arguments swapped the call sees the duel as the opponent's machine does. Both must
    // name the same fighter, or the two peers would compute different fights.
    EXPECT_EQ(battle->checkWhoFirst(enemy(), player()), 1) << "seen from the other peer, the same fighter";
}

TEST_F(PhaseTest, AWinnerThatDealtNothingStillWinsLosesNothingAndShowsItsMeleeOnTheWholeHp) {
    twoFighters(record(0, 10, 100, 0, 700), record(1, 10, 100, 0, 450), 0);
    // Both sides hold balls, but none of the first three kinds, the ones that attack, so neither
    // fighter deals any damage in the passes.
    balls(player(), {0, 0, 0, 2});
    balls(enemy(), {0, 0, 0, 0, 3});
    const Outcome out = phase();
    EXPECT_EQ(out.hp[0], 700) << "dealt nothing: loses nothing";
    EXPECT_EQ(out.hp[1], 0);
    ASSERT_NE(out.root, nullptr);
    EXPECT_TRUE(out.root->isAttackActionByHero(player()))
        << "the default finishing hit is the winner's melee";
    // The passes produced no hit that could explain the death, so the finishing blow has to show
    // all 450 HP, or the shown changes would not add up to the real one.
    EXPECT_EQ(shownOn(out.root, enemy()), -450) << "the loser's whole HP as the hit";
    EXPECT_EQ(shownOn(out.root, player()), 0);
}

TEST_F(PhaseTest, InTheTutorialThePlayerWinsAndAWinnerWithOneHpLosesNothing) {
    tutorial.active = true;
    tutorial.current = 200;
    // By its numbers the player should lose this duel: 10 attack and 1 HP against 400 attack and
    // 3000 HP. The win can therefore only come from the tutorial's rule.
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
    // With the open bracket at rate 1 and agility 500 on both sides, each fighter would dodge
    // every slot and no attack could land. The phase then drops both masks, which the detail
    // records as "sb---0,0;".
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
    // Three attacking kinds in each of two passes make six hits on the player.
    EXPECT_EQ(out.hitsOn[0], 6) << "every attack of both passes lands";
    EXPECT_NE(GameData::getInstance()->fightDetail.find("sb---0,0;"), std::string::npos);
}

TEST_F(PhaseTest, AFighterWithoutAttackBallsGivesBothOnePass) {
    for (const bool playerAttacks : {false, true}) {
        SCOPED_TRACE(playerAttacks);
        resetReaders();
        // 1 attack against 100000 HP keeps both fighters far from dying, so that only the number
        // of passes affects the number of hits counted.
        twoFighters(record(0, 10, 1, 0, 100000), record(1, 10, 1, 0, 100000), 0);
        // The player has a ball of kind 4 in both cases, which does not count as attacking. One
        // ball of kind 1 is what gives both sides the second pass: 3 hits become 6.
        balls(player(), {playerAttacks ? 1 : 0, 0, 0, 1});
        balls(enemy(), {2, 2, 2});
        const Outcome out = phase();
        EXPECT_EQ(out.hitsOn[0], playerAttacks ? 6 : 3) << "the enemy's attacks on the player";
    }
}

TEST_F(PhaseTest, AGuildBossAboveItsFightFactorGathersNothingAndAttacksNothing) {
    // A factor of -1 lies below the draw whatever the seed, so the boss is certain to sit this
    // round out.
    config()->guildbossFightFactor = -1.0f;
    Hero* boss = record(1, 10, 300, 0, 9000);
    boss->setBossConfig(configRow<GuildBossConfig>("GuildBossConfig", 5001));
    twoFighters(record(0, 10, 100, 0, 1000), boss, 3);
    balls(player(), {2, 2, 2});
    // Counted once the fight is running, so the draws already made to set it up are left out of
    // the difference.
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
    // Kinds 1 to 5 weigh 500, 400, 300, 200 and 100, and kind 6 does not count: three balls of
    // each give 3 * 1500 = 4500. The test gives the player no balls, so the enemy's counts alone
    // make up the expected seed.
    EXPECT_EQ(battle->phaseSeed(),
              static_cast<uint32_t>((enemy()->ballNum(1)) * 500 + enemy()->ballNum(2) * 400 +
                                    enemy()->ballNum(3) * 300 + enemy()->ballNum(4) * 200 +
                                    enemy()->ballNum(5) * 100));
}

TEST_F(PhaseTest, AZeroAgilityDivisorDropsItsTerm) {
    // Both factors serve as divisors, and 0 would turn their terms into infinity or NaN. The
    // critical table is switched on and both defences are 50, so that the terms would have
    // something to act on.
    config()->attackToAgiFactor = 0.0f;
    config()->defToAgiFactor = 0.0f;
    config()->baojiPara = "-1,1";
    twoFighters(record(0, 10, 100, 50, 1000), record(1, 10, 100, 50, 1000), 0);
    balls(player(), {1});
    balls(enemy(), {1});
    const Outcome out = phase();
    EXPECT_EQ(out.hp[0] == 0, out.hp[1] != 0) << "the phase completes with one death";
}

namespace {

// Two peers of an online fight, one process, run in turns. Each peer's records: its own fighters on
// side 0, the same fighters of the other peer on side 1.
class OnlineTest : public RoundTest {
protected:
    // The gid names the same fighter on both peers, whichever side it stands on there, and with
    // equal agility it also decides who strikes first.
    static Hero* fighter(int side, int gid, float attack, int hp) {
        Hero* hero = record(side, 10, attack, 5.0f, hp, 100);
        hero->setGid(gid);
        return hero;
    }
    struct Side {
        int gid;
        float attack;
        int hp;
    };
    static std::vector<Hero*> team(int side, const std::vector<Side>& fighters) {
        std::vector<Hero*> out;
        for (const Side& f : fighters) out.push_back(fighter(side, f.gid, f.attack, f.hp));
        return out;
    }
    // Each list is used twice, as side 0 on its own peer and as side 1 on the other, with separate
    // Hero objects each time, so the peers share no fighter. The pointer to the first peer is kept
    // while the second is added, so addPeer's references have to stay valid.
    void twoPeers(const std::vector<Side>& a, const std::vector<Side>& b) {
        peerA = &addPeer(101, team(0, a), team(1, b));
        peerB = &addPeer(202, team(0, b), team(1, a));
    }
    // Plays the peer until it has sent `records` records (and, past that, until it waits or plays).
    void playUntilSent(BattlePeer& peer, std::size_t records) {
        // Switches battle, statuses and phases over to this peer, and leaves them there: callers
        // read battle->getStatus() right afterwards without choosing a peer again.
        usePeer(peer);
        ASSERT_TRUE(playUntil([&] { return peer.controller.sent.size() >= records; }, kFrameBound))
            << "statuses " << ::testing::PrintToString(statuses);
    }
    // Compares one round as both peers computed it: side 0 on A is side 1 on B, so every index is
    // flipped for B. Peer B is the current one on return, so a test that goes on with A must call
    // usePeer first.
    void expectMirrored(std::size_t round) {
        usePeer(*peerA);
        ASSERT_GT(phases.size(), round);
        // Taken as a copy, because the next usePeer puts the other peer's readings in its place.
        const PhaseReading a = phases[round];
        usePeer(*peerB);
        ASSERT_GT(phases.size(), round);
        const PhaseReading b = phases[round];
        EXPECT_EQ(a.seed, b.seed);
        EXPECT_NE(a.playerFirst, b.playerFirst) << "the same fighter first on both peers";
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(a.dodgeMask[side], b.dodgeMask[1 - side]);
            EXPECT_EQ(a.criticalMask[side], b.criticalMask[1 - side]);
            EXPECT_EQ(a.hpAfter[side], b.hpAfter[1 - side]) << "side " << side;
            EXPECT_EQ(a.hpBefore[side], b.hpBefore[1 - side]) << "side " << side;
        }
        EXPECT_NE(a.hpAfter[0] == 0, a.hpAfter[1] == 0);
    }
    // Also makes the peer current, so a call in the middle of a test changes which battle the
    // lines after it look at.
    std::size_t phaseCount(BattlePeer& peer) {
        usePeer(peer);
        return phases.size();
    }
    BattlePeer* peerA = nullptr;
    BattlePeer* peerB = nullptr;
};

}  // namespace

TEST_F(OnlineTest, BothPeersComputeTheSamePhaseWhicheverRecordComesFirst) {
    for (const bool beforeSend : {false, true}) {
        SCOPED_TRACE(beforeSend ? "the record comes before this side sends" : "the record comes after");
        twoPeers({{11, 60.0f, 900}}, {{22, 55.0f, 1000}});
        playUntilSent(*peerB, 1);
        if (beforeSend) {
            // A is still moving when B's record comes: A keeps it and starts the phase when it sends.
            usePeer(*peerA);
            ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
            // The record arrives during A's move, so it may only be stored: no phase may run until
            // A has sent its own.
            deliver(*peerA, peerB->controller.sent[0]);
            EXPECT_EQ(phaseCount(*peerA), 0u);
            playUntilSent(*peerA, 1);
            EXPECT_EQ(battle->getStatus(), kStatusAttackPlayback) << "no wait: the record was in";
        } else {
            playUntilSent(*peerA, 1);
            EXPECT_EQ(battle->getStatus(), kStatusWaitingForOpponent);
            deliver(*peerA, peerB->controller.sent[0]);
        }
        // B sent first and got nothing back, so it has been waiting in both cases; this delivery
        // is what starts its phase.
        deliver(*peerB, peerA->controller.sent[0]);
        EXPECT_EQ(phaseCount(*peerA), 1u);
        EXPECT_EQ(phaseCount(*peerB), 1u);
        expectMirrored(0);
        // Both play out; each ends through the controller and hands over.
        std::vector<LogEntry> logs[2];
        for (int i = 0; i < 2; ++i) {
            BattlePeer& peer = i == 0 ? *peerA : *peerB;
            usePeer(peer);
            ASSERT_TRUE(playToEnd(kFrameBound));
            EXPECT_EQ(phases.size(), 1u) << "the phase ran once";
            logs[i] = parseLog(fightLog);
            const int result = GameData::getInstance()->fightResult;
            // The finish call must be the last the controller gets, and it carries the same result
            // that was handed over to the game data.
            EXPECT_EQ(peer.controller.calls.back(), "FightShowFinish(" + std::to_string(result) + ")");
            EXPECT_EQ(std::count(peer.controller.calls.begin(), peer.controller.calls.end(), "sendMyPkData"),
                      1);
        }
        ASSERT_EQ(logs[0].size(), 1u);
        ASSERT_EQ(logs[1].size(), 1u);
        EXPECT_EQ(logs[0][0].numbers[0], logs[1][0].numbers[1]) << "dealt on one peer is taken on the other";
        EXPECT_EQ(logs[0][0].numbers[1], logs[1][0].numbers[0]);
        EXPECT_EQ(logs[0][0].terminator, '\0') << "no terminator in online PvP";
        EXPECT_EQ(logs[1][0].terminator, '\0');
    }
}

TEST_F(OnlineTest, RoundMultipliersChangedDuringTheMoveMeetALateRecordAsAnEarlyOne) {
    // A's higher gid sends it first, so the winner's loss is shown and depends on B's attack.
    twoPeers({{33, 60.0f, 900}}, {{22, 55.0f, 1000}});
    // During the move A's fighter gathers melee balls, and a round-release skill of B's fighter
    // raises its attack, on both peers.
    usePeer(*peerA);
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
    // Set on A only, and B is told nothing here: it has to learn these four balls from A's record.
    // The multiplier, by contrast, is set by hand on both peers, as the enemy's on A and the
    // player's own on B.
    battle->playerView()->changeBallNum(1, 4);
    battle->enemyView()->attackFactor = 1.7f;
    usePeer(*peerB);
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
    battle->playerView()->attackFactor = 1.7f;
    // A sends first and waits; B gets A's record early and does not.
    playUntilSent(*peerA, 1);
    ASSERT_EQ(battle->getStatus(), kStatusWaitingForOpponent);
    deliver(*peerB, peerA->controller.sent[0]);
    playUntilSent(*peerB, 1);
    // B's record reaches A after A has sent and waited. Were A to reset the multiplier while
    // waiting, it would compute with 1.0 where B used 1.7, and the mirrored check would fail.
    deliver(*peerA, peerB->controller.sent[0]);
    expectMirrored(0);
    usePeer(*peerA);
    ASSERT_EQ(phases.size(), 1u);
    EXPECT_TRUE(phases[0].playerFirst);
    EXPECT_GT(phases[0].hpBefore[1] - phases[0].hpAfter[1], 0) << "the winner's loss, from both attacks";
    EXPECT_LT(phases[0].hpAfter[1], phases[0].hpBefore[1]);
    EXPECT_FLOAT_EQ(battle->enemyView()->attackFactor, 1.0f) << "reset once the phase has used it";
}

TEST_F(OnlineTest, ARecordThatComesWhileThePreviousRoundPlaysIsKeptForTheNextRound) {
    // Two fighters a side, so that the first death does not end the match and a second round
    // follows.
    twoPeers({{11, 60.0f, 900}, {12, 60.0f, 900}}, {{22, 55.0f, 1000}, {23, 55.0f, 1000}});
    playUntilSent(*peerA, 1);
    playUntilSent(*peerB, 1);
    deliver(*peerA, peerB->controller.sent[0]);
    deliver(*peerB, peerA->controller.sent[0]);
    expectMirrored(0);
    // B plays its first round back and sends its second record while A still stands in playback.
    usePeer(*peerA);
    ASSERT_EQ(battle->getStatus(), kStatusAttackPlayback);
    playUntilSent(*peerB, 2);
    // A is still playing round one back, so the record must neither start a phase nor disturb the
    // playback; the checks below allow just the one phase.
    deliver(*peerA, peerB->controller.sent[1]);
    EXPECT_EQ(battle->getStatus(), kStatusAttackPlayback);
    EXPECT_EQ(phases.size(), 1u);
    // A's second round takes the kept record: it starts its phase as it sends.
    playUntilSent(*peerA, 2);
    EXPECT_EQ(battle->getStatus(), kStatusAttackPlayback);
    EXPECT_EQ(phases.size(), 2u);
    deliver(*peerB, peerA->controller.sent[1]);
    expectMirrored(1);
}

TEST_F(OnlineTest, WithoutTheOpponentsRecordTheWaitCountsDownThenTheLayerWinsLocallyAndWaits) {
    twoPeers({{11, 60.0f, 900}}, {{22, 55.0f, 1000}});
    playUntilSent(*peerA, 1);
    ASSERT_EQ(battle->getStatus(), kStatusWaitingForOpponent);
    step(1, frameDt);
    // The figures fit a wait of 30 seconds shown in whole seconds: after 10.5 the 19.5 left read
    // as 19, and 20 more seconds take the total past 30.
    advance(10.5);
    ASSERT_NE(battle->waitingLabel(), nullptr);
    EXPECT_TRUE(battle->waitingLabel()->isVisible());
    EXPECT_EQ(battle->waitingLabel()->getString(), "等待对手数据:19");
    advance(20.0);
    EXPECT_EQ(battle->getResult(), 1);
    EXPECT_EQ(battle->waitingLabel()->getString(), "对方超时,等待游戏结束");
    // The timeout is reported exactly once, although the frames go on after it.
    EXPECT_EQ(std::count(peerA->controller.calls.begin(), peerA->controller.calls.end(), "sendOppTimeOut"),
              1);
    advance(5.0);
    EXPECT_EQ(battle->getStatus(), kStatusWaitingForOpponent) << "the controller ends the match";
    EXPECT_TRUE(phases.empty());
}

// --- the timer ---

TEST_F(RoundTest, TheInitialDropEndsAfterFiveSecondsEvenIfABallNeverLands) {
    setTeams({record(0)}, {soldier(500, 10)});
    startFight(3, 0);
    double waited = 0;
    // The limit of ten seconds, twice the expected drop, ends the loop if the status never
    // changes.
    while (battle->getStatus() == kStatusInitialDrop && waited < 10) {
        // Set anew before every frame, so that nothing which clears the flag on the way can end
        // the drop early; only the time limit is left to do it.
        battle->ballAt(2, 2)->inMotion = true;  // never reports its landing
        stepFight();
        waited += frameDt;
    }
    EXPECT_NEAR(waited, GameLayer::kInitialDropSeconds, 0.05);
    EXPECT_NE(battle->getStatus(), kStatusInitialDrop);
    EXPECT_TRUE(battle->joined(0));
    EXPECT_TRUE(battle->joined(1));
}

TEST_F(RoundTest, WithoutAMoveTimeBonusARoundLastsGameTime) {
    for (const float bonus : {0.0f, -3.0f}) {
        SCOPED_TRACE(bonus);
        GameData::getInstance()->moveTimeBonus = bonus;
        setTeams({record(0)}, {soldier(500, 10)});
        startFight(3, 0);
        // One frame lets the label be filled; the fight is still ahead of its first move, so what
        // it shows is the coming round's time.
        stepFight();
        ASSERT_NE(battle->timeLabel(), nullptr);
        EXPECT_EQ(battle->timeLabel()->getString(), "15") << "the coming round's time, before it starts";
        ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
        EXPECT_NEAR(battle->moveTimeLeft(), 15.0f, 0.5f);
        // Each pass sets its own bonus and starts its own fight, so the battle is taken down
        // before the next one begins.
        dropBattle();
    }
}

TEST_F(RoundTest, TimeRunningOutDuringADragEndsItAtOnceAndExaminesTheBoard) {
    GameData::getInstance()->moveTimeBonus = 1.0f;
    setTeams({record(0, 10, 100, 0, 5000)}, {soldier(500, 10)});
    startFight(8, 0);
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove && battle->boardInputAllowed(); },
                          kFrameBound));
    std::pair<int, int> from, to;
    ASSERT_TRUE(findSwap(from, to));
    drag({from, to}, false);  // the finger stays down
    ASSERT_EQ(battle->getStatus(), kStatusDragSwapped);
    ASSERT_TRUE(battle->isDragging());
    // 200 frames are over three seconds, ample for a round of one second, and they end the loop
    // should the timer stand still during a drag.
    int frames = 0;
    while (battle->moveTimeLeft() > 0 && frames++ < 200) stepFight();
    EXPECT_FALSE(battle->isDragging()) << "the drag ended with the time";
    EXPECT_EQ(battle->getStatus(), kStatusDissolving) << "the swap's run dissolves";
    ASSERT_TRUE(playUntil([&] { return !phases.empty(); }, kFrameBound));
    const std::vector<int> seen(statuses.begin(), statuses.end());
    const auto dissolve = std::find(seen.begin(), seen.end(), kStatusDissolving);
    const auto attack = std::find(seen.begin(), seen.end(), kStatusAttackPlayback);
    ASSERT_NE(attack, seen.end());
    // Had the dissolving status never come, its iterator would be the end of the list and not less
    // than the attack's, so this line also catches a missing cascade.
    EXPECT_LT(dissolve, attack) << "the cascade finishes before the attack";
    // The finger was left down on purpose; lifting it now closes the touch, long after the timer
    // ended the drag.
    touches.end(0);
}

TEST_F(RoundTest, TheMoveTimerStandsStillWhileTheTutorialPausesIt) {
    tutorial.active = true;
    tutorial.current = 200;
    tutorial.paused = true;
    setTeams({record(0)}, {soldier(500, 10)});
    startFight(3, 0);
    // Stops the fixture from making moves of its own, which would change the status and end the
    // round.
    playMoves = false;
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
    const float left = battle->moveTimeLeft();
    // 240 frames are four seconds, twice the two-second round, so a timer that ran on through the
    // pause would have expired here.
    for (int i = 0; i < 240; ++i) stepFight();
    EXPECT_EQ(battle->moveTimeLeft(), left);
    EXPECT_EQ(battle->getStatus(), kStatusMove);
    tutorial.paused = false;
    for (int i = 0; i < 30; ++i) stepFight();
    EXPECT_LT(battle->moveTimeLeft(), left);
}

// --- duels, revive and quit ---

TEST_F(RoundTest, AnAcceptedReviveRestartsFromTheFirstOwnFighterAtFullHpAgainstTheSameEnemy) {
    Hero* first = record(0, 10, 5, 0, 300);
    Hero* second = record(0, 10, 5, 0, 200);
    Hero* foe = soldier(5000, 400);
    setTeams({first, second}, {foe});
    // Leaves the revive dialog open, so that the test can look at the fight's state before
    // pressing the button itself.
    reviveChoice = -1;
    startFight(12, 0);
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusRevive && lastDialog(); }, kFrameBound));
    ASSERT_EQ(phases.size(), 2u) << "both own fighters fell";
    HeroViewController* enemyBefore = battle->enemyView();
    // The foe won both duels but lost HP in them; this value has to survive the revive, which
    // heals the player's own team only.
    const int enemyHp = foe->getCurHp();
    EXPECT_LT(enemyHp, 5000);
    EXPECT_EQ(lastDialog()->request.kind, BattleDialogKind::Relive);
    // Button 1 accepts. The dialog has to close within the call and the fight return to joining
    // with no frame in between.
    lastDialog()->press(1);
    EXPECT_EQ(battle->reliveDialogShown(), nullptr);
    EXPECT_EQ(battle->getStatus(), kStatusJoining);
    EXPECT_EQ(battle->playerView()->getHero(), first);
    EXPECT_EQ(first->getCurHp(), 300);
    EXPECT_EQ(second->getCurHp(), 200);
    EXPECT_EQ(battle->enemyView(), enemyBefore);
    EXPECT_EQ(foe->getCurHp(), enemyHp);
    EXPECT_NE(fightLog.find(';'), std::string::npos) << "the replaced fighter's round";
}

TEST_F(RoundTest, TheLastCaveFighterLostOpensTheCaveEndDialogWhoseButtonsReviveOrLeave) {
    // Button 2 asks for a revive and button 1 leaves, each tried on a cave fight of its own.
    for (const int choice : {2, 1}) {
        SCOPED_TRACE(choice);
        resetReaders();
        setTeams({record(0, 10, 5, 0, 300)}, {soldier(5000, 400)});
        reviveChoice = -1;
        startFight(12, 4);
        ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusCaveEnd; }, kFrameBound));
        BattleDialogStandIn* caveEnd = lastDialog();
        ASSERT_NE(caveEnd, nullptr);
        EXPECT_EQ(caveEnd->request.kind, BattleDialogKind::Quit);
        EXPECT_EQ(caveEnd->request.mode, 2);
        EXPECT_EQ(parseLog(fightLog).back().terminator, '.');
        caveEnd->press(choice);
        if (choice == 2) {
            EXPECT_EQ(battle->getStatus(), kStatusRevive);
            // The press only changes the status; the revive dialog is there one frame later.
            stepFight();
            ASSERT_NE(lastDialog(), caveEnd);
            EXPECT_EQ(lastDialog()->request.kind, BattleDialogKind::Relive);
            // The revive is left unanswered, so this battle has to be dropped by hand; in the
            // other case the leave has already taken it down.
            dropBattle();
        } else {
            EXPECT_EQ(handOvers, 1);
            EXPECT_EQ(GameData::getInstance()->fightResult, -1);
            EXPECT_EQ(battle, nullptr) << "the leave took the battle down";
        }
    }
}

TEST_F(RoundTest, TheQuitDialogPausesChapterAndCaveFightsButNotOnlineOnes) {
    for (const int mode : {0, 4, 1}) {
        SCOPED_TRACE(mode);
        resetReaders();
        // Ten seconds leave room for the frames stepped below, about a second and a half, so the
        // round cannot run out and blur the comparison.
        GameData::getInstance()->moveTimeBonus = 10.0f;
        setTeams({record(0)}, {soldier(500, 10)});
        startFight(3, mode);
        playMoves = false;
        ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
        tap(engine::Point(GameLayer::kCentreX, 461));
        ASSERT_NE(battle->quitDialogShown(), nullptr) << "the quit button opened the dialog";
        // A dialog opened during a cave fight has mode 1, other fights give 0, and the one at the
        // cave's end, tested above, has 2.
        EXPECT_EQ(lastDialog()->request.mode, mode == 4 ? 1 : 0);
        EXPECT_EQ(lastDialog()->request.touchPriority, kBattlePriority - 1000);
        const float left = battle->moveTimeLeft();
        for (int i = 0; i < 60; ++i) stepFight();
        if (mode == 1) {
            EXPECT_LT(battle->moveTimeLeft(), left) << "online fights run on";
        } else {
            EXPECT_EQ(battle->moveTimeLeft(), left) << "paused";
        }
        // The back key acts as the continue button.
        battle->keyBackClicked();
        EXPECT_EQ(battle->quitDialogShown(), nullptr);
        for (int i = 0; i < 30; ++i) stepFight();
        EXPECT_LT(battle->moveTimeLeft(), left) << "running again";
        dropBattle();
    }
}

TEST_F(RoundTest, TheQuitButtonsLeaveHandsOverALossAndInTheTutorialOnlyTellsThePlayer) {
    setTeams({record(0)}, {soldier(500, 10)});
    startFight(3, 0);
    playMoves = false;
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
    // Switched on only once the move phase is reached, so the tutorial affects the quit button and
    // not the start of the fight.
    tutorial.active = true;
    tutorial.current = 300;
    tap(engine::Point(GameLayer::kCentreX, 461));
    EXPECT_EQ(battle->quitDialogShown(), nullptr);
    EXPECT_EQ(messages.dialogTexts(), std::vector<std::string>{"新手期间不能退出游戏"});
    tutorial.active = false;
    tap(engine::Point(GameLayer::kCentreX, 461));
    ASSERT_NE(lastDialog(), nullptr);
    // Button 1 leaves the fight, which counts as a loss: the hand-over happens within the press,
    // with -1 as the result.
    lastDialog()->press(1);
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(battle, nullptr);
    EXPECT_EQ(GameData::getInstance()->fightResult, -1);
    EXPECT_FALSE(GameData::getInstance()->fightRunning);
    // One more frame after the battle is gone, to show that nothing still scheduled reaches for
    // the layer that was taken down.
    stepFight();
}

TEST_F(RoundTest, AHundredBattlesInARowLeaveNoObjectBehind) {
    GameData::getInstance()->moveTimeBonus = 0.5f;
    playMoves = false;
    long afterFirst = 0;
    for (int i = 0; i < 100; ++i) {
        // 400 attack against 50 HP ends each battle in its first duel, which keeps a hundred of
        // them affordable.
        setTeams({record(0, 10, 400, 0, 5000)}, {soldier(50, 1)});
        startFight(static_cast<uint32_t>(i + 1), 0);
        ASSERT_TRUE(playToEnd(kFrameBound)) << "battle " << i;
        GameData::getInstance()->fightRunning = true;
        // Kept dialogs are let go and two frames stepped before counting, so that objects released
        // late do not show up as left behind.
        dialogs.clear();
        step(2);
        // The count after the first battle is the baseline, because it includes what is created
        // once and then kept; the other 99 must add nothing to it.
        if (i == 0) afterFirst = objectsCreatedSinceSetUp();
    }
    EXPECT_EQ(objectsCreatedSinceSetUp(), afterFirst);
}

// --- the tutorial's hooks and the opponent's other deliveries ---

TEST_F(RoundTest, TheTutorialAdvancesAtItsMoveStepsAndOwnsTheEndAtStep500) {
    tutorial.active = true;
    tutorial.current = 310;
    // The steps the tutorial goes to as it advances: 311 after 310, then 500.
    tutorial.script = {311, 500};
    setTeams({record(0, 10, 400, 0, 5000)}, {soldier(50, 1)});
    startFight(3, 0);
    playMoves = false;
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
    stepFight();
    EXPECT_EQ(tutorial.advanced, std::vector<int>{310}) << "step 310 advances at once in the move phase";
    // The step is set by hand, so the test need not play through those in between; what matters is
    // that the fight ends while the tutorial stands at 500.
    tutorial.current = 500;
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusTutoOwnsEnd; }, kFrameBound));
    EXPECT_EQ(tutorial.advanced.back(), 500);
    EXPECT_EQ(handOvers, 0) << "the tutorial ends the battle itself";
    EXPECT_TRUE(GameData::getInstance()->fightRunning);
}

TEST_F(RoundTest, AnOpponentsSkillIndexOutsideItsListIsLoggedAndIgnored) {
    setTeams({record(0)}, {soldier(500, 10)});
    startFight(3, 1);
    for (const int index : {-1, 0, 3, 1 << 30}) {
        // Cleared for each index, so that the message found belongs to this call and not to an
        // earlier one.
        logs().clear();
        battle->oppSkillDataCome(index);
        EXPECT_TRUE(logs().mentions("oppSkillDataCome error " + std::to_string(index)));
        EXPECT_EQ(battle->enemyView()->getSkillToUse()->count(), 0u);
    }
}

TEST_F(RoundTest, TheJsonFormOfTheOpponentsRecordStartsTheWaitingPhase) {
    setTeams({record(0, 10, 60, 0, 900)}, {record(1, 10, 55, 0, 1000)});
    startFight(3, 1);
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusWaitingForOpponent; }, kFrameBound));
    Json::Value release;
    // Such a value announces a skill and is no round record, so the wait must go on.
    release["skillRelease"] = 2001;
    battle->oppPkDataCome(release);
    EXPECT_EQ(battle->getStatus(), kStatusWaitingForOpponent) << "a skill release starts nothing";
    Json::Value record;
    // The enemy's own view fills the record, so it describes just the fighter this peer is waiting
    // for.
    battle->enemyView()->getHero()->generateChangeDic(battle->enemyView(), record);
    battle->oppPkDataCome(record);
    EXPECT_EQ(battle->getStatus(), kStatusAttackPlayback);
    // No frame is stepped after the delivery, so the phase has to be read by hand before it can be
    // counted.
    readPhaseIfNew();
    EXPECT_EQ(phases.size(), 1u);
}
