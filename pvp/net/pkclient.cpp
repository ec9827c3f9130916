/*
 * Plays one match as a state machine driven from two sides: the handlers of the opponent's
 * commands and the owner's send calls. start() hooks up the link, startMatch() registers the
 * handlers and asks for an opponent, and the handlers then raise state_ step by step until endPK()
 * sets 9. Awaited sends made while the link is down are put back on the timer, and one time-out
 * watches for the answers. Observers may delete the client, so a weak token is checked before
 * members are touched again.
 */
#include "pvp/net/pkclient.h"

#include <utility>

#include "pvp/model/MethodOpts.h"
#include "pvp/net/QFNetClient.h"
#include "util/QFTimer.h"

namespace {

// endPK() clears exactly these names, so a command added in registerHandlers() must be listed here
// too, or its handler outlives the match.
const char* const kMatchCommands[] = {"Opp", "Ready", "Skills", "Start", "End", "Over", "Skill", "PlayData"};

constexpr int kHeartbeatTicks = 10;
// The wait runs twice, before and after the "Timeout" resend, so on a live link an unanswered
// "Ready" ends after 20 ticks and the steps that use 30 end after 60.
constexpr int kReadyWait = 10;
constexpr int kStepWait = 30;
constexpr int kSlowRetry = 3;  // "Ready" and the match request
constexpr int kFastRetry = 1;

// Observers are called through a copy as the last thing a handler does: the owner may delete the
// client, and the function with it, from inside the call.
void notify(std::function<void(int)> observer, int state) {
    if (observer) observer(state);
}

}  // namespace

pkclient::pkclient(const std::string& key, const std::string& host, int port)
    : netClient_(new QFNetClient(key, host, port)), timer_(QFTimer::create(1.0f)) {
    timer_->retain();
}

pkclient::~pkclient() {
    // Functions already collected by a tick in progress see the token gone.
    alive_.reset();
    netClient_->stop();
    netClient_->release();
    timer_->stop();
    timer_->release();
}

// The wrapper holds the token weakly, so it does not keep the client alive. The return type is
// deduced, so this definition must stay above its first use.
template <class F>
auto pkclient::guarded(F function) {
    return [token = Token(alive_), function = std::move(function)](auto&&... args) {
        if (token.expired()) return;
        function(std::forward<decltype(args)>(args)...);
    };
}

template <class F>
void pkclient::retry(int ticks, F function) {
    // The number is copied when the retry is armed: armed at 4, it does nothing once endPK() has
    // made it 5.
    const unsigned generation = generation_;
    timer_->timer(guarded([this, generation, function = std::move(function)] {
                      if (generation == generation_) function();
                  }),
                  ticks, 1, kRetryId);
}

bool pkclient::connected() const {
    return netClient_->getState() == QFNetClient::CONNECTED;
}

bool pkclient::sendCommand(const std::string& command, std::shared_ptr<model::GameObject> payload, bool* gone) {
    // A failed send may post "NETWORKERROR", whose observer may delete this client.
    const Token token(alive_);
    // After this call `this` may be gone. Only the local token can tell, and callers must look at
    // *gone before touching a member.
    const bool sent = netClient_->send(command, std::move(payload));
    *gone = token.expired();
    return sent && !*gone;
}

// ---- observers ----

void pkclient::setNetworkErrorObserver(std::function<void(int)> observer) {
    networkErrorObserver_ = std::move(observer);
}

void pkclient::setOnTimeoutObserver(std::function<void(int)> observer) {
    timeoutObserver_ = std::move(observer);
}

void pkclient::setOnReadyObserver(std::function<void(int)> observer) {
    readyObserver_ = std::move(observer);
}

void pkclient::setOnSkillObserver(std::function<void(int, int)> observer) {
    skillObserver_ = std::move(observer);
}

void pkclient::setOnSkillsObserver(std::function<void(int)> observer) {
    setLateObserver(skillsObserver_, std::move(observer), 5);
}

void pkclient::setOnStartObserver(std::function<void(int)> observer) {
    setLateObserver(startObserver_, std::move(observer), 6);
}

void pkclient::setOnPlayDataObserver(std::function<void(int)> observer) {
    setLateObserver(playDataObserver_, std::move(observer), 8);
}

void pkclient::setLateObserver(std::function<void(int)>& slot, std::function<void(int)> observer, int state) {
    // A start observer set in state 4 is stored. State 9 counts as passed, so one set after a
    // match has ended is called once and not stored for the next.
    if (state_ < state) {
        slot = std::move(observer);
        return;
    }
    // The step has passed: the owner hears of it once, with the state when the call is made.
    timer_->timer(guarded([this, observer = std::move(observer)] { notify(observer, state_); }), 1, 1, kRetryId);
}

// ---- lifecycle ----

