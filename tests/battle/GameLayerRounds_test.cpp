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
    for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().log())
        out.push_back(event.call + ":" + event.name);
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
