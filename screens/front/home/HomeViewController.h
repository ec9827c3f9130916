#pragma once

#include <cstddef>
#include <string>

#include "app/ScreenRoles.h"
#include "engine/base/Array.h"
#include "engine/platform/HttpClient.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Image;
}
class HomeConfig;
class QFImageSprite;
class QFXMovieClipStage;

// The home town: the town picture with its movie clips above the tab bar, the buildings found by
// colour in a hidden hit map, and the navigator that pushes the screens other screens name by
// notification onto the main scene's page container. It also holds the chat client's lists.
class HomeViewController : public CustomerLayer, public HomeViewRole {
public:
    CUSTOMER_LAYER_CREATE(HomeViewController)
    HomeViewController();
    ~HomeViewController() override;
    bool init() override;

    // Rebuilds the building list and, when the hit map's path changed, the town.
    void refreshData();
    // Rebuilds the town's movie clips.
    void showHomeAni();

    void showHomeView() override { homeShown_ = true; }
    void hideHomeView() override { homeShown_ = false; }
    void showGuildHDIcon(bool /*shown*/) override {}

    void showMyGuildView();
    void showGuildListView();
    void showGuildDungeonView();
    void showCardMenuView();
    void showAnnouncementView();
    void showVipRuleView();
    // 0 when the best hero reaches the configured level, else that level.
    int checkLvJoinGuild() const;
    int checkLvJoinPK() const;
    // Tags 0 (chat), 1 (reminders) and 12 (activities); bound to no control.
    void menuCallback(engine::Object* sender);

    // --- the chat client (HomeChat.cpp) ---
    static constexpr int kChatPoll = -1, kChatWorld = 1, kChatGuild = 2;
    static constexpr std::size_t kChatLinesKept = 20;
    // Sends a line (1 world, 2 guild) or polls (-1, empty text); the room follows the player's guild.
    // Inside 3 seconds of the last line sent, a line becomes a local warning and a poll is dropped.
    void sendChatMessage(int type, const std::string& text);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    // Applies a chat-service reply body; anything that is not a JSON object changes nothing, and
    // elements of the wrong shape are skipped.
    void applyChatReply(const char* data, std::size_t size);
    // A poll unless a battle runs or chat is off; no timer calls it.
    void updateDymanic(float dt);
    // Pushes the chat screen onto the page container.
    void chatViewOpen();
    int getLastMessageId() const { return lastMessageId_; }
    double getLastSendTime() const { return lastSendTime_; }

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // The first building whose colours the hit map shows at a location (design points); null
    // outside the hit map, without one, or for a colour no building has.
    HomeConfig* buildingAt(const engine::Point& location) const;

    // --- read by the tests and the benchmark ---
    bool isHomeShown() const { return homeShown_; }
    engine::Array* getBuildings() const { return buildings_.get(); }
    QFImageSprite* getTownPicture() const { return townPicture_; }
    QFXMovieClipStage* getTownStage() const { return townStage_.get(); }
    engine::Array* getChatMessages() const { return chatMessages_.get(); }
    engine::Array* getActivityMessages() const { return activityMessages_.get(); }
    // The decoded hit map shared by the process, and the path it came from.
    static engine::Image* getHitMap();
    static const std::string& getHitMapPath();

private:
    void onPlayerInfoChange(engine::Object* object);
    void showEquipSellView(engine::Object* object);
    void showSkillSellView(engine::Object* object);
    void showEquipCombineView(engine::Object* object);
    void showSkillCombineView(engine::Object* object);
    void showHomeCombineView(engine::Object* object);
    void showHomeShopView(engine::Object* object);
    void showMailListView(engine::Object* object);
    void showRewardView(engine::Object* object);
    void showSystemTipsView(engine::Object* object);
    void showHeroCardListView(engine::Object* object);
    void onGuildView(engine::Object* object);
    void onGuildDungeonView(engine::Object* object);
    void showPkView(engine::Object* object);
    void onRelogin(engine::Object* object);
    void openBuilding(const HomeConfig* building);
    void removeTown();

    bool homeShown_ = false;
    engine::Retained<engine::Array> buildings_;  // HomeConfig rows of type 1, in table order
    QFImageSprite* townPicture_ = nullptr;       // held by the tree
    engine::Retained<QFXMovieClipStage> townStage_;
    engine::Retained<engine::Array> chatMessages_;
    engine::Retained<engine::Array> activityMessages_;
    int lastMessageId_ = 0;
    double lastSendTime_ = 0;  // server time of the last line sent
};
