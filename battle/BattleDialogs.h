#pragma once

#include <string>

#include "app/ScreenRoles.h"
#include "app/cppCallback.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Dictionary;
class Menu;
class Sprite;
}  // namespace engine
namespace orn {
class GameError;
class OrnASObject;
}  // namespace orn
class CustomerScrollView;
class GameLayer;
struct BattleDialogRequest;

// Asks whether to leave the fight. Mode 0 the plain question, 1 the same listing the drops that
// would be lost, 2 the endless-cave end offering the revive, 3 the gains of a won cave run with one
// OK that only closes it. Its buttons call back the battle layer that holds it.
class QuitMiniGameDialog : public CustomerLayer, public QuitDialogRole {
public:
    static constexpr int kLeaveTag = 1;
    static constexpr int kStayTag = 0;
    static constexpr float kItemWidth = 60;
    static constexpr float kItemHeight = 70;
    static constexpr int kItemsPerRow = 4;

    CUSTOMER_LAYER_CREATE(QuitMiniGameDialog)
    bool init() override;
    void initBG(int mode, engine::Dictionary* drops) override;

    void quitCallBack(engine::Object* sender);
    void cancelCallBack(engine::Object* sender);
    // Wired to no button: ends the fight as won.
    void testCallBack(engine::Object* sender);

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch*, engine::Event*) override {}
    void ccTouchCancelled(engine::Touch*, engine::Event*) override {}

    int getMode() const { return mode_; }
    engine::Sprite* getBackground() const { return background_; }
    engine::Menu* getMenu() const { return menu_; }
    CustomerScrollView* getDropsView() const { return dropsView_; }
    engine::Node* getDropsContent() const { return dropsContent_; }

private:
    GameLayer* battle() const;
    void addDrops(engine::Dictionary* drops);

    int mode_ = 0;
    engine::Sprite* background_ = nullptr;
    engine::Menu* menu_ = nullptr;
    CustomerScrollView* dropsView_ = nullptr;
    engine::Node* dropsContent_ = nullptr;
};

// Offers to revive the own team after its last fighter died. Mode 0 uses an owned revive item, 1 buys
// one, 2 is free.
class ReliveDialog : public CustomerLayer {
public:
    static constexpr int kConfirmTag = 1;
    static constexpr int kCancelTag = 0;
    static constexpr int kFacebookTag = 101;
    static constexpr int kReviveItem = 6;

    CUSTOMER_LAYER_CREATE(ReliveDialog)
    ReliveDialog();
    ~ReliveDialog() override;
    void initWithTarget(GameLayer* layer, int mode);
    void menuCallback(engine::Object* sender);
    void onSuccCallBack(orn::OrnASObject* reply, std::string action);
    void onFailCallBack(orn::GameError* error, std::string action);

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch*, engine::Event*) override {}
    void ccTouchCancelled(engine::Touch*, engine::Event*) override {}

    int getMode() const { return mode_; }
    engine::Menu* getMenu() const { return menu_; }

private:
    GameLayer* layer_ = nullptr;  // the battle that holds this dialog as its child
    int mode_ = 0;
    engine::Menu* menu_ = nullptr;
    callback_proxy<ReliveDialog> successProxy_;
    callback_proxy<ReliveDialog> failureProxy_;
};

// The battle's dialogs for a request of GameLayer (its default dialog factory).
engine::Node* makeBattleDialog(GameLayer* layer, const BattleDialogRequest& request);
