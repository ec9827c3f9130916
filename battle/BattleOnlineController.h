#pragma once

#include <memory>

namespace model {
class PlayData;
}

// What the battle asks of the online PvP controller. The default is no match at all: mode 0, floor 0,
// no opponent ready, and every call does nothing. The controller hands the opponent's round records
// and skill indices to the battle layer (GameLayer::oppPkDataCome, GameLayer::oppSkillDataCome).
class BattleOnlineController {
public:
    virtual ~BattleOnlineController() = default;

    // 0 the tower, 1 guild PvP, 2 personal PvP, 3 room.
    virtual int getMatchMode() const { return 0; }
    virtual int getTowerFloor() const { return 0; }
    // The opponent has loaded the battle (the loading screen waits for it).
    virtual bool isOpponentReady() const { return false; }
    // This side has loaded the battle.
    virtual void sendIJoinGameSuccReq() {}
    // This side's round record, once per round.
    virtual void sendMyPkData(std::shared_ptr<model::PlayData> data) { (void)data; }
    // A round-release skill this side used during its move, by index in the fighter's skill list.
    virtual void sendSkill(int index) { (void)index; }
    // The opponent's record has not come within the wait.
    virtual void sendOppTimeOut() {}
    // Ends the match with the battle's result (1 won, -1 lost).
    virtual void FightShowFinish(int result) { (void)result; }
    // The player gives the fight up.
    virtual void QuitFromFight() {}

    // The controller in use (never null); null restores the default.
    static BattleOnlineController* current();
    static void install(BattleOnlineController* controller);
};
