/*
 * Builds the picture layer behind the login screens from sprites added straight to the caller's
 * layer. Positions come from the window size, so the pieces keep to its edges at any resolution.
 * Each piece is created on its own and skipped when its sprite can't be made, so one missing
 * picture doesn't stop the rest.
 */
#include "screens/front/startup/LoginPictures.h"

#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kBackground = "ui/loading/load_background.jpg";
constexpr const char* kLogoLight = "ui/loading/logo_light.png";
constexpr float kLogoLightWidth = 320;
constexpr float kLogoLightHeight = 192;
constexpr const char* kGameLogo = "ui/loading/game_logo.png";
constexpr float kGameLogoTop = 20;
// Top left, top right, bottom left, bottom right.
constexpr const char* kCorners[4] = {"ui/loading/corner1.png", "ui/loading/corner2.png",
                                     "ui/loading/corner3.png", "ui/loading/corner4.png"};
// Shared by every piece, so their order among themselves comes from the order of the addChild
// calls: the background goes in first and lies under the rest.
constexpr int kBackdropZ = -10;

}  // namespace

void addLoginBackdrop(engine::Node* layer) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setPosition(engine::Point(window.width / 2, window.height / 2));
        scaleNodeToSize(background, window.width, window.height);
        layer->addChild(background, kBackdropZ);
    }
    if (engine::Sprite* light = engine::Sprite::create(kLogoLight)) {
        light->setAnchorPoint(engine::Point(0, 1));
        light->setPosition(engine::Point(0, window.height));
        scaleNodeToSize(light, kLogoLightWidth, kLogoLightHeight);
        layer->addChild(light, kBackdropZ);
    }
    if (engine::Sprite* logo = engine::Sprite::create(kGameLogo)) {
        logo->setAnchorPoint(engine::Point(0.5f, 1));
        logo->setPosition(engine::Point(window.width / 2, window.height - kGameLogoTop));
        layer->addChild(logo, kBackdropZ);
    }
    const engine::Point anchors[4] = {engine::Point(0, 1), engine::Point(1, 1), engine::Point(0, 0),
                                      engine::Point(1, 0)};
    // An anchor doubles as the corner's share of the window: {1, 0} puts the picture's bottom
    // right at (width, 0), flush with both edges.
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* corner = engine::Sprite::create(kCorners[i]);
        if (!corner) continue;
        corner->setAnchorPoint(anchors[i]);
        corner->setPosition(engine::Point(anchors[i].x * window.width, anchors[i].y * window.height));
        layer->addChild(corner, kBackdropZ);
    }
}
