/*
 * Opens the server list over the start-up screen and checks what it shows, what a tap selects and
 * what OK hands back. ServerList::open() boots to the chooser, stores a last key and name and then
 * builds the list, which picks its starting row from that key. The selected row is recognised by
 * the tint of its button, white when selected and grey (166) otherwise, and whiteRows() collects
 * such rows. Cells are looked up by row again after a scroll or reload, since the table hands them
 * on to other rows.
 */
#include "screens/front/startup/ServerSelectViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/GameData.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "screens/front/startup/InitViewController.h"
#include "tests/screens/front/startup/StartupFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"

namespace {

using startup_test::near;
using startup_test::StartupFixture;

GameData* game() {
    return GameData::getInstance();
}

class ServerList : public StartupFixture {
protected:
    // On the start-up screen once the chooser is up (the hero choice gone), after the stored login.
    ServerSelectViewController* open(const std::string& key = "", const std::string& name = "") {
        if (!bootToChooser()) return nullptr;
        engine::NotificationCenter::getInstance().postNotification("TUTO_HIDE_HERO_ATTRIBUTE");
        // Both settings are written on each call, even when empty, so that a value left by the
        // boot cannot decide the selection. They have to be in place before the list is built.
        engine::UserDefault::getInstance().setStringForKey("PLAYER_SERVER_KEY", key);
        engine::UserDefault::getInstance().setStringForKey("PLAYER_SERVER_NAME", name);
        ServerSelectViewController* list =
            ServerSelectViewController::create(screen()->getTouchPriority() - 2000);
        if (!list) return nullptr;
        screen()->addChild(list, 200);
        list->initWithView(screen());
        return list;
    }
    static ServerSelectCell* cell(ServerSelectViewController* list, unsigned row) {
        // Gives null for a row that has no cell at the moment, which the tests on scrolling depend
        // on.
        return dynamic_cast<ServerSelectCell*>(list->getTableView()->cellAtIndex(row));
    }
    static engine::Color3B buttonTint(ServerSelectCell* cell) {
        return static_cast<engine::Sprite*>(cell->getChildByTag(ServerSelectCell::kButtonTag))->getColor();
    }
    static testing_support::LabelReading label(ServerSelectCell* cell, int tag) {
        // The tag must belong to a label, since the reading is dereferenced without a check.
        return *testing_support::readLabel(cell->getChildByTag(tag));
    }
    // A point of the row's button that no label covers, in design points.
    static engine::Point bare(ServerSelectCell* cell) {
        return cell->convertToWorldSpace(engine::Point(4, ServerSelectViewController::kRowHeight / 2));
    }
    // Rows built now, and which of them show the selected look.
    static std::vector<unsigned> whiteRows(ServerSelectViewController* list, unsigned rows) {
        // Rows without a cell are skipped, so an empty result means that no row built now looks
        // selected, not that the list has no selection.
        std::vector<unsigned> white;
        for (unsigned i = 0; i < rows; ++i)
            if (ServerSelectCell* c = cell(list, i))
                if (buttonTint(c) == engine::Color3B(255, 255, 255)) white.push_back(i);
        return white;
    }
};

struct StoredCase {
    const char* what;
    const char* key;
    const char* name;
    int selected;
    const char* label;
};

class StoredLogin : public ServerList, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredLogin, SelectsTheEntryOfTheStoredKey) {
    const StoredCase& c = GetParam();
    ServerSelectViewController* list = open(c.key, c.name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getSelectedIndex(), c.selected) << c.what;
    const auto reading = testing_support::readLabel(list->getLastLoginLabel());
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text, c.label) << c.what;
    EXPECT_EQ(reading->color, engine::Color3B(255, 255, 0));
    EXPECT_EQ(reading->fontSize, 14);
    EXPECT_EQ(whiteRows(list, 2), std::vector<unsigned>{static_cast<unsigned>(c.selected)}) << c.what;
}

