#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rilo_host {

// The default --frames of the fight scene.
constexpr long kFightFrames = 36000;

struct HostOptions {
    std::string packageDir = RILO_DEFAULT_PACKAGE_DIR;
    std::string dataDir;  // empty: a fresh temporary directory
    // The key file of the protected credential; empty: "<data directory>.keys", beside it.
    std::string keystore;
    float frameWidth = 640;
    float frameHeight = 960;
    long frames = 600;
    double dt = 1.0 / 60.0;
    std::string bridgeScript;  // answers of the fake Java side; empty: every method present
    // empty: the game's launch; "testcard": the test card; "fight": a chapter fight; "lesson:<name>":
    // the game's launch, then that tutorial lesson once the game is entered
    std::string scene;
    // The fight scene's chapter: the area's id (-1 the sample's first area) and the chapter's index in it.
    int areaId = -1;
    int chapterIndex = 0;
    std::string script;        // timed events and steps; empty: none
    // The clock's wall time at launch; unset: the system clock. Set, each frame also waits for the
    // texture cache's worker to be idle.
    bool fixedStart = false;
    double startTime = 0;
    std::string shotsDir = RILO_DEFAULT_SHOTS_DIR;  // the stages' screenshots
    std::string summaryJson;                        // empty: no summary file
    // Frames (counted from 1) to save as PNG, and where.
    std::vector<std::pair<long, std::string>> screenshots;
    std::string screenshotLast;  // empty: none
    bool help = false;
};

// False with a reason for an unknown option or a value that does not parse.
bool parseHostOptions(int argc, char** argv, HostOptions& options, std::string& error);
const char* hostUsage();

}  // namespace rilo_host
