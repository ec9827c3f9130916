/*
 * Drives the recovery-item dialog on a running chapter screen with simulated taps and checks what
 * it shows, plays and passes on. The fixture opens the screen, and each test then builds the
 * dialog through one helper that wires it either to a recording target or to the screen's own
 * handler. Taps go through the touch dispatcher in layout coordinates, so hit areas are tested
 * along with the callbacks. Results are read from the selected item id, the target's recorded
 * calls, the sound recorder and the recorded server requests.
 */
#include "screens/front/adventure/HPRecoverDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/adventure/AutoFightSelectDialog.h"
#include "screens/front/adventure/ChapterViewController.h"
#include "tests/screens/front/adventure/AdventureFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"

namespace adventure_test {
namespace {

using testing_support::isShown;

// What the dialog handed its target.
class ChoiceTarget : public engine::Object {
public:
    void choose(int item, int choice) { calls.emplace_back(item, choice); }
    std::vector<std::pair<int, int>> calls;
};

class HpRecovery : public AdventureFixture {
protected:
    explicit HpRecovery(bool tall = false) : AdventureFixture(tall) {}

    void SetUp() override {
        AdventureFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // the lines below from using a half-built fixture.
        if (HasFatalFailure()) return;
        player()->fMiss = "101";
        screen = openChapters(1);
        ASSERT_NE(screen, nullptr);
    }
    // Without a target the dialog reports to the chapter screen's hpRecoverCallback; with one it
    // reports to ChoiceTarget::choose. ASSERT macros need a void function, hence EXPECT plus a
    // null return that callers check.
    HPRecoverDialog* open(bool notifyOnClose, engine::Object* target = nullptr) {
        HPRecoverDialog* dialog = HPRecoverDialog::create(screen->getTouchPriority() - 1000);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        if (target)
            dialog->initWithTarget(target, item_selector(ChoiceTarget::choose), notifyOnClose);
        else
            dialog->initWithTarget(screen, item_selector(ChapterViewController::hpRecoverCallback),
                                   notifyOnClose);
        screen->addChild(dialog, 1000);
        frames(1);
        return dialog;
    }
    // Returns the integer arguments of the latest request with this action. The list is cleared at
    // each match, so after {2, 1, 1} and then {3, 1, 0} only {3, 1, 0} remains. An empty result
    // means no match or a request without arguments.
    std::vector<int> lastArguments(const std::string& action) const {
        std::vector<int> out;
        for (const auto& request : requests->requests()) {
            if (request.action != action) continue;
            out.clear();
            if (engine::Array* children = request.arguments ? request.arguments->getChildren() : nullptr)
                for (engine::Object* child : *children)
                    out.push_back(static_cast<orn::OrnASObject*>(child)->getIntValue());
        }
        return out;
    }
    // A tap in the dialog's own layout (the tall screen's dialog stands 44 points higher).
    void tapLayout(float x, float y) {
        // On the tall screen a layout tap at (190, 240) lands at (190, 284); tests therefore use
        // the same coordinates for both heights.
        touches.tap(engine::Point(x, y + (tall_ ? 44.0f : 0.0f)));
        frames(1);
    }
    static int count(const std::vector<std::string>& effects, const std::string& name) {
        return static_cast<int>(std::count(effects.begin(), effects.end(), name));
    }

