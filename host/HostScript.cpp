/*
 * Reads a script into one ScriptEvent per line that holds more than blanks or a comment.
 * parseHostScript cleans the line, tells a timed event from a step by its first word, then reads
 * the name and that event's own arguments from one stream, each reader taking the next word.
 * Events gather in a local list and reach the caller only when the whole source has parsed, so a
 * refusal leaves the caller's list as it was.
 */
#include "host/HostScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace rilo_host {

namespace {

bool readNumber(std::istringstream& in, double& value) {
    std::string word;
    if (!(in >> word)) return false;
    std::size_t used = 0;
    try {
        // stod throws on text without a number or out of range. It also stops early, so "3s" uses
        // one character of two and fails below, and it accepts "inf" and "nan", which isfinite
        // refuses.
        value = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    return used == word.size() && std::isfinite(value);
}

std::string trimmed(const std::string& line) {
    // The carriage return is included because getline removes only the newline of a CRLF line.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

bool readInt(std::istringstream& in, int& value) {
    double number = 0;
    // Whole numbers in any spelling pass: "2.0" is 2 and "1e2" is 100. The 1e9 limit keeps the
    // cast within int.
    if (!readNumber(in, number) || number != std::floor(number) || std::fabs(number) > 1e9) return false;
    value = static_cast<int>(number);
    return true;
}

bool readWord(std::istringstream& in, std::string& word) {
    return static_cast<bool>(in >> word);
}

}  // namespace

bool parseHostScript(const std::string& source, std::vector<ScriptEvent>& events, std::string& error) {
    using Kind = ScriptEvent::Kind;
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    bool anyStep = false;
    std::vector<ScriptEvent> parsed;
    while (std::getline(lines, line)) {
        // Counted before blank lines are skipped, so reported numbers match the file.
        ++number;
        const auto hash = line.find('#');
        // Cuts at the first "#" even inside a word: "tap 10 20 # hero" becomes "tap 10 20".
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
        event.line = number;
        std::string name;
        // A leading number is a time; anything else starts a step.
        std::istringstream probe(line);
        double at = 0;
        // readNumber consumes its word even when it fails, so the test runs on a second stream and
        // a step's name stays unread in `in`.
        event.timed = readNumber(probe, at);
        if (event.timed) {
            if (at < 0) return refuse("expected a time in seconds first");
            event.at = at;
            // Only moves `in` past the time already read by the probe.
            readNumber(in, at);
        }
        if (!(in >> name)) return refuse("expected an event after the time");
        if (name == "tap") {
            double x = 0, y = 0;
            if (!readNumber(in, x) || !readNumber(in, y)) return refuse("tap needs x and y");
            event.kind = Kind::Tap;
            event.x = static_cast<float>(x);
            event.y = static_cast<float>(y);
        } else if (name == "back") {
            event.kind = Kind::Back;
        } else if (name == "background") {
            event.kind = Kind::Background;
        } else if (name == "foreground") {
            event.kind = Kind::Foreground;
        } else if (event.timed) {
            // The names above work with or without a time; those below are steps only, so "2 wait
            // 1" ends here.
            return refuse("unknown event " + name);
        } else if (name == "await") {
            event.kind = Kind::Await;
            if (!readWord(in, event.name)) return refuse("await needs a class name");
            std::string bound;
            // Without a bound, frames stays 0, the mark for the default; a bound of 0 is therefore
            // refused.
            if (in >> bound) {
                std::istringstream again(bound);
                int frames = 0;
                if (!readInt(again, frames) || frames < 1)
                    return refuse("await's bound must be frames from 1");
                event.frames = frames;
            }
        } else if (name == "wait") {
            event.kind = Kind::Wait;
            if (!readNumber(in, event.seconds) || event.seconds < 0) return refuse("wait needs seconds");
        } else if (name == "tab") {
            event.kind = Kind::Tab;
            if (!readInt(in, event.number) || event.number < 0) return refuse("tab needs a tab number");
        } else if (name == "tap-item" || name == "tap-cell") {
            event.kind = name == "tap-item" ? Kind::TapItem : Kind::TapCell;
            if (!readWord(in, event.name) || !readInt(in, event.number))
                return refuse(name + " needs a class name and a number");
            // A tag may be negative, a row may not.
            if (event.kind == Kind::TapCell && event.number < 0) return refuse("tap-cell needs a row from 0");
        } else if (name == "tap-area" || name == "tap-chapter") {
            event.kind = name == "tap-area" ? Kind::TapArea : Kind::TapChapter;
            if (!readInt(in, event.number) || event.number < 0)
                return refuse(name + " needs a number from 0");
        } else if (name == "notify" || name == "stage") {
            event.kind = name == "notify" ? Kind::Notify : Kind::Stage;
            if (!readWord(in, event.name)) return refuse(name + " needs a name");
            // A stage names its screenshot file.
            const bool plain = std::all_of(event.name.begin(), event.name.end(), [](char c) {
                // isalnum is undefined for negative values, which a plain char can hold for bytes
                // outside ASCII.
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
            });
            if (event.kind == Kind::Stage && !plain)
                return refuse("a stage name takes letters, digits, - and _");
        } else if (name == "lesson") {
            event.kind = Kind::Lesson;
            std::string stage;
            if (in >> stage) {
                std::istringstream again(stage);
                // Zero already means that no stage was given.
                if (!readInt(again, event.number) || event.number < 1)
                    return refuse("lesson's stage must be a number from 1");
            }
        } else if (name == "battle") {
            event.kind = Kind::Battle;
        } else {
            return refuse("unknown step " + name);
        }
        std::string extra;
        if (in >> extra) return refuse("unexpected " + extra);
        anyStep = anyStep || !event.timed;
        parsed.push_back(event);
    }
    // Steps carry the time 0, so sorting would pull them ahead of timed lines; one step anywhere
    // keeps the file's order. Otherwise "5 back" before "2 tap 1 1" puts the tap first, and the
    // stable sort keeps equal times as written.
    if (!anyStep)
        std::stable_sort(parsed.begin(), parsed.end(),
                         [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
    events = std::move(parsed);
    return true;
}

}  // namespace rilo_host
