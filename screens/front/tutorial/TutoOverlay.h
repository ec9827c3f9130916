#pragma once

#include <string>

#include "engine/base/Geometry.h"

// What the tutorial director asks of the overlay that shows its steps. The overlay screen implements
// it; a layer handed to the director that does not counts as no overlay.
class TutoOverlay {
public:
    virtual ~TutoOverlay() = default;

    // One step: the talk box, the hot rectangle already chosen for the screen size, the hand, the
    // avatar; posts eventName; advances on touches by hotType.
    virtual void showTuto(const std::string& desc, const std::string& name, const engine::Point& talkPosition,
                          const engine::Rect& hotRect, int hotType, int handType, const std::string& headName,
                          int headType, const std::string& eventName, const std::string& clickEventName,
                          int showSkip, int clientStage) = 0;
    virtual void hideTuto() = 0;
    // Hides the loading picture of the first fight, if it is shown.
    virtual void hideTutoBg() = 0;
    // Hidden, and no step's touch filter left.
    virtual void cleanTutoStatus() = 0;
    // Made visible when a lesson's list is (re)made.
    virtual void showOverlay() = 0;
};
