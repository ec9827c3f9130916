/*
 * Drives the world map page with touches, a virtual clock and made-up registries, and checks its
 * layout, plates, start offset, drag limits, tap rule, area lookup, navigation and celebration
 * clips. Tests set the registry, cleared areas and newlyClearedAreaId before openMap, because the
 * page takes them up while it is built and shown. A tap's outcome is read from chapterPage, where
 * null means that no area opened; the 20 frames before it let the slide finish.
 */
#include "screens/front/adventure/AreaViewController.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/GameData.h"
#include "data/AreaConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "screens/front/adventure/AreaNameView.h"
#include "screens/front/adventure/ChapterViewController.h"
#include "tests/screens/front/adventure/AdventureFixture.h"
#include "tests/support/ScreenFixture.h"
#include "ui/kit/CustomerScrollView.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace adventure_test {
namespace {

using testing_support::isShown;

class WorldMap : public AdventureFixture {
protected:
    WorldMap() : AdventureFixture(false) {}

    // Needs the map page to be open. Returns null for an area without a plate, such as area 3 of
    // the default registry.
    AreaNameView* plateOf(int areaId) const {
        for (engine::Object* object : *mapPage()->getNameViews()) {
            auto* plate = static_cast<AreaNameView*>(object);
            if (plate->getAreaId() == areaId) return plate;
        }
        return nullptr;
    }
    // A world point of the map page from a map point (y from the top of the colour map). Points
    // below 64 would reach the tab bar.
    engine::Point worldOfMapPoint(float x, float yFromTop) const {
        AreaViewController* map = mapPage();
        if (!map) {
            ADD_FAILURE() << "no world map";
            return engine::Point();
        }
        CustomerScrollView* scroll = map->getMapScroll();
        // The 480 rows of the colour map sit in the middle of the 568-high tall screen, leaving
        // (568 - 480) / 2 = 44 above and below. Row 80 is container y 400 on the short screen and
        // 444 on the tall one. The container's own transform then applies zoom and offset.
        const float shift = tall_ ? 44.0f : 0.0f;
        return scroll->getContainer()->convertToWorldSpace(engine::Point(x, height() - shift - yFromTop));
    }
    // Down, still, up at a map point, with `hold` seconds between.
    void tapMap(float x, float yFromTop, double hold = 0.05) {
        const engine::Point at = worldOfMapPoint(x, yFromTop);
        const int id = touches.begin(at);
        // The clock jumps with no move sent, so even a long hold remains a still touch.
        clock().advance(hold);
        touches.end(id);
        frames(1);
    }
    void clearArea(int id) {
        // The cleared areas are one comma-separated text: clearing 1 and then 2 gives "1,2".
        // Repeated ids aren't filtered out.
        player()->fMissSet =
            player()->fMissSet.empty() ? std::to_string(id) : player()->fMissSet + "," + std::to_string(id);
    }
};

// A fixture of the tall design.
class TallMap : public AdventureFixture {
protected:
    TallMap() : AdventureFixture(true) {}
};

TEST_F(WorldMap, ThePictureFillsTheScrollViewAtZoomOneAndAHalf) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    CustomerScrollView* scroll = map->getMapScroll();
    EXPECT_EQ(scroll->getViewSize(), engine::Size(320, 480));
    EXPECT_EQ(scroll->getDirection(), engine::ScrollViewDirection::Both);
    EXPECT_FLOAT_EQ(scroll->getZoomScale(), 1.5f);
    EXPECT_FLOAT_EQ(scroll->getMinScale(), 1.5f);
    EXPECT_FLOAT_EQ(scroll->getMaxScale(), 3.0f);
    auto* picture = dynamic_cast<engine::Sprite*>(scroll->getContainer()->getChildren().front());
    ASSERT_NE(picture, nullptr);
    // Size times scale gives the size in container units, whatever the size of the picture file.
    // At zoom 1.5 these 320 x 480 units cover 480 x 720 points, which leaves 160 to scroll
    // sideways and 240 upwards.
    EXPECT_FLOAT_EQ(picture->getContentSize().width * picture->getScaleX(), 320);
    EXPECT_FLOAT_EQ(picture->getContentSize().height * picture->getScaleY(), 480);
    EXPECT_EQ(mainScene()->getCurrentTab(), 1);
}

