#pragma once

#include <string>
#include <vector>

class GameLayer;
namespace orn {
class OrnASObject;
}

namespace rilo_host {

// The automatic player of `--scene fight`: on the game booted as usual it confirms the starting hero
// when the data directory has no player, starts the chapter fight once the game is entered, makes in
// every move phase the drag the board planner rates best (the move hint's path when the planner finds
// no line), refuses a revive, and reports the rounds, the completion request and the result. It touches the game only through the touch dispatcher and
// GameData's fight call.
class FightScene {
public:
    // areaId -1: the sample's first area.
    FightScene(int areaId, int chapterIndex) : areaId_(areaId), chapterIndex_(chapterIndex) {}

    // Once after every frame that ran.
    void afterFrame(long frame);
    // The fight already started: one frame of play (moves, a refused revive, the rounds read); true
    // once the result screen is shown. The script's `battle` step calls it alone.
    bool playBattle(long frame);
    // Every request the gateway sends.
    void onRequest(const std::string& action, orn::OrnASObject* arguments);
    // True on the frame after the result screen opened.
    bool finished() const { return finished_; }
    bool hasResult() const { return resultFrame_ > 0; }
    // What the scene printed, in order.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    void print(const std::string& line);
    void confirmStartingHero();
    void startFight();
    void play(long frame);
    void readRounds();
    // The cells of the next drag, picked cell first; fewer than two: no drag now.
    static std::vector<std::pair<int, int>> chooseDrag(const GameLayer& battle);

    int areaId_;
    int chapterIndex_;
    bool heroConfirmed_ = false;
    bool fightStarted_ = false;
    bool finished_ = false;
    long enteredFrame_ = 0;
    long resultFrame_ = 0;
    // The drag in progress: its touch, the cells still to enter and the frame of the next step.
    int touchId_ = 0;
    std::vector<std::pair<int, int>> path_;
    std::size_t nextCell_ = 0;
    long nextStepFrame_ = 0;
    long nextPlanFrame_ = 0;
    int drags_ = 0;
    std::size_t logRead_ = 0;
    int rounds_ = 0;
    bool reviveRefused_ = false;
    std::vector<std::string> lines_;
};

}  // namespace rilo_host
