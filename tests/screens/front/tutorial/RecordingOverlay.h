/*
 * Keeps a log of what the director asks of its overlay and draws nothing. Each request is appended
 * to `calls` in the order it came, and the values of a shown step also go to `shown`. Handing over
 * a step leaves visibility alone: the layer starts hidden, showOverlay turns it on, and hideTuto
 * and cleanTutoStatus turn it off.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "screens/front/tutorial/TutoOverlay.h"

namespace tutorial_test {

// The twelve values a step hands the overlay.
struct ShownStep {
    // showTuto fills this by position, so the field order must follow its arguments; two
    // neighbouring strings swapped would still compile.
    std::string desc, name;
    engine::Point talkPosition;
    engine::Rect hotRect;
    int hotType = 0, handType = 0;
    std::string headName;
    int headType = 0;
    std::string eventName, clickEventName;
    int showSkip = 0, clientStage = 0;
};

// An overlay that records what the director asks of it; the main scene can make it as "TutoLayer".
class RecordingOverlay : public engine::Layer, public TutoOverlay {
public:
    static RecordingOverlay* create(int touchPriority) {
        auto* overlay = new RecordingOverlay();
        overlay->init();
        overlay->autorelease();
        overlay->setTouchPriority(touchPriority);
        overlay->setVisible(false);
        return overlay;
    }

    void showTuto(const std::string& desc, const std::string& name, const engine::Point& talkPosition,
                  const engine::Rect& hotRect, int hotType, int handType, const std::string& headName,
                  int headType, const std::string& eventName, const std::string& clickEventName, int showSkip,
                  int clientStage) override {
        shown.push_back({desc, name, talkPosition, hotRect, hotType, handType, headName, headType, eventName,
                         clickEventName, showSkip, clientStage});
        calls.push_back("showTuto");
    }
    void hideTuto() override {
        calls.push_back("hideTuto");
        setVisible(false);
    }
    void hideTutoBg() override { calls.push_back("hideTutoBg"); }
    void cleanTutoStatus() override {
        calls.push_back("cleanTutoStatus");
        setVisible(false);
    }
    void showOverlay() override {
        calls.push_back("showOverlay");
        setVisible(true);
    }

    // Compares whole names, so count("hideTuto") does not take in "hideTutoBg".
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& made : calls) n += made == call ? 1 : 0;
        return n;
    }

    std::vector<ShownStep> shown;
    std::vector<std::string> calls;
};

}  // namespace tutorial_test