TEST_F(TallMap, ThePictureIsScaledToTheTallScreen) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    CustomerScrollView* scroll = map->getMapScroll();
    EXPECT_EQ(scroll->getViewSize(), engine::Size(320, 568));
    auto* picture = dynamic_cast<engine::Sprite*>(scroll->getContainer()->getChildren().front());
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getContentSize().height * picture->getScaleY(), 568);
    ASSERT_EQ(map->getAreaList()->count(), 2u);
    auto* plate = static_cast<AreaNameView*>(map->getNameViews()->objectAtIndex(0));
    // The map point is at 568 - 44 - 60 = 464 and the plate hangs 15 lower, at 449.
    EXPECT_EQ(plate->getPosition(), engine::Point(40, 509 - 60));
}

TEST_F(WorldMap, OnePlatePerShownAreaAtItsPointAndScale) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getAreaList()->count(), 2u) << "area 3 is not shown on the map";
    ASSERT_EQ(map->getNameViews()->count(), 2u);
    // 465 is the screen height of 480 less the same 15-point drop, so area 1's plate stands at y
    // 405 and area 2's at 265.
    const engine::Point expected[] = {{40, 465 - 60}, {180, 465 - 200}};
    for (std::size_t i = 0; i < 2; ++i) {
        auto* plate = static_cast<AreaNameView*>(map->getNameViews()->objectAtIndex(i));
        EXPECT_EQ(plate->getPosition(), expected[i]) << i;
        EXPECT_FLOAT_EQ(plate->getScale(), 0.65f);
        EXPECT_EQ(plate->getAnchorPoint(), engine::Point(0, 1));
        // Its top-left corner stands at its point.
        const engine::Point corner = plate->getParent()->convertToWorldSpace(plate->getPosition());
        // With the anchor at the top left of a 23-high plate, local (0, 23) is the anchor itself,
        // so both conversions must meet at one point.
        EXPECT_NEAR(plate->convertToWorldSpace(engine::Point(0, 23)).x, corner.x, 0.01);
        EXPECT_NEAR(plate->convertToWorldSpace(engine::Point(0, 23)).y, corner.y, 0.01);
    }
}

