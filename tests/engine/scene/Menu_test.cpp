/*
 * Checks that a menu turns touches into presses of its items, and that items show the right image
 * and size for their state. The fixture puts a Screen with two JournalItems into the running
 * scene; a TouchInjector plays the finger, the items write selected, unselected and activate into
 * a shared journal, and the screen's callback records who was pressed. Comparing the journal with
 * the list of senders shows both the order of steps and the final effect. Several tests add a
 * catching layer to see which touches the menu leaves unclaimed. The later tests build menus and
 * items of their own for alignment, images and sprite frames.
 */
#include "engine/scene/Menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TouchInjector.h"
#include "tests/support/WidgetActions.h"

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// A PNG of w x h pixels in one colour, written once into a directory that lives for the test program.
std::string pictureFile(int w, int h, uint8_t red = 255) {
    static testing_support::TempDir dir;
    // Size and red value are part of the name, so different pictures get different paths and a
    // texture cached for one cannot stand in for another: (80, 40, 10) gives item_80x40_10.png.
    std::string name =
        "item_" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(red) + ".png";
    std::vector<uint8_t> rgba;
    // Four bytes a pixel, opaque: a 120 x 80 picture takes 9600 pixels and 38400 bytes.
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {red, 0, 0, 255});
    auto png = testing_support::makePngRgba(w, h, rgba);
    dir.write(name, std::string(png.begin(), png.end()));
    return dir.file(name);
}

// An image item that writes what happens to it into a journal. Its picture has `size` in points
// (twice that in pixels, at the fixture's content scale of 2).
class JournalItem : public MenuItemImage {
public:
    // The journal must not be null, since the overrides below write to it unchecked. It is set
    // before the image is loaded so that it is in place for whatever the initialisation calls.
    static JournalItem* create(const std::string& name, Journal* journal, Size size, Object* target,
                               SEL_MenuHandler selector) {
        auto* item = new JournalItem();
        item->name_ = name;
        item->journal_ = journal;
        // Size(60, 40) in points asks for a picture of 120 x 80 pixels, which the content scale of
        // 2 turns back into 60 x 40.
        std::string file = pictureFile(int(size.width * 2), int(size.height * 2));
        item->initWithNormalImage(file.c_str(), nullptr, nullptr, target, selector);
        item->autorelease();
        return item;
    }
    void selected() override {
        journal_->push_back(name_ + ":selected");
        MenuItemImage::selected();
    }
    void unselected() override {
        journal_->push_back(name_ + ":unselected");
        MenuItemImage::unselected();
    }
    // The entry is written before the base call, which runs the handler, so it comes ahead of
    // whatever the handler causes. It records the call itself, whether or not a handler runs.
    void activate() override {
        journal_->push_back(name_ + ":activate");
        MenuItemImage::activate();
    }

private:
    std::string name_;
    Journal* journal_ = nullptr;
};

// A screen with a menu of two 60 x 40 items at (100, 100) and (200, 100) in its own coordinates.
class Screen : public Layer {
public:
    // The journal has to be set before init, because init hands it to the items it builds.
    static Screen* create(Journal* journal, bool* destroyed) {
        auto* screen = new Screen();
        screen->journal = journal;
        screen->destroyed = destroyed;
        screen->init();
        screen->autorelease();
        return screen;
    }
    ~Screen() override {
        if (destroyed) *destroyed = true;
    }
    // The items are 60 x 40 about their centres, so item1 covers x 70 to 130 and item2 x 170 to
    // 230, both y 80 to 120. The touch points in the tests rely on these ranges and on the gap
    // between them.
    bool init() override {
        if (!Layer::init()) return false;
        item1 =
            JournalItem::create("item1", journal, Size(60, 40), this, menu_selector(Screen::menuCallback));
        item1->setTag(1);
        item1->setPosition(Point(100, 100));
        item2 =
            JournalItem::create("item2", journal, Size(60, 40), this, menu_selector(Screen::menuCallback));
        item2->setTag(2);
        item2->setPosition(Point(200, 100));
        // The argument list is variadic and ends at the nullptr; without it the call would read
        // past the last item.
        menu = Menu::create(item1, item2, nullptr);
        addChild(menu);
        return true;
    }
    // The sender is recorded before the hook runs, so the press counts even when the hook removes
    // the screen.
    void menuCallback(Object* sender) {
        senders.push_back(sender);
        if (onPress) onPress(sender);
    }

