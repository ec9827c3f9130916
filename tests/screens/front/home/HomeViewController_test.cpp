// The home town in the booted main scene: buildings found by colour in the hit map, the refresh that
// decodes once per hit-map path, the clips, the navigation by notification and the screenshot.
#include "screens/front/home/HomeViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "data/Guild.h"
#include "data/HomeConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Value.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Image.h"
#include "net/amf/OrnASObject.h"
#include "tests/screens/front/home/HomeFixture.h"
#include "ui/kit/QFImageSprite.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace home_test {
namespace {

GameData* game() {
    return GameData::getInstance();
}

// The sample hit map's regions, at their centres (y from the top): buildings 14, 15, 16 and 18 and a
// colour that no building has.
const engine::Point kRed = fromTop(56, 136), kGreen = fromTop(168, 136), kBlue = fromTop(264, 136);
// Purple is painted in the hit map but belongs to no row, while the blank place is transparent.
// Both must open nothing, for different reasons.
const engine::Point kYellow = fromTop(56, 264), kPurple = fromTop(168, 264), kBlank = fromTop(300, 380);

// Counts over the whole audio log, including plays made while booting, so tests compare two
// readings instead of expecting a fixed number.
long menuMusicPlays() {
    auto lines = engine::AudioEngine::getInstance().logLines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("playBackgroundMusic") == 0 && line.find("gameinit.mp3") != std::string::npos;
    });
}

// One HomeConfig row of type 1 over the sample hit map.
Json::Value building(int gid, int r, int g, int b, const char* hitMap = "home/town_hit.png") {
    // Both picture lists hold the normal screen's entry first and the tall screen's second. The
    // hitMap argument replaces only the normal entry.
    Json::Value row(Json::objectValue);
    row["gid"] = gid;
    row["type"] = 1;
    for (int c : {r, g, b}) row["colors"].append(c);
    row["image"].append("home/town.jpg");
    row["image"].append("home/town-568h.jpg");
    row["bimage"].append(hitMap);
    row["bimage"].append("home/town_hit-568h.png");
    return row;
}

// Keeps the given order, which matters when two rows share a colour. With no rows the result is
// still an array, not null.
Json::Value rowsOf(std::initializer_list<Json::Value> rows) {
    Json::Value list(Json::arrayValue);
    for (const Json::Value& row : rows) list.append(row);
    return list;
}

// Taps the town and gathers everything the tap caused in one Outcome. A test that taps repeatedly
// calls closeDialogsAndPages between taps, since dialogs left open would show up in the next
// outcome's texts.
class HomeTown : public HomeFixture {
protected:
    // What one tap on the town did: the screen pushed, the dialogs and the sounds.
    struct Outcome {
        // Stays empty when the tap added no layer to the page container.
        std::string pushed;
        int slidIn = 0;
        std::vector<std::string> dialogTexts;
        std::vector<std::string> sounds;
    };
    Outcome tapTown(const engine::Point& at) {
        testing_support::SoundRecorder recorder;
        // Taken before the tap, so a page already on the stack is not mistaken for one that this
        // tap pushed.
        const std::size_t before = pages()->getLayerStack().size();
        touches.tap(at);
        frames(2);
        Outcome outcome;
        if (pages()->getLayerStack().size() > before) {
            RecordingPage* page = topPage();
            outcome.pushed = page ? page->className : "(not a recording page)";
            outcome.slidIn = page ? page->slidIn : 0;
            // The page container itself has priority -300000; a page pushed into it sits 1000
            // below that.
            EXPECT_EQ(pages()->getCurrentLayer()->getTouchPriority(), -301000);
        }
        outcome.dialogTexts = dialogs.texts();
        outcome.sounds = recorder.effects();
        return outcome;
    }
    // Presses dialogs away one by one, with frames in between for each to go, and stops early if a
    // press reports failure. Switching to tab 0 then empties the page container.
    void closeDialogsAndPages() {
        while (!dialogs.shown().empty() && dialogs.press(0, 1)) frames(30);
        mainScene()->tabBarChange(0);
        frames(2);
    }
};