TEST_F(WorldMap, PlatesShowTheAreasState) {
    // Clearing area 1 also opens area 2, which needs it, so a single map shows both the cleared
    // and the open look.
    clearArea(1);
    player()->visibleUnofficialAreas.reset(engine::Dictionary::create());
    // The key is the area whose plate carries the button, and the value is the area the button
    // opens.
    player()->visibleUnofficialAreas->setObject(engine::Integer::create(3), "1");
    player()->visibleUnofficialAreas->setObject(engine::Integer::create(0), "2");
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    AreaNameView* cleared = plateOf(1);
    AreaNameView* open = plateOf(2);
    ASSERT_TRUE(cleared && open);
    EXPECT_TRUE(isShown(cleared->getPlate()));
    EXPECT_EQ(cleared->getNameLabel()->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(open->getNameLabel()->getColor(), engine::Color3B(135, 38, 12));
    EXPECT_FLOAT_EQ(open->getNameLabel()->getFontSize(), 7);
    EXPECT_EQ(open->getNameLabel()->getString(), "areaConfig:name:2");
    EXPECT_FLOAT_EQ(open->getPlate()->getContentSize().width * open->getPlate()->getScaleX(), 79);
    EXPECT_FLOAT_EQ(open->getPlate()->getContentSize().height * open->getPlate()->getScaleY(), 23);
    // The unofficial entries: area 3 from area 1, and a dead button on area 2.
    EXPECT_TRUE(isShown(cleared->getUnofficialButton()));
    EXPECT_EQ(cleared->getUnofficialButton()->getPosition(), engine::Point(70, 0));
    EXPECT_EQ(cleared->getUnofficialAreaId(), 3);
    EXPECT_TRUE(isShown(open->getUnofficialButton()));
    EXPECT_EQ(open->getUnofficialAreaId(), 0);
    // The dead button goes first: once the other one has pushed a chapter screen, chapterPage
    // could no longer show that nothing happened.
    open->unofficialBtnClick(nullptr);
    frames(20);
    EXPECT_EQ(chapterPage(), nullptr) << "an entry of 0 does nothing";
    cleared->unofficialBtnClick(nullptr);
    frames(20);
    ASSERT_NE(chapterPage(), nullptr);
    EXPECT_EQ(chapterPage()->getAreaId(), 3);
}

TEST_F(WorldMap, ALockedAreasPlateNameAndButtonAreHidden) {
    player()->visibleUnofficialAreas.reset(engine::Dictionary::create());
    // Area 2 is given an entry on purpose, so its button is hidden because the area is locked and
    // not for lack of a target.
    player()->visibleUnofficialAreas->setObject(engine::Integer::create(3), "2");
    AreaViewController* map = openMap();
    AreaNameView* locked = plateOf(2);
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(locked->getPlate()->isVisible());
    EXPECT_FALSE(locked->getNameLabel()->isVisible());
    EXPECT_FALSE(locked->getUnofficialButton()->isVisible());
    EXPECT_TRUE(isShown(plateOf(1)->getPlate()));
    (void)map;
}

// --- start offsets ----------------------------------------------------------------------------------

struct BandCase {
    // Becomes the suffix of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    // Ids of areas with no prerequisite; the others need area 99. The registry lists the rows by
    // their id's text ("1", "10", "11", "12", "2", ...), the order the first open one is taken in.
    std::vector<int> openAreas;
    // Index into the table of start offsets in the test; 0 is also expected when no area is open.
    int band;
};

class StartOffsets : public WorldMap, public ::testing::WithParamInterface<BandCase> {};

// Areas 1 to 12 on the map, in id order; those not listed are locked.
std::string bandRegistry(const std::vector<int>& open) {
    std::string areas;
    for (int id = 1; id <= 12; ++id) {
        const bool isOpen = std::find(open.begin(), open.end(), id) != open.end();
        if (!areas.empty()) areas += ",";
        // No row has id 99 and no test clears it, so an area that needs it stays locked. The last
        // colour channel carries the id, which keeps the colours distinct.
        areas += "{\"gid\": " + std::to_string(id) + ", \"x\": 10, \"y\": 10, \"colors\": [1, 1, " +
                 std::to_string(id) + "], \"preIds\": [" + (isOpen ? "0" : "99") + "], \"showInMap\": 1}";
    }
    return std::string(R"({"SystemConfig": [{"gid": 1, "staRPS": 60}], "AreaConfig": [)") + areas + "]}";
}

TEST_P(StartOffsets, TheFirstOpenAreasBandTimesTheZoom) {
    const BandCase& c = GetParam();
    useRegistry(bandRegistry(c.openAreas));
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    const engine::Point table[] = {{0, -160}, {-106, -160}, {-30, -40}};
    // The table holds offsets at zoom one. Band 1 gives (-106 * 1.5, -160 * 1.5) = (-159, -240),
    // just inside the limits of -160 and -240.
    const engine::Point expected(table[c.band].x * 1.5f, table[c.band].y * 1.5f);
    EXPECT_EQ(map->getMapScroll()->getContentOffset(), expected);
}

// Band2 depends on the text order: "12" comes before "9", so area 12 decides although 9 is the
// lower number. In Band1, "6" comes before "9" and area 6 decides.
INSTANTIATE_TEST_SUITE_P(Bands, StartOffsets,
                         ::testing::Values(BandCase{"Band1", {6, 9}, 1}, BandCase{"Band2", {9, 12}, 2},
                                           BandCase{"NoOpenArea", {}, 0}, BandCase{"FirstArea", {1, 9}, 0}),
                         [](const ::testing::TestParamInfo<BandCase>& info) { return info.param.name; });

TEST_F(TallMap, BandZerosStartIsClampedToTheLowestOffset) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    // (0, -182) x 1.5 = (0, -273), past the clamp.
    EXPECT_EQ(map->getMapScroll()->getContentOffset(), engine::Point(0, -240));
}

