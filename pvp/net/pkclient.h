#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pvp/model/PlayData.h"
#include "pvp/model/Player.h"
#include "pvp/model/Skills.h"

class QFNetClient;
class QFTimer;

// One online PvP match over a QFNetClient: registration, the opponent, ready, skill sets, start,
// skill uses, round data and the result, with a heartbeat, one "Timeout" resend per silence and
// retried sends while the link is re-made. Every count is in ticks of its one-second timer.
//
// Match states: 0 idle, 1 registered, 2 opponent requested, 3 opponent found, 4 opponent ready,
// 5 skill sets exchanged, 6 started, 7 own round data sent first, 8 the opponent's came first,
// 9 ended. Observers get the state. The owner may delete the client from inside any of them.
class pkclient {
public:
    static constexpr int kHeartbeatId = 5312;
    static constexpr int kTimeoutId = 3245;
    static constexpr int kRetryId = 0;

    pkclient(const std::string& key, const std::string& host, int port);
    virtual ~pkclient();

    pkclient(const pkclient&) = delete;
    pkclient& operator=(const pkclient&) = delete;

    // Assigned by the owner: the opponent left ("End"), the server ended the match ("Over").
    std::function<void(int)> onEnd;
    std::function<void(int)> onOver;

    void setNetworkErrorObserver(std::function<void(int)> observer);
    void setOnTimeoutObserver(std::function<void(int)> observer);
    void setOnReadyObserver(std::function<void(int)> observer);
    // (state, skill)
    void setOnSkillObserver(std::function<void(int, int)> observer);
    // These three keep the function only before their step (state 5, 6 and 8); from that step on it
    // is called once, one tick later, with the state of that moment, and not kept.
    void setOnSkillsObserver(std::function<void(int)> observer);
    void setOnStartObserver(std::function<void(int)> observer);
    void setOnPlayDataObserver(std::function<void(int)> observer);

    // Connects (the first attempt ends inside the call) and starts the timer; a started client
    // that is not connected restarts.
    void start();
    // Stops the link and the timer (every timer item goes); state 0.
    void stop();
    bool isStart() const { return started_; }
    // A new snapshot is registered at once when connected, otherwise on the next connect.
    void setPlayer(std::shared_ptr<model::Player> player);

    // Asks for an opponent under the match key ("Opp"); retried every 3 ticks while not connected.
    // secondKey may be null.
    void startPK(const char* matchKey, const char* secondKey, bool tower);
    void sendReady();
    void sendSkills(std::shared_ptr<model::Skills> skills);
    void sendStart();
    void sendSkill(int skill);
    void sendPlayData(std::shared_ptr<model::PlayData> data);
    void sendWin();
    // Leaves the match (state 9), sending "End" first when asked; its retries and time-out go.
    void endPK(bool sendEnd);

    // Arms the wait for the opponent (one "Timeout" resend, then the time-out observer).
    void timeout(int ticks);
    void clearTimeout();

    std::shared_ptr<model::Player> getOpp() const { return opp_; }
    std::shared_ptr<model::Skills> getOppSkillsData() const { return oppSkills_; }
    std::shared_ptr<model::PlayData> getOppPlayData() const { return oppPlayData_; }

    int getState() const { return state_; }
    QFNetClient* getNetClient() const { return netClient_; }
    QFTimer* getTimer() const { return timer_; }

private:
    using Token = std::weak_ptr<char>;

    bool connected() const;
    // A function that does nothing once this client is gone.
    template <class F>
    auto guarded(F function);
    // A one-shot retry, void once the match it belongs to has ended.
    template <class F>
    void retry(int ticks, F function);
    // Sends through the net client; false when it failed or this client is gone meanwhile.
    bool sendCommand(const std::string& command, std::shared_ptr<model::GameObject> payload, bool* gone);
    // A command the opponent answers: sent with a wait for the answer, retried while not connected.
    void sendAwaited(const char* command, std::shared_ptr<model::GameObject> payload, int answeredState, int wait,
                     int retryTicks);
    void startMatch(const std::string& matchKey, const std::string& secondKey, bool tower);
    void registerHandlers();
    void onTimeoutFired(int ticks);
    // Stores the observer below `state`, or calls it once, one tick later.
    void setLateObserver(std::function<void(int)>& slot, std::function<void(int)> observer, int state);

    // The opponent's step: the new state, the wait for it over, then the observer.
    void advance(int to, const std::function<void(int)>& observer, int reported);
    void onOpp(std::shared_ptr<model::GameObject> payload);
    void onReady();
    void onSkills(std::shared_ptr<model::GameObject> payload);
    void onStart();
    void onSkill(std::shared_ptr<model::GameObject> payload);
    void onPlayData(std::shared_ptr<model::GameObject> payload);
    void onEndOrOver(bool over);

    QFNetClient* netClient_ = nullptr;
    QFTimer* timer_ = nullptr;
    bool started_ = false;
    std::shared_ptr<model::Player> player_;
    std::shared_ptr<model::Player> opp_;
    std::shared_ptr<model::PlayData> oppPlayData_;
    std::shared_ptr<model::Skills> oppSkills_;
    int state_ = 0;
    int timeoutRetries_ = 0;
    std::function<void(int)> networkErrorObserver_;
    std::function<void(int)> timeoutObserver_;
    std::function<void(int)> readyObserver_;
    std::function<void(int)> skillsObserver_;
    std::function<void(int)> startObserver_;
    std::function<void(int, int)> skillObserver_;
    std::function<void(int)> playDataObserver_;
    // Raised by endPK: retries armed for an earlier match do nothing.
    unsigned generation_ = 0;
    // Expires with this client; every function handed to the net client or the timer checks it.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
