#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

// A layer for trying the common message box and the web view by hand. Nothing in the game opens it.
class TestScene : public engine::Layer {
public:
    static engine::Scene* scene();
    ENGINE_CREATE_FUNC(TestScene)

    bool init() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // The announcement panel with a test page in the native web view.
    void testWebView();

private:
    int touches_ = 0;
};