TEST_F(WorldMap, DragsStayWithinTheClampAtEveryZoom) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    CustomerScrollView* scroll = map->getMapScroll();
    // The limits don't grow with the zoom: at 3.0 the picture is twice as large as at 1.5, yet the
    // same range is expected.
    for (float zoom : {1.5f, 3.0f}) {
        scroll->setZoomScale(zoom);
        const engine::Point drags[][2] = {
            {{40, 40}, {300, 440}}, {{300, 440}, {20, 20}}, {{160, 100}, {160, 470}}};
        for (const auto& drag : drags) {
            const int id = touches.begin(drag[0]);
            // Waiting past 150 ms before the first move makes this a drag that reaches the scroll
            // view; an earlier move would leave a tap pending.
            clock().advance(0.2);
            for (int step = 1; step <= 6; ++step) {
                // Six even steps along the line: step 3 of the first drag is at (170, 240). The
                // offset is checked after each one, so a brief overshoot fails too.
                touches.move(id, drag[0] + (drag[1] - drag[0]) * (step / 6.0f));
                const engine::Point offset = scroll->getContentOffset();
                EXPECT_GE(offset.x, -160) << zoom;
                EXPECT_LE(offset.x, 0) << zoom;
                EXPECT_GE(offset.y, -240) << zoom;
                EXPECT_LE(offset.y, 60) << zoom;
            }
            touches.end(id);
            // Movement that goes on after the release gets time to end, and the resting offset is
            // checked again.
            frames(20);
            const engine::Point offset = scroll->getContentOffset();
            EXPECT_TRUE(offset.x >= -160 && offset.x <= 0 && offset.y >= -240 && offset.y <= 60) << zoom;
        }
    }
    EXPECT_EQ(chapterPage(), nullptr) << "no drag opened an area";
}

// --- the tap rule -----------------------------------------------------------------------------------

TEST_F(WorldMap, AFirstMoveAfter151MillisecondsIsADragEvenBackAtTheStart) {
    AreaViewController* map = openMap();
    const engine::Point start = worldOfMapPoint(80, 80);  // area 1's block
    const int id = touches.begin(start);
    clock().advance(0.151);
    // The first move decides. Coming late, it drops the pending tap at once, and going back to the
    // start doesn't restore it.
    touches.move(id, start + engine::Point(20, 0));
    EXPECT_FALSE(map->isTapPending());
    touches.move(id, start);
    touches.end(id);
    frames(20);
    EXPECT_EQ(chapterPage(), nullptr);
}

TEST_F(WorldMap, ATouchHeldStillForTwoSecondsIsATap) {
    openMap();
    // Time alone doesn't end a tap. Without a move, two seconds count the same as a short touch.
    tapMap(80, 80, 2.0);
    frames(20);
    ASSERT_NE(chapterPage(), nullptr);
    EXPECT_EQ(chapterPage()->getAreaId(), 1);
}

TEST_F(WorldMap, EarlyMovesStayWithThePageAndTheReleaseTapsWhereItIs) {
    AreaViewController* map = openMap();
    const engine::Point before = map->getMapScroll()->getContentOffset();
    // Down on grey ground, moved within 100 ms onto area 1's block, released there.
    const engine::Point start = worldOfMapPoint(80, 150);
    const engine::Point onArea = worldOfMapPoint(80, 90);
    const int id = touches.begin(start);
    clock().advance(0.05);
    // The moves come at 0.05 s and 0.10 s, both inside the 150 ms window, so the page keeps them
    // and the tap stays pending.
    touches.move(id, start + (onArea - start) * 0.5f);
    clock().advance(0.05);
    touches.move(id, onArea);
    EXPECT_EQ(map->getMapScroll()->getContentOffset(), before) << "the scroll view saw no move";
    EXPECT_TRUE(map->isTapPending());
    // The area is looked up where the finger lifts: row 90 is inside area 1's block, while the
    // touch began on row 150, below it.
    touches.end(id);
    frames(20);
    ASSERT_NE(chapterPage(), nullptr);
    EXPECT_EQ(chapterPage()->getAreaId(), 1);
}

