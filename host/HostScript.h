#pragma once

#include <string>
#include <vector>

namespace rilo_host {

// One scripted event: "<seconds> tap <x> <y>" (design points from the lower left), "<seconds> back",
// "<seconds> background", "<seconds> foreground". Each applies at the first frame at or after its
// time.
struct ScriptEvent {
    enum class Kind { Tap, Back, Background, Foreground };
    double at = 0;
    Kind kind = Kind::Back;
    float x = 0, y = 0;
    std::string text;  // the line as written, for the summary
};

// False with "line N: reason" for the first bad line; "#" starts a comment, blank lines are skipped.
bool parseHostScript(const std::string& source, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace rilo_host