    ChapterViewController* screen = nullptr;
};

// TEST_F default-constructs its fixture, so the tall variant needs a class of its own to pass the
// flag.
class TallHpRecovery : public HpRecovery {
protected:
    TallHpRecovery() : HpRecovery(true) {}
};

TEST_F(HpRecovery, CreatingPlaysOpenOnceAndEachSelectionOnceMore) {
    // The recorder has to exist before the dialog is created, or the opening sound would be missed
    // and every later count would be one short.
    testing_support::SoundRecorder sounds;
    HPRecoverDialog* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(count(sounds.effects(), "sounds/open.wav"), 1);
    EXPECT_EQ(dialog->getSelectedItemId(), 2);
    tapLayout(190, 240);  // the second icon: (170, 262) down 50 points
    EXPECT_EQ(dialog->getSelectedItemId(), 3);
    // The frame moves with the selection: x goes from 95 to 166 while y stays at 266.
    EXPECT_EQ(dialog->getSelectionFrame()->getPosition(), engine::Point(166, 266));
    EXPECT_EQ(count(sounds.effects(), "sounds/open.wav"), 2);
    tapLayout(120, 240);
    EXPECT_EQ(dialog->getSelectedItemId(), 2);
    EXPECT_EQ(dialog->getSelectionFrame()->getPosition(), engine::Point(95, 266));
    EXPECT_EQ(count(sounds.effects(), "sounds/open.wav"), 3);
    tapLayout(300, 400);  // outside both icons
    EXPECT_EQ(dialog->getSelectedItemId(), 2);
    EXPECT_EQ(count(sounds.effects(), "sounds/open.wav"), 3);
}

TEST_F(HpRecovery, TheLayoutAndItsNames) {
    HPRecoverDialog* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getFirstItemIcon()->getPosition(), engine::Point(98, 262));
    EXPECT_EQ(dialog->getSecondItemIcon()->getPosition(), engine::Point(170, 262));
    EXPECT_EQ(dialog->getSelectionFrame()->getPosition(), engine::Point(95, 266));
    std::vector<engine::LabelTTF*> names;
    // Both name labels carry the same tag, so they are told apart by child order: the first item's
    // label comes first.
    for (engine::Node* child : dialog->getChildren())
        if (child->getTag() == HPRecoverDialog::kNameTag)
            names.push_back(dynamic_cast<engine::LabelTTF*>(child));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0]->getString(), "itemConfig:name:2");
    EXPECT_EQ(names[0]->getPosition(), engine::Point(100, 201));
    EXPECT_EQ(names[1]->getPosition(), engine::Point(171, 201));
    EXPECT_EQ(names[0]->getColor(), engine::Color3B(255, 255, 35));
    EXPECT_FLOAT_EQ(names[0]->getFontSize(), 8);
}