    Journal* journal = nullptr;
    bool* destroyed = nullptr;
    JournalItem* item1 = nullptr;
    JournalItem* item2 = nullptr;
    Menu* menu = nullptr;
    // Plain pointers without a reference: good for comparing with the items, not for use once the
    // screen is gone.
    std::vector<Object*> senders;
    std::function<void(Object*)> onPress;
};

using Catcher = testing_support::TouchCatcher;

class MenuTest : public testing_support::EngineFixture {
protected:
    // The base SetUp comes first because scene() is needed here. The scene keeps the screen alive;
    // the member pointer holds no reference.
    void SetUp() override {
        EngineFixture::SetUp();
        screen = Screen::create(&journal, &screenDestroyed);
        scene()->addChild(screen);
    }
    // Both caches are shared instances that would carry pictures into the next test. Frames go
    // before the textures they were cut from, and both go before the fixture takes the engine
    // down.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }

    Journal journal;
    bool screenDestroyed = false;
    Screen* screen = nullptr;
    testing_support::TouchInjector touches;
};

TEST_F(MenuTest, TracksOneItemThroughOutAndBackAndActivatesOnReleaseInside) {
    int id = touches.begin(Point(100, 100));
    // (160, 160) is beyond item1's right edge at 130 and its top edge at 120; the next move to
    // (110, 95) is inside again.
    touches.move(id, Point(160, 160));
    touches.move(id, Point(110, 95));
    touches.end(id);
    // Unselected before activate, so a handler that selects its item again keeps it selected.
    EXPECT_EQ(journal, (Journal{"item1:selected", "item1:unselected", "item1:selected", "item1:unselected",
                                "item1:activate"}));
    // Asserted, not expected, because the next line indexes the list.
    ASSERT_EQ(screen->senders.size(), 1u);
    EXPECT_EQ(screen->senders[0], screen->item1);
    EXPECT_FALSE(screen->item1->isSelected());
}

TEST_F(MenuTest, ReleaseOutsideOrOnAnotherItemFollowsTheFinger) {
    int id = touches.begin(Point(100, 100));
    // Nothing lies at (300, 300), so the item loses its selection on the move and the release has
    // nothing to activate.
    touches.move(id, Point(300, 300));
    touches.end(id);
    EXPECT_EQ(journal, (Journal{"item1:selected", "item1:unselected"}));
    EXPECT_TRUE(screen->senders.empty());

    journal.clear();
    // The touch begins on item1 but ends on item2. The press belongs to the item under the finger
    // at release, and item1 is unselected before item2 is selected, so two items are not lit
    // together.
    touches.drag(Point(100, 100), Point(200, 100), 1);
    EXPECT_EQ(journal, (Journal{"item1:selected", "item1:unselected", "item2:selected", "item2:unselected",
                                "item2:activate"}));
    ASSERT_EQ(screen->senders.size(), 1u);
    EXPECT_EQ(screen->senders[0], screen->item2);
}

TEST_F(MenuTest, UnpressableMenusAndItemsLetTheTouchGoToTheLayerBelow) {
    Catcher* below = Catcher::create();
    below->setTouchEnabled(true);
    // Priority 0 comes after the menu's -128, so this layer sees just the touches that the menu
    // turns down.
    below->setTouchPriority(0);
    scene()->addChild(below);

    // Each case makes the item unpressable in one way and then undoes it, so the cases do not add
    // up and the tap after the loop meets a working menu.
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const std::vector<Case> cases = {
        {"disabled item", [&] { screen->item1->setEnabled(false); },
         [&] { screen->item1->setEnabled(true); }},
        {"hidden item", [&] { screen->item1->setVisible(false); }, [&] { screen->item1->setVisible(true); }},
        {"hidden screen", [&] { screen->setVisible(false); }, [&] { screen->setVisible(true); }},
        {"disabled menu", [&] { screen->menu->setEnabled(false); }, [&] { screen->menu->setEnabled(true); }},
        {"touch off", [&] { screen->menu->setTouchEnabled(false); },
         [&] { screen->menu->setTouchEnabled(true); }},
        {"no item there", [] {}, [] {}},
    };
    for (const auto& c : cases) {
        c.make();
        int before = below->began;
        // Comparing as std::string compares the text and not the pointers. (150, 300) is well
        // above both items, while the other cases tap the middle of item1.
        touches.tap(std::string(c.what) == "no item there" ? Point(150, 300) : Point(100, 100));
        EXPECT_EQ(below->began, before + 1) << c.what;
        c.undo();
    }
    EXPECT_TRUE(screen->senders.empty());
    // Not even a selected entry: a menu that declines a touch must not light the item first.
    EXPECT_TRUE(journal.empty());
    // And a pressable one swallows it.
    touches.tap(Point(100, 100));
    EXPECT_EQ(screen->senders.size(), 1u);
    // One touch for each of the six cases; the last tap added none because the menu kept it.
    EXPECT_EQ(below->began, static_cast<int>(cases.size()));
}

