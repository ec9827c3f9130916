#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostBridge.h"

// The desktop stand-in for the phone host's Java side: records every call in order and answers from a
// script. A method the script does not list counts as missing, as on a host that lacks it.
//
// Script text, one entry a line ('#' starts a comment):
//   method NAME [REPLY]    the method exists; REPLY answers "isWifi" (a number) or is ignored
//   opt CODE REPLY...      "thirdpartOpt" exists and answers REPLY (the rest of the line) for CODE;
//                          codes without an entry answer ""
class FakeHostBridge : public HostBridge {
public:
    struct Call {
        std::string method;
        std::string signature;
        std::vector<std::string> arguments;
    };

    // Every method present: "isWifi" answers 1 and every thirdpartOpt code "".
    static std::shared_ptr<FakeHostBridge> withAllMethods();

    // Adds the entries of a script; false (and nothing added) when a line cannot be read.
    bool loadScript(const std::string& script, std::string* error = nullptr);
    void addMethod(const std::string& name, const std::string& reply = std::string());
    void removeMethod(const std::string& name);
    void setOptReply(int code, const std::string& reply);

    std::vector<Call> calls() const;
    // Calls of one method, in order.
    std::vector<Call> callsOf(const std::string& method) const;
    void clearCalls();

    // Runs `task` on a thread of the fake host's own (as the phone delivers native callbacks) and
    // waits for it to finish.
    void runOnHostThread(const std::function<void()>& task);

    // HostBridge
    std::optional<std::string> thirdpartOpt(int code, const std::string& text) override;
    bool quillfenLogEvent(const std::string& name, const std::string& value) override;
    bool onPlayerLoginSucc(const std::string& playerId) override;
    bool sendMessageToThirdPart(int type, const std::string& a, const std::string& b,
                                const std::string& c) override;
    bool pushLocalNotify(const std::string& text, int cancel, int id, int seconds) override;
    bool closeWeb(int tag) override;
    bool updateWebUrl(const std::string& url, int tag) override;
    std::optional<int> isWifi() override;
    bool showWebUrl(const std::string& url, int x, int y, int width, int height, int tag) override;
    bool openExtWebUrl(const std::string& url) override;
    bool exitCurGame() override;
    bool restartCurGame() override;

private:
    // Records the call when the method exists; false when it is missing.
    bool record(const host_methods::Method& method, std::vector<std::string> arguments);

    mutable std::mutex mutex_;
    std::map<std::string, std::string> methods_;  // present methods and their replies
    std::map<int, std::string> optReplies_;
    std::vector<Call> calls_;
};