// A key that matches no entry selects row 0 like an empty one, yet the label still shows the
// stored name: "s9" gives row 0 and "Gone". Only an empty name turns into "None".
INSTANTIATE_TEST_SUITE_P(
    ServerList, StoredLogin,
    ::testing::Values(StoredCase{"nothing stored", "", "", 0, "Latest login：None"},
                      StoredCase{"a key of no entry", "s9", "Gone", 0, "Latest login：Gone"},
                      StoredCase{"the key of entry 1", "s2", "Sample Two", 1, "Latest login：Sample Two"}));

TEST_F(ServerList, CellsShowEachEntryWithItsStatusColour) {
    ServerSelectViewController* list = open();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numberOfCellsInTableView(list->getTableView()), 2u);
    ServerSelectCell* first = cell(list, 0);
    ServerSelectCell* second = cell(list, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The number shown is the row plus one.
    EXPECT_EQ(label(first, ServerSelectCell::kIndexTag).text, "1");
    EXPECT_EQ(label(first, ServerSelectCell::kNameTag).text, "Sample One");
    EXPECT_EQ(label(first, ServerSelectCell::kStatusTag).text, "New");
    EXPECT_EQ(label(first, ServerSelectCell::kStatusTag).color, engine::Color3B(0, 255, 0)) << "status 1";
    EXPECT_EQ(label(first, ServerSelectCell::kStatusTag).fontSize, 12) << "language 0";
    EXPECT_EQ(label(second, ServerSelectCell::kStatusTag).text, "Busy");
    EXPECT_EQ(label(second, ServerSelectCell::kStatusTag).color, engine::Color3B(255, 255, 255))
        << "status 2";
    EXPECT_EQ(buttonTint(second), engine::Color3B(166, 166, 166));
    // Row 0 at the top of the table.
    EXPECT_GT(bare(first).y, bare(second).y);
}

TEST_F(ServerList, ATappedRowIsTheOneWhiteRowAfterAScrollAndAReload) {
    ServerSelectViewController* list = open();
    ASSERT_NE(list, nullptr);
    testing_support::SoundRecorder sounds;
    touches.tap(bare(cell(list, 1)));
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
    EXPECT_EQ(list->getSelectedIndex(), 1);
    EXPECT_EQ(whiteRows(list, 2), std::vector<unsigned>{1});
    EXPECT_EQ(buttonTint(cell(list, 0)), engine::Color3B(166, 166, 166));
    testing_support::scrollViewBy(list->getTableView(), engine::Point(0, 30), touches);
    // Lets the scrolling come to rest before the table is reloaded.
    frames(30);
    list->getTableView()->reloadData();
    EXPECT_EQ(whiteRows(list, 2), std::vector<unsigned>{1});
    // The reload may hand row 1 another cell: a tap on row 0 still leaves one white row.
    touches.tap(bare(cell(list, 0)));
    EXPECT_EQ(whiteRows(list, 2), std::vector<unsigned>{0});
}

TEST_F(ServerList, TheScreenshotShowsTheSelectedButtonUntinted) {
    ServerSelectViewController* list = open("s2", "Sample Two");
    ASSERT_NE(list, nullptr);
    frames(1);
    const startup_test::Shot shot = screenshot("servers.png");
    ASSERT_NE(shot.image, nullptr);
    const engine::Point row0 = bare(cell(list, 0));
    const engine::Point row1 = bare(cell(list, 1));
    // White leaves the button picture's own colour, which is white too, and the grey tint turns
    // 255 into 255 x 166 / 255 = 166. The two rows therefore differ clearly in the picture.
    EXPECT_TRUE(near(shot.at(row1.x, row1.y), 255, 255, 255)) << shot.at(row1.x, row1.y);
    EXPECT_TRUE(near(shot.at(row0.x, row0.y), 166, 166, 166)) << shot.at(row0.x, row0.y);
    // The panel around the table.
    EXPECT_TRUE(near(shot.at(160, 90), 0x2D, 0x4B, 0x5A)) << shot.at(160, 90);
}

