/*
 * Checks how the text view chooses between two layouts: text that fits its height is a bare label,
 * and taller text moves into a scroll view. One view goes through both, first by initWithString
 * and then by setString, so the switch is covered as well.
 */
#include "ui/kit/ScrollTextView.h"

#include <gtest/gtest.h>

#include "tests/support/ScreenFixture.h"
#include "tests/support/WidgetActions.h"

namespace {
class ScrollTextViewTest : public testing_support::ScreenFixture {};
}  // namespace

TEST_F(ScrollTextViewTest, TextThatFitsHangsFromTheTopAndLongerTextScrollsFromItsFirstLines) {
    ScrollTextView* view = ScrollTextView::create(-301000);
    ASSERT_TRUE(view->initWithString("Short", engine::Color3B(10, 20, 30), 12, 200, 60));
    pages()->pushNormalLayer(view, false);
    EXPECT_EQ(view->getScrollView(), nullptr);
    // With the anchor at (0, 1) this position puts the label's top left corner at the top of the
    // 60 high box.
    EXPECT_EQ(view->getLabel()->getPosition(), engine::Point(0, 60));
    EXPECT_EQ(view->getLabel()->getAnchorPoint(), engine::Point(0, 1));
    EXPECT_EQ(view->getLabel()->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(view->getLabel()->getHorizontalAlignment(), engine::TextHAlignment::Left);

    std::string longText;
    for (int i = 0; i < 20; ++i) longText += "a line of the story\n";
    view->setString(longText);
    engine::ScrollView* scroll = view->getScrollView();
    ASSERT_NE(scroll, nullptr);
    const float height = view->getLabel()->getContentSize().height;
    ASSERT_GT(height, 60);
    // A text 200 high would give 60 - 200 = -140, which lines its top up with the top of the box.
    EXPECT_EQ(scroll->getContentOffset(), engine::Point(0, 60 - height));
    EXPECT_EQ(view->getChildrenCount(), 1u) << "the old label went with the old text";

    // A drag claimed by the view moves the text through its scroll view.
    testing_support::scrollViewBy(scroll, engine::Point(0, 30), touches, 3);
    EXPECT_GT(scroll->getContentOffset().y, 60 - height);
}
