/*
 * Checks how a labelled menu item chooses its font and colours from its pictures, and how its
 * label can be changed afterwards. The first test puts each item on a screen and presses it with
 * simulated touches, so the colour change and the callback come through the real touch path. The
 * other tests call the item directly and need no screen.
 */
#include "ui/kit/MenuItemImageLabel1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Menu.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/WidgetActions.h"
#include "tests/ui/kit/KitProbe.h"

using testing_support::worldCentre;

namespace {

class MenuItemImageLabel1Test : public testing_support::ScreenFixture {
protected:
    // The item in a menu on a screen, so touches reach it.
    MenuItemImageLabel1* shown(MenuItemImageLabel1* item) {
        // The null journal keeps the probe silent; it serves only as a screen to hold the menu.
        kit_test::Probe* screen = kit_test::Probe::make("S", nullptr, -301000);
        engine::Menu* menu = engine::Menu::create(item, nullptr);
        // With the menu at the origin, the item's position is also its position within the screen.
        menu->setPosition(0, 0);
        item->setPosition(160, 240);
        screen->addChild(menu);
        pages()->pushNormalLayer(screen, false);
        // Set after the push, so this value stands whatever priority the push gave the screen.
        screen->setTouchPriority(-301000);
        return item;
    }
};

class Target : public engine::Object {
public:
    void pressed(engine::Object*) { ++presses; }
    int presses = 0;
};

// One row of the look table: the two pictures to build from, then the font and colours expected at
// rest and under a finger.
struct LookCase {
    const char* normal;
    const char* selected;
    const char* font;
    engine::Color3B normalColour;
    engine::Color3B pressedColour;
};

}  // namespace

TEST_F(MenuItemImageLabel1Test,
       TheStandardPicturesGetBlackBoldTextAndAnyOtherWhiteTextWithTheirPressedColours) {
    const std::vector<LookCase> cases = {
        {"ui/common/130X48_1.png", "ui/common/130X48_2.png", "Arial-BoldMT", {0, 0, 0}, {255, 255, 255}},
        {"ui/common/216X48_1.png", "ui/common/216X48_1.png", "Arial-BoldMT", {0, 0, 0}, {255, 255, 255}},
        {"ui/achievement/a_unsel.png", "ui/achievement/a_sel.png", "Arial", {255, 255, 255}, {255, 235, 126}},
    };
    engine::Retained<Target> target(new Target());
    // The holder keeps its own reference, so the one from new is dropped and the target goes away
    // with the holder.
    target->release();
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.normal);
        auto* item = shown(MenuItemImageLabel1::create("Go", c.normal, c.selected, target.get(),
                                                       menu_selector(Target::pressed)));
        ASSERT_NE(item, nullptr);
        engine::LabelTTF* label = item->getLabel();
        EXPECT_EQ(label->getFontName(), c.font);
        EXPECT_EQ(label->getFontSize(), 10);
        // The label's box is the whole picture, laid from the lower left corner, whatever the
        // length of the text.
        EXPECT_EQ(label->getDimensions(), item->getNormalImage()->getContentSize());
        EXPECT_EQ(label->getAnchorPoint(), engine::Point(0, 0));
        EXPECT_EQ(label->getColor(), c.normalColour);
        const int finger = touches.begin(worldCentre(item));
        EXPECT_EQ(label->getColor(), c.pressedColour) << "while pressed";
        // Lifting the finger on the item both restores the colour and calls the target once.
        touches.end(finger);
        EXPECT_EQ(label->getColor(), c.normalColour);
        // Clears the screen before the next row, so the next touch at the same spot can reach only
        // the new item.
        pages()->clearAllChild();
    }
    // One press for each of the three rows.
    EXPECT_EQ(target->presses, 3);
}

TEST_F(MenuItemImageLabel1Test, TheTabFormUsesTheTabPicturesAndTheLabelSettersChangeTheText) {
    // The typed null target and empty handler select the overload that takes no picture names.
    MenuItemImageLabel1* tab = MenuItemImageLabel1::create("World", static_cast<engine::Object*>(nullptr),
                                                           engine::SEL_MenuHandler());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(testing_support::showsTexture(dynamic_cast<engine::Sprite*>(tab->getNormalImage()),
                                              "ui/achievement/a_unsel.png"));
    EXPECT_TRUE(testing_support::showsTexture(dynamic_cast<engine::Sprite*>(tab->getSelectedImage()),
                                              "ui/achievement/a_sel.png"));
    tab->selected();
    EXPECT_EQ(tab->getLabel()->getColor(), engine::Color3B(255, 235, 126));
    tab->unselected();
    tab->setString("Guild");
    tab->setFontSize(14);
    tab->setFontName("Arial-BoldMT");
    EXPECT_EQ(tab->getLabel()->getString(), "Guild");
    EXPECT_EQ(tab->getLabel()->getFontSize(), 14);
    EXPECT_EQ(tab->getLabel()->getFontName(), "Arial-BoldMT");

    engine::LabelTTF* replacement = engine::LabelTTF::create("New", "Arial", 12);
    // Fetched before the swap, because getLabel returns the replacement afterwards. The swap
    // detaches the old label and gives the new one its drawing order and lower left anchor.
    engine::LabelTTF* old = tab->getLabel();
    tab->setLabel(replacement);
    EXPECT_EQ(tab->getLabel(), replacement);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(replacement->getZOrder(), 1);
    EXPECT_EQ(replacement->getAnchorPoint(), engine::Point(0, 0));
}

TEST_F(MenuItemImageLabel1Test, AMissingPictureGivesNoSpriteForThatStateButStillAnItem) {
    MenuItemImageLabel1* item = MenuItemImageLabel1::create("Go", "ui/none.png", nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    // Callers must expect null here: creation succeeds without the picture, and the label falls
    // back to the plain Arial style.
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_EQ(item->getLabel()->getFontName(), "Arial");
}