TEST_F(HpRecovery, HoldingNoneShowsBuyAndConfirmPassesOne) {
    ChoiceTarget target;
    HPRecoverDialog* dialog = open(false, &target);
    ASSERT_NE(dialog, nullptr);
    // Confirming removes the dialog from its parent; this extra reference keeps it alive so that
    // getParent() can still be read afterwards.
    engine::Retained<HPRecoverDialog> keep(dialog);
    EXPECT_FALSE(dialog->getOkButton()->isVisible());
    EXPECT_TRUE(isShown(dialog->getBuyButton()));
    ASSERT_TRUE(testing_support::tapMenuItem(dialog, HPRecoverDialog::kBuyTag, touches));
    frames(1);
    // Item 2 is the selection the dialog starts with, and 1 is the choice passed by the buy
    // button.
    EXPECT_EQ(target.calls, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(HpRecovery, HoldingOneShowsOkAndConfirmPassesZero) {
    // Held items are keyed by the id as a string. The count is set before the dialog is built,
    // which then shows OK in place of buy.
    player()->items->setObject(engine::Integer::create(1), "2");
    ChoiceTarget target;
    HPRecoverDialog* dialog = open(false, &target);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(isShown(dialog->getOkButton()));
    EXPECT_FALSE(dialog->getBuyButton()->isVisible());
    ASSERT_TRUE(testing_support::tapMenuItem(dialog, HPRecoverDialog::kOkTag, touches));
    frames(1);
    EXPECT_EQ(target.calls, (std::vector<std::pair<int, int>>{{2, 0}}));
}

TEST_F(HpRecovery, ClosingCallsNothingUnlessAskedThenTheChoiceGoesOnToTheFight) {
    ChoiceTarget target;
    testing_support::SoundRecorder sounds;
    HPRecoverDialog* quiet = open(false, &target);
    ASSERT_TRUE(testing_support::tapMenuItem(quiet, HPRecoverDialog::kCancelTag, touches));
    frames(1);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(count(sounds.effects(), "sounds/close.wav"), 1);

    // The chapter screen's handler: a cleared chapter selected, then the dialog closed with notice.
    touches.tap(engine::Point(60, 300));
    frames(1);
    // The tap on the chapter opened a fight choice of its own. It is closed here so that the one
    // found at the end can only come from the dialog's notice.
    AutoFightSelectDialog* choice = testing_support::findByType<AutoFightSelectDialog>(screen);
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(testing_support::tapMenuItem(choice, AutoFightSelectDialog::kCloseTag, touches));
    frames(1);
    HPRecoverDialog* noticed = open(true);
    // Picking item 3 moves off the default, so the id read back below proves the selection was
    // passed on.
    tapLayout(190, 240);
    ASSERT_TRUE(testing_support::tapMenuItem(noticed, HPRecoverDialog::kCancelTag, touches));
    frames(1);
    EXPECT_EQ(screen->getRecoveryItemId(), 3);
    EXPECT_NE(testing_support::findByType<AutoFightSelectDialog>(screen), nullptr)
        << "on to the fight choice";
    EXPECT_TRUE(requests->requests().empty());
}

TEST_F(HpRecovery, TheHandlerSendsTheItemUse) {
    screen->hpRecoverCallback(2, 1);
    EXPECT_EQ(lastArguments("ItemAction.useItem"), (std::vector<int>{2, 1, 1}));
    // The arguments are item, 1, choice. The first call has 1 in both last places; this one, with
    // choice 0, shows which place holds the choice.
    screen->hpRecoverCallback(3, 0);
    EXPECT_EQ(lastArguments("ItemAction.useItem"), (std::vector<int>{3, 1, 0}));
    EXPECT_EQ(screen->getRequestKind(), 0);
    ticks(2);
    // Not emulated: -1 as a toast, and the screen as it was.
    EXPECT_FALSE(testing_support::labelTexts(mainScene()->getTopLayer()).empty());
    EXPECT_EQ(testing_support::findByType<AutoFightSelectDialog>(screen), nullptr);
}

TEST_F(HpRecovery, AnItemWithoutItsRowIsLeftOutAndCannotBeChosen) {
    auto* items = dynamic_cast<engine::Dictionary*>(
        GameData::getInstance()->configRegistry->objectForKey("ItemConfig"));
    ASSERT_NE(items, nullptr);
    // The row must go before the dialog is created, since the missing icon and name are checked on
    // the freshly built dialog.
    items->removeObjectForKey("3");
    HPRecoverDialog* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->getFirstItemIcon(), nullptr);
    EXPECT_EQ(dialog->getSecondItemIcon(), nullptr);
    int names = 0;
    for (engine::Node* child : dialog->getChildren()) names += child->getTag() == HPRecoverDialog::kNameTag;
    EXPECT_EQ(names, 1);
    // This is where the second icon would stand; with no icon there, the tap must leave item 2
    // selected.
    tapLayout(190, 240);
    EXPECT_EQ(dialog->getSelectedItemId(), 2);
}

TEST_F(TallHpRecovery, TheDialogStandsFortyFourPointsHigherAndSelectsThere) {
    HPRecoverDialog* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPosition(), engine::Point(0, 44));
    const engine::Point icon = dialog->getSecondItemIcon()->convertToWorldSpace(engine::Point(0, 0));
    EXPECT_FLOAT_EQ(icon.x, 170);
    // The world point of (0, 0) is the icon's lower edge, while the layout's 262 is its top, so
    // the height is added: a 50-point icon starts at 256 and ends at 306.
    EXPECT_FLOAT_EQ(icon.y + dialog->getSecondItemIcon()->getContentSize().height, 262 + 44);
    tapLayout(190, 240);
    EXPECT_EQ(dialog->getSelectedItemId(), 3);
}

TEST_F(HpRecovery, TheScreenshotShowsTheBackgroundAndTheFrameAroundTheSelectedIcon) {
    HPRecoverDialog* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    tapLayout(190, 240);
    frames(2);
    engine::Retained<engine::Image> shot = screenshot("hp_recover.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(near(pixelAt(shot.get(), 60, 340), kDialogHp));
    EXPECT_TRUE(near(pixelAt(shot.get(), 250, 120), kDialogHp));
    // Item 2's icon, and the frame around item 3's: at its left, right and lower edges.
    EXPECT_TRUE(near(pixelAt(shot.get(), 120, 240), kItem2Icon));
    EXPECT_TRUE(near(pixelAt(shot.get(), 167, 230), kSelectionFrame));
    EXPECT_TRUE(near(pixelAt(shot.get(), 223, 230), kSelectionFrame));
    EXPECT_TRUE(near(pixelAt(shot.get(), 195, 208), kSelectionFrame));
    // One point inside x 95, where the frame stood before the tap, just as 167 is one point inside
    // 166. A frame left behind would show here.
    EXPECT_FALSE(near(pixelAt(shot.get(), 96, 230), kSelectionFrame)) << "not around the first icon";
}

}  // namespace
}  // namespace adventure_test
