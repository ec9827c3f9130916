// The lessons list on the running scene: its two rows and their statuses, a row touch on the panel
// and on the page, the close button for both types, and its screenshot.
#include "screens/front/tutorial/SelectTutoView.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "tests/screens/front/tutorial/OverlayFixture.h"
#include "tests/support/ScreenShot.h"

namespace {

using tutorial_test::OverlayTest;

// Notes whether the list still had a parent when the notification was posted.
class ParentProbe : public engine::Object {
public:
    ParentProbe(engine::Node* watched, const char* name) : watched_(watched), name_(name) {
        engine::NotificationCenter::getInstance().addObserver(
            this, callfuncO_selector(ParentProbe::seen), name, nullptr);
    }
    // The centre holds this object's address, and the probe lives on the test's stack, so it has
    // to unsubscribe before it goes.
    ~ParentProbe() override { engine::NotificationCenter::getInstance().removeAllObservers(this); }
    void seen(engine::Object*) {
        ++posts;
        // Overwritten at each post, so it describes the latest one; the tests check that `posts`
        // is 1 as well.
        hadParent = watched_->getParent() != nullptr;
    }
    int posts = 0;
    bool hadParent = false;

private:
    // Not retained. A test in which the row touch detaches the list must hold its own reference to
    // it.
    engine::Node* watched_;
    std::string name_;
};

class LessonsList : public OverlayTest {
protected:
    // Type 1 is the panel: it hangs on the window layer, and the tests tell it from the page by
    // its parent.
    SelectTutoView* openPanel() {
        SelectTutoView* list = SelectTutoView::create(-801000);
        list->initWithType(1);
        windowLayer()->addChild(list, 1000);
        step(1);
        return list;
    }
    // Type 0 is the page: it goes through the page stack, so closing it is seen as an empty stack.
    SelectTutoView* openPage() {
        SelectTutoView* list = SelectTutoView::create(-801000);
        list->initWithType(0);
        pages()->pushNormalLayer(list, false);
        step(1);
        return list;
    }
    // Gives null when the row has no cell or the tagged child is not a text label. The cell is
    // looked up at each call, so no pointer is kept across a reload.
    static engine::LabelTTF* label(SelectTutoView* list, int row, int tag) {
        engine::TableViewCell* cell = list->getTableView()->cellAtIndex(static_cast<unsigned>(row));
        return cell ? dynamic_cast<engine::LabelTTF*>(cell->getChildByTag(tag)) : nullptr;
    }
    // The point is in the cell's own coordinates and is converted to the world for the touch. The
    // ASSERT leaves only this helper, so after a missing cell the calling test still runs on.
    void tapRow(SelectTutoView* list, int row) {
        engine::TableViewCell* cell = list->getTableView()->cellAtIndex(static_cast<unsigned>(row));
        ASSERT_NE(cell, nullptr) << row;
        touches.tap(cell->convertToWorldSpace(engine::Point(160, 25)));
    }
};

TEST_F(LessonsList, TwoRowsWithTheirStatuses) {
    SelectTutoView* list = openPanel();
    EXPECT_EQ(list->getTableView()->getViewSize(), engine::Size(320, 274));
    EXPECT_EQ(list->getTableView()->getPosition(), engine::Point(0, 91));
    ASSERT_NE(label(list, 0, SelectTutoView::kTitleTag), nullptr);
    EXPECT_EQ(label(list, 0, SelectTutoView::kTitleTag)->getString(), "战斗系统");
    EXPECT_EQ(label(list, 1, SelectTutoView::kTitleTag)->getString(), "冒险模式");
    // Indexes start at 0, so a missing cell 2 pins the list at two rows.
    EXPECT_EQ(list->getTableView()->cellAtIndex(2), nullptr);

    const engine::Color3B yellow(255, 243, 50), green(0, 255, 0);
    struct Reading {
        int stored;
        const char* row1;
        engine::Color3B colour;
    };
    // Only a stored 1 reads as completed; 2 goes back to "New" just like 0. The key belongs to the
    // second row, so the first row must keep its status through all three passes.
    for (const Reading& r : {Reading{0, "New", green}, Reading{1, "Completed", yellow}, Reading{2, "New", green}}) {
        engine::UserDefault::getInstance().setIntegerForKey("TUTO_TECH_KEY_1", r.stored);
        list->getTableView()->reloadData();
        EXPECT_EQ(label(list, 0, SelectTutoView::kStatusTag)->getString(), "Completed") << r.stored;
        EXPECT_EQ(label(list, 0, SelectTutoView::kStatusTag)->getColor(), yellow);
        EXPECT_EQ(label(list, 1, SelectTutoView::kStatusTag)->getString(), r.row1) << r.stored;
        EXPECT_EQ(label(list, 1, SelectTutoView::kStatusTag)->getColor(), r.colour) << r.stored;
    }
}

// The lesson's first step posts its notification during the tap, so the probe sees the list
// exactly as it was when the lesson began. The extra reference keeps the list alive after it
// leaves the window layer, for the probe and for the getParent check below.
TEST_F(LessonsList, ARowOnThePanelRemovesThePanelBeforeTheLessonStarts) {
    hostRealPlayer();
    SelectTutoView* list = openPanel();
    engine::Retained<SelectTutoView> keep(list);
    ParentProbe firstStep(list, "SHOW_AREA_VIEW");
    tapRow(list, 1);
    EXPECT_EQ(firstStep.posts, 1) << "the adventure lesson's first step";
    EXPECT_FALSE(firstStep.hadParent);
    EXPECT_EQ(list->getParent(), nullptr);
    EXPECT_EQ(director()->stage, 2000);
    // The fixture hides the overlay during set-up, so being visible here comes from starting the
    // lesson.
    EXPECT_TRUE(overlay->isVisible());
}

TEST_F(LessonsList, ARowOnThePageLeavesThePageUnderneath) {
    hostRealPlayer();
    SelectTutoView* list = openPage();
    ParentProbe firstStep(list, "SHOW_AREA_VIEW");
    tapRow(list, 1);
    EXPECT_EQ(firstStep.posts, 1);
    EXPECT_TRUE(firstStep.hadParent);
    EXPECT_EQ(list->getParent(), pages());
    EXPECT_EQ(director()->stage, 2000);
}

// The host has a name, which is what gets it parked. The list then has 26 steps, against 27 for a
// nameless host.
TEST_F(LessonsList, TheFightRowStartsTheFightLessonWithTheRealPlayerParked) {
    orn::Player* real = hostRealPlayer();
    SelectTutoView* list = openPanel();
    tapRow(list, 0);
    EXPECT_EQ(director()->stage, 1);
    EXPECT_EQ(game()->parkedPlayer, real);
    EXPECT_EQ(director()->getStepList()->count(), 26u) << "the replay ends with its dialog";
}

// The page closes without a question, so the dialog recorder must stay empty.
TEST_F(LessonsList, ClosingThePagePopsIt) {
    SelectTutoView* list = openPage();
    ASSERT_TRUE(tapItem(list, SelectTutoView::kCloseTag));
    advance(0.3);
    EXPECT_TRUE(pages()->getLayerStack().empty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(LessonsList, ClosingThePanelAsksFirst) {
    SelectTutoView* list = openPanel();
    engine::Retained<SelectTutoView> keep(list);
    ASSERT_TRUE(tapItem(list, SelectTutoView::kCloseTag));
    auto shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, 2);
    EXPECT_EQ(shown[0].text, "如果以后还想了解游戏教学，您可以在右下角点击【其他】进入游戏教学。");
    // Button 0 is Cancel and button 1 confirms. Both outcomes are read after half a second of
    // scene time, so a late removal after Cancel would also be noticed.
    ASSERT_TRUE(dialogs.press(0, 0));
    advance(0.5);
    EXPECT_EQ(list->getParent(), windowLayer()) << "Cancel keeps it";

    ASSERT_TRUE(tapItem(list, SelectTutoView::kCloseTag));
    ASSERT_TRUE(dialogs.press(0, 1));
    advance(0.5);
    EXPECT_EQ(list->getParent(), nullptr);
}

TEST_F(LessonsList, TheScreenshotShowsTheDimAndTheRows) {
    SelectTutoView* list = openPanel();
    step(2);
    testing_support::ScreenShot shot("tuto_lessons_list.png");
    ASSERT_TRUE(shot.ok());
    // The cells' background over the dimmed white, and the dim beside the table.
    const testing_support::Rgb cellColour = testing_support::rgbFromHex(0xD2B48C);
    engine::TableViewCell* cell = list->getTableView()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    const engine::Point centre = cell->convertToWorldSpace(engine::Point(70, 30));
    EXPECT_TRUE(testing_support::nearColour(shot.at(centre.x, centre.y), cellColour, 20));
    // The fixture's white background makes the dim measurable: 255 at about half brightness is
    // 128, and the tolerance accepts 116 to 140. The point at y = 30 lies below the table, which
    // is placed at y = 91.
    EXPECT_TRUE(testing_support::nearColour(shot.at(10, 30), testing_support::Rgb{128, 128, 128}, 12));
    // Looks for more than 20 pixels that differ from the cell colour in a 200 by 30 strip, which
    // proves that text was drawn without depending on the exact glyphs.
    EXPECT_GT(shot.countUnlike(engine::Rect(160 - 100, centre.y - 20, 200, 30), cellColour), 20) << "the title";
}

}  // namespace