void pkclient::start() {
    if (started_ && !connected()) stop();
    if (started_) return;
    state_ = 0;
    netClient_->removeNetworkErrorObserver(-1);
    netClient_->addNetworkErrorObserver(guarded([this](int) {
        // Read before stop() sets it to 0, so the observer learns how far the match had come.
        const int state = state_;
        stop();
        notify(networkErrorObserver_, state);
    }));
    netClient_->removeConnectedObserver(-1);
    netClient_->addConnectedObserver(guarded([this](int) {
        // Runs on every reconnect as well: in state 6 the player is registered again and the state
        // stays 6.
        if (!player_) return;
        bool gone = false;
        sendCommand("Register", player_, &gone);
        if (!gone && state_ == 0) state_ = 1;
    }));
    timer_->remove(kHeartbeatId);
    timer_->timer(guarded([this] {
                      bool gone = false;
                      if (connected()) sendCommand("HeartBeat", nullptr, &gone);
                  }),
                  kHeartbeatTicks, 0, kHeartbeatId);
    // The first connect can run observers inside this call, so the members below are touched only
    // if the client still exists.
    const Token token(alive_);
    netClient_->start();
    if (token.expired()) return;
    timer_->start();
    started_ = true;
}

void pkclient::stop() {
    if (started_) {
        netClient_->stop();
        timer_->stop();
        started_ = false;
    }
    state_ = 0;
}

void pkclient::setPlayer(std::shared_ptr<model::Player> player) {
    // Compares pointers: a snapshot changed in place is not sent again, so pass a new object.
    if (player == player_) return;
    player_ = std::move(player);
    if (!connected()) return;
    bool gone = false;
    sendCommand("Register", player_, &gone);
    if (!gone && state_ == 0) state_ = 1;
}

// ---- the match ----

void pkclient::startPK(const char* matchKey, const char* secondKey, bool tower) {
    // Copies: a retry may fire long after the caller's texts are gone.
    startMatch(matchKey ? matchKey : "", secondKey ? secondKey : "", tower);
}

void pkclient::startMatch(const std::string& matchKey, const std::string& secondKey, bool tower) {
    if (!connected()) {
        retry(kSlowRetry, [this, matchKey, secondKey, tower] { startMatch(matchKey, secondKey, tower); });
        return;
    }
    // Comes before the state and the handlers are set, because it removes handlers, voids older
    // retries and leaves state 9.
    endPK(false);
    state_ = 1;
    registerHandlers();
    auto opts = std::make_shared<model::MethodOpts>();
    opts->setIntopt(tower ? 1 : 0);
    opts->setStropt(matchKey);
    opts->setStropt1(secondKey);
    bool gone = false;
    // Unlike the later steps, this send arms no time-out, so state 2 can last as long as no
    // opponent is found.
    sendCommand("Opp", opts, &gone);
    if (!gone) state_ = 2;
}

void pkclient::registerHandlers() {
    using Payload = std::shared_ptr<model::GameObject>;
    auto add = [this](const char* command, auto handler) {
        netClient_->addCommandObserver(command, guarded([this, handler](int, Payload payload) {
                                           // Any of these commands, even one its handler then
                                           // ignores, gives the next silence a fresh "Timeout"
                                           // resend.
                                           timeoutRetries_ = 0;
                                           handler(std::move(payload));
                                       }));
    };
    add("Opp", [this](Payload payload) { onOpp(std::move(payload)); });
    add("Ready", [this](Payload) { onReady(); });
    add("Skills", [this](Payload payload) { onSkills(std::move(payload)); });
    add("Start", [this](Payload) { onStart(); });
    add("End", [this](Payload) { onEndOrOver(false); });
    add("Over", [this](Payload) { onEndOrOver(true); });
    add("Skill", [this](Payload payload) { onSkill(std::move(payload)); });
    add("PlayData", [this](Payload payload) { onPlayData(std::move(payload)); });
}

void pkclient::onOpp(std::shared_ptr<model::GameObject> payload) {
    auto opponent = std::dynamic_pointer_cast<model::Player>(payload);
    if (!opponent || (state_ != 1 && state_ != 2)) return;
    state_ = 3;
    opp_ = std::move(opponent);
    sendReady();
}

// Observers get the state being left: the opponent's "Ready" moves 3 to 4 and reports 3. The old
// wait is cleared first, because the observer may send the next step at once and arm a new one.
void pkclient::advance(int to, const std::function<void(int)>& observer, int reported) {
    state_ = to;
    clearTimeout();
    notify(observer, reported);
}

void pkclient::onReady() {
    if (state_ == 3) advance(4, readyObserver_, 3);
}

void pkclient::onSkills(std::shared_ptr<model::GameObject> payload) {
    auto skills = std::dynamic_pointer_cast<model::Skills>(payload);
    if (!skills || state_ != 4) return;
    oppSkills_ = std::move(skills);
    advance(5, skillsObserver_, 4);
}

void pkclient::onStart() {
    if (state_ == 5) advance(6, startObserver_, 5);
}

