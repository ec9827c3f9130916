#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainSceneHooks.h"
#include "battle/BattleOnlineController.h"
#include "battle/BattleTutorial.h"
#include "battle/BoardFighter.h"
#include "battle/GameLayer.h"
#include "data/AreaConfig.h"
#include "engine/base/Geometry.h"
#include "tests/support/BoardMoves.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenFixture.h"
#include "util/CustomerRandom.h"

class Hero;
namespace model {
class PlayData;
}

namespace testing_support {

// The online PvP controller with every call recorded and the records sent kept.
class ControllerRecorder : public BattleOnlineController {
public:
    int getMatchMode() const override { return matchMode; }
    int getTowerFloor() const override { return towerFloor; }
    bool isOpponentReady() const override { return opponentReady; }
    void sendIJoinGameSuccReq() override { calls.push_back("sendIJoinGameSuccReq"); }
    void sendMyPkData(std::shared_ptr<model::PlayData> data) override;
    void sendSkill(int index) override { calls.push_back("sendSkill(" + std::to_string(index) + ")"); }
    void sendOppTimeOut() override { calls.push_back("sendOppTimeOut"); }
    void FightShowFinish(int result) override {
        calls.push_back("FightShowFinish(" + std::to_string(result) + ")");
    }
    void QuitFromFight() override { calls.push_back("QuitFromFight"); }

    int matchMode = 2;
    int towerFloor = 0;
    bool opponentReady = true;
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<model::PlayData>> sent;
};

// The tutorial director in a test: its step and flags set by hand; each advance records the step it
// left and moves to the next scripted step (or the step + 1).
class TutorialStandIn : public BattleTutorial {
public:
    bool inTutorial() const override { return active; }
    int step() const override { return active ? current : 9999; }
    bool timerPaused() const override { return paused; }
    bool demonstration() const override { return demo; }
    void endDemonstration() override {
        demo = false;
        ++demonstrationsEnded;
    }
    void showNextStep() override;

    bool active = false;
    int current = 0;
    bool paused = false;
    bool demo = false;
    int demonstrationsEnded = 0;
    std::vector<int> script;    // the steps that follow, in order
    std::vector<int> advanced;  // the steps left by showNextStep
};

// A dialog the battle opened; its buttons call back as the real dialogs' do.
class BattleDialogStandIn : public engine::Node {
public:
    static BattleDialogStandIn* create(GameLayer* layer, const BattleDialogRequest& request);
    // Revive dialog: 1 revives, 0 refuses. Quit dialog: quitDialog(choice).
    void press(int choice);
    BattleDialogRequest request;
    GameLayer* layer = nullptr;
};

// The main scene as the fight session asks it: taking the battle down removes the battle layer.
class MainSceneStandIn : public MainSceneHooks {
public:
    void sessionTimeOut() override {}
    void playerDataNeedSync() override {}
    void systemMainTainning(const std::string&) override {}
    void enterMiniGame() override { ++entered; }
    void quitMiniGame() override;
    int entered = 0;
    int quit = 0;
    std::function<void()> onQuit;
};

// What one attack phase did, read right after it was computed.
struct PhaseReading {
    int balls[6] = {0, 0, 0, 0, 0, 0};  // the player's counts of kinds 1 to 5 and its combo
    int hpBefore[2] = {0, 0};           // player, enemy
    int hpAfter[2] = {0, 0};
    int shownChange[2] = {0, 0};  // signed sum of the tree's HP changes on each fighter
    uint32_t seed = 0;
    int dodgeMask[2] = {0, 0};
    int criticalMask[2] = {0, 0};
    bool playerFirst = true;
};

// The player's fighter as the board sees it, recording what the board does to it.
class FakeFighter : public BoardFighter {
public:
    int ballDisAddEffect() const override { return doubled ? 2 : 1; }
    float ballDisTime(int) const override { return disTime; }
    int getTypeBall() const override { return forcedKind; }
    void changeBallNum(int kind, int amount) override {
        if (kind >= 0 && kind < 7) counts[kind] += amount;
    }
    int ballNum(int kind) const override { return kind >= 0 && kind < 7 ? counts[kind] : 0; }
    // Two SP for every three combos.
    int spGet(int combo) const override { return combo * 2 / 3; }
    std::vector<BoardShapeSkill*> skillsWaitingForShape() override { return waiting; }

