#pragma once

#include <string>

#include "app/cppCallback.h"
#include "engine/base/Geometry.h"
#include "screens/front/tutorial/TutoOverlay.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class LabelTTF;
class Layer;
class MenuItemImage;
class Sprite;
}  // namespace engine
namespace orn {
class GameError;
class OrnASObject;
}  // namespace orn
class GameLayer;
class QFXMovieClipInstance;
class QFXMovieClipStage;

// The one tutorial overlay, above the window layer: it dims the screen around the step's hot
// rectangle, shows the talk box and the pointing hand, filters touches by the step's hot type and
// advances the lesson on the touches it accepts. It also carries the skip button, the lesson-end
// dialog and the handlers of the notifications that tie the lessons to the battle and the lessons list.
class TutoLayer : public CustomerLayer, public TutoOverlay {
public:
    // Children by tag.
    enum Tag {
        kSkipTag = 1,
        kStagePictureFirst = 1051,
        kStagePictureSecond = 1052,
        kStagePictureLast = 1054,
        kLoadingPictureTag = 9999,
    };
    static constexpr int kSkipZOrder = 100;
    static constexpr int kClipStageZOrder = 10;
    static constexpr int kLabelZOrder = 10;
    static constexpr unsigned char kDimAlpha = 150;
    static constexpr int kCirclePoints = 100;
    static constexpr float kCircleStep = 0.0628319f;
    // The lessons list as the overlay opens it.
    static constexpr int kListPriority = -801000;
    static constexpr int kListZOrder = 1000;

    CUSTOMER_LAYER_CREATE(TutoLayer)
    TutoLayer();
    ~TutoLayer() override;
    bool init() override;

    // --- what the director asks ---
    void showTuto(const std::string& desc, const std::string& name, const engine::Point& talkPosition,
                  const engine::Rect& hotRect, int hotType, int handType, const std::string& headName,
                  int headType, const std::string& eventName, const std::string& clickEventName, int showSkip,
                  int clientStage) override;
    void hideTuto() override;
    void hideTutoBg() override;
    void cleanTutoStatus() override;
    void showOverlay() override;

    // The touch filter.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // --- skip and lesson end ---
    void menuCallback(engine::Object* sender);
    // The skip question: 1 confirms, anything else cancels.
    void dialogBtnClik(int button);
    // The lesson-end dialog: 1 goes on in the game, 0 back to the lessons list.
    void dialogBtnClik1(int button);
    // Reached by no request; kept whole.
    void onSuccCallBack(orn::OrnASObject* reply, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);
    // Called by nothing.
    void showSecondFight();

    // --- notification handlers ---
    void startFirstFight(engine::Object* object);
    void needAnMoveListener(engine::Object* object);
    void showBallAttribute(engine::Object* object);
    void showTutoBg(engine::Object* object);
    void hideTutoBgListener(engine::Object* object);
    void showHeroAttribute(engine::Object* object);
    void showGameTime(engine::Object* object);
    void showMoveAttack1(engine::Object* object);
    void showUseSkill(engine::Object* object);
    void showNpcUseSkill(engine::Object* object);
    void quitTuToBattle(engine::Object* object);
    void playerMove(engine::Object* object);
    // The observer of "TUTO_QUIT_BATTLE": quitTuToBattle during the fight lesson only.
    void quitBattleListener(engine::Object* object);
    void openGachaSucc(engine::Object* object);
    void saveHeroEquipSUcc(engine::Object* object);
    void enhanceSucc(engine::Object* object);
    void continueDialog(engine::Object* object);
    void showSelectDialog(engine::Object* object);

    // --- readers ---
    int getHotType() const { return hotType; }
    const engine::Rect& getHotRect() const { return hotRect; }
    int getHandType() const { return handType; }
    QFXMovieClipStage* getClipStage() const { return clipStage; }
    QFXMovieClipInstance* getHandClip() const { return handClip; }
    QFXMovieClipInstance* getNextTalkClip() const { return nextTalkClip; }
    engine::Sprite* getAvatar() const { return avatar; }
    engine::Sprite* getTalkBackground() const { return talkBackground; }
    engine::LabelTTF* getTextLabel() const { return textLabel; }
    engine::LabelTTF* getNameLabel() const { return nameLabel; }
    engine::MenuItemImage* getSkipButton() const { return skipButton; }
    engine::Sprite* getPicture() const { return picture; }
    engine::Layer* getDimLayer() const { return dimLayer; }

private:
    void placeStagePictures(int stage);
    void updateSkipButton();
    void showTalk();
    void hideTalk();
    void showHand();
    void showDimming();
    void removePicture();
    // The running battle, or null (logged with the notification's name).
    GameLayer* currentBattle(const char* notification) const;

    callback_proxy<TutoLayer> successProxy{this, &TutoLayer::onSuccCallBack};
    callback_proxy<TutoLayer> failureProxy{this, &TutoLayer::onFailCallBack};
    QFXMovieClipStage* clipStage = nullptr;      // child, or null when "tools" is missing
    QFXMovieClipInstance* handClip = nullptr;    // held by the clip stage
    QFXMovieClipInstance* nextTalkClip = nullptr;  // held by the clip stage
    engine::Sprite* avatar = nullptr;            // child, made on first use
    engine::Sprite* talkBackground = nullptr;    // child
    engine::LabelTTF* textLabel = nullptr;       // child, made anew for every step
    engine::LabelTTF* nameLabel = nullptr;       // child, made on first use
    engine::MenuItemImage* skipButton = nullptr;  // in the skip menu
    engine::Sprite* picture = nullptr;           // child, or null
    engine::Layer* dimLayer = nullptr;           // child
    std::string clickEventName;
    engine::Point talkPosition;
    engine::Rect hotRect;
    int hotType = -1;
    int handType = 0;
    std::string headName;
    int headType = 0;
    std::string desc;
    std::string name;
};