// The cases cover every remainder of gid by 7 except 3: 14 gives 0 (gem store), 16 gives 2
// (combine), 18 gives 4 (shop menu), while 15, 19 and 20 give 1, 5 and 6 and bring up only the "to
// be continued" dialog.
TEST_F(HomeTown, BuildingsOpenTheirScreensByGidModuloSeven) {
    const std::vector<std::string> open{"sounds/open.wav"};
    const std::vector<std::string> none;
    const std::vector<std::string> later{"TO BE CONTINUE!"};
    struct Case {
        const char* what;
        Json::Value rows;
        engine::Point at;
        int shopIsVisible;
        std::string pushed;
        std::vector<std::string> dialogTexts;
        std::vector<std::string> sounds;
    };
    // The opening sound belongs to hitting a building, not to opening a screen: it is expected
    // even when only a dialog follows. A tap that matches no building expects no sound, dialog or
    // page.
    const Case cases[] = {
        {"gid 14: the gem store", sampleHomeRows(), kRed, 1, "BuyGoldViewController", none, open},
        {"gid 14 with the store closed", sampleHomeRows(), kRed, 0, "", {"封测期间宝石商店不能访问！"}, open},
        {"gid 16: the combine screen", sampleHomeRows(), kBlue, 1, "CombineViewController", none, open},
        {"gid 18: the shop menu", sampleHomeRows(), kYellow, 1, "ShopMenuViewController", none, open},
        {"gid 15", sampleHomeRows(), kGreen, 1, "", later, open},
        {"gid 19", rowsOf({building(19, 200, 40, 40)}), kRed, 1, "", later, open},
        {"gid 20", rowsOf({building(20, 200, 40, 40)}), kRed, 1, "", later, open},
        {"a colour no building has", sampleHomeRows(), kPurple, 1, "", none, none},
        {"a transparent place", sampleHomeRows(), kBlank, 1, "", none, none},
        {"the first of two with one colour wins (15)",
         rowsOf({building(15, 200, 40, 40), building(14, 200, 40, 40)}), kRed, 1, "", later, open},
        {"the first of two with one colour wins (14)",
         rowsOf({building(14, 200, 40, 40), building(15, 200, 40, 40)}), kRed, 1, "BuyGoldViewController",
         none, open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows reach the town only through the notification that follows. The shop switch is
        // set after that refresh and must still take effect, so it has to be read at the moment of
        // the tap.
        setSection("HomeConfig", c.rows);
        postNotification("PLAYER_INFO_CHANGE");
        game()->systemConfig->shopIsVisible = c.shopIsVisible;
        const Outcome outcome = tapTown(c.at);
        EXPECT_EQ(outcome.pushed, c.pushed);
        EXPECT_EQ(outcome.slidIn, 0) << "buildings push without animation";
        EXPECT_EQ(outcome.dialogTexts, c.dialogTexts);
        EXPECT_EQ(outcome.sounds, c.sounds);
        // Without this, the next case would start with this case's dialog and page still in place.
        closeDialogsAndPages();
    }
}

// Black is the hardest colour for this check: a lookup outside the picture that fell back to
// zeroed bytes would match the building by accident.
TEST_F(HomeTown, TouchesOutsideASmallerHitMapMatchNothingEvenABlackBuilding) {
    const uint8_t black[4] = {0, 0, 0, 255};
    // Written under ui/ although the row below names only test/small_hit.png: the town puts ui/ in
    // front of configured paths, as getHitMapPath shows in the next test.
    writePicture("ui/test/small_hit.png", 200, 300, black);
    setSection("HomeConfig", rowsOf({building(14, 0, 0, 0, "test/small_hit.png")}));
    postNotification("PLAYER_INFO_CHANGE");
    ASSERT_NE(HomeViewController::getHitMap(), nullptr);
    ASSERT_EQ(HomeViewController::getHitMap()->getWidth(), 200);
    ASSERT_EQ(HomeViewController::getHitMap()->getHeight(), 300);
    // Shows that the black building can be found at all; otherwise the null results below would
    // prove nothing.
    ASSERT_NE(home()->buildingAt(fromTop(100, 100)), nullptr) << "inside, black is the building's colour";
    // The last three points test the rounding at the edges. Cutting off the fraction would turn
    // 199.6 into column 199, 299.5 into row 299 and -0.6 into column 0, all inside the 200 x 300
    // picture; rounding to the nearest gives 200, 300 and -1, all outside.
    for (const engine::Point& outside : {fromTop(250, 100), fromTop(100, 400), fromTop(199.6f, 10),
                                         fromTop(10, 299.5f), fromTop(-0.6f, 10)}) {
        SCOPED_TRACE(::testing::PrintToString(outside.x) + ", " + ::testing::PrintToString(outside.y));
        EXPECT_EQ(home()->buildingAt(outside), nullptr);
    }
    EXPECT_EQ(tapTown(fromTop(250, 100)).pushed, "");
    EXPECT_EQ(tapTown(fromTop(100, 400)).pushed, "");
    EXPECT_EQ(tapTown(fromTop(100, 100)).pushed, "BuyGoldViewController");
}

// A refresh with the same rows must reuse the picture, clips and hit map and not restart the
// music. A relogin only marks the town as stale, and the refresh after it builds new objects.
TEST_F(HomeTown, AnUnchangedRefreshKeepsTheTownAndAReloginRebuildsIt) {
    engine::Image* hitMap = HomeViewController::getHitMap();
    // The references keep the old picture and stage alive after the town drops them. A new object
    // therefore cannot get the same address and look unchanged, and the old ones can still be
    // asked for their parent. The hit map is held as a plain pointer, since it is only compared.
    engine::Retained<QFImageSprite> picture(home()->getTownPicture());
    engine::Retained<QFXMovieClipStage> stage(home()->getTownStage());
    ASSERT_NE(hitMap, nullptr);
    ASSERT_NE(picture.get(), nullptr);
    ASSERT_NE(stage.get(), nullptr);
    EXPECT_EQ(HomeViewController::getHitMapPath(), "ui/home/town_hit.png");
    EXPECT_EQ(picture->getAnchorPoint(), engine::Point(0, 0));
    EXPECT_EQ(picture->getPosition(), engine::Point(0, 64));
    const long music = menuMusicPlays();

    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_EQ(HomeViewController::getHitMap(), hitMap) << "decoded again after a reply";
    EXPECT_EQ(home()->getTownPicture(), picture.get());
    EXPECT_EQ(home()->getTownStage(), stage.get());
    // The sample rows give buildings 14, 15, 16 and 18.
    EXPECT_EQ(home()->getBuildings()->count(), 4u);
    EXPECT_EQ(menuMusicPlays(), music);

    postNotification("PLAYER_RELOGIN_EVENT");
    EXPECT_EQ(home()->getTownPicture(), picture.get()) << "only the next refresh rebuilds";
    // The rows are the same as before, so the rebuild comes from the relogin alone, and it starts
    // the menu music exactly once more.
    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_NE(home()->getTownPicture(), picture.get());
    EXPECT_EQ(picture->getParent(), nullptr) << "the old picture is removed";
    EXPECT_NE(home()->getTownStage(), stage.get());
    EXPECT_EQ(stage->getParent(), nullptr);
    EXPECT_EQ(menuMusicPlays(), music + 1);
    EXPECT_EQ(home()->buildingAt(kBlue)->id, 16);
}

// Compares the clips by index, so their order on the stage counts as well as their names and
// places.
TEST_F(HomeTown, TheFourClipsRepeatAtTheirPlacesOverThePicture) {
    QFXMovieClipStage* stage = home()->getTownStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getParent(), home());
    EXPECT_EQ(stage->getZOrder(), 500);
    struct Place {
        const char* name;
        engine::Point at;
    };
    const Place places[] = {{"home.1.water", {166, 3}},
                            {"home.1.card", {256, 186}},
                            {"home.1.star", {38, 349}},
                            {"home.1.smoke", {102.5f, 189}}};
    const auto& instances = stage->getMovieClipInstances();
    ASSERT_EQ(instances.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(instances[i]->getName(), places[i].name);
        EXPECT_EQ(instances[i]->getPosition(), places[i].at) << places[i].name;
        EXPECT_EQ(instances[i]->getRepeat(), -1);
    }
    // A clip need not advance on every drawn frame, so the loop allows up to 12 frames and ends at
    // the first change.
    const int frame = instances[0]->getCurrentFrame();
    bool moved = false;
    for (int i = 0; i < 12 && !moved; ++i) {
        frames(1);
        moved = instances[0]->getCurrentFrame() != frame;
    }
    EXPECT_TRUE(moved) << "the clips play";
}

