#pragma once

#include <string>

#include "app/cppCallback.h"
#include "engine/ui/TableView.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Menu;
}
namespace orn {
class GameError;
class OrnASObject;
}  // namespace orn

// The settings tab's page: a table of wide buttons, each opening the options screen, the lessons
// list, a help page or the offer wall. Further actions (the account pages, the privacy page) are
// codes of the same dispatcher that no row reaches.
class GameSetViewController : public CustomerLayer,
                              public engine::TableViewDataSource,
                              public engine::TableViewDelegate {
public:
    // The privacy page opened when the game definition names none; the setting overrides the default.
    static constexpr const char* kPrivacyPageSetting = "PRIVACY_PAGE_URL";
    static constexpr const char* kDefaultPrivacyPage = "https://www.example.com/privacy.html";

    CUSTOMER_LAYER_CREATE(GameSetViewController)
    GameSetViewController();
    ~GameSetViewController() override;
    bool init() override;

    // The row dispatcher, codes 0 to 11 (9 and anything else do nothing).
    void runAction(int code);
    // Code 3: binds the player to the outside sign-in account, or offers to switch or unbind it.
    void showFaceBookInfo();
    // Code 11.
    void showRedeemView() {}

    // The rows as "showReward" maps them: how many, and each row's caption and action code.
    static int rowCount();
    static std::string captionOfRow(int row);
    static int actionOfRow(int row);

    engine::TableView* getTableView() const { return tableView; }
    // The back key's road: nothing while the tab bar is locked (a forced password page is stacked).
    void closeCurLayer() override;

    // --- the outside sign-in binding (GameSetViewBinding.cpp) ---
    enum FacebookState {
        kBindIdle = 0,
        kUnbindOffered = 1,
        kSwitchOffered = 2,
        kWaitingSignIn = 3,
        kSwitchFailed = 4,
    };
    static constexpr const char* kBindAction = "PlayerAction.bindPlayerToFacebook";
    // The binding dialogs' answer: only OK (1) acts, by state.
    void facebookDialogback(int button);
    // "EVENT_FACEBOOK_LOGOUT": waiting for a sign-in, the bridge is asked for one.
    void onFacebookLoginOut(engine::Object* sender);
    // "EVENT_FACEBOOK_GETUSERID_SUCC": handled only while waiting for a sign-in.
    void onFacebookLoginSucc(engine::Object* sender);
    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);
    int getFacebookState() const { return facebookState; }
    const std::string& getLastOuterUserId() const { return lastOuterUserId; }

    // Touches go on to the table while no screen is stacked on the page.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

private:
    // TableViewDataSource, TableViewDelegate
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void menuCallback(engine::Object* sender);
    void pushPage(CustomerLayer* page, bool withSound);
    void pushNamedPage(const char* className, int touchPriority, bool withSound);
    void pushHelpPage(const char* titleKey, const char* titleText, int type);
    void layerStackChanged() override;
    void sendBindRequest(const std::string& id, const std::string& item, const std::string& displayName);
    void showBindDialog(const std::string& text);

    callback_proxy<GameSetViewController> success_;
    callback_proxy<GameSetViewController> failure_;
    std::string lastOuterUserId;
    int facebookState = kBindIdle;

    engine::TableView* tableView = nullptr;  // child
    engine::Menu* closeMenu_ = nullptr;      // child
    engine::Touch* forwardedTouch_ = nullptr;
};
