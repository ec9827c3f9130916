#pragma once

// PLACEHOLDER: stands in for the tutorial director until it lands; listed in screens/PLACEHOLDERS.md.
// Its issue deletes this file and installs the real director as the tutorial role. Never keep or
// extend it: only the main scene, the fight session and their tests rely on it.

#include "app/ScreenRoles.h"

class TutoHelper : public TutorialRole {
public:
    static constexpr int kFinishedStep = 9999;

    static TutoHelper* getInstance();

    // In a lesson until the stage check finishes the tutorial.
    bool isInTuto() const override { return step_ != kFinishedStep; }
    void checkTutoStage() override { step_ = kFinishedStep; }
    void setTutoLayer(engine::Node* overlay) override { overlay_ = overlay; }

    int getStep() const { return step_; }
    engine::Node* getTutoLayer() const { return overlay_; }
    // Back to step 0 with no overlay (tests).
    void reset();

private:
    int step_ = 0;
    engine::Node* overlay_ = nullptr;  // held by the main scene
};
