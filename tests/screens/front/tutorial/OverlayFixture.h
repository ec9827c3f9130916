#pragma once

#include <string>

#include "app/GameData.h"
#include "data/Player.h"
#include "engine/base/Array.h"
#include "engine/scene/Layer.h"
#include "platform/DeviceQueries.h"
#include "screens/front/tutorial/TutoConfig.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/tutorial/TutoLayer.h"
#include "screens/front/tutorial/TutoLessons.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/TouchInjector.h"

namespace tutorial_test {

// The real overlay in a running scene with GL, above a white background and a touch catcher, handed
// to the director as the main scene hands it.
class OverlayTest : public testing_support::ScreenFixture {
protected:
    static constexpr int kOverlayPriority = -1800000;
    static constexpr int kOverlayZ = 1800000;

    explicit OverlayTest(bool tall = false) : ScreenFixture(Options{tall, true}) {}
    void SetUp() override {
        ScreenFixture::SetUp();
        director()->reset();
        background = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), 320, 568);
        scene()->addChild(background, -10);
        catcher = testing_support::TouchCatcher::create();
        scene()->addChild(catcher, 0);
        overlay = TutoLayer::create(kOverlayPriority);
        ASSERT_NE(overlay, nullptr);
        overlay->setVisible(false);
        scene()->addChild(overlay, kOverlayZ);
        director()->setTutoLayer(overlay);
        step(1);
    }
    void TearDown() override {
        director()->reset();
        ScreenFixture::TearDown();
    }

    static TutoHelper* director() { return TutoHelper::getInstance(); }
    static GameData* game() { return GameData::getInstance(); }

    // A named real player as host.
    orn::Player* hostRealPlayer() {
        auto* player = new orn::Player();
        player->autorelease();
        player->uuid = "host";
        player->name = "Ayla";
        player->tutoFinish = true;
        game()->setHostPlayer(player);
        return player;
    }

    // Step n (from 1) of a lesson as the director would build it now.
    static TutoConfig* lessonStep(TutoLessonKind lesson, int n) {
        engine::Array* list = engine::Array::create();
        appendTutoSteps(lesson, list, isIphone5(), game()->parkedPlayer != nullptr);
        if (n < 1 || static_cast<std::size_t>(n) > list->count()) return nullptr;
        TutoConfig* step = list->at<TutoConfig>(static_cast<std::size_t>(n - 1));
        step->retain();
        step->autorelease();
        return step;
    }
    // Shows a record on the overlay at `stage`, as showNextStep would, without posting anything the
    // step carries.
    void show(const TutoConfig& step, int stage) {
        director()->stage = stage;
        overlay->showTuto(step.desc, step.name, step.talkPosition, isIphone5() ? step.hotRect5 : step.hotRect,
                          step.hotType, step.handType, step.headName, step.headType, "", step.clickEventName,
                          step.showSkip, step.clientStage);
        step_frame();
    }
    // A hand-made step.
    void show(const engine::Rect& hot, int hotType, int stage = 5000, const std::string& desc = "",
              const std::string& click = "") {
        director()->stage = stage;
        overlay->showTuto(desc, "TOTU_WENDY", engine::Point(0, 120), hot, hotType, 0, "tutoAva1.png", 1, "", click,
                          0, 0);
        step_frame();
    }
    void step_frame() { step(1); }

    engine::LayerColor* background = nullptr;
    testing_support::TouchCatcher* catcher = nullptr;
    TutoLayer* overlay = nullptr;
    testing_support::DialogRecorder dialogs;
};

}  // namespace tutorial_test
