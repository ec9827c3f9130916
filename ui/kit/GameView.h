#pragma once

#include <string>

#include "engine/base/Object.h"
#include "engine/scene/Node.h"

class TopLayer;

// A folder searched for layout files besides "ccbi/"; empty for none.
extern std::string FILE_SEARCH_PATH;

// The older root view: the window, dialog and top layers on a root node its user gives it, the back
// key, the waiting view and the store's bookkeeping. Nothing in the game creates it; the main scene
// does this work.
class GameView : public engine::Object {
public:
    static constexpr int kWindowPriority = -800000;
    static constexpr int kWindowZOrder = 800000;
    static constexpr int kDialogPriority = -2200000;
    static constexpr int kDialogZOrder = 2200000;
    static constexpr int kTopPriority = -100010000;
    static constexpr int kTopZOrder = 100010000;

    static GameView* getInstance();
    // Drops the instance at once (tests).
    static void destroyInstance();

    // Not retained; its layers are added to it by initGameLayers.
    void setRootNode(engine::Node* root) { rootNode_ = root; }
    engine::Node* getRootNode() const { return rootNode_; }

    // Layers, listeners, then the "APP_START" event.
    void initGame();
    // Search paths and loaders, then the three layers on the root node (none without a root node).
    void initGameLayers();
    void setSearchPath();
    // The five custom nodes under their class names.
    void regeditCustomerNodeLoader();
    void regeditListeners();
    void tick(float dt);
    void keyBackClicked();
    // The next frame: the running scene's children removed, this instance freed, cached data purged
    // and a new main scene.
    void restartGame();

    engine::Node* getWindowLayer() const { return windowLayer_; }
    engine::Node* getDialogLayer() const { return dialogLayer_; }
    TopLayer* getTopLayer() const { return topLayer_; }
    bool isWaiting() const { return waiting_; }

    int pendingFreeGold = 0;
    std::string pendingProductId;

private:
    GameView() = default;
    ~GameView() override;

    void onWaiting(engine::Object* object);
    void onCancelWaiting(engine::Object* object);
    void onThirdPartLogin(engine::Object* object);
    void onPlayServerLogin(engine::Object* object);
    void onQuitGame(engine::Object* object);
    void onQuitGameConfirm(engine::Object* object);
    void onNativeDialog(engine::Object* object);

    engine::Node* rootNode_ = nullptr;     // the user's
    engine::Node* windowLayer_ = nullptr;  // children of the root node
    engine::Node* dialogLayer_ = nullptr;
    TopLayer* topLayer_ = nullptr;
    bool waiting_ = false;
    bool listening_ = false;
};