    bool doubled = false;
    float disTime = 0.3f;
    int forcedKind = 0;
    int counts[7] = {0, 0, 0, 0, 0, 0, 0};
    std::vector<BoardShapeSkill*> waiting;
};

// The battle layer with its HUD calls recorded.
class RecordingBattle : public GameLayer {
public:
    void showCombomAni(int index, bool doubled, const engine::Point& at) override {
        combos.emplace_back(index, doubled);
        GameLayer::showCombomAni(index, doubled, at);
    }
    void spChange(int amount, HeroViewController* fighter, int op) override {
        spGains.push_back(amount);
        GameLayer::spChange(amount, fighter, op);
    }
    void updateSingleSkillIcon(BoardShapeSkill* skill) override {
        refreshedIcons.push_back(skill);
        GameLayer::updateSingleSkillIcon(skill);
    }
    std::vector<std::pair<int, bool>> combos;
    std::vector<int> spGains;
    std::vector<BoardShapeSkill*> refreshedIcons;
};

// One side of an online fight, parked while the other side runs: its battle layer, generator,
// controller, its part of the game state and its readers.
struct BattlePeer {
    engine::Retained<RecordingBattle> layer;
    engine::Retained<CustomerRandom> random;
    ControllerRecorder controller;
    // The game state's fight fields while parked (the team arrays retained).
    bool fightRunning = false;
    engine::Layer* battleLayer = nullptr;
    engine::Array* ownFighters = nullptr;
    engine::Array* enemyFighters = nullptr;
    std::string gameLog, gameDetail;
    int fightResult = 0;
    // The fixture's readers while parked.
    std::vector<int> statuses;
    std::string fightLog, fightDetail;
    std::vector<PhaseReading> phases;
    int handOvers = 0;
    const void* lastRoot = nullptr;
    int hpSeen[2] = {0, 0};
    int movesRound = -1;
    int movesMade = 0;
};

// A battle on the screen harness: the fight running in chapter mode, the built package, the battle
// layer made in the scene with a seeded generator and the fake fighter, the board written and read
// as rows of text (row 4 first), drags from cell to cell through the touch dispatcher.
//
// Cells: '1' to '5' plain balls, 'a' to 'e' iced balls of kinds 1 to 5, 'A' to 'E' black balls of
// kinds 1 to 5, '#' a block (kind 6), '.' no ball (it waits in the recycled-ball list).
class BattleFixture : public ScreenFixture {
public:
    static constexpr int kBattlePriority = -1201000;

protected:
    BattleFixture() = default;
    explicit BattleFixture(Options options) : ScreenFixture(options) {}
    void SetUp() override;
    void TearDown() override;

public:
    // A chapter row from JSON with that "blocks" text, made the current chapter.
    ChapterConfig* useChapterBlocks(const std::string& blocks);
    // The battle layer built with a generator of that seed, in the scene.
    RecordingBattle* makeBattle(uint32_t seed);
    // Removes the battle from the scene.
    void dropBattle();
    // The initial drop played out, then the move phase with time left.
    void dropIn(float moveTime = 30.0f);
    // The frame length of drags, drops and waits.
    double frameDt = kFrame;
    // Writes the board; every ball ends still and visible in its cell.
    void setBoard(const std::vector<std::string>& rows);
    std::vector<std::string> boardRows() const;

    static engine::Point cellCentre(int column, int row);
    // Down on the first cell, through every later one (a few frames each, so flights end), up on the
    // last.
    void drag(const std::vector<std::pair<int, int>>& cells, bool lift = true);
    // Frames until the layer's status is `status`, at most `maxFrames`; false when it never was.
    bool stepUntilStatus(int status, int maxFrames);
    // Every status seen after each frame, repeats dropped, until `status` or `maxFrames`.
    std::vector<int> statusesUntil(int status, int maxFrames);
    // Names of the effects played since set-up.
    std::vector<std::string> effectsPlayed() const;
    // Draws made on the battle generator since the seed it was given (-1 beyond 1,000,000).
    int drawsMade() const;

