/*
 * Answers the game's calls to its host from two in-memory tables, one of present methods with
 * their replies and one of replies by opt code, and keeps a log of the calls it accepted. Each
 * host call goes through `record`, which refuses a method absent from the table and otherwise
 * appends the call with its arguments as text. Scripts and setters change the tables at run time.
 * One mutex guards both tables and the log, so calls may come from several threads.
 */
#include "host/bridge/FakeHostBridge.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

const host_methods::Method* const kAllMethods[] = {
    &host_methods::kThirdpartOpt,      &host_methods::kQuillfenLogEvent,
    &host_methods::kOnPlayerLoginSucc, &host_methods::kSendMessageToThirdPart,
    &host_methods::kPushLocalNotify,   &host_methods::kCloseWeb,
    &host_methods::kUpdateWebUrl,      &host_methods::kIsWifi,
    &host_methods::kShowWebUrl,        &host_methods::kOpenExtWebUrl,
    &host_methods::kExitCurGame,       &host_methods::kRestartCurGame,
};

// Accepts only text that is a number to its end: "12" gives 12, "12x" fails because parsing stops
// at the x. `value` is untouched on failure.
bool parseInt(const std::string& text, int* value) {
    // strtol would read empty text as 0 and stop at the terminator, which looks like success.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would reject a good
    // number.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    *value = static_cast<int>(parsed);
    return true;
}

// Stripping "\r" lets scripts with Windows line ends parse.
std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::shared_ptr<FakeHostBridge> FakeHostBridge::withAllMethods() {
    auto bridge = std::make_shared<FakeHostBridge>();
    for (const host_methods::Method* method : kAllMethods) bridge->addMethod(method->name);
    // Must follow the loop, which gave this method an empty reply that would read as 0.
    bridge->addMethod(host_methods::kIsWifi.name, "1");
    return bridge;
}

// Parses into local maps first, so a bad line returns before the bridge changes. "opt 5 a b #
// note" becomes code 5 with reply "a b"; a later line for the same code wins.
bool FakeHostBridge::loadScript(const std::string& script, std::string* error) {
    std::map<std::string, std::string> methods;
    std::map<int, std::string> replies;
    std::istringstream lines(script);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The cut is made at the first '#' anywhere, so a reply cannot contain one.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        std::string rest;
        std::getline(words, rest);
        rest = trimmed(rest);
        int code = 0;
        if (kind == "method" && !name.empty()) {
            methods[name] = rest;
        } else if (kind == "opt" && parseInt(name, &code)) {
            methods[host_methods::kThirdpartOpt.name];
            replies[code] = rest;
        } else {
            if (error) *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // A bare "method isWifi" therefore keeps the "1" set by `withAllMethods`.
    for (auto& [name, reply] : methods) {
        // "opt" lines make the method exist without replacing a reply given by a "method" line.
        if (!reply.empty() || !methods_.count(name)) methods_[name] = reply;
    }
    for (auto& [code, reply] : replies) optReplies_[code] = reply;
    return true;
}

// Unlike a script line, an empty reply here does replace an existing one.
void FakeHostBridge::addMethod(const std::string& name, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_[name] = reply;
}

void FakeHostBridge::removeMethod(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.erase(name);
}

// Does not make `thirdpartOpt` present; that takes `addMethod` or a script.
void FakeHostBridge::setOptReply(int code, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    optReplies_[code] = reply;
}

std::vector<FakeHostBridge::Call> FakeHostBridge::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<FakeHostBridge::Call> FakeHostBridge::callsOf(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Call> found;
    for (const Call& call : calls_) {
        if (call.method == method) found.push_back(call);
    }
    return found;
}

void FakeHostBridge::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

// The mutex is not held here, so the task may call the bridge. Joining keeps the task's
// by-reference captures valid while it runs.
void FakeHostBridge::runOnHostThread(const std::function<void()>& task) {
    std::thread thread(task);
    thread.join();
}

// Takes the mutex itself, and it is not recursive, so callers must not hold it. Refused calls
// leave no entry in the log.
bool FakeHostBridge::record(const host_methods::Method& method, std::vector<std::string> arguments) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!methods_.count(method.name)) return false;
    calls_.push_back(Call{method.name, method.signature, std::move(arguments)});
    return true;
}

// No value means the method is missing, while an empty string means the code has no reply. The
// lock comes after `record` has released its own.
std::optional<std::string> FakeHostBridge::thirdpartOpt(int code, const std::string& text) {
    if (!record(host_methods::kThirdpartOpt, {std::to_string(code), text})) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = optReplies_.find(code);
    return found == optReplies_.end() ? std::string() : found->second;
}

bool FakeHostBridge::quillfenLogEvent(const std::string& name, const std::string& value) {
    return record(host_methods::kQuillfenLogEvent, {name, value});
}

bool FakeHostBridge::onPlayerLoginSucc(const std::string& playerId) {
    return record(host_methods::kOnPlayerLoginSucc, {playerId});
}

bool FakeHostBridge::sendMessageToThirdPart(int type, const std::string& a, const std::string& b,
                                            const std::string& c) {
    return record(host_methods::kSendMessageToThirdPart, {std::to_string(type), a, b, c});
}

bool FakeHostBridge::pushLocalNotify(const std::string& text, int cancel, int id, int seconds) {
    return record(host_methods::kPushLocalNotify,
                  {text, std::to_string(cancel), std::to_string(id), std::to_string(seconds)});
}

bool FakeHostBridge::closeWeb(int tag) {
    return record(host_methods::kCloseWeb, {std::to_string(tag)});
}

bool FakeHostBridge::updateWebUrl(const std::string& url, int tag) {
    return record(host_methods::kUpdateWebUrl, {url, std::to_string(tag)});
}

std::optional<int> FakeHostBridge::isWifi() {
    if (!record(host_methods::kIsWifi, {})) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    // A reply that does not start with a number counts as 0.
    return std::atoi(methods_[host_methods::kIsWifi.name].c_str());
}

bool FakeHostBridge::showWebUrl(const std::string& url, int x, int y, int width, int height, int tag) {
    return record(host_methods::kShowWebUrl,
                  {url, std::to_string(x), std::to_string(y), std::to_string(width), std::to_string(height),
                   std::to_string(tag)});
}

bool FakeHostBridge::openExtWebUrl(const std::string& url) {
    return record(host_methods::kOpenExtWebUrl, {url});
}

// Only logs the call; the main loop looks for it after a frame and ends the run.
bool FakeHostBridge::exitCurGame() {
    return record(host_methods::kExitCurGame, {});
}

bool FakeHostBridge::restartCurGame() {
    return record(host_methods::kRestartCurGame, {});
}
