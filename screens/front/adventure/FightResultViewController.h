#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ScreenRoles.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/core/TouchHolds.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/movieclip/QFXMovieClipInstance.h"

namespace orn {
class OrnASObject;
}
namespace PPLib {
class PPGroup;
class PPNode;
}  // namespace PPLib
class ChapterConfig;
class CustomerRandom;

// The level-up clip's listener: at the end of the clip's round it shows the unlock tip it holds
// (with the notification that opens the unlocked feature) and the hero level-up view.
class ShowTipsListener1 : public engine::Object {
public:
    static ShowTipsListener1* create(const std::string& tip);
    const std::string& getTip() const { return tip_; }
    bool onEventListener(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                         qfxEventExData* extra, _qfxContinueEventState state, void* user);

private:
    std::string tip_;
};

// The modal screen over everything after a chapter fight: experience and gold, the win or loss
// banner with a caption, the stars and a firework on a win, up to three drops, the level-up
// animation and its tip, and the invitation banner. Any touch outside the banner closes it and
// tells the chapter screen what happened ("PLAYER_FIGHT_WIN_WITH_NPC"). While open it is
// GameData's result screen, whose back key closes it.
class FightResultViewController : public CustomerLayer, public FightResultScreenRole {
public:
    static constexpr int kTouchPriority = -1200000;
    static constexpr int kZOrder = 1200000;
    static constexpr int kBannerTag = 101;
    static constexpr int kCloseTag = 1;
    static constexpr int kPyroZ = 100;
    static constexpr int kPyroCount = 6;
    static constexpr float kPyroInterval = 2.0f;
    // The level-up hold ends by itself this long after the clip should have ended.
    static constexpr float kLevelUpHoldMargin = 3.0f;
    static constexpr const char* kPackage = "animation/tools/bresult";
    static constexpr const char* kClosedNotification = "PLAYER_FIGHT_WIN_WITH_NPC";

    // Set while the level-up animation runs and its tip has not been shown (one for the process).
    static bool levelUpPending;

    // The one call that loads the drop icons; by default the resource centre's list form. Tests
    // install one that answers later. Null restores the default.
    using IconCallback = std::function<void(const std::vector<std::string>& paths, int answeredBefore, int total,
                                            int error)>;
    using IconLoader =
        std::function<void(const std::vector<std::string>& names, const IconCallback& done, engine::Object* owner)>;
    static void setIconLoader(IconLoader loader);

    CUSTOMER_LAYER_CREATE(FightResultViewController)
    FightResultViewController();
    ~FightResultViewController() override;
    bool init() override;
    void onExit() override;

    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchCancelled(engine::Touch*, engine::Event*) override {}

    void initWithResult(orn::OrnASObject* reply, int result) override;
    void removeFromView() override { removeFromView(nullptr); }
    void removeFromView(engine::Object* sender);
    void menuCallback(engine::Object* sender);
    void showAni(int ignored);
    void updatePyro(float elapsed);
    void enterPK(engine::Object* sender);
    void enterGuild(engine::Object* sender);

    // --- read by tests ---
    int getFightTimes() const { return fightTimes; }
    int getGainGold() const { return gainGold; }
    int getGainExp() const { return gainExp; }
    int getResult() const { return result; }
    int getLevelUp() const { return levelUp; }
    int getChapterStars() const { return chapterStars; }
    const std::vector<std::string>& getDropIcons() const { return dropIcons; }
    engine::Array* getDropNames() const { return dropNames.get(); }
    engine::Array* getPyroNodes() const { return pyroNodes.get(); }
    PPLib::PPGroup* getPyroGroup() const { return pyroGroup; }
    engine::Dictionary* getItemMap() const { return itemMap.get(); }
    engine::Array* getEquipList() const { return equipList.get(); }
    bool isDropsPending() const { return dropsPending; }
    engine::TouchHolds::HoldId getLevelUpHold() const { return levelUpHold_; }
    // The dictionary posted on closing.
    engine::Dictionary* closingInfo() const;

private:
    // A clip of the package on the main scene's animation layer, played once; null when it cannot be
    // played.
    QFXMovieClipInstance* playClip(const char* name, const engine::Point& at, float delayFrames);
    void addGainLabel(int amount, const engine::Point& at);
    void collectDrops(orn::OrnASObject* reply);
    void iconAnswered(int answeredBefore, int total, int error);
    void startPyro();
    void showBanner();
    // Clips, holds and schedules go; the record in GameData is cleared.
    void takeDown();
    void leaveForHome(const char* notification);

    int fightTimes = 0;
    ChapterConfig* chapter = nullptr;  // not retained
    int gainGold = 0;
    int gainExp = 0;
    int result = 0;
    int levelUp = 0;
    int chapterStars = 0;
    QFXMovieClipInstance* lastClip = nullptr;  // held by the animation layer
    std::vector<std::string> dropIcons;
    engine::Retained<engine::Array> dropNames;
    PPLib::PPGroup* pyroGroup = nullptr;  // owned
    engine::Retained<engine::Array> pyroNodes;
    CustomerRandom* pyroRandom = nullptr;  // owned
    engine::Retained<engine::Dictionary> itemMap;
    engine::Retained<engine::Array> equipList;
    bool dropsPending = false;

    // Drops whose icon failed to load keep their place empty.
    std::vector<bool> dropFailed_;
    engine::TouchHolds::HoldId levelUpHold_ = 0;
};