// Each case first builds a working town, then swaps in rows that cannot make one. The plain
// refresh must take down picture, clips and hit map together, as a hit map left behind would still
// let touches find buildings.
TEST_F(HomeTown, WithoutABuildingRowThereIsNoTownAndTouchesDoNothing) {
    struct Case {
        const char* what;
        Json::Value rows;
    };
    // Keeps only the first picture entry, the one for the normal screen, while the hit map list
    // still has both. It serves the check after the loop, where this row must be enough on its
    // own.
    Json::Value noTall = building(14, 200, 40, 40);
    noTall["image"].resize(1);
    noTall["image"][0] = "home/town.jpg";
    Json::Value onlyOther = building(14, 200, 40, 40);
    onlyOther["type"] = 2;
    Json::Value noHitMap = building(14, 200, 40, 40);
    noHitMap.removeMember("bimage");
    for (const Case& c : {Case{"no rows", Json::Value(Json::arrayValue)},
                          Case{"no type 1", rowsOf({onlyOther})}, Case{"no hit map", rowsOf({noHitMap})}}) {
        SCOPED_TRACE(c.what);
        setSection("HomeConfig", sampleHomeRows());
        // The relogin forces the next refresh to build a town, so each case starts from fresh
        // objects and not from what the previous case left.
        postNotification("PLAYER_RELOGIN_EVENT");
        postNotification("PLAYER_INFO_CHANGE");
        ASSERT_NE(home()->getTownPicture(), nullptr);
        setSection("HomeConfig", c.rows);
        postNotification("PLAYER_INFO_CHANGE");
        EXPECT_EQ(home()->getTownPicture(), nullptr);
        EXPECT_EQ(home()->getTownStage(), nullptr);
        EXPECT_EQ(HomeViewController::getHitMap(), nullptr);
        const Outcome outcome = tapTown(kRed);
        EXPECT_EQ(outcome.pushed, "");
        EXPECT_TRUE(outcome.dialogTexts.empty());
        EXPECT_TRUE(outcome.sounds.empty());
    }
    // A list with only the normal screen's entry still serves the normal screen.
    setSection("HomeConfig", rowsOf({noTall}));
    // The last case left no town, so a picture here can only have been built from the single-entry
    // row.
    postNotification("PLAYER_INFO_CHANGE");
    EXPECT_NE(home()->getTownPicture(), nullptr);
}

