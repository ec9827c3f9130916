/*
 * Checks the look and press behaviour of the small layout widgets: labelled menu items, the
 * single-image item, the sprite, the bar and the table cell. Most tests build a widget, drive it
 * directly through calls such as selected, activate or setPercentage, move time on with advance,
 * and read back scale, colour or size. Widgets whose actions or timers matter must first hang in
 * the running scene, which is what inScene is for. The last test draws real pixels instead,
 * through its own fixture. Sizes are in points, two pixels to the point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/ui/TableView.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "ui/kit/CustomeTableViewCell.h"
#include "ui/kit/CustomerSprite.h"
#include "ui/kit/MenuItemImageLabel.h"
#include "ui/kit/MenuItemImageLabelFnt.h"
#include "ui/kit/MenuItemSingleImage.h"
#include "ui/kit/PressScale.h"

namespace {

// 240 x 96 pixels: 120 x 48 points.
constexpr const char* kButton = "ui/ad/ADuniversal02.png";
// 80 x 80 pixels: 40 x 40 points.
constexpr const char* kSquare = "ui/ad/ADuniversal03.png";

// Compares channel by channel, so the checks need no equality operator on the colour type.
bool sameColour(const engine::Color3B& a, const engine::Color3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Receives the widgets' callbacks: presses counts completed activations, and statuses keeps each
// status value in order of arrival.
class Target : public engine::Object {
public:
    void pressed(engine::Object*) { ++presses; }
    void status(engine::Object*, int value) { statuses.push_back(value); }
    int presses = 0;
    std::vector<int> statuses;
};

// googletest builds a new fixture object for each test, so target starts every test with no
// presses and no statuses.
class LayoutWidgetsTest : public testing_support::ScreenFixture {
protected:
    // Keeps the item in the running scene so its actions and timers run.
    template <typename T>
    T* inScene(T* item) {
        engine::Menu* menu = engine::Menu::createWithItem(item);
        pages()->addChild(menu);
        return item;
    }
    Target target;
};

}  // namespace

// The way of building picks the style. Two picture files give Arial 10 in white that turns yellow
// while pressed; a frame name gives Arial-BoldMT 14 in black that turns white.
TEST_F(LayoutWidgetsTest, ImageLabelTakesItsStyleFromHowItIsBuilt) {
    MenuItemImageLabel* fromFiles = MenuItemImageLabel::create("Buy", kButton, kButton);
    ASSERT_NE(fromFiles, nullptr);
    EXPECT_EQ(fromFiles->getLabel()->getFontName(), "Arial");
    EXPECT_EQ(fromFiles->getLabel()->getFontSize(), 10);
    EXPECT_EQ(fromFiles->getLabel()->getZOrder(), 2);
    EXPECT_TRUE(sameColour(fromFiles->getLabel()->getColor(), engine::Color3B(255, 255, 255)));
    fromFiles->selected();
    EXPECT_TRUE(sameColour(fromFiles->getLabel()->getColor(), engine::Color3B(255, 235, 126)));
    fromFiles->unselected();
    EXPECT_TRUE(sameColour(fromFiles->getLabel()->getColor(), engine::Color3B(255, 255, 255)));
    // The label is as wide as the whole picture, 240 pixels or 120 points, not as wide as its
    // text.
    EXPECT_EQ(fromFiles->getLabel()->getContentSize().width, 120);

    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(kButton);
    ASSERT_NE(texture, nullptr);
    // The frame-name form finds its picture in the shared frame cache, so the frame has to be
    // registered before the item is created.
    engine::SpriteFrameCache::getInstance().addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 120, 48)), "button_frame.png");
    MenuItemImageLabel* fromFrame = MenuItemImageLabel::createWithFrameName("Go", "button_frame.png", &target,
                                                                            menu_selector(Target::pressed));
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_EQ(fromFrame->getLabel()->getFontName(), "Arial-BoldMT");
    EXPECT_EQ(fromFrame->getLabel()->getFontSize(), 14);
    EXPECT_TRUE(sameColour(fromFrame->getLabel()->getColor(), engine::Color3B(0, 0, 0)));
    fromFrame->selected();
    EXPECT_TRUE(sameColour(fromFrame->getLabel()->getColor(), engine::Color3B(255, 255, 255)));
    // The cache is shared by the whole process, so the frame is taken out again before another
    // test can find it.
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();

    // With no arguments the item has no size, but its label still exists and holds empty text, so
    // getLabel can be used at once.
    MenuItemImageLabel* bare = MenuItemImageLabel::create();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getContentSize().width, 0);
    EXPECT_EQ(bare->getLabel()->getString(), "");
}

TEST_F(LayoutWidgetsTest, FontLabelFitsTheImageAndPressScalesTheItem) {
    // 80 points wide: the label may be 70.
    ASSERT_NE(MenuItemImageLabelFnt::create("OK", kSquare, nullptr, nullptr), nullptr);
    MenuItemImageLabelFnt* item = inScene(MenuItemImageLabelFnt::create("OK", kButton, nullptr, nullptr));
    ASSERT_NE(item->getLabel(), nullptr) << "the package has no fnt/labelFnt.fnt";
    // Text that fits is drawn at this factor, which is why the short "OK" ends at a scale of 0.9.
    item->setStringLabelFactor(0.9f);
    item->setString("OK");
    EXPECT_FLOAT_EQ(item->getLabel()->getScaleX(), 0.9f);
    // A label far wider than 120 - 10 points is scaled down to fit exactly.
    item->setString("OKOKOKOKOKOKOKOKOKOKOKOKOKOKOK");
    const float width = item->getLabel()->getContentSize().width;
    // Guards the next check: only a label wider than 110 points needs shrinking. A width of 220,
    // for example, would give a scale of 0.5. The 0.9 factor is not multiplied in on top.
    ASSERT_GT(width, 110);
    EXPECT_FLOAT_EQ(item->getLabel()->getScaleX(), 110 / width);
    // Half of the 120-point width, so the shrunk label is still centred.
    EXPECT_EQ(item->getLabel()->getPosition().x, 60);

    item->selected();
    // The press runs as an action, so the scale reaches 0.8 only after time has passed in the
    // running scene.
    advance(0.1);
    EXPECT_NEAR(item->getScaleX(), 0.8f, 1e-4);
    item->unselected();
    advance(0.1);
    EXPECT_NEAR(item->getScaleX(), 1.0f, 1e-4);

    item->setEnabled(false);
    // The grey state lives in the picture, not in the item, so the check needs the concrete sprite
    // type.
    auto* image = dynamic_cast<CustomerSprite*>(item->getNormalImage());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isGray());
    item->setEnabled(true);
    EXPECT_FALSE(image->isGray());
}

TEST_F(LayoutWidgetsTest, SingleImageAsksForASecondTapWithinFiveSeconds) {
    MenuItemSingleImage* item =
        inScene(MenuItemSingleImage::create(kSquare, &target, menu_selector(Target::pressed)));
    // Only a selector is passed, yet the values arrive at the target that was given to create.
    item->setMenuItemStatusChangeSelector(menuitemstatus_selector(Target::status));
    item->setNeedSecondConfirm(true);

    item->selected();
    advance(0.1);
    EXPECT_NEAR(item->getScaleX(), 1.2f, 1e-4);
    item->unselected();
    // Pressing reports 1 and letting go reports 2, before any activation.
    EXPECT_EQ(target.statuses, (std::vector<int>{1, 2}));

    // With second confirm on, the first activation only opens the waiting state and starts the
    // pulse; the target hears nothing yet.
    item->activate();
    EXPECT_EQ(target.presses, 0);
    EXPECT_TRUE(item->isInsecondConfirm());
    advance(0.3);
    EXPECT_NEAR(item->getScaleX(), 1.2f, 1e-3);
    advance(1.0);
    // About 1.3 s after the first tap, inside the 5 s window, the second tap calls the target,
    // ends the wait and sets the scale to exactly 1 without further animation.
    item->activate();
    EXPECT_EQ(target.presses, 1);
    EXPECT_FALSE(item->isInsecondConfirm());
    EXPECT_EQ(item->getScaleX(), 1.0f);

    // Left alone, the pulse ends after 5 s and the scale comes back.
    item->activate();
    EXPECT_TRUE(item->isInsecondConfirm());
    // Just past the 5 s limit. The wait has lapsed without a press, so presses stays at 1.
    advance(5.05);
    EXPECT_FALSE(item->isInsecondConfirm());
    EXPECT_EQ(item->getScaleX(), 1.0f);
    // More time passes to show that no leftover pulse moves the scale again.
    advance(0.5);
    EXPECT_EQ(item->getScaleX(), 1.0f);
    EXPECT_EQ(target.presses, 1);

    item->setGray(true);
    EXPECT_TRUE(dynamic_cast<CustomerSprite*>(item->getNormalImage())->isGray());
}

TEST_F(LayoutWidgetsTest, PressActionsShareOneTag) {
    CustomerSprite* sprite = CustomerSprite::create(kSquare);
    ASSERT_NE(sprite, nullptr);
    pages()->addChild(sprite);
    sprite->selected();
    // The action is findable by its tag as soon as selected returns, before any time has passed.
    EXPECT_NE(sprite->getActionByTag(PressScale::kActionTag), nullptr);
    // Pins the tag's value, so changing the shared constant fails here.
    EXPECT_EQ(PressScale::kActionTag, -1061138430);
    advance(0.1);
    EXPECT_NEAR(sprite->getScaleX(), 0.8f, 1e-4);
    sprite->unselected();
    advance(0.1);
    EXPECT_NEAR(sprite->getScaleX(), 1.0f, 1e-4);
    EXPECT_EQ(CustomerSprite::create("no/such/picture.png"), nullptr);
}

TEST_F(LayoutWidgetsTest, BarCropsItsTextureRectangleByType) {
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(kButton);
    ASSERT_NE(texture, nullptr);
    // The frame covers 120 x 40 of the 120 x 48 picture. Half of its height is therefore 20, where
    // cropping by the whole texture would give 24.
    engine::SpriteFrameCache::getInstance().addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 120, 40)), "bar.png");
    for (int type : {0, 1}) {
        CustomerSpriteBar* bar = CustomerSpriteBar::createWithSpriteFrameName("bar.png");
        ASSERT_NE(bar, nullptr);
        bar->setBarType(type);
        // At one half, type 0 keeps the left 60 points at full height and type 1 keeps 20 points
        // of height at full width. The origin stays at (0, 0) in both.
        bar->setPercentage(0.5f);
        const engine::Rect r = bar->getTextureRect();
        EXPECT_EQ(r.size.width, type == 0 ? 60 : 120);
        EXPECT_EQ(r.size.height, type == 0 ? 40 : 20);
        EXPECT_EQ(r.origin.x, 0);
        EXPECT_EQ(r.origin.y, 0);
    }
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
}

TEST_F(LayoutWidgetsTest, TableCellHasItsBandAndLabel) {
    CustomeTableViewCell* cell = new CustomeTableViewCell();
    // Hands the reference from new to the autorelease pool, so the test has nothing to release.
    cell->autorelease();
    cell->initWithString("row 1");
    auto* label = dynamic_cast<engine::LabelTTF*>(cell->getChildByTag(CustomeTableViewCell::kLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "row 1");
    EXPECT_EQ(label->getPosition().x, 61);
    EXPECT_EQ(label->getPosition().y, 12);
    EXPECT_EQ(testing_support::findAllByType<engine::LayerColor>(cell).size(), 1u);
}

namespace {

// Kept apart from the layout fixture because its test reads back drawn pixels.
class GreySpriteTest : public testing_support::RenderFixture {};

}  // namespace

TEST_F(GreySpriteTest, GreyShaderDrawsTheLuminanceAndTurnsBack) {
    std::vector<uint8_t> red;
    // Sixteen opaque red pixels fill the 4 x 4 picture, which is 2 x 2 points.
    for (int i = 0; i < 16; ++i) red.insert(red.end(), {255, 0, 0, 255});
    const std::string path = writePng("red.png", 4, 4, red);
    CustomerSprite* sprite = CustomerSprite::create(path);
    ASSERT_NE(sprite, nullptr);
    // The centre of the 2 x 2 point area that is rendered, so the sprite covers all of it.
    sprite->setPosition(1, 1);
    sprite->setGray(true);
    testing_support::PixelGrid grey = render(sprite, 2, 2);
    ASSERT_GT(grey.width, 0);
    const testing_support::Rgba g = grey.at(grey.width / 2, grey.height / 2);
    // Pure red has a luminance of about 0.299 x 255 = 76, and a grey pixel carries it in all three
    // channels.
    EXPECT_NEAR(g.r, 76, 2);
    EXPECT_NEAR(g.g, 76, 2);
    EXPECT_NEAR(g.b, 76, 2);
    sprite->setGray(false);
    const testing_support::Rgba back = render(sprite, 2, 2).at(grey.width / 2, grey.height / 2);
    // Compared exactly, since without the grey shader the picture's own colour must come through
    // unchanged.
    EXPECT_EQ(back, (testing_support::Rgba{255, 0, 0, 255}));
}