    // --- whole battles ---
    // A record made through its setters: side, level, attacks, defence, HP and SP.
    static Hero* record(int side, int level = 10, float attack = 100.0f, float defence = 0.0f, int hp = 1000,
                        int sp = 100);
    // Both teams of the game state (retained for it, as the fight session keeps them).
    void setTeams(const std::vector<Hero*>& own, const std::vector<Hero*>& enemy);
    // The battle layer of a whole fight in that mode, built with a generator of that seed, its fighters
    // taken from the teams; the controller, tutorial, dialog and main-scene recorders installed.
    RecordingBattle* startFight(uint32_t seed, int mode = 0);
    // An adjacent swap of two movable balls that makes a line of three, the first in board order.
    bool findSwap(std::pair<int, int>& from, std::pair<int, int>& to) const;
    // One frame of the fight, with the readers below brought up to date.
    void stepFight();
    // Frames until the battle hands over (the game state's fight ends) or `maxFrames`; in every move
    // phase with time left a swap found on the board is dragged. False when it never handed over.
    bool playToEnd(int maxFrames);
    // The same until `done` holds (checked before every frame); false when it never did.
    bool playUntil(const std::function<bool()>& done, int maxFrames);

    // --- two peers of an online fight, run in turns in one process ---
    // A new peer in fight mode 1 with its teams and seed, made the running one.
    BattlePeer& addPeer(uint32_t seed, const std::vector<Hero*>& own, const std::vector<Hero*>& enemy);
    // Parks the running peer (its layer leaves the scene, so it stands still) and runs this one.
    void usePeer(BattlePeer& peer);
    // A record as the other peer receives it: encoded and decoded by the PvP codec.
    static std::shared_ptr<model::PlayData> overTheWire(const std::shared_ptr<model::PlayData>& record);
    // Hands the record to the peer's battle (as its controller would), then reads a phase it started.
    void deliver(BattlePeer& to, const std::shared_ptr<model::PlayData>& record);
    // The choice pressed on a revive dialog when it opens (-1 leaves it open).
    int reviveChoice = 0;
    // Drags in the move phase (off: the timer runs out with the board untouched), at most this many a
    // round, so the same seed plays the same moves at any frame rate.
    bool playMoves = true;
    int movesPerRound = 1;
    // The last dialog opened, or null.
    BattleDialogStandIn* lastDialog() const;

    // Readers, kept across the hand-over (which clears the game state's log).
    std::vector<int> statuses;  // every status after a frame, repeats dropped
    std::string fightLog;
    std::string fightDetail;
    std::vector<PhaseReading> phases;
    std::vector<engine::Retained<BattleDialogStandIn>> dialogs;
    ControllerRecorder controller;
    TutorialStandIn tutorial;
    MainSceneStandIn mainScene;
    MessageRecorder messages;
    int handOvers = 0;
    int framesPlayed = 0;

    RecordingBattle* battle = nullptr;
    CustomerRandom* random = nullptr;
    FakeFighter fighter;
    uint32_t seedGiven = 0;

    // The phase just computed (its tree still queued) is read once; tests call it after delivering
    // a record that started a phase between frames.
    void readPhaseIfNew();

private:
    RecordingBattle* buildBattle(CustomerRandom* generator, int mode, ControllerRecorder* online);
    void parkPeer(BattlePeer& peer);
    void noteHp();
    std::vector<std::unique_ptr<BattlePeer>> peers_;
    BattlePeer* activePeer_ = nullptr;
    int hpSeen_[2] = {0, 0};
    int movesRound_ = -1;
    int movesMade_ = 0;
    const void* lastRoot_ = nullptr;
};

}  // namespace testing_support