// --- hit test and navigation -------------------------------------------------------------------------

TEST_F(WorldMap, ATapOnAnOpenAreasColourPushesItsChapterScreen) {
    AreaViewController* map = openMap();
    // Column 100 and row 100 lie inside area 1's block, which spans columns 20 to 139 and rows 40
    // to 119.
    tapMap(100, 100);
    ChapterViewController* chapters = chapterPage();
    ASSERT_NE(chapters, nullptr);
    EXPECT_EQ(chapters->getAreaId(), 1);
    EXPECT_EQ(chapters->getParentLayer(), mainScene()->getPageContainer());
    EXPECT_EQ(chapters->getTouchPriority(), -301000);
    // Animated: the map slid out to the left and is hidden under it.
    frames(20);
    EXPECT_FALSE(map->isVisible());
    // GameData holds the screen through its ChapterScreenRole base, so the pointers are compared
    // as that type.
    EXPECT_EQ(GameData::getInstance()->chapterScreen, static_cast<ChapterScreenRole*>(chapters));
}

struct AreaPointCase {
    bool tall;
    float zoom;  // 0: the map's own
    // Used only when zoom is above 0.
    engine::Point offset;
};

class AreaPoints : public AdventureFixture, public ::testing::WithParamInterface<AreaPointCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already be
    // used here to choose the design.
    AreaPoints() : AdventureFixture(GetParam().tall) {}
};

TEST_P(AreaPoints, TheAreaPointIsFoundThroughZoomAndOffsetAndItsTapOpensTheArea) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    engine::Point at;
    EXPECT_FALSE(map->pointOfArea(42, at)) << "no such area";
    if (GetParam().zoom > 0) {
        map->getMapScroll()->setZoomScale(GetParam().zoom);
        map->getMapScroll()->setContentOffset(GetParam().offset);
        frames(1);
    }
    // The point comes back in world coordinates, so it can go straight to touches.begin.
    ASSERT_TRUE(map->pointOfArea(1, at));
    const int id = touches.begin(at);
    touches.end(id);
    frames(20);
    ASSERT_NE(chapterPage(), nullptr);
    EXPECT_EQ(chapterPage()->getAreaId(), 1);
}

// Zoomed in and moved, area 1's block lies near the view's top edge.
INSTANTIATE_TEST_SUITE_P(Views, AreaPoints,
                         ::testing::Values(AreaPointCase{false, 0, engine::Point()},
                                           AreaPointCase{false, 1.8f, engine::Point(-40, -240)},
                                           AreaPointCase{true, 0, engine::Point()}));

TEST_F(WorldMap, LockedAreasAndGroundAndHiddenAreasOpenNothing) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    tapMap(180, 220);                               // area 2: locked
    tapMap(180, 100);                               // grey ground
    // Takes a colour map point directly, without touch or scroll position. One check at the end
    // covers all three attempts, since any of them would have left a chapter screen open.
    map->touchPointHandle(engine::Point(80, 330));  // area 3: not on the map (and scrolled off)
    frames(20);
    EXPECT_EQ(chapterPage(), nullptr);
}

TEST_F(WorldMap, AnEarlierLockedAreaOfTheSameColourIsSkippedAndTheEarlierOpenOneWins) {
    // All three rows share one colour. Area 4 needs the absent area 99 and is passed over, and of
    // the open areas 5 and 6 the first one wins.
    useRegistry(R"({"SystemConfig": [{"gid": 1}], "AreaConfig": [
      {"gid": 4, "x": 10, "y": 10, "colors": [200, 0, 0], "preIds": [99], "showInMap": 1},
      {"gid": 5, "x": 10, "y": 10, "colors": [200, 0, 0], "preIds": [0], "showInMap": 1},
      {"gid": 6, "x": 10, "y": 10, "colors": [200, 0, 0], "preIds": [0], "showInMap": 1}]})");
    openMap();
    tapMap(100, 100);
    ASSERT_NE(chapterPage(), nullptr);
    EXPECT_EQ(chapterPage()->getAreaId(), 5);
}

