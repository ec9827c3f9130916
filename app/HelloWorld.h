#pragma once

#include <string>

#include "app/MainSceneHooks.h"
#include "app/cppCallback.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Node;
class Scene;
class Texture2D;
}  // namespace engine
namespace orn {
class GameError;
class OrnASObject;
}  // namespace orn

// The one layer of the one scene the application runs: the root layers, the start-up screen, the tab
// pages of the home town, the waiting view and the battle's loading layer; the 0.1 s tick that
// delivers replies and runs the periodic checks; the back key; and the dialogs for a new client, new
// configuration, session time-out, maintenance and player data out of step. Screens of the upper
// folders are made through app/ScreenFactory and called through app/ScreenRoles.
class HelloWorld : public engine::Layer, public MainSceneHooks {
public:
    static constexpr float kTickSeconds = 0.1f;

    static engine::Scene* scene();
    static HelloWorld* create();
    HelloWorld();
    ~HelloWorld() override;

    bool init() override;
    void managerInit();
    void startInit();
    void enterGame();
    void tick(float dt);

    void tabBarChange(int tab);
    void createAreaView();
    void createHeroView();
    void createMyItemView();
    void createStoreView();
    void createOtherView();

    // Notification handlers.
    void showHomeView(engine::Object* object);
    void showAreaView(engine::Object* object);
    void showMonsterView(engine::Object* object);
    void showMyItemView(engine::Object* object);
    void showOtherView(engine::Object* object);
    void showEqView(engine::Object* object);
    void showItemView(engine::Object* object);
    void showSkillView(engine::Object* object);
    void network_ing(engine::Object* object);
    void network_cancel(engine::Object* object);
    void download_newClient(engine::Object* object);
    void reEnterGame(engine::Object* object);
    void syncPlayerInfo(engine::Object* object);
    // The product id (an engine string) of a purchase the store confirmed.
    void buyGoldSucc(engine::Object* object);
    void getFreeGoldSucc(engine::Object* object);

    void enterMiniGame() override;
    void quitMiniGame() override;
    engine::Node* sceneNode() override { return this; }
    void showDayrewared();
    void showGuildActivity();

    // The playing instance, or null when the clip cannot be played.
    engine::Node* showAnimation(const std::string& clipName, const std::string& packagePath,
                                const engine::Point& position);
    engine::Node* showAnimation(const std::string& clipName, const std::string& packagePath);
    // A loaded movie-clip stage.
    void showAnimation(engine::Node* stage);
    void removeAllAnimation();

    // True when it showed a dialog.
    bool checkConfigChange(bool now);

    // MainSceneHooks: codes 64, 66 and 67 of the gateway.
    void sessionTimeOut() override;
    void playerDataNeedSync() override;
    void systemMainTainning(const std::string& message) override;

    void keyBackClicked() override;
    void keyBackClickHandler();

    // Dialog buttons (the pressed index).
    void updateNewConfigComfirm(int index);
    void restartGameComfirm(int index);
    void sessionValidateDialg(int index);
    void playerDataDialogCallBack(int index);
    void ifExitClick(int flag);
    void downLoadBtnCallBack(int index);
    // Nothing calls these two.
    void buyCallBack(engine::Object* result);
    void dialogBtnClik(int index);

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    // --- read by the tests and the fight session ---
    int getCurrentTab() const { return currentTab; }
    bool isBackKeyPending() const { return backKeyPending; }
    int getQuitPromptCount() const { return quitPromptCount; }
    engine::Layer* getStartScreen() const { return startScreen; }
    engine::Layer* getWaitingView() const { return waitingView; }
    engine::Layer* getAnimationLayer() const { return animationLayer; }
    engine::Layer* getWindowLayer() const { return windowLayer; }
    engine::Layer* getDialogLayer() const { return dialogLayer; }
    engine::Layer* getTopLayer() const { return topLayer; }
    engine::Layer* getTutoLayer() const { return tutoLayer; }
    engine::Layer* getHomeView() const { return homeView; }
    engine::Layer* getHeadView() const { return headView; }
    engine::Layer* getBottomView() const { return bottomView; }
    engine::Layer* getPageContainer() const { return pageContainer; }
    engine::Layer* getBattleLoadingLayer() const { return battleLoadingLayer; }
    // The bag page while it is on the page container, else null.
    engine::Layer* getMyItemView() const;
    // Ticks run since the scene was made.
    long getTickCount() const { return tickCount; }

    // The tick's fire texture and the strings counter live for the process.
    static void resetModuleState();

private:
    void addRootLayer(engine::Layer*& slot, const char* className, int priority, int zOrder);
    engine::Layer* makeRetainedAt(const char* className, int priority, int zOrder);
    void pushPage(engine::Layer* page, bool animated);
    void showQuitPrompt();
    void closeTopChild(engine::Node* layer);
    void checkFireTexture(const char* format);
    bool battleRunning() const;

    int currentTab = -1;
    bool backKeyPending = false;
    callback_proxy<HelloWorld> successProxy;
    callback_proxy<HelloWorld> failureProxy;
    engine::Layer* startScreen = nullptr;         // held by the tree
    engine::Layer* waitingView = nullptr;         // held by the tree
    engine::Layer* animationLayer = nullptr;      // held by the tree
    engine::Layer* homeView = nullptr;            // retained
    engine::Layer* headView = nullptr;            // retained
    engine::Layer* bottomView = nullptr;          // retained
    engine::Layer* pageContainer = nullptr;       // retained
    engine::Layer* windowLayer = nullptr;         // held by the tree
    engine::Layer* dialogLayer = nullptr;         // held by the tree
    engine::Layer* topLayer = nullptr;            // held by the tree
    engine::Layer* tutoLayer = nullptr;           // held by the tree
    engine::Layer* battleLoadingLayer = nullptr;  // held by the tree
    int quitPromptCount = 0;
    engine::Layer* myItemView = nullptr;  // weak: checked against the page container
    int wifiCountdown = 0;
    bool syncPending = false;
    long tickCount = 0;
};
