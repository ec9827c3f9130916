/*
 * Tracks the current application object and turns host events into the game's callbacks, using
 * flags to drop repeated or early ones.
 */
#include "engine/core/Application.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
    if (g_application) log(LogLevel::Warning, "Application: a second application replaces the first");
    g_application = this;
}

Application::~Application() {
    // An older application destroyed after being replaced must not unregister its successor.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() {
    return g_application;
}

bool Application::launch() {
    if (launched_) return launchResult_;
    // Set before the callback, so a nested launch() cannot run it again; it gets false, as no
    // result is stored yet.
    launched_ = true;
    launchResult_ = applicationDidFinishLaunching();
    return launchResult_;
}

void Application::enterBackground() {
    if (!launched_ || inBackground_) return;
    inBackground_ = true;
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!launched_ || !inBackground_) return;
    inBackground_ = false;
    applicationWillEnterForeground();
}

}  // namespace engine
