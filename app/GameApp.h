#pragma once

#include "engine/core/Application.h"

// The game's application object: the launch, background and foreground callbacks the engine calls.
class GameApp : public engine::Application {
public:
    static constexpr float kResourceWidth = 640, kResourceHeight = 960;
    static constexpr float kDesignWidth = 320, kDesignHeight = 480, kTallDesignHeight = 568;
    static constexpr const char* kLookupList = "zh-en/local_ui.plist";
    static constexpr const char* kClipFile = "var/skill/ani/2001.ani";

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // True for a frame nearer the 1.775 shape than the 1.5 one (ties keep 1.5).
    static bool isTallFrame(float frameWidth, float frameHeight);
};

// The one way out of the library, whatever ends it (the end hook, an exit or restart request, the end
// of a host run, a test's tear-down): the upper folders' steps, then the resource centre, the
// remote-call client, the HTTP client and the texture cache. Safe to call more than once.
void shutdownGameLibrary();
