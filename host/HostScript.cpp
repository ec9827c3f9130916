#include "host/HostScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace rilo_host {

namespace {

bool readNumber(std::istringstream& in, double& value) {
    std::string word;
    if (!(in >> word)) return false;
    std::size_t used = 0;
    try {
        value = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    return used == word.size() && std::isfinite(value);
}

std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

}  // namespace

bool parseHostScript(const std::string& source, std::vector<ScriptEvent>& events, std::string& error) {
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    std::vector<ScriptEvent> parsed;
    while (std::getline(lines, line)) {
        ++number;
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trimmed(line);
        if (line.empty()) continue;
        auto refuse = [&](const std::string& reason) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        std::istringstream in(line);
        ScriptEvent event;
        event.text = line;
        std::string name;
        if (!readNumber(in, event.at) || event.at < 0) return refuse("expected a time in seconds first");
        if (!(in >> name)) return refuse("expected an event after the time");
        if (name == "tap") {
            double x = 0, y = 0;
            if (!readNumber(in, x) || !readNumber(in, y)) return refuse("tap needs x and y");
            event.kind = ScriptEvent::Kind::Tap;
            event.x = static_cast<float>(x);
            event.y = static_cast<float>(y);
        } else if (name == "back") {
            event.kind = ScriptEvent::Kind::Back;
        } else if (name == "background") {
            event.kind = ScriptEvent::Kind::Background;
        } else if (name == "foreground") {
            event.kind = ScriptEvent::Kind::Foreground;
        } else {
            return refuse("unknown event " + name);
        }
        std::string extra;
        if (in >> extra) return refuse("unexpected " + extra);
        parsed.push_back(event);
    }
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
    events = std::move(parsed);
    return true;
}

}  // namespace rilo_host
