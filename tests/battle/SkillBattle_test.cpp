/*
 * Plays whole battles in which both sides use skills and checks that they repeat exactly and
 * release what they made. playOneBattle sets up the teams, seeds the random numbers, plays to the
 * end and returns a text of logs, boards and sounds. One test starts the test program twice as a
 * separate process, where a helper test that is otherwise skipped writes that text to a file, and
 * compares the two texts. The other plays three battles in this process and compares object
 * counts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "data/Player.h"
#include "data/Skill.h"
#include "engine/base/Random.h"
#include "engine/platform/AudioEngine.h"
#include "tests/battle/SkillFixture.h"

namespace battle_test {
namespace {

// Being set is what turns the helper test on, and its value is the file the helper writes to.
constexpr const char* kOutputVariable = "RILO_SKILL_BATTLE_OUT";

class SkillBattle : public SkillFixture {
public:
    // A whole chapter battle in which both sides queue skills every round: the player's by automatic
    // release (an extra hit, a ball change in the move phase, special type 1), the enemy's by its
    // rate of 100 (special type 4 on the player's board). Returns what it played.
    std::string playOneBattle() {
        rows_ = {row(2001, {"1120"}, {"0.5,0"}, {"42"}), row(2002, {"1901"}, {"0.8,0"}, {"41"}),
                 row(2003, {"1512"}, {"3,0"}, {"0"}), row(2005, {"2904"}, {"2,0"}, {"20"})};
        // Clears the battle and views left by an earlier run, since one test calls this three
        // times on the same fixture.
        dropBattle();
        playerView.reset();
        enemyView.reset();
        loadTables("\"SkillConfig\": [" + skillRows() + "], \"SystemConfig\": [{\"gid\": 1}]");
        dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer)->skillIsAuto = 0;
        std::vector<Hero*> enemies;
        for (int i = 0; i < 3; ++i) {
            Hero* soldier = fighterRecord(1, 900, "var/animation/soldier/ani/2001", {2005});
            soldier->setGid(20 + i);
            for (engine::Object* object : *soldier->getSkillList()) dynamic_cast<Skill*>(object)->rate = 100;
            enemies.push_back(soldier);
        }
        Hero* own = fighterRecord(0, 3000, ownAni, {2001, 2002, 2003});
        setTeams({own}, enemies);
        // Seeded before the fight starts, so draws made while starting it repeat too.
        engine::Random::shared().seed(99);
        startFight(77);
        // This text lacks "ended 1", so the tests that look for those words fail.
        if (!stepUntilStatus(kStatusMove, 900)) return "never reached the move phase";
        battle->spChange(100, battle->playerView(), kOptAdd);
        int statuses = 0;
        std::map<const HeroViewController*, int> statusSeen;
        std::vector<std::string> boards;
        int lastRound = -1;
        const bool ended = playUntil(
            [&] {
                if (handOvers > 0) return true;
                for (HeroViewController* view : {battle->playerView(), battle->enemyView()}) {
                    if (!view) continue;
                    // The call list is cumulative, so only the growth since the last look is
                    // added: counts of 2 and then 5 add 2 and 3. A new view starts from 0, and a
                    // count that falls adds nothing.
                    const int shown = static_cast<int>(std::count(
                        view->animationCalls().begin(), view->animationCalls().end(), "showSkillStatusAni"));
                    int& seen = statusSeen[view];
                    statuses += std::max(shown - seen, 0);
                    seen = std::max(seen, shown);
                }
                // Takes the board once per round, the first included because lastRound starts at
                // -1.
                if (battle->roundCounter() != lastRound) {
                    lastRound = battle->roundCounter();
                    std::string rows;
                    for (const std::string& line : boardRows()) rows += line + "/";
                    boards.push_back(rows);
                }
                return false;
            },
            20000);
        std::ostringstream out;
        // A bool prints as 1 or 0. The tests below search for "ended 1" and "statuses 0", so these
        // labels and those searches must change together.
        out << "ended " << ended << "\nstatuses " << statuses << "\nlog " << fightLog << "\ndetail "
            << fightDetail << "\n";
        for (const std::string& board : boards) out << "board " << board << "\n";
        for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().log())
            out << "audio " << event.call << " " << event.name << "\n";
        return out.str();
    }
};

// Runs in a second process started by the test below; writes what its battle played.
TEST_F(SkillBattle, OneBattleWrittenForAnotherProcess) {
    const char* path = std::getenv(kOutputVariable);
    if (!path) GTEST_SKIP() << "helper of TheSameSeedsPlayABattleWithSkillsTheSameWay";
    std::ofstream(path) << playOneBattle();
}

std::string runHelper(const std::string& path) {
    // The process id is spelled out because /proc/self/exe, resolved inside the shell that
    // std::system starts, would lead to the shell and not to this program. The filter keeps the
    // child to the helper test, so it does not start further children.
    const std::string command =
        std::string(kOutputVariable) + "=" + path + " /proc/" + std::to_string(getpid()) +
        "/exe --gtest_filter=SkillBattle.OneBattleWrittenForAnotherProcess >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SkillBattle, TheSameSeedsPlayABattleWithSkillsTheSameWay) {
    // Each run in a fresh process: the same clock start, battle seed, moves and engine::Random seed.
    const std::string first = runHelper(data.file("first.txt"));
    const std::string second = runHelper(data.file("second.txt"));
    // Two failed runs would both be empty and so compare equal.
    ASSERT_FALSE(first.empty()) << "the helper battle did not run";
    EXPECT_NE(first.find("ended 1"), std::string::npos) << first.substr(0, 200);
    EXPECT_EQ(first.find("statuses 0\n"), std::string::npos) << "special types acted";
    EXPECT_NE(first.find("changeColor.mp3"), std::string::npos) << "the ball change acted";
    EXPECT_EQ(first, second);
}

TEST_F(SkillBattle, RepeatedBattlesWithSkillsLeaveNoObjectBehind) {
    std::vector<long> alive;
    for (int run = 0; run < 3; ++run) {
        EXPECT_NE(playOneBattle().find("ended 1"), std::string::npos) << run;
        playerView.reset();
        enemyView.reset();
        dropBattle();
        // Frames and a pool drain come before the count, so objects whose release is put off are
        // gone by then.
        step(2);
        drainPool();
        alive.push_back(objectsCreatedSinceSetUp());
    }
    // The first battle fills the caches; later ones add nothing.
    EXPECT_EQ(alive[2], alive[1]);
}

}  // namespace
}  // namespace battle_test
