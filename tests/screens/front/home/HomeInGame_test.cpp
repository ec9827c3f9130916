// The four pieces of the home page in the game entered through the start-up screen: their places, a
// reply of the emulated server through the gateway, and what the drawn frame shows.
#include <gtest/gtest.h>

#include <cmath>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/cppCallback.h"
#include "data/SystemConfig.h"
#include "engine/platform/Image.h"
#include "engine/scene/Label.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/home/NormalView.h"
#include "tests/screens/front/home/HomeFixture.h"

namespace home_test {
namespace {

GameData* game() {
    return GameData::getInstance();
}

// The screen's side of a request: the player tree of the reply becomes the host player.
class PlayerReplyTaker : public engine::Object {
public:
    void taken(orn::OrnASObject* reply, std::string) {
        if (orn::Player* player = reply ? orn::Player::generateByAmf(reply) : nullptr)
            game()->setHostPlayer(player);
        ++replies;
    }
    int replies = 0;
};

bool near(const uint8_t* p, int r, int g, int b, int tolerance = 8) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

// A pixel of the screenshot at a design point measured from the top left.
const uint8_t* at(engine::Image* shot, float x, float yFromTop) {
    static uint8_t rgba[4];
    shot->pixelAt(static_cast<int>(x * 2), static_cast<int>(yFromTop * 2), rgba);
    return rgba;
}

class HomeInGame : public HomeFixture {};

TEST_F(HomeInGame, TheFourPiecesStandWhereThePlaceholdersStood) {
    struct Expected {
        engine::Layer* layer;
        bool right;
        int priority, z;
    };
    HelloWorld* scene = mainScene();
    for (const Expected& e :
         {Expected{scene->getHomeView(), home() != nullptr, -100000, 100000},
          Expected{scene->getHeadView(), head() != nullptr, -700000, 700000},
          Expected{scene->getBottomView(), bottom() != nullptr, -700000, 700000},
          Expected{scene->getPageContainer(), dynamic_cast<NormalView*>(scene->getPageContainer()) != nullptr,
                   -300000, 300000}}) {
        ASSERT_NE(e.layer, nullptr);
        EXPECT_TRUE(e.right) << "the real class";
        EXPECT_EQ(e.layer->getParent(), scene);
        EXPECT_EQ(e.layer->getPosition(), engine::Point(0, 0));
        EXPECT_EQ(e.layer->getTouchPriority(), e.priority);
        EXPECT_EQ(e.layer->getZOrder(), e.z);
    }
}

TEST_F(HomeInGame, GemsAndGoldFollowAnExchangeAnsweredByTheServer) {
    game()->systemConfig->unitsMoneyConversionToGold = 10;
    player()->money = 100;
    player()->gold = 1000;
    postNotification("PLAYER_INFO_CHANGE");
    ASSERT_EQ(head()->getGemsLabel()->getString(), "100");

    engine::Retained<PlayerReplyTaker> taker(new PlayerReplyTaker());
    taker->release();
    callback_proxy<PlayerReplyTaker> success(taker.get(), &PlayerReplyTaker::taken);
    orn::OrnASObject* arguments = orn::OrnASObject::objectArrayWithCapacity(1);
    orn::appendAmfArgument(arguments, orn::OrnASObject::objectWithInt(40));
    game()->dataManager->send("PlayerAction.sellMoneyToGold", &success, nullptr, arguments, false, true,
                              true);
    EXPECT_EQ(head()->getGemsLabel()->getString(), "100") << "only the player change redraws";
    ticks(3);
    ASSERT_EQ(taker->replies, 1);
    EXPECT_EQ(head()->getGemsLabel()->getString(), "60");
    EXPECT_EQ(head()->getGoldLabel()->getString(), "1400");
}

TEST_F(HomeInGame, TheFrameShowsTownHeadBarExperienceAndTheSelectedBand) {
    hero()->level = 1;
    hero()->exp = 50;
    setSectionJson("PlayerHeroExpSheetConfig", R"([{"gid": 1, "maxExp": 100}])");
    postNotification("PLAYER_INFO_CHANGE");
    frames(2);
    engine::Image* shot = screenshot("home_page");
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getWidth(), 640);
    ASSERT_EQ(shot->getHeight(), 960);
    // The town picture at building 16's place (the hit map is never drawn).
    EXPECT_TRUE(near(at(shot, 264, 136), 90, 140, 120));
    // The head bar's background beside its labels.
    EXPECT_TRUE(near(at(shot, 300, 4), 80, 50, 24));
    // Half the experience: the bar's colour over the first 61 of its 122 points, the background after.
    EXPECT_TRUE(near(at(shot, 124, 77), 50, 180, 240));
    EXPECT_TRUE(near(at(shot, 181, 77), 50, 180, 240));
    EXPECT_TRUE(near(at(shot, 186, 77), 80, 50, 24));
    EXPECT_TRUE(near(at(shot, 240, 77), 80, 50, 24));
    // Band 0 of the strip.
    EXPECT_TRUE(near(at(shot, 10, 470), 180, 60, 60));
    EXPECT_TRUE(near(at(shot, 310, 420), 180, 60, 60));

    touches.tap(engine::Point(3 * 53 + 20, 30));
    ASSERT_EQ(mainScene()->getCurrentTab(), 3);
    frames(2);
    shot = screenshot("home_page_tab3");
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(near(at(shot, 10, 470), 180, 180, 60)) << "band 3";
    EXPECT_TRUE(near(at(shot, 310, 420), 180, 180, 60));
}

}  // namespace
}  // namespace home_test
