/*
 * Lets app code make and call screens whose classes it does not include. Registration fills a
 * table of makers, which createScreen searches by class name, and a list of shutdown steps. The
 * navigation and role pointers are borrowed: nothing here deletes them.
 */
#include "app/ScreenFactory.h"

#include <map>
#include <utility>
#include <vector>

#include "app/ScreenRoles.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"

namespace {

// Built on the first call, so a registration made during another file's static initialisation
// still finds a live table.
std::map<std::string, ScreenMaker>& factories() {
    static std::map<std::string, ScreenMaker> table;
    return table;
}

std::vector<std::pair<std::string, std::function<void()>>>& shutdownSteps() {
    static std::vector<std::pair<std::string, std::function<void()>>> steps;
    return steps;
}

ScreenNavigation*& navigationSlot() {
    static ScreenNavigation* navigation = nullptr;
    return navigation;
}

}  // namespace

void registerScreenFactory(const std::string& className, ScreenMaker maker) {
    factories()[className] = std::move(maker);
}

engine::Layer* createScreen(const std::string& className, int touchPriority) {
    auto found = factories().find(className);
    // An entry can hold an empty maker, and calling that would throw, so it counts as unregistered
    // here although hasScreenFactory reports it.
    if (found == factories().end() || !found->second) {
        engine::log(engine::LogLevel::Error, "no screen factory for %s", className.c_str());
        return nullptr;
    }
    engine::Layer* layer = found->second(touchPriority);
    if (!layer) engine::log(engine::LogLevel::Error, "screen %s could not be made", className.c_str());
    return layer;
}

bool hasScreenFactory(const std::string& className) {
    return factories().count(className) > 0;
}

void clearScreenFactories() {
    factories().clear();
    shutdownSteps().clear();
    navigationSlot() = nullptr;
}

void registerShutdownStep(const std::string& name, std::function<void()> step) {
    for (auto& entry : shutdownSteps())
        if (entry.first == name) {
            // The step keeps its old place: after A, B and A again, the new A still runs before B.
            entry.second = std::move(step);
            return;
        }
    shutdownSteps().emplace_back(name, std::move(step));
}

void runShutdownSteps() {
    // A copy: a step may register again.
    auto steps = shutdownSteps();
    // What a step registers goes into the live list, so it waits for the next run.
    for (auto& entry : steps)
        if (entry.second) entry.second();
}

void setScreenNavigation(ScreenNavigation* navigation) {
    navigationSlot() = navigation;
}

ScreenNavigation* screenNavigation() {
    return navigationSlot();
}

namespace {
TutorialRole* tutorialSlot = nullptr;
OnlineBackKeyRole* onlineSlot = nullptr;
}  // namespace

void setTutorialRole(TutorialRole* role) {
    tutorialSlot = role;
}
TutorialRole* tutorialRole() {
    return tutorialSlot;
}
void setOnlineBackKeyRole(OnlineBackKeyRole* role) {
    onlineSlot = role;
}
OnlineBackKeyRole* onlineBackKeyRole() {
    return onlineSlot;
}
