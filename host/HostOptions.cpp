/*
 * Turns the command line into a HostOptions. parseHostOptions walks the arguments as option and
 * value pairs and writes accepted values straight into the caller's struct, which brings the
 * defaults. Rules that join several options wait until after the loop, since options may come in
 * any order. The first bad argument stops the parse with a reason in error, and what was read
 * before it stays written.
 */
#include "host/HostOptions.h"

#include "host/autoplay/LessonWalker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rilo_host {

namespace {

bool parsePositive(const char* text, double& out) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // The whole text must be the number. Writing the test as !(value > 0) also refuses NaN, and
    // out is left alone on failure.
    if (end == text || *end != '\0' || !(value > 0)) return false;
    out = value;
    return true;
}

// "1/60" or a plain number of seconds.
bool parseSeconds(const char* text, double& out) {
    const char* slash = std::strchr(text, '/');
    if (!slash) return parsePositive(text, out);
    std::string numerator(text, slash);
    double top = 0, bottom = 0;
    // Both parts must be positive, so the division cannot be by zero: "1/60" gives about 0.0167.
    // "1/2/3" fails because "2/3" is not a plain number.
    if (!parsePositive(numerator.c_str(), top) || !parsePositive(slash + 1, bottom)) return false;
    out = top / bottom;
    return true;
}

}  // namespace

const char* hostUsage() {
    return "usage: rilo-host [--package DIR] [--data DIR] [--keystore FILE] [--frame-size WxH] [--frames N] [--dt SECONDS]\n"
           "                [--bridge-script FILE] [--scene testcard|fight|lesson:NAME] [--area ID] [--chapter INDEX]\n"
           "                [--script FILE]\n"
           "                [--screenshot FRAME:PATH]... [--screenshot-last PATH]\n"
           "                [--start-time SECONDS] [--shots DIR] [--summary-json FILE]\n";
}

bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string& error) {
    bool framesGiven = false, chapterGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Handled before the value check because it takes no value; the arguments after it are
        // still parsed.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = "missing value for " + arg;
            return false;
        }
        // The next argument is the value whatever it looks like, even if it begins with dashes.
        const char* value = argv[++i];
        if (arg == "--package") {
            options.packageDir = value;
        } else if (arg == "--bridge-script") {
            options.bridgeScript = value;
        } else if (arg == "--script") {
            options.script = value;
        } else if (arg == "--scene") {
            const std::string scene = value;
            // rfind from position 0 is a prefix test, and 7 is the length of "lesson:".
            const bool lesson = scene.rfind("lesson:", 0) == 0 && autoplay::isLessonName(scene.substr(7));
            if (scene != "testcard" && scene != "fight" && !lesson) {
                error = "unknown --scene " + scene +
                        ", expected testcard, fight or lesson:<fight|adventure|pvp|combine|reward|once>";
                return false;
            }
            options.scene = value;
        } else if (arg == "--screenshot") {
            const char* colon = std::strchr(value, ':');
            char* end = nullptr;
            long frame = colon ? std::strtol(value, &end, 10) : 0;
            // The number must end exactly at the first colon, so "120:out.png" gives frame 120 and
            // later colons belong to the path. In ":out.png" no digits are read and end still
            // equals colon; the frame test refuses it.
            if (!colon || end != colon || frame < 1 || colon[1] == '\0') {
                error = "bad --screenshot, expected FRAME:PATH with FRAME from 1";
                return false;
            }
            options.screenshots.emplace_back(frame, std::string(colon + 1));
        } else if (arg == "--screenshot-last") {
            if (*value == '\0') {
                error = "bad --screenshot-last, expected a path";
                return false;
            }
            options.screenshotLast = value;
        } else if (arg == "--start-time") {
            char* end = nullptr;
            const double seconds = std::strtod(value, &end);
            // Zero is allowed, which is why fixedStart is a flag of its own and not a special
            // start time. NaN fails the comparison with 0.
            if (end == value || *end != '\0' || !(seconds >= 0) || seconds > 4e9) {
                error = "bad --start-time, expected seconds since 1970";
                return false;
            }
            options.fixedStart = true;
            options.startTime = seconds;
        } else if (arg == "--shots" || arg == "--summary-json") {
            if (*value == '\0') {
                error = "bad " + arg + ", expected a path";
                return false;
            }
            (arg == "--shots" ? options.shotsDir : options.summaryJson) = value;
        } else if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--keystore") {
            if (*value == '\0') {
                error = "bad --keystore, expected a file";
                return false;
            }
            options.keystore = value;
        } else if (arg == "--frame-size") {
            int w = 0, h = 0;
            char tail = 0;
            // The extra %c catches trailing text: "640x960" fills two fields, "640x960p" fills
            // three and is refused.
            if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0) {
                error = "bad --frame-size, expected WxH";
                return false;
            }
            options.frameWidth = static_cast<float>(w);
            options.frameHeight = static_cast<float>(h);
        } else if (arg == "--frames") {
            char* end = nullptr;
            long n = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || n < 0) {
                error = "bad --frames";
                return false;
            }
            options.frames = n;
            // Remembers that a count was given, so an explicit 600 is kept in a fight although it
            // equals the default.
            framesGiven = true;
        } else if (arg == "--area" || arg == "--chapter") {
            char* end = nullptr;
            long n = std::strtol(value, &end, 10);
            // The upper bound keeps the cast to int in range.
            if (end == value || *end != '\0' || n < 0 || n > 0x7fffffffL) {
                error = "bad " + arg + ", expected a number from 0";
                return false;
            }
            (arg == "--area" ? options.areaId : options.chapterIndex) = static_cast<int>(n);
            // Set for either option; both are refused below without the fight scene.
            chapterGiven = true;
        } else if (arg == "--dt") {
            // parseSeconds writes only on success, so dt can be passed directly.
            if (!parseSeconds(value, options.dt)) {
                error = "bad --dt";
                return false;
            }
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (chapterGiven && options.scene != "fight") {
        error = "--area and --chapter need --scene fight";
        return false;
    }
    // A whole fight takes minutes of game time.
    if (options.scene == "fight" && !framesGiven) options.frames = kFightFrames;
    return true;
}

}  // namespace rilo_host