TEST_F(MenuTest, StandsAtItsParentsOriginAtPriorityMinus128) {
    EXPECT_EQ(screen->menu->getPosition(), Point(0, 0));
    EXPECT_EQ(screen->menu->getTouchPriority(), Menu::kDefaultPriority);
    EXPECT_EQ(Menu::kDefaultPriority, -128);
    // Moving the screen by (50, 20) takes item1's centre from (100, 100) to (150, 120), since the
    // menu sits at its parent's origin and moves along.
    screen->setPosition(Point(50, 20));
    touches.tap(Point(150, 120));
    ASSERT_EQ(screen->senders.size(), 1u);
    EXPECT_EQ(screen->senders[0], screen->item1);

    // Rebased under a swallowing layer of higher priority, the menu no longer gets the touch.
    Catcher* dialog = Catcher::create();
    dialog->setTouchEnabled(true);
    dialog->setTouchPriority(-200);
    scene()->addChild(dialog);
    touches.tap(Point(150, 120));
    EXPECT_EQ(dialog->began, 1);
    // Lower goes first, so -301128 puts the menu ahead of the dialog's -200. The dialog's count
    // stays at 1 and the senders rise to 2, from the first and the last of the three taps.
    screen->menu->setTouchPriority(-301128);
    touches.tap(Point(150, 120));
    EXPECT_EQ(dialog->began, 1);
    EXPECT_EQ(screen->senders.size(), 2u);
}

TEST_F(MenuTest, SecondFingerWhileTrackingIsNotClaimed) {
    Catcher* below = Catcher::create();
    below->setTouchEnabled(true);
    scene()->addChild(below);
    int first = touches.begin(Point(100, 100));
    // This point is on item2, which could be pressed, but the menu is already tracking the first
    // finger. It declines the second one and the layer below gets it.
    int second = touches.begin(Point(200, 100));
    EXPECT_EQ(below->began, 1);
    // Lifting the unclaimed finger first must not end the press that the first finger holds, which
    // still activates item1 afterwards.
    touches.end(second);
    touches.end(first);
    EXPECT_EQ(journal, (Journal{"item1:selected", "item1:unselected", "item1:activate"}));
}

TEST_F(MenuTest, HandlerThatFreesItsOwnScreenReturnsNormallyAndTheScreenIsFreedAfter) {
    // Starts as true so that the check fails if the handler never runs.
    bool freedDuringHandler = true;
    // The closure is stored in the screen itself. If the screen were freed during the call, the
    // function being run would be destroyed along with it.
    screen->onPress = [&](Object* sender) {
        // The screen leaves the scene; the scene held its last reference.
        screen->removeFromParentAndCleanup(true);
        freedDuringHandler = screenDestroyed;
        // Still usable: the sender, its menu and the screen itself.
        auto* item = static_cast<MenuItem*>(sender);
        item->setEnabled(false);
        EXPECT_EQ(item->getParent(), screen->menu);
        screen->item2->setVisible(false);
    };
    touches.tap(Point(100, 100));
    EXPECT_FALSE(freedDuringHandler);
    // Whatever kept the screen alive through the handler may not outlast the pool. After this the
    // screen pointer dangles and must not be used.
    drainPool();
    EXPECT_TRUE(screenDestroyed);
}