// Starting from tab 5 shows which notifications change tabs: the sell and equip or skill combine
// ones go to the home tab first, the others push over the current tab.
TEST_F(HomeTown, NotificationsPushTheNamedScreens) {
    struct Case {
        const char* notification;
        const char* screen;
        bool animated;
        bool homeTab;
        std::vector<std::string> calls;
    };
    // The guild dungeon notification expects the plain guild screen here because the player has no
    // guild; the next test gives the player one.
    const Case cases[] = {
        {"SHOW_EQUIP_SELL_VIEW", "ShopMenuViewController", true, true, {"showSell(0)"}},
        {"SHOW_SKILL_SELL_VIEW", "ShopMenuViewController", true, true, {"showSell(1)"}},
        {"SHOW_EQUIP_COMBINE_VIEW", "CombineViewController", true, true, {"initCombineType(0, 0)"}},
        {"SHOW_SKILL_COMBINE_VIEW", "CombineViewController", true, true, {"initCombineType(0, 1)"}},
        {"SHOW_HOME_COMBINE_VIEW", "CombineViewController", false, false, {}},
        {"SHOW_HOME_SHOP_VIEW", "ShopMenuViewController", false, false, {}},
        {"SHOW_HOME_MAILLIST_VIEW", "MailListViewController", true, false, {"initData(0)"}},
        {"SHOW_HOME_REWARD_VIEW", "RewardViewController", true, false, {}},
        {"SHOW_HOME_SYSTIPS_VIEW", "SystemTipsViewController", true, false, {}},
        {"SHOW_HOME_HEROCARDLIST_VIEW", "HeroCardListViewController", true, false, {"tabBarChange(0)"}},
        {"SHOW_HOME_GUILD_VIEW", "GuildViewController", false, false, {}},
        {"SHOW_GUILD_DUNGEON_VIEW", "GuildViewController", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification);
        // From the settings tab: a switch to tab 0 empties the container first.
        mainScene()->tabBarChange(5);
        // Read after the switch to tab 5, so whatever that tab puts in the container is counted.
        const std::size_t below = pages()->getLayerStack().size();
        postNotification(c.notification);
        EXPECT_EQ(mainScene()->getCurrentTab(), c.homeTab ? 0 : 5);
        RecordingPage* page = topPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->className, c.screen);
        EXPECT_EQ(page->getTouchPriority(), -301000);
        EXPECT_EQ(page->slidIn > 0, c.animated);
        // Comparing the full list also catches role calls that should not happen, as for the
        // entries with an empty list.
        EXPECT_EQ(page->calls, c.calls);
        // A switch to the home tab empties the container, leaving the new page alone in it.
        // Without the switch the page is added to what was there.
        EXPECT_EQ(pages()->getLayerStack().size(), c.homeTab ? 1u : below + 1);
        frames(20);
    }
}