TEST_F(TallMap, TapsInTheTopAndBottomBandsMatchNothing) {
    // Black is the colour a read outside the picture would give: an area painted nowhere in it.
    useRegistry(R"({"SystemConfig": [{"gid": 1}], "AreaConfig": [
      {"gid": 1, "x": 10, "y": 10, "colors": [0, 0, 0], "preIds": [0], "showInMap": 1}]})");
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    // The picture has rows 0 to 479 and columns 0 to 319, so -1, 480 and 320 are the nearest
    // values outside it.
    for (float y : {-30.0f, -1.0f, 480.0f, 520.0f}) map->touchPointHandle(engine::Point(100, y));
    for (float x : {-5.0f, 320.0f, 400.0f}) map->touchPointHandle(engine::Point(x, 100));
    // Through the dispatch too: the top of the tall screen lies above the map's first row.
    const CustomerScrollView* scroll = map->getMapScroll();
    // Container y 560 maps to row 568 - 44 - 560 = -36, above the picture.
    const engine::Point top = scroll->getContainer()->convertToWorldSpace(engine::Point(100, 560));
    const int id = touches.begin(top);
    touches.end(id);
    frames(20);
    EXPECT_EQ(chapterPage(), nullptr);
}

TEST_F(TallMap, TheTallTapMappingReachesTheAreas) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    // Area 1's block from the top of the colour map at row 80: container y = 568 - 44 - 80.
    const engine::Point at = map->getMapScroll()->getContainer()->convertToWorldSpace(engine::Point(80, 444));
    const int id = touches.begin(at);
    touches.end(id);
    frames(20);
    ASSERT_NE(chapterPage(), nullptr);
    EXPECT_EQ(chapterPage()->getAreaId(), 1);
}

TEST_F(WorldMap, TheBackKeyLeavesTheChapterScreenThenGoesHome) {
    AreaViewController* map = openMap();
    tapMap(100, 100);
    frames(20);
    ChapterViewController* chapters = chapterPage();
    ASSERT_NE(chapters, nullptr);
    // Keeps the screen alive after it is popped, so that its parent can still be read below.
    engine::Retained<ChapterViewController> keep(chapters);
    // An animation and a touch hold are set up here so that the back key has both to clear.
    mainScene()->showAnimation("fight.icon", "animation/tools/battleicon");
    ASSERT_GT(mainScene()->getAnimationLayer()->getChildrenCount(), 0);
    engine::Director::getInstance()->getTouchHolds()->hold(nullptr, 30, "test");
    touches.backKey();
    ticks(2);
    EXPECT_EQ(mainScene()->getAnimationLayer()->getChildrenCount(), 0);
    EXPECT_TRUE(testing_support::touchDispatchOn());
    frames(20);
    EXPECT_EQ(chapters->getParent(), nullptr) << "popped";
    EXPECT_TRUE(isShown(map));
    EXPECT_EQ(currentPage(), map);
    // Dropping the last reference and draining the pool destroys the screen, and with it the
    // record in GameData goes.
    keep.reset();
    drainPool();
    EXPECT_EQ(GameData::getInstance()->chapterScreen, nullptr);
    touches.backKey();
    ticks(2);
    EXPECT_EQ(mainScene()->getCurrentTab(), 0);
    EXPECT_EQ(mapPage(), nullptr);
}

TEST_F(WorldMap, TheChapterScreensDestructorClearsItsRecordAndEnablesTheTabBar) {
    openMap();
    mainScene()->getBottomView()->setTouchEnabled(false);
    {
        engine::Retained<ChapterViewController> chapters(openChapters(1));
        ASSERT_TRUE(chapters);
        EXPECT_NE(GameData::getInstance()->chapterScreen, nullptr);
        mainScene()->tabBarChange(0);
        // The tab has changed, but the screen is still retained here, so its destructor hasn't run
        // and the tab bar stays disabled.
        EXPECT_FALSE(mainScene()->getBottomView()->isTouchEnabled());
    }
    drainPool();
    EXPECT_EQ(GameData::getInstance()->chapterScreen, nullptr);
    EXPECT_TRUE(mainScene()->getBottomView()->isTouchEnabled());
}

