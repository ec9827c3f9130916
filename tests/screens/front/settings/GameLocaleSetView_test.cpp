// The language screen on the running scene: its three rows with the mark on row 1, the choice rules
// by the current language, closing, and its screenshot.
#include "screens/front/settings/GameLocaleSetView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "tests/screens/front/settings/SettingsFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/ScreenShot.h"
#include "util/I18nManager.h"

namespace {

using settings_test::PageSetup;
using settings_test::SettingsTest;

// Each test starts with the language screen already pushed on the page stack and one step run. The
// helpers then work through the screen's table and through the stored setting, so a test can
// compare what a tap did on both sides.
class LocaleTest : public SettingsTest {
protected:
    explicit LocaleTest(PageSetup setup = PageSetup()) : SettingsTest(setup) {}
    void SetUp() override {
        SettingsTest::SetUp();
        // The same touch priority that the options screen gives this page when it opens it.
        screen = GameLocaleSetView::create(-302000);
        pages()->pushNormalLayer(screen, false);
        step(1);
    }
    // The setting is written first and the manager dropped after it, so that the next instance()
    // starts from the new value. The assertion proves that it did. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    void useLanguage(int language) {
        engine::UserDefault::getInstance().setIntegerForKey(orn::I18nManager::kLanguageSetting, language);
        orn::I18nManager::resetForTesting();
        ASSERT_EQ(orn::I18nManager::instance()->getCurLanguage(), language);
    }
    engine::TableViewCell* cell(int row) const {
        return screen->getTableView()->cellAtIndex(static_cast<unsigned>(row));
    }
    // A finger on the row's title.
    void tapRow(int row) {
        engine::TableViewCell* c = cell(row);
        ASSERT_NE(c, nullptr) << "row " << row;
        // The point (110, 25) is in the cell's own coordinates, while tap() takes a world point,
        // so it is converted through the cell wherever the table has placed it.
        tap(c->convertToWorldSpace(engine::Point(110, 25)));
    }
    // The fallback of -1 keeps "nothing stored" apart from language 0, which is a real value here.
    int storedLanguage() const {
        return engine::UserDefault::getInstance().getIntegerForKey(orn::I18nManager::kLanguageSetting, -1);
    }
    GameLocaleSetView* screen = nullptr;
};

TEST_F(LocaleTest, ThreeRowsWithTheMarkOnTheSecond) {
    EXPECT_EQ(screen->getSelectedRow(), 1);
    const char* texts[] = {"English", "繁體中文", "Spanish"};
    for (int row = 0; row < 3; ++row) {
        engine::TableViewCell* c = cell(row);
        ASSERT_NE(c, nullptr) << row;
        auto* title = dynamic_cast<engine::LabelTTF*>(c->getChildByTag(GameLocaleSetView::kTitleTag));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), texts[row]);
        // Every row carries a mark node, and what tells the rows apart is its visibility.
        EXPECT_EQ(c->getChildByTag(GameLocaleSetView::kMarkTag)->isVisible(), row == 1) << row;
    }
    EXPECT_EQ(cell(3), nullptr);
    EXPECT_EQ(screen->getTableView()->getPosition(), engine::Point(50, 221));
    EXPECT_EQ(screen->getTableView()->getViewSize(), engine::Size(220, 144));
}

// One tap and its outcome. For {2, 0, 0, true}, language 2 is set, row 0 is tapped, and afterwards
// language 0 is stored and one restart has been posted.
struct ChoiceCase {
    int current;
    int row;
    // Equal to `current` where the tap must leave the language alone.
    int storedAfter;
    bool restarts;
};

class LocaleChoice : public LocaleTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LocaleChoice, TheRowStoresAndRestartsByTheRules) {
    const ChoiceCase& c = GetParam();
    // The screen was built in SetUp, before this change. The cases therefore also show that the
    // choice goes by the language at the time of the tap, not the one at creation.
    useLanguage(c.current);
    // Both recorders start after the language is set, so they hold what the tap itself caused.
    testing_support::NotificationRecorder restarts({"GAME_RESTART_EVENT"});
    testing_support::SoundRecorder sounds;
    tapRow(c.row);
    EXPECT_EQ(storedLanguage(), c.storedAfter);
    // The running manager must agree with the stored setting, not merely pick it up after a
    // restart.
    EXPECT_EQ(orn::I18nManager::instance()->getCurLanguage(), c.storedAfter);
    EXPECT_EQ(restarts.count("GAME_RESTART_EVENT"), c.restarts ? 1u : 0u);
    // The sound is expected in every case, including those where the choice changes nothing.
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
}

// Row 0 stores 0 and restarts unless 0 is already current. Row 1 neither stores nor restarts. Row
// 2 restarts but leaves the language as it was, so 0 stays 0 and 2 stays 2.
INSTANTIATE_TEST_SUITE_P(Rules, LocaleChoice,
                         ::testing::Values(ChoiceCase{2, 0, 0, true},   // English from Chinese
                                           ChoiceCase{3, 0, 0, true},   // English from another
                                           ChoiceCase{0, 0, 0, false},  // already English
                                           ChoiceCase{0, 1, 0, false},  // the marked row
                                           ChoiceCase{2, 1, 2, false},  // the marked row
                                           ChoiceCase{3, 1, 3, false},  // the marked row, whatever is current
                                           ChoiceCase{0, 2, 0, true},   // Spanish: a restart only
                                           ChoiceCase{2, 2, 2, true}));  // Spanish: a restart only

TEST_F(LocaleTest, CloseSoundsAndPops) {
    testing_support::SoundRecorder sounds;
    // 0 is the tag of the close item.
    ASSERT_TRUE(tapItem(screen, 0));
    settle();
    EXPECT_TRUE(pages()->getLayerStack().empty());
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/close.wav"});
}

class LocaleShot : public LocaleTest {
protected:
    // Of the setups spelled out in these tests, the fourth value is true just in the ones that
    // take a screenshot.
    LocaleShot() : LocaleTest(PageSetup{1, 1, false, true, true}) {}
};

TEST_F(LocaleShot, TheRowsTitlesAndMarkAreDrawn) {
    step(1);
    testing_support::ScreenShot shot("language.png");
    ASSERT_TRUE(shot.ok());
    const testing_support::Rgb cellColour = testing_support::rgbFromHex(0xD2B48C);
    for (int row = 0; row < 2; ++row) {
        engine::Node* background = cell(row)->getChildByTag(GameLocaleSetView::kBackgroundTag);
        // A lower bound rather than an exact count, because the title and the mark cover part of
        // the background.
        EXPECT_GT(shot.countNear(testing_support::worldBox(background), cellColour), 4000) << row;
        engine::Node* title = cell(row)->getChildByTag(GameLocaleSetView::kTitleTag);
        const engine::Rect box = testing_support::worldBox(title);
        // The title's box is cut down to a strip 120 by 24, starting 40 in and 8 up from its
        // corner. Pixels there that differ from the cell colour are taken as glyphs.
        EXPECT_GT(shot.countUnlike(engine::Rect(box.origin.x + 40, box.origin.y + 8, 120, 24), cellColour),
                  40)
            << "row " << row << " title";
    }
    const engine::Rect mark = testing_support::worldBox(cell(1)->getChildByTag(GameLocaleSetView::kMarkTag));
    EXPECT_GT(shot.countNear(mark, testing_support::rgbFromHex(0xFFD700)), 200);
    EXPECT_TRUE(testing_support::nearColour(shot.at(300, 364), testing_support::rgbFromHex(0xC83C3C)));
}

}  // namespace