// One notification leads to two screens depending on the player's guild. The recorder installs
// itself as the PvP entry when it is constructed, so the later PK notification reaches it with no
// further setup.
TEST_F(HomeTown, TheGuildDungeonNeedsAGuildAndThePkViewGoesToThePvpEntry) {
    RecordingPvpEntry pvp;
    postNotification("SHOW_GUILD_DUNGEON_VIEW");
    ASSERT_NE(topPage(), nullptr);
    EXPECT_EQ(topPage()->className, "GuildViewController");
    mainScene()->tabBarChange(0);

    orn::OrnASObject* tree = orn::OrnASObject::objectWithClassname("Guild", 2);
    orn::appendAmfArgument(tree, orn::OrnASObject::objectWithKeyAndValueForString("name", "Lions"));
    // The guild pointer takes over the generated object. From here on the same notification must
    // open the dungeon screen, and with a slide, unlike the guild screen above.
    player()->guild.reset(Guild::generateByAmf(tree));
    ASSERT_TRUE(player()->guild);
    postNotification("SHOW_GUILD_DUNGEON_VIEW");
    ASSERT_NE(topPage(), nullptr);
    EXPECT_EQ(topPage()->className, "GuildDungeonViewController");
    EXPECT_GT(topPage()->slidIn, 0);

    postNotification("SHOW_HOME_PK_VIEW");
    EXPECT_EQ(pvp.calls, std::vector<std::string>{"showSelectPVPTypeView"});
    // The default entry only logs.
    setPvpEntry(nullptr);
    postNotification("SHOW_HOME_PK_VIEW");
    EXPECT_TRUE(logs().mentions("showSelectPVPTypeView"));
    // Puts the recorder back for the rest of the test; its destructor clears the entry again.
    setPvpEntry(&pvp);
}