TEST_F(MenuTest, CancelledTouchUnselectsWithoutPress) {
    int id = touches.begin(Point(200, 100));
    // Cancelling ends the touch over a pressable item, so the position alone would allow a press;
    // the kind of ending is what prevents it.
    touches.cancel(id);
    EXPECT_EQ(journal, (Journal{"item2:selected", "item2:unselected"}));
    EXPECT_TRUE(screen->senders.empty());
    // The menu is free for the next touch.
    touches.tap(Point(200, 100));
    EXPECT_EQ(screen->senders.size(), 1u);
}

TEST_F(MenuTest, AlignsItemsAboutItsOrigin) {
    // A bare item with a size is enough here, because alignment works from the sizes alone.
    auto item = [](float w, float h) {
        MenuItem* i = MenuItem::create();
        i->setContentSize(Size(w, h));
        return i;
    };
    Menu* vertical = Menu::create(item(80, 48), item(80, 48), nullptr);
    // The column is 48 + 12 + 48 = 108 high and runs from 54 down to -54, so the centres are at 54
    // - 24 = 30 and -30. The first item is on top.
    vertical->alignItemsVerticallyWithPadding(12);
    EXPECT_EQ(vertical->getChildren()[0]->getPosition(), Point(0, 30));
    EXPECT_EQ(vertical->getChildren()[1]->getPosition(), Point(0, -30));

    Menu* horizontal = Menu::create(item(100, 40), item(100, 40), item(100, 40), nullptr);
    // The row is 3 * 100 + 2 * 20 = 340 wide and starts at -170, so the centres are at -120, 0 and
    // 120.
    horizontal->alignItemsHorizontallyWithPadding(20);
    EXPECT_EQ(horizontal->getChildren()[0]->getPosition(), Point(-120, 0));
    EXPECT_EQ(horizontal->getChildren()[1]->getPosition(), Point(0, 0));
    EXPECT_EQ(horizontal->getChildren()[2]->getPosition(), Point(120, 0));

    // Scaled items take their scaled size (8.150 scales its tabs).
    MenuItem* big = item(100, 40);
    big->setScale(1.2f);
    Menu* scaled = Menu::create(big, item(100, 40), nullptr);
    // The widths count as 120 and 100: 120 + 10 + 100 = 230, starting at -115. The centres are
    // -115 + 60 = -55 and -115 + 130 + 50 = 65.
    scaled->alignItemsHorizontallyWithPadding(10);
    EXPECT_FLOAT_EQ(scaled->getChildren()[0]->getPositionX(), -55.0f);
    EXPECT_FLOAT_EQ(scaled->getChildren()[1]->getPositionX(), 65.0f);
}

