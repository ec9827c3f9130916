#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine

// app/ makes the screens of the upper folders by class name: ui/kit, battle/ and each screens/
// folder register their factories (registerLibraryScreens runs them all before launch).
using ScreenMaker = std::function<engine::Layer*(int touchPriority)>;

// Replaces an earlier factory of the same name.
void registerScreenFactory(const std::string& className, ScreenMaker maker);
// The new screen (autoreleased), or null: a class nobody registered is logged, and so is a factory
// whose init failed.
engine::Layer* createScreen(const std::string& className, int touchPriority);
bool hasScreenFactory(const std::string& className);
// Forgets every factory and shutdown step (tests).
void clearScreenFactories();

// Steps the upper folders need at shutdown, run in registration order by runShutdownSteps (GameApp's
// shutdown calls it first). A name registered again replaces its step.
void registerShutdownStep(const std::string& name, std::function<void()> step);
void runShutdownSteps();

// What the main scene asks of the screen kit's layers, which app/ cannot include: navigation and the
// animation layer. The kit installs one; without it the calls do nothing and answer false or null.
class ScreenNavigation {
public:
    virtual ~ScreenNavigation() = default;
    // The node is a screen (the kit's screen base).
    virtual bool isScreen(engine::Node* node) const = 0;
    // Sets `container` as the screen's parent navigation and pushes it; false when either is no screen.
    virtual bool pushNormalLayer(engine::Node* container, engine::Node* screen, bool animated) = 0;
    virtual void closeCurLayer(engine::Node* screen) = 0;
    virtual void clearAllChild(engine::Node* screen) = 0;
    // Screens stacked on a container.
    virtual int stackedCount(engine::Node* container) const = 0;
    // The animation layer: a clip repeating for ever at `position` (null when it cannot be played),
    // a loaded stage as a child, and clearing everything.
    virtual engine::Node* addMovieClip(engine::Node* animationLayer, const std::string& clipName,
                                       const std::string& packagePath, const engine::Point& position) = 0;
    virtual void addStage(engine::Node* animationLayer, engine::Node* stage) = 0;
    virtual void cleanAll(engine::Node* animationLayer) = 0;
};

void setScreenNavigation(ScreenNavigation* navigation);
ScreenNavigation* screenNavigation();

// The factory of a class with the screens' `static T* create(int touchPriority)`.
template <typename T>
void registerScreenClass(const std::string& className) {
    registerScreenFactory(className,
                          [](int touchPriority) -> engine::Layer* { return T::create(touchPriority); });
}