TEST_F(ServerList, OkHandsTheChoiceToTheStartUpScreenAndCloses) {
    ServerSelectViewController* list = open();
    ASSERT_NE(list, nullptr);
    touches.tap(bare(cell(list, 1)));
    InitViewController* start = screen();
    ASSERT_TRUE(testing_support::tapMenuItem(list, ServerSelectViewController::kOkTag, touches));
    // The list is already off the screen when the tap returns, so the list pointer must not be
    // used from here on.
    EXPECT_EQ(testing_support::findByType<ServerSelectViewController>(start), nullptr);
    const std::vector<int> states = statesSeen();
    ASSERT_FALSE(states.empty());
    // The start-up may already have moved on within the same tap, so each of these three states is
    // accepted as the last one seen.
    EXPECT_TRUE(states.back() == 9 || states.back() == 10 || states.back() == 11) << states.back();
    auto* id = dynamic_cast<engine::String*>(game()->serverEntry->objectForKey("id"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->getString(), "s2");
    // The start-up goes on from there to the chooser of the new server.
    ASSERT_TRUE(runUntil([this] { return screen() && screen()->getState() == 26; }));
}

// A longer list, so that rows leave the view and their cells come back for others.
class LongServerList : public ServerList {
protected:
    void prepare() override {
        // The whole definition is read into memory first, because opening the same file for output
        // further down empties it.
        std::ifstream in(data.file("quastel_en.plist"));
        std::stringstream text;
        text << in.rdbuf();
        std::string definition = text.str();
        // The 7 is the length of "<array>", so open points just behind the tag. The first array in
        // the file has to be the server list, with no array nested inside, or the first closing
        // tag would end the cut too early.
        const std::size_t open = definition.find("<array>") + 7;
        const std::size_t close = definition.find("</array>");
        const std::string entries = definition.substr(open, close - open);
        std::string more;
        // Four copies of the two entries make 8 rows. The copies share their keys, so rows 1, 3, 5
        // and 7 all carry "s2" and only the row number can tell the selected one apart.
        for (int copy = 0; copy < 4; ++copy) more += entries;
        definition.replace(open, close - open, more);
        std::ofstream(data.file("quastel_en.plist")) << definition;
    }
};

TEST_F(LongServerList, AReusedCellNeverKeepsTheSelectedLook) {
    ServerSelectViewController* list = open();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numberOfCellsInTableView(list->getTableView()), 8u);
    ASSERT_EQ(cell(list, 6), nullptr) << "rows below the view are not built";
    touches.tap(bare(cell(list, 1)));
    ASSERT_EQ(list->getSelectedIndex(), 1);
    // Kept only to compare addresses: after the scroll the same cell object has to turn up under
    // another row.
    ServerSelectCell* selectedCell = cell(list, 1);
    // Down to the end: row 1 leaves and its cell shows a later row.
    testing_support::scrollViewBy(list->getTableView(), engine::Point(0, 160), touches);
    frames(30);
    ASSERT_EQ(cell(list, 1), nullptr);
    bool reused = false;
    // Row 0 needs no look, as it lies above row 1 and has left the view with it.
    for (unsigned i = 2; i < 8; ++i) reused = reused || cell(list, i) == selectedCell;
    EXPECT_TRUE(reused) << "the scroll reuses the selected row's cell";
    EXPECT_TRUE(whiteRows(list, 8).empty());
    // Back up: only row 1 is white.
    testing_support::scrollViewBy(list->getTableView(), engine::Point(0, -160), touches);
    frames(30);
    // The reload fills the cells again, so the white row that follows has to come from the stored
    // selection and not from a look that a cell has kept.
    list->getTableView()->reloadData();
    EXPECT_EQ(whiteRows(list, 8), std::vector<unsigned>{1});
    // Another tap moves the one white row.
    touches.tap(bare(cell(list, 2)));
    EXPECT_EQ(whiteRows(list, 8), std::vector<unsigned>{2});
}

}  // namespace