TEST_F(WorldMap, TheTutorialsNotificationOpensAreaOne) {
    openMap();
    // The notification carries no area id; opening area 1 is the receiver's own choice.
    engine::NotificationCenter::getInstance().postNotification("SHOW_CHAPTER_VIEW");
    frames(20);
    ASSERT_NE(chapterPage(), nullptr);
    EXPECT_EQ(chapterPage()->getAreaId(), 1);
}

// --- celebration and layers --------------------------------------------------------------------------

TEST_F(WorldMap, ANewlyClearedAreaPlaysOneIconAtEachAreaItOpened) {
    // Area 2 and area 7 both need area 1; area 8 needs area 2.
    useRegistry(R"({"SystemConfig": [{"gid": 1}], "AreaConfig": [
      {"gid": 1, "x": 40, "y": 60, "colors": [200, 0, 0], "preIds": [0], "showInMap": 1},
      {"gid": 2, "x": 180, "y": 200, "colors": [0, 200, 0], "preIds": [1], "showInMap": 1},
      {"gid": 8, "x": 100, "y": 300, "colors": [0, 0, 9], "preIds": [2], "showInMap": 1},
      {"gid": 7, "x": 250, "y": 380, "colors": [0, 0, 7], "preIds": [5, 1], "showInMap": 1}]})");
    // Area 7 also lists area 5, which is neither cleared nor in the registry, and still gets a
    // clip: one cleared prerequisite is enough.
    clearArea(1);
    GameData::getInstance()->newlyClearedAreaId = 1;
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GameData::getInstance()->newlyClearedAreaId, 0) << "consumed at once";
    QFXMovieClipStage* stage = map->getMapIconStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getParent(), map->getMapScroll()->getContainer());
    EXPECT_EQ(stage->getZOrder(), 200);
    const auto clips = stage->getMovieClipInstances();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->getName(), "map.icon");
    EXPECT_EQ(clips[0]->getRepeat(), 0);
    // Clips stand where the plates do, at y 265 and 85. Area 2 comes before area 7, and area 8 has
    // none because it needs area 2.
    EXPECT_EQ(clips[0]->getPosition(), engine::Point(180, 465 - 200));
    EXPECT_EQ(clips[1]->getPosition(), engine::Point(250, 465 - 380));
    EXPECT_FALSE(plateOf(2)->isVisible());
    EXPECT_FALSE(plateOf(7)->isVisible());
    EXPECT_TRUE(plateOf(1)->isVisible());
    EXPECT_TRUE(map->isMapClipShown());

    // A scroll takes the clips away and the plates come back.
    map->getMapScroll()->setContentOffset(engine::Point(-10, -100));
    EXPECT_EQ(map->getMapIconStage(), nullptr);
    EXPECT_FALSE(map->isMapClipShown());
    EXPECT_TRUE(plateOf(2)->isVisible());
    EXPECT_TRUE(plateOf(7)->isVisible());
    EXPECT_FALSE(plateOf(8)->getPlate()->isVisible()) << "still locked";

    // The next appearance has nothing left to celebrate.
    map->cViewDidAppear();
    EXPECT_EQ(map->getMapIconStage(), nullptr);
}

TEST_F(WorldMap, WithoutItsPackageNoClipPlaysAndThePlatesStay) {
    // The package has to be gone before openMap, since the clips would start as the page appears.
    // The cleared area is still used up without them.
    std::remove(data.file("animation/tools/mapicon.ani").c_str());
    clearArea(1);
    GameData::getInstance()->newlyClearedAreaId = 1;
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapIconStage(), nullptr);
    EXPECT_TRUE(plateOf(2)->isVisible());
    EXPECT_EQ(GameData::getInstance()->newlyClearedAreaId, 0);
}

struct LayerCase {
    // Ids must be in the order the registry lists them, because clips are matched to cases by
    // index.
    int areaId;
    int layer;  // left visible; 0: none
};

