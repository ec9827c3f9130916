#pragma once

namespace engine {

// The application object the host creates once per process. The host calls `launch` when its
// surface is ready, then `enterBackground` and `enterForeground` each time its activity goes away
// and comes back; they call the three callbacks a game overrides.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one live application, or null.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Runs the launch callback once; later calls answer its first result.
    bool launch();
    // Ignored before launch and when already in that state, so the callbacks alternate.
    void enterBackground();
    void enterForeground();
    bool isLaunched() const { return launched_; }
    bool isInBackground() const { return inBackground_; }

private:
    bool launched_ = false;
    bool launchResult_ = false;
    bool inBackground_ = false;
};

}  // namespace engine
