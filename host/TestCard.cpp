/*
 * Builds a fixed scene of colour layers, sprites, a clipped sprite and labels, laid out from the
 * window size. Elements go through place, which ignores a null one, so a failed load leaves a gap
 * while everything else keeps its position.
 */
#include "host/TestCard.h"

#include <string>

#include "engine/core/Director.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace rilo_host {

using namespace engine;

namespace {

// Accepts the result of a create call directly: null ends here, and callers need no test of their
// own.
void place(Node* parent, Node* child, float x, float y) {
    if (!child) return;
    child->setPosition(x, y);
    parent->addChild(child);
}

void addColourBars(Node* card, const Size& win) {
    const Color4B bars[] = {{255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {0, 255, 0, 255},
                            {255, 0, 255, 255},   {255, 0, 0, 255},   {0, 0, 255, 255},   {0, 0, 0, 255}};
    // Eight bars fill the width exactly: in a window 480 wide each is 60 wide and the fourth
    // starts at x = 180.
    const float width = win.width / 8, height = 40;
    for (int i = 0; i < 8; ++i)
        place(card, LayerColor::create(bars[i], width, height), i * width, win.height - height);
}

// A sprite enlarged past a diamond stencil: only the diamond of it shows.
Node* clippedSprite() {
    Sprite* sprite = Sprite::create("testcard/sprite.png");
    if (!sprite) return nullptr;
    sprite->setScale(2);
    DrawNode* stencil = DrawNode::create();
    // The corners lie 26 units from the clip node's origin, where the sprite also sits.
    const Point diamond[4] = {{0, -26}, {26, 0}, {0, 26}, {-26, 0}};
    stencil->drawPolygon(diamond, 4, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(sprite);
    return clip;
}

void addFontLabels(Node* card, float top) {
    const char* fonts[] = {"Arial", "Arial-BoldMT", "fonts/ErasBoldITC.ttf", "fonts/HATTEN.ttf", "宋体"};
    float y = top;
    for (const char* font : fonts) {
        LabelTTF* label = LabelTTF::create(std::string(font) + "  Quick fox 123 错误提示", font, 12);
        if (label) {
            // Anchored at the left edge, so all rows start at x = 12 whatever their text width.
            label->setAnchorPoint(Point(0, 0.5f));
            place(card, label, 12, y);
        }
        // Moves down even when the label failed, so a missing font shows as an empty row.
        y -= 34;
    }
}

}  // namespace

Scene* createTestCardScene() {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    const Size win = Director::getInstance()->getWinSize();
    scene->addChild(LayerColor::create(Color4B(24, 28, 48, 255)));
    addColourBars(scene, win);

    LabelBMFont* title = LabelBMFont::create("RILO TESTCARD", "testcard/font.fnt");
    place(scene, title, win.width / 2, win.height - 62);

    const float row = win.height - 120;
    place(scene, Sprite::create("testcard/sprite.png"), 48, row);
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    // The two frames are looked up by name in the cache, so they are tried only once the atlas has
    // loaded.
    if (frames.addSpriteFramesWithFile("testcard/atlas.plist")) {
        place(scene, Sprite::createWithSpriteFrameName("arrow.png"), 112, row);
        place(scene, Sprite::createWithSpriteFrameName("arrow_rotated.png"), 152, row);
    }
    place(scene, clippedSprite(), 250, row);

    addFontLabels(scene, row - 64);

    // The strip is cut into cells of 12 by 15 starting at '0', so '3' is drawn from the fourth
    // cell.
    LabelAtlas* digits = LabelAtlas::create("0123456789", "testcard/digits.png", 12, 15, '0');
    place(scene, digits, win.width / 2, 40);
    return scene;
}

}  // namespace rilo_host