// Calls the routines directly instead of through notifications. The pages pile up in the
// container, so each check looks only at the newest one.
TEST_F(HomeTown, UnboundRoutinesOpenTheirScreens) {
    home()->showMyGuildView();
    EXPECT_EQ(topPage()->className, "MyGuildViewController");
    home()->showCardMenuView();
    EXPECT_EQ(topPage()->className, "CardMenuViewController");
    home()->showAnnouncementView();
    EXPECT_EQ(topPage()->className, "AnnouncementViewController");
    EXPECT_EQ(topPage()->slidIn, 0);
    home()->showVipRuleView();
    // The VIP rule screen is not among the recorded names, so topPage() would be null; only its
    // priority and base class can be checked.
    EXPECT_EQ(pages()->getCurrentLayer()->getTouchPriority(), -301000);
    EXPECT_NE(dynamic_cast<CustomerLayer*>(pages()->getCurrentLayer()), nullptr);
    mainScene()->tabBarChange(0);

    // The tag of the node passed in picks the screen: 1 opens the system tips as a page, while 12
    // opens the activity screen in the window layer.
    engine::Node* tagged = engine::Node::create();
    tagged->setTag(1);
    home()->menuCallback(tagged);
    EXPECT_EQ(topPage()->className, "SystemTipsViewController");
    tagged->setTag(12);
    home()->menuCallback(tagged);
    ASSERT_GT(mainScene()->getWindowLayer()->getChildrenCount(), 0u);
    // Windows do not go into the page container, so topPage() cannot see this one. It is the last
    // child of the window layer.
    auto* window = dynamic_cast<RecordingPage*>(mainScene()->getWindowLayer()->getChildren().back());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->className, "GameActViewController");
    EXPECT_EQ(window->getTouchPriority(), -801000);
    EXPECT_EQ(window->getZOrder(), 1000);

    // The level checks return the required level when the hero is too low and 0 when the hero may
    // join: level 1 against 15 gives 15, and level 1 against 1 gives 0, so reaching the exact
    // level is enough.
    game()->systemConfig->levelForJoinGuild = 15;
    game()->systemConfig->levelForPK = 1;
    EXPECT_EQ(home()->checkLvJoinGuild(), 15) << "a level-1 hero";
    EXPECT_EQ(home()->checkLvJoinPK(), 0);
}

// The flag is updated by the tick, not by the push, so a tick must run before each reading.
TEST_F(HomeTown, TheHomeShownFlagFollowsTheTickAndTheChatListsExist) {
    ticks(1);
    EXPECT_TRUE(home()->isHomeShown());
    EXPECT_TRUE(home()->isVisible());
    postNotification("SHOW_HOME_REWARD_VIEW");
    ticks(1);
    EXPECT_FALSE(home()->isHomeShown());
    EXPECT_TRUE(home()->isVisible()) << "hiding only clears the flag";
    ASSERT_NE(home()->getChatMessages(), nullptr);
    ASSERT_NE(home()->getActivityMessages(), nullptr);
    EXPECT_EQ(home()->getChatMessages()->count(), 0u);
}

class TallHomeTown : public HomeFixture {
protected:
    // Asks the base fixture for the 640 x 1136 frame; the rest of the setup is the same.
    TallHomeTown() : HomeFixture(true) {}
};

// The tall layout has its own offsets: the picture moves up from 64 to 93.5, which is 29.5 points,
// but the clips move by 29, from 3 to 32 and from 189 to 218. Changing one offset does not carry
// over to the other.
TEST_F(TallHomeTown, PictureClipsAndHitMapUseTheTallEntries) {
    ASSERT_TRUE(game()->tallScreen);
    EXPECT_EQ(HomeViewController::getHitMapPath(), "ui/home/town_hit-568h.png");
    ASSERT_NE(home()->getTownPicture(), nullptr);
    EXPECT_EQ(home()->getTownPicture()->getPosition(), engine::Point(0, 93.5f));
    const auto& instances = home()->getTownStage()->getMovieClipInstances();
    ASSERT_EQ(instances.size(), 4u);
    EXPECT_EQ(instances[0]->getPosition(), engine::Point(166, 32));
    EXPECT_EQ(instances[3]->getPosition(), engine::Point(102.5f, 218));
    // The tall hit map holds the buildings 40 points lower.
    EXPECT_EQ(home()->buildingAt(fromTop(264, 176, true))->id, 16);
}

TEST_F(HomeTown, TheScreenshotShowsTheTownPictureWhereTheHitMapHasABuilding) {
    frames(2);
    engine::Image* shot = screenshot("home_town");
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getWidth(), 640);
    // The frame has 2 pixels a point with y counted down, so the touch point (168, 344) is read at
    // pixel (336, 272).
    uint8_t p[4];
    // Building 15's place (the hit map is never drawn): the town picture's own colour.
    shot->pixelAt(static_cast<int>(kGreen.x * 2), static_cast<int>((480 - kGreen.y) * 2), p);
    // A small tolerance on each channel allows for slight colour differences between the source
    // picture and the drawn frame.
    EXPECT_NEAR(p[0], 90, 6);
    EXPECT_NEAR(p[1], 140, 6);
    EXPECT_NEAR(p[2], 120, 6);
}

}  // namespace
}  // namespace home_test
