#pragma once

#include <string>
#include <vector>

#include "ui/kit/CustomerLayer.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine

// The screen between the decision to fight and the battle: it makes sure every file the battle
// needs is present (asking again when one could not be provided), preloads the battle's textures,
// waits for an online opponent, and then becomes the parent of the battle layer.
class LoadingFightGameLayer : public CustomerLayer {
public:
    // Phases.
    static constexpr int kPhaseResources = 0;
    static constexpr int kPhaseTextures = 1;
    static constexpr int kPhaseWaitingOpponent = 2;
    static constexpr int kPhaseBattle = 10;
    static constexpr int kProgressTag = 11;

    CUSTOMER_LAYER_CREATE(LoadingFightGameLayer)
    LoadingFightGameLayer();
    ~LoadingFightGameLayer() override;
    bool init() override;

    void initLoadBG();
    void downLoadNeedRes();
    void downloadSucc(bool ok);
    void dialogBtnClik(int button);
    void loadNeedImage();
    void loadingCallBack(engine::Object* texture);
    void waitOnlineOpp();
    void update(float dt) override;
    void loadGameInfoSucc();
    void loadGameInfo() {}
    void updateTipInfo(float dt);
    void onAppEnterBackGroup(engine::Object* object);

    // --- read by the tests ---
    int getPhase() const { return phase_; }
    const std::vector<std::string>& getResourceList() const { return resources_; }
    int getTexturesToLoad() const { return texturesToLoad_; }
    int getTexturesLoaded() const { return texturesLoaded_; }
    bool isRetryDialogShown() const { return retryDialogShown_; }
    engine::LabelTTF* getTipLabel() const { return tipLabel_; }

private:
    void requestResources();
    void onResourceAnswered(const std::vector<std::string>& provided, int index, int total);
    void showProgress(const char* key, const char* defaultText, int done, int total);
    void showRandomTip();
    // A picture of the package as a child at that point; null when it is missing.
    engine::Sprite* addPicture(const char* file, const engine::Point& at);

    std::vector<std::string> resources_;
    int texturesToLoad_ = 0;
    int texturesLoaded_ = 0;
    int phase_ = kPhaseResources;
    bool retryDialogShown_ = false;
    engine::LabelTTF* tipLabel_ = nullptr;  // a child
};