TEST_F(WorldMap, EachAreaShowsItsRowsMapIconLayer) {
    // The cases sit at the edges of the runs: 12 is followed by 13, which starts again at layer 1,
    // while 25 and 31 both start at 13. From 37 on, the expected layer is 0.
    const LayerCase cases[] = {{1, 1},   {12, 12}, {13, 1},  {24, 12}, {25, 13},
                               {30, 18}, {31, 13}, {36, 18}, {37, 0},  {99, 0}};
    clearArea(1);
    std::string areas;
    for (const LayerCase& c : cases) {
        if (!areas.empty()) areas += ",";
        // Every row needs area 1, even area 1 itself, so clearing it gives all ten areas a clip.
        areas += "{\"gid\": " + std::to_string(c.areaId) +
                 ", \"x\": 10, \"y\": 10, \"colors\": [1, 2, 3], \"preIds\": [1], \"showInMap\": 1}";
    }
    useRegistry(std::string(R"({"SystemConfig": [{"gid": 1}], "AreaConfig": [)") + areas + "]}");
    GameData::getInstance()->newlyClearedAreaId = 1;
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->getMapIconStage(), nullptr);
    const auto clips = map->getMapIconStage()->getMovieClipInstances();
    ASSERT_EQ(clips.size(), sizeof(cases) / sizeof(cases[0]));
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const LayerCase& c = cases[i];
        EXPECT_EQ(AreaViewController::mapIconLayerFor(c.areaId), c.layer) << c.areaId;
        for (int layer = 0; layer <= 20; ++layer) {
            // Only layers 1 to 18 are switched. Area 13 shows layer 1 and hides 2 to 18; with a
            // layer of 0 all eighteen are hidden. Layers 0, 19 and 20 must stay untouched.
            const bool hidden = layer >= 1 && layer <= 18 && layer != c.layer;
            EXPECT_EQ(clips[i]->isLayerHidden(layer), hidden) << "area " << c.areaId << " layer " << layer;
        }
    }
}

// --- the screenshot ----------------------------------------------------------------------------------

TEST_F(WorldMap, TheScreenshotShowsThePictureAndTheOpenAreasPlateOnly) {
    AreaViewController* map = openMap();
    ASSERT_NE(map, nullptr);
    frames(2);
    engine::Retained<engine::Image> shot = screenshot("world_map.png");
    ASSERT_TRUE(shot);
    // Area 1's plate (open), through the zoom and offset: the middle of its picture.
    AreaNameView* open = plateOf(1);
    const engine::Point plateMiddle = open->getPlate()->convertToWorldSpace(engine::Point(
        open->getPlate()->getContentSize().width / 2, open->getPlate()->getContentSize().height / 4));
    EXPECT_TRUE(near(pixelAt(shot.get(), plateMiddle.x, plateMiddle.y), kUnlockPlate));
    // Area 2 is locked: its spot shows the world picture.
    AreaNameView* locked = plateOf(2);
    const engine::Point lockedSpot = locked->convertToWorldSpace(engine::Point(10, 5));
    // pixelAt has no bounds check of its own, so the spot is read only while it is on the screen.
    if (lockedSpot.x >= 0 && lockedSpot.x < 320 && lockedSpot.y >= 0 && lockedSpot.y < 480) {
        EXPECT_FALSE(near(pixelAt(shot.get(), lockedSpot.x, lockedSpot.y), kLockedPlate));
        EXPECT_FALSE(near(pixelAt(shot.get(), lockedSpot.x, lockedSpot.y), kUnlockPlate));
    }
    int world = 0;
    std::set<int> colourMapHits;
    // The grid has 80 rows of 53 points, 4240 in all, so more than 2000 hits means that nearly
    // half of the screen or more shows the world picture.
    for (float y = 2; y < 480; y += 6) {
        for (float x = 2; x < 320; x += 6) {
            const Rgb p = pixelAt(shot.get(), x, y);
            if (near(p, kWorldColour)) ++world;
            for (const Block& block : kBlocks)
                if (p == block.colour) colourMapHits.insert(block.colour.r + block.colour.g * 256);
            if (p == Rgb{128, 128, 128}) colourMapHits.insert(-1);
        }
    }
    EXPECT_GT(world, 2000) << "the world picture covers the screen";
    EXPECT_TRUE(colourMapHits.empty()) << "the colour map is never drawn";
}

}  // namespace
}  // namespace adventure_test
