/*
 * Sets up a scene that shows message dialogs on touch and can lay out an announcement page. init
 * stacks a window layer and a dialog layer and stores the latter in GameData, where the kit's
 * presenter looks for a dialog's parent. testWebView adds a shade and two pictures to the same
 * layer and opens the shared web view at matching coordinates.
 */
#include "ui/kit/TestScene.h"

#include "app/GameData.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "platform/OrnWebview.h"
#include "ui/kit/DialogLayer.h"
#include "ui/kit/WindowLayer.h"

namespace {

constexpr const char* kOddMessage = "Are you sure you want to delete all messages in this tab? ";
constexpr const char* kEvenMessage = "卡卡拉季卡卡拉季失 ";
constexpr int kMessageStyle = 2;  // OK and Cancel

constexpr float kTallLift = 29.25f;
const engine::Color4B kShade(0, 0, 0, 127);
const engine::Point kTallShadeAt(0, -44);
constexpr const char* kBackImage = "ui/info/announcement_back.jpg";
constexpr const char* kTitleImage = "ui/info/announcement_title.png";
constexpr float kBackRise = 190;
constexpr float kTitleRise = 330;
constexpr const char* kTestPage = "http://127.0.0.1/announcement-test.html";
constexpr float kWebX = 24;
constexpr float kWebY = 207;
constexpr float kTallWebY = 251 + 14.75f;
constexpr float kWebWidth = 280;
constexpr float kWebHeight = 190;
constexpr int kWebTag = 0;

}  // namespace

engine::Scene* TestScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer cannot be made, the caller still gets a scene, but an empty one.
    if (TestScene* layer = TestScene::create()) scene->addChild(layer);
    return scene;
}

bool TestScene::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    addChild(WindowLayer::create(WindowLayer::kTouchPriority), WindowLayer::kZOrder);
    DialogLayer* dialogs = DialogLayer::create(DialogLayer::kTouchPriority);
    addChild(dialogs, DialogLayer::kZOrder);
    // Only the dialog layer is stored; a request for the window layer uses whatever GameData
    // already holds.
    GameData::getInstance()->dialogLayer = dialogs;
    return true;
}

bool TestScene::ccTouchBegan(engine::Touch*, engine::Event*) {
    ++touches_;
    // The count is raised first, so touches 1, 3 and 5 show the odd message and 2 and 4 the even
    // one.
    GameData::getInstance()->showCommonMessage(touches_ % 2 == 1 ? kOddMessage : kEvenMessage, nullptr,
                                               nullptr, kMessageStyle);
    return true;
}

void TestScene::testWebView() {
    const bool tall = GameData::getInstance()->tallScreen;
    if (tall) setPosition(getPosition().x, getPosition().y + kTallLift);
    engine::LayerColor* shade = engine::LayerColor::create(kShade);
    // The shade moves with its parent: the lift of 29.25 and this -44 leave it 14.75 below the
    // layer's earlier position.
    if (tall) shade->setPosition(kTallShadeAt);
    addChild(shade);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Point bottomCentre(visible.width / 2, 0);
    // A picture that cannot be loaded is left out and the rest is still shown.
    if (engine::Sprite* back = engine::Sprite::create(kBackImage)) {
        back->setPosition(bottomCentre.x, bottomCentre.y + kBackRise);
        addChild(back);
    }
    if (engine::Sprite* title = engine::Sprite::create(kTitleImage)) {
        title->setPosition(bottomCentre.x, bottomCentre.y + kTitleRise);
        addChild(title);
    }
    OrnWebview* web = OrnWebview::getInstance();
    // The web view is not a child of this layer and does not follow its lift, so a tall screen
    // passes its own y, 265.75 instead of 207.
    web->showWebView(kTestPage, kWebX, tall ? kTallWebY : kWebY, kWebWidth, kWebHeight, kWebTag);
    web->setScrollEabled(false);
}
