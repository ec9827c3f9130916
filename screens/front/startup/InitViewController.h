#pragma once

#include <string>

#include "app/ScreenRoles.h"
#include "app/cppCallback.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Dictionary;
class LabelTTF;
class Layer;
}  // namespace engine
namespace orn {
class OrnASObject;
}
class CustomerProgress;
class QFXMovieClipInstance;

class ChooseLoginView;

// The first screen: the loading picture and a state machine stepped once a frame, from the game
// definition to the home town (see the state table in the note of the issue that built it).
//
// Registered under "InitViewController".
class InitViewController : public CustomerLayer, public InitScreenRole {
public:
    CUSTOMER_LAYER_CREATE(InitViewController)
    static constexpr const char* kVersionText = "VERSION 1.0.6";
    static constexpr int kTipCount = 6;
    static const char* const kTips[kTipCount];

    // The living start-up screen; null, with a log line naming `who`, when the game state holds none
    // or a screen of another kind.
    static InitViewController* current(const char* who);

    InitViewController();
    ~InitViewController() override;
    bool init() override;
    void update(float dt) override;

    void serverSelect(int index);
    void showServerList();
    void backToSerVerList();
    void createChooseLoginView();
    void loginPlayerSucc(orn::OrnASObject* reply, bool storeLogin);
    void loginPlayerSuccByFacebook(orn::OrnASObject* reply);
    void createPlayerSucc();
    void enterGame();
    void commitPlayerInfoToServer();
    void menuCallback(int button);

    // Login routes.
    void getPlayerInfoFromServer();
    void getPlayerInfoByUUID(const std::string& uuid);
    void getPlayerInfoByFaceBookId();
    void onPlayerInfoReadSucc(orn::OrnASObject* reply);

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);
    void onGameDefineDownloaded(const std::string& path, int result);

    // Reachable by no state, button or caller; kept whole.
    void initTpView();
    void tp_menuCallback(engine::Object* sender);
    void tp_loginResult();
    void getPlatformUUID();
    void menuCallback1(int button);
    engine::Dictionary* getHotServer() const;
    void onGameDefineResourceLoadSucc(const std::string& fileName);

    // Read by the tests and the host summary.
    int getState() const { return state_; }
    int getProgressStep() const { return progressStep_; }
    int getLoginKind() const { return loginKind_; }
    bool getOutsideAccount() const { return outsideAccount_; }
    void setOutsideAccount(bool value) { outsideAccount_ = value; }
    ChooseLoginView* getChooseLoginView() const { return chooser_; }
    CustomerProgress* getProgressBar() const { return progress_; }
    engine::LabelTTF* getStatusLabel() const { return statusLabel_; }
    engine::LabelTTF* getTipLabel() const { return tipLabel_; }
    engine::Layer* getLoadView() const { return loadView_; }
    QFXMovieClipInstance* getLoadingClip() const { return loadingClip_; }
    // The process-wide tip counter (tests).
    static int tipCounter();
    static void resetTipCounter();

private:
    void setState(int state);
    void step();
    void buildLoadView();
    void changeTip(float dt);
    void setStatus(const char* text);
    void removeChooser();
    engine::Dictionary* serverAt(int index) const;
    std::string chosenServerText(const char* key) const;

    int state_ = 0;
    std::string storedUuid_;
    std::string storedServerKey_;
    bool serverListFlag_ = false;
    int loginKind_ = 0;
    bool outsideAccount_ = false;
    ChooseLoginView* chooser_ = nullptr;  // held by the tree
    bool storeLogin_ = true;
    callback_proxy<InitViewController> success_;
    callback_proxy<InitViewController> failure_;
    engine::Layer* loadView_ = nullptr;
    int progressStep_ = 0;
    CustomerProgress* progress_ = nullptr;
    engine::LabelTTF* statusLabel_ = nullptr;
    engine::LabelTTF* tipLabel_ = nullptr;
    QFXMovieClipInstance* loadingClip_ = nullptr;  // owned by its stage in the load view
    bool definitionFailureLogged_ = false;
    bool entered_ = false;
};
