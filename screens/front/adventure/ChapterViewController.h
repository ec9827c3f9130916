#pragma once

#include <cstdint>
#include <string>

#include "app/ScreenRoles.h"
#include "app/cppCallback.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Array;
class Layer;
}  // namespace engine
namespace orn {
class GameError;
class OrnASObject;
}  // namespace orn
class AnimationLayer;
class AreaConfig;
class ChapterConfig;
class QFXMovieClipInstance;

// The chapters of one area: an icon for every playable or cleared chapter with its stars and stamina
// cost, and markers on the player's marked chapters. A tap picks the nearest icon; before a fight
// both bags and the main hero's stamina are checked (a refill is offered for gems); a cleared chapter
// asks Auto or Manual. While open it is GameData's chapter screen, whose back key leaves it.
class ChapterViewController : public CustomerLayer, public ChapterScreenRole {
public:
    // Nearest-icon reach: squared distances up to this value select.
    static constexpr int kMaxSquaredDistance = 3199;

    CUSTOMER_LAYER_CREATE(ChapterViewController)
    ChapterViewController();
    ~ChapterViewController() override;
    bool init() override;
    void onExit() override;

    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void initWithAreaId(int areaId);
    // The nearest chapter icon to a point given with y from the top; an index of the chapters or -1.
    int getTouchAreaPixelRGB(const engine::Point& point) const;
    void refreshChapters();
    void showMovieClip(int index);
    void showMovieClip(int index, int status, int stars);
    void hideLayers(QFXMovieClipInstance* clip, int status, int stars);
    void addStameLabel(ChapterConfig* chapter, const engine::Point& point);
    void refreshAdvLayer();

    // True when the fight may go on; otherwise offers the stamina refill.
    bool skipStaView(ChapterConfig* chapter);
    void showFightSelectDialog();
    void autoFightCallBack(int choice);
    void buyStaminaDialogback(int button);
    void useItem(int itemId, int needsBuy);
    void buyAndUse();
    void sureAndUse();
    void hpRecoverCallback(int itemId, int choice);
    // False when the dialog could not be made.
    bool showCardCapacityDialogView(int need, int kind);
    void dialogClose();
    void startTutoFight(engine::Object* sender);
    void backBtnPress(engine::Object* sender);
    void backBtnPress() override { backBtnPress(nullptr); }
    void dialogBtnClik(int button);

    // After the result screen closes ("PLAYER_FIGHT_WIN_WITH_NPC"): the clear of a chapter, the unlock
    // of the next, the drops as toasts and, after an area's first full clear, the world map.
    void chapterStatusChange(engine::Object* info);
    void finishChapter(int index);
    void scheduleTest(float elapsed);
    void showDialog(float elapsed);
    void finishChapterDialog();
    // Touches stay off this long at most during the clear and unlock.
    static constexpr float kClearHoldSeconds = 4.0f;
    uint64_t getClearHold() const { return clearHold_; }

    void onSuccCallBack(orn::OrnASObject* payload, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    // --- read by tests ---
    int getAreaId() const { return areaId; }
    engine::Array* getChapters() const { return chapters; }
    engine::Array* getStaminaLabels() const { return staminaLabels; }
    int getSelectedIndex() const { return selectedIndex; }
    bool isDialogOpen() const { return dialogOpen; }
    int getRequestKind() const { return requestKind; }
    int getRecoveryItemId() const { return recoveryItemId; }
    AnimationLayer* getIconLayer() const { return iconLayer; }
    engine::Layer* getMarkerLayer() const { return markerLayer; }
    // The chapter's device position on this screen (where its icon clip sits).
    engine::Point positionOf(ChapterConfig* chapter) const;

private:
    void closeBtnPress(engine::Object* sender);
    void send(const char* action, orn::OrnASObject* arguments, int kind);
    // The selected chapter, or null.
    ChapterConfig* selectedChapter() const;
    AreaConfig* area() const;
    // GameData::startFight for the selected chapter, by its place in the area row's list now.
    void startSelectedFight();

    callback_proxy<ChapterViewController> successProxy;
    callback_proxy<ChapterViewController> failureProxy;
    int requestKind = 0;
    engine::Array* chapters = nullptr;  // retained: the area row's own list
    int areaId = 0;
    int areaMinStarsAtOpen = 0;
    engine::Array* staminaLabels = nullptr;  // retained
    int selectedIndex = -1;
    int recoveryItemId = 0;
    bool dialogOpen = false;
    int lastChapterStatusAtOpen = 0;
    AnimationLayer* iconLayer = nullptr;  // held by the tree
    int capacityKind = 0;
    engine::Layer* markerLayer = nullptr;  // held by the tree

    void endClearHold();
    uint64_t clearHold_ = 0;
};