void pkclient::onSkill(std::shared_ptr<model::GameObject> payload) {
    auto opts = std::dynamic_pointer_cast<model::MethodOpts>(payload);
    if (!opts || state_ != 6 || !skillObserver_) return;
    std::function<void(int, int)> observer = skillObserver_;
    observer(6, opts->getIntopt());
}

void pkclient::onPlayData(std::shared_ptr<model::GameObject> payload) {
    auto data = std::dynamic_pointer_cast<model::PlayData>(payload);
    if (!data) return;
    // If the opponent's data comes first, the match goes from 6 to 8 and ends when sendPlayData()
    // runs; if ours went first, it goes from 6 to 7 and ends here.
    if (state_ == 6) {
        oppPlayData_ = std::move(data);
        advance(8, playDataObserver_, 6);
    } else if (state_ == 7) {
        endPK(false);
        clearTimeout();
        oppPlayData_ = std::move(data);
        notify(playDataObserver_, 7);
    }
}

void pkclient::onEndOrOver(bool over) {
    std::function<void(int)> observer = over ? onOver : onEnd;
    // In states 0 to 2 there is no opponent yet. With no function assigned the command is dropped
    // and the state stays as it is.
    if (state_ <= 2 || !observer) return;
    const int state = state_;
    clearTimeout();
    endPK(false);
    observer(state);
}

void pkclient::sendAwaited(const char* command, std::shared_ptr<model::GameObject> payload, int answeredState,
                           int wait, int retryTicks) {
    if (!connected()) {
        // The retry keeps `command` as a bare pointer, so callers must pass a string literal or
        // text that lives as long.
        retry(retryTicks, [=] { sendAwaited(command, payload, answeredState, wait, retryTicks); });
        return;
    }
    bool gone = false;
    sendCommand(command, payload, &gone);
    // In `answeredState` the opponent's answer is already here: nothing to wait for.
    if (!gone && state_ != answeredState) timeout(wait);
}

void pkclient::sendReady() {
    sendAwaited("Ready", nullptr, 4, kReadyWait, kSlowRetry);
}

void pkclient::sendSkills(std::shared_ptr<model::Skills> skills) {
    sendAwaited("Skills", std::move(skills), 5, kStepWait, kFastRetry);
}

void pkclient::sendStart() {
    sendAwaited("Start", nullptr, 6, kStepWait, kFastRetry);
}

void pkclient::sendSkill(int skill) {
    if (!connected()) {
        retry(kFastRetry, [this, skill] { sendSkill(skill); });
        return;
    }
    auto opts = std::make_shared<model::MethodOpts>();
    opts->setIntopt(skill);
    bool gone = false;
    sendCommand("Skill", opts, &gone);
}

void pkclient::sendPlayData(std::shared_ptr<model::PlayData> data) {
    if (!connected()) {
        retry(kFastRetry, [this, data] { sendPlayData(data); });
        return;
    }
    bool gone = false;
    sendCommand("PlayData", data, &gone);
    if (gone) return;
    if (state_ == 8) {
        endPK(false);
    } else {
        timeout(kStepWait);
        state_ = 7;
    }
}

void pkclient::sendWin() {
    bool gone = false;
    // Dropped, not retried, while the link is down.
    if (connected()) sendCommand("Win", nullptr, &gone);
}

void pkclient::endPK(bool sendEnd) {
    for (const char* command : kMatchCommands) netClient_->removeCommandObserver(command, -1);
    // A cancelled match leaves nothing armed behind it: no retry sends into the next match and no
    // time-out ends it.
    clearTimeout();
    ++generation_;
    // State 9 is set last so that this test still sees the old state; a second endPK(true) sends
    // no second "End".
    if (sendEnd && state_ != 9 && connected()) {
        bool gone = false;
        sendCommand("End", nullptr, &gone);
        if (gone) return;
    }
    state_ = 9;
}

void pkclient::timeout(int ticks) {
    timer_->remove(kTimeoutId);
    timer_->timer(guarded([this, ticks] { onTimeoutFired(ticks); }), ticks, 1, kTimeoutId);
}

// The first silence sends "Timeout" and waits the same number of ticks again; the second ends the
// match. A lost link stops the client instead and goes to the network error observer.
void pkclient::onTimeoutFired(int ticks) {
    const int state = state_;
    if (!connected()) {
        stop();
        notify(networkErrorObserver_, state);
        return;
    }
    if (timeoutRetries_ == 0) {
        bool gone = false;
        sendCommand("Timeout", nullptr, &gone);
        if (gone) return;
        timeout(ticks);
        timeoutRetries_ = 1;
        return;
    }
    endPK(false);
    notify(timeoutObserver_, state);
}

void pkclient::clearTimeout() {
    // Leaves timeoutRetries_ as it is; only an incoming match command sets it back to 0.
    timer_->remove(kTimeoutId);
}