TEST_F(MenuTest, SpriteItemShowsTheImageOfItsState) {
    Node* normal = Node::create();
    normal->setContentSize(Size(30, 20));
    Node* selected = Node::create();
    Node* disabled = Node::create();
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled);
    // The item takes its size from the normal image.
    EXPECT_EQ(item->getContentSize(), Size(30, 20));
    EXPECT_EQ(item->getAnchorPoint(), Point(0.5f, 0.5f));
    // Captures by reference and lists normal, selected, disabled in that order. Exactly one of
    // them should be visible at a time.
    auto shown = [&] {
        return std::vector<bool>{normal->isVisible(), selected->isVisible(), disabled->isVisible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    item->selected();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    item->unselected();
    item->setEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

    // Null images: the normal one stands in; replacing the normal image changes the size.
    MenuItemSprite* bare = MenuItemSprite::create(normal = Node::create(), nullptr, nullptr);
    // With no selected image the normal one must stay visible, or the item would vanish while
    // pressed.
    bare->selected();
    EXPECT_TRUE(normal->isVisible());
    Node* wider = Node::create();
    wider->setContentSize(Size(50, 10));
    bare->setNormalImage(wider);
    EXPECT_EQ(bare->getContentSize(), Size(50, 10));
    // The old image must leave the item when it is replaced, otherwise both would be drawn; the
    // single child counted below is the new one.
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(bare->getChildrenCount(), 1u);
}

TEST_F(MenuTest, FireAndTapHelpersPressOnlyPressableItems) {
    testing_support::TouchInjector injector;
    // Firing goes by tag without a finger, while tapping sends a touch through the injector.
    EXPECT_TRUE(testing_support::fireMenuItem(screen, 2));
    EXPECT_TRUE(testing_support::tapMenuItem(screen, 1, injector));
    screen->item1->setEnabled(false);
    EXPECT_FALSE(testing_support::fireMenuItem(screen, 1));
    EXPECT_FALSE(testing_support::fireMenuItem(screen, 9));
    // The two refused calls, one for a disabled item and one for an unused tag, must add no
    // sender.
    ASSERT_EQ(screen->senders.size(), 2u);
    EXPECT_EQ(screen->senders[0], screen->item2);
    EXPECT_EQ(screen->senders[1], screen->item1);
}

TEST_F(MenuTest, ImageItemMakesASpritePerNamedStateFromFilesOrFrames) {
    // Same size but different red values, so the three states come from three separate files.
    const std::string normal = pictureFile(80, 40, 10), selected = pictureFile(80, 40, 20),
                      disabled = pictureFile(80, 40, 30);
    auto sprites = [](MenuItemSprite* item) {
        return std::vector<bool>{item->getNormalImage() != nullptr, item->getSelectedImage() != nullptr,
                                 item->getDisabledImage() != nullptr};
    };
    MenuItemImage* full = MenuItemImage::create(normal.c_str(), selected.c_str(), disabled.c_str());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(sprites(full), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(full->getContentSize(), Size(40, 20));  // 80 x 40 pixels at content scale 2
    auto* shown = dynamic_cast<Sprite*>(full->getNormalImage());
    ASSERT_NE(shown, nullptr);
    // The cache hands out one texture for a path, so an equal pointer shows that the item loaded
    // its picture through the cache.
    EXPECT_EQ(shown->getTexture(), TextureCache::getInstance().addImage(normal));

    // Null or empty names give no sprite; a missing file gives none and says which.
    MenuItemImage* partial = MenuItemImage::create(normal.c_str(), nullptr, "");
    EXPECT_EQ(sprites(partial), (std::vector<bool>{true, false, false}));
    MenuItemImage* missing = MenuItemImage::create("ui/none.png", selected.c_str(), nullptr);
    // A missing picture does not make the creation fail. The item has size zero because the normal
    // image sets the size, even though the selected one was loaded.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(sprites(missing), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(missing->getContentSize(), Size());
    EXPECT_TRUE(logs().mentions("ui/none.png"));

    // From sprite frames by name, and frames set per state afterwards.
    Texture2D* texture = TextureCache::getInstance().addImage(pictureFile(60, 20, 40));
    ASSERT_NE(texture, nullptr);
    auto& frames = SpriteFrameCache::getInstance();
    // The three frames are 10 x 10 squares of one texture at x 0, 10 and 20. They have to be in
    // the cache before an item asks for them by name.
    frames.addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10)),
                          "fight_menu_normal.png");
    frames.addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(10, 0, 10, 10)),
                          "fight_menu_down.png");
    frames.addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(20, 0, 10, 10)),
                          "fight_menu_disable.png");
    MenuItemImage* quit = MenuItemImage::createWithSpriteFrameNames(
        "fight_menu_normal.png", "fight_menu_down.png", "fight_menu_disable.png", screen,
        menu_selector(Screen::menuCallback));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(sprites(quit), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(quit->getContentSize(), Size(10, 10));
    quit->setEnabled(false);
    EXPECT_TRUE(quit->getDisabledImage()->isVisible());
    EXPECT_FALSE(quit->getNormalImage()->isVisible());
    // The frames share texture and size, so only their place in the texture tells which one is
    // shown.
    EXPECT_TRUE(static_cast<Sprite*>(quit->getDisabledImage())
                    ->isFrameDisplayed(frames.spriteFrameByName("fight_menu_disable.png")));
    // The item is still disabled, but without a disabled image the normal one has to come back.
    quit->setDisabledSpriteFrame(nullptr);
    EXPECT_EQ(quit->getDisabledImage(), nullptr);
    EXPECT_TRUE(quit->getNormalImage()->isVisible());
    quit->setNormalSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 30, 20)));
    EXPECT_EQ(quit->getContentSize(), Size(30, 20));
    // Normal and selected remain: the disabled image was removed and the new normal one took the
    // place of the old.
    EXPECT_EQ(quit->getChildrenCount(), 2u);
}

}  // namespace
