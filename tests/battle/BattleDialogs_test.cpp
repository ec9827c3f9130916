/*
 * Plays battles up to the point where a revive, quit or drops dialog opens, taps its buttons and
 * checks what the battle does next. The fixture draws with GL, since some tests also compare
 * pixels. Two helpers lead to the common starting points: loseToRevive plays a lost fight to the
 * revive offer, and openQuit stops in the move phase and taps the quit button. Other tests build a
 * dialog by hand to check its layout or its requests. Server replies arrive only when the data
 * manager is ticked, so tests that wait for one call tick themselves.
 */
#include "battle/BattleDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "app/ScreenRoles.h"
#include "battle/BattleContext.h"
#include "battle/BattleScreens.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "net/amf/OrnASObject.h"
#include "tests/support/FighterFixture.h"
#include "ui/kit/CustomerScrollView.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/ScreenShot.h"

namespace battle_test {
namespace {

using testing_support::ScreenShot;

// Whole battles with the battle's own dialogs, as registering the battle screens installs them.
class BattleDialogTest : public testing_support::FighterFixture {
protected:
    // A limit of 7200 steps, so a battle that gets stuck fails the test instead of running for
    // ever.
    static constexpr int kFrameBound = 60 * 120;
    // Static because it is called to build the base class's argument, before this object's own
    // members exist.
    static Options drawn() {
        Options options;
        options.withGl = true;
        return options;
    }
    BattleDialogTest() : FighterFixture(drawn()) {}

    void SetUp() override {
        FighterFixture::SetUp();
        loadTables(R"("NPCBallGetConfig": [{"gid": 1, "agi": 100000, "ball": 3, "randNum": 0}],
                      "NPCComboGetConfig": [{"gid": 1, "spdex": 100000, "combo": 2, "randNum": 0}],
                      "ItemConfig": [{"gid": 2}, {"gid": 3}, {"gid": 6, "price": 30}])");
        BattleContext::setCurrent(nullptr);
        // Kept short so that lost fights end soon; openQuit raises it to 10 to leave time for the
        // dialog.
        GameData::getInstance()->moveTimeBonus = 2.0f;
    }

    // A chapter fight the player loses, stopped at the revive offer with the real dialog up.
    ReliveDialog* loseToRevive(int mode = 0) {
        // The outcome is fixed by the numbers: the own fighter has 300 HP and an attack of 5
        // against an enemy with 5000 HP and an attack of 400.
        setTeams({record(0, 10, 5, 0, 300)}, {soldierOf(5000, 400)});
        reviveChoice = -1;
        startFight(12, mode);
        registerBattleScreens();  // the battle's own dialogs replace the recorder
        // The predicate checks battle first, because the battle may end and go away while it is
        // being played.
        const bool reached = playUntil(
            [&] { return battle && battle->getStatus() == kStatusRevive && battle->reliveDialogShown(); },
            kFrameBound);
        EXPECT_TRUE(reached) << "statuses " << ::testing::PrintToString(statuses);
        // Null when the offer was never reached, and also when the dialog shown is not the real
        // class, so callers must assert on the result before using it.
        return reached ? dynamic_cast<ReliveDialog*>(battle->reliveDialogShown()) : nullptr;
    }
    // The move phase of a chapter or cave fight, the quit button tapped through the dispatcher.
    QuitMiniGameDialog* openQuit(int mode) {
        setTeams({record(0)}, {soldierOf(500, 10)});
        GameData::getInstance()->moveTimeBonus = 10.0f;
        startFight(3, mode);
        registerBattleScreens();
        // Keeps the fixture from making moves, so the battle is still waiting in its move phase
        // when the button is tapped.
        playMoves = false;
        EXPECT_TRUE(playUntil([&] { return battle->getStatus() == kStatusMove; }, kFrameBound));
        tap(engine::Point(GameLayer::kCentreX, 461));
        return dynamic_cast<QuitMiniGameDialog*>(battle->quitDialogShown());
    }
    static Hero* soldierOf(int hp, float attack) {
        Hero* hero = record(1, 5, attack, 0.0f, hp, 20);
        hero->setIsSoldier(true);
        return hero;
    }
    // A null list and a list without children both give an empty vector.
    static std::vector<int> intsOf(orn::OrnASObject* list) {
        std::vector<int> out;
        if (engine::Array* children = list ? list->getChildren() : nullptr)
            for (engine::Object* child : *children) out.push_back(static_cast<orn::OrnASObject*>(child)->getIntValue());
        return out;
    }
    // Keeps the order of the menu's children, which the layout checks rely on when they compare
    // items[0] with items[1]. Children that are not menu items are skipped.
    static std::vector<engine::MenuItem*> buttons(engine::Menu* menu) {
        std::vector<engine::MenuItem*> out;
        if (!menu) return out;
        for (engine::Node* child : menu->getChildren())
            if (auto* item = dynamic_cast<engine::MenuItem*>(child)) out.push_back(item);
        return out;
    }
};

TEST_F(BattleDialogTest, TheFreeReviveIsDrawnAndItsConfirmRevivesTheFirstOwnFighter) {
    ReliveDialog* dialog = loseToRevive();
    ASSERT_NE(dialog, nullptr) << "registering the battle screens installs the real revive dialog";
    EXPECT_EQ(dialog->getMode(), 2) << "highest level 0 is at the free level 0";
    EXPECT_EQ(dialog->getTouchPriority(), kBattlePriority - 1000);
    EXPECT_EQ(dialog->getZOrder(), GameLayer::kDialogZ);
    // One step lets the new dialog be drawn before the picture is taken.
    stepFight();
    ScreenShot shot("relive_free");
    ASSERT_TRUE(shot.ok());
    const testing_support::Rgb picture = testing_support::rgbFromHex(0xD2E6B4);
    // The dialog picture stands over the dimmed battle at (160, 237), 260 x 200 points.
    EXPECT_GT(shot.countNear(engine::Rect(80, 200, 160, 60), picture, 24), 2000);
    EXPECT_GT(shot.countUnlike(engine::Rect(0, 0, 320, 480), picture), 2000) << "the dim battle around it";

    // Fetched before the tap so that the same fighter can be checked afterwards: its HP must be
    // back at the 300 it started with.
    Hero* own = static_cast<Hero*>(GameData::getInstance()->ownFighters->objectAtIndex(0));
    ASSERT_TRUE(tapItem(dialog, ReliveDialog::kConfirmTag));
    EXPECT_EQ(battle->reliveDialogShown(), nullptr);
    EXPECT_EQ(battle->getStatus(), kStatusJoining);
    EXPECT_EQ(own->getCurHp(), 300);
}

TEST_F(BattleDialogTest, CancelEndsTheFightLost) {
    ReliveDialog* dialog = loseToRevive();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(tapItem(dialog, ReliveDialog::kCancelTag));
    ASSERT_TRUE(playToEnd(kFrameBound));
    // The result must be handed over exactly once, and -1 marks the fight as lost.
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(GameData::getInstance()->fightResult, -1);
}

TEST_F(BattleDialogTest, AnItemReviveAsksTheServerAndItsRefusalLeavesTheDialogWithAToast) {
    config()->freeReliveLevel = -1;  // level 0 lies above it: no free revive, and no item held
    testing_support::RequestRecorder requests(*GameData::getInstance()->dataManager);
    ReliveDialog* dialog = loseToRevive();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMode(), 1);
    ASSERT_TRUE(tapItem(dialog, ReliveDialog::kConfirmTag));
    // Only the last request matters here, since the fight may have sent others before the tap.
    ASSERT_FALSE(requests.requests().empty());
    EXPECT_EQ(requests.requests().back().action, "ItemAction.useItem");
    // The last number is the dialog's mode, 1 in this case; ConfirmSendsTheModeOfTheItemRevive
    // checks it for both values.
    EXPECT_EQ(intsOf(requests.requests().back().arguments.get()), (std::vector<int>{6, 1, 1}));
    GameData::getInstance()->dataManager->tick(0.1f);  // the main scene's tick delivers the reply
    stepFight();
    ASSERT_EQ(messages.toasts.size(), 1u) << "the gateway refuses the action it does not emulate";
    EXPECT_EQ(messages.toasts[0].flag, 1);
    EXPECT_EQ(battle->reliveDialogShown(), dialog) << "the dialog stays for another try";
    EXPECT_EQ(battle->getStatus(), kStatusRevive);
}

TEST_F(BattleDialogTest, AReviveDialogClosedBeforeItsReplyIsNotCalled) {
    config()->freeReliveLevel = -1;
    // The setup matches the refusal test above, where the same reply raises one toast. That is why
    // an empty toast list here shows that the reply no longer reached the dialog.
    ReliveDialog* dialog = loseToRevive();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(tapItem(dialog, ReliveDialog::kConfirmTag));
    battle->relive(false);  // the dialog goes while its request is parked
    GameData::getInstance()->dataManager->tick(0.1f);  // the main scene's tick delivers the reply
    stepFight();
    EXPECT_TRUE(messages.toasts.empty());
}

TEST_F(BattleDialogTest, ConfirmSendsTheModeOfTheItemRevive) {
    makeBattle(5);
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // A new recorder for each round, so that the count of exactly one request holds in the
        // second round too.
        testing_support::RequestRecorder requests(*GameData::getInstance()->dataManager);
        ReliveDialog* dialog = ReliveDialog::create(kBattlePriority - 1000);
        ASSERT_NE(dialog, nullptr);
        dialog->initWithTarget(battle, mode);
        battle->addChild(dialog, GameLayer::kDialogZ);
        stepFight();
        ASSERT_TRUE(tapItem(dialog, ReliveDialog::kConfirmTag));
        ASSERT_EQ(requests.requests().size(), 1u);
        EXPECT_EQ(intsOf(requests.requests()[0].arguments.get()), (std::vector<int>{6, 1, mode}));
        // Takes the dialog away before the next round adds its own, so only one confirm button can
        // receive the tap.
        dialog->removeFromParentAndCleanup(true);
    }
}

TEST_F(BattleDialogTest, TheChapterQuitDialogStacksItsButtonsAndReturnsOrLeaves) {
    for (const int choice : {QuitMiniGameDialog::kStayTag, QuitMiniGameDialog::kLeaveTag}) {
        SCOPED_TRACE(choice);
        // Both rounds share one fixture, so whatever the previous round recorded is reset before
        // the next battle starts.
        statuses.clear();
        handOvers = 0;
        GameData::getInstance()->fightRunning = true;
        QuitMiniGameDialog* dialog = openQuit(0);
        ASSERT_NE(dialog, nullptr) << "the quit button opened the real dialog";
        EXPECT_EQ(dialog->getMode(), 0);
        // The order of the buttons matters below: the first one must stand above the second at the
        // same x.
        const std::vector<engine::MenuItem*> items = buttons(dialog->getMenu());
        ASSERT_EQ(items.size(), 2u);
        EXPECT_FLOAT_EQ(items[0]->getPositionX(), items[1]->getPositionX());
        EXPECT_GT(items[0]->getPositionY(), items[1]->getPositionY()) << "leave above stay";
        EXPECT_EQ(dialog->getMenu()->getTouchPriority(), dialog->getTouchPriority() - 8001);
        if (choice == QuitMiniGameDialog::kStayTag) {
            ScreenShot shot("quit_chapter");
            ASSERT_TRUE(shot.ok());
            EXPECT_GT(shot.countNear(engine::Rect(110, 190, 100, 100), testing_support::rgbFromHex(0xF0C85A)), 1000)
                << "the two buttons on the box";
        }
        ASSERT_TRUE(tapItem(dialog, choice));
        // Leaving may already have taken the battle away, so the pointer is checked before it is
        // used.
        EXPECT_EQ(battle ? battle->quitDialogShown() : nullptr, nullptr);
        if (choice == QuitMiniGameDialog::kStayTag) {
            // The remaining move time must fall over 30 steps, which shows that closing the dialog
            // set the battle going again.
            const float left = battle->moveTimeLeft();
            for (int i = 0; i < 30; ++i) stepFight();
            EXPECT_LT(battle->moveTimeLeft(), left) << "the battle runs on";
            EXPECT_EQ(handOvers, 0);
            // Staying leaves a running battle behind, which has to go before the next round starts
            // a new one.
            dropBattle();
        } else {
            EXPECT_EQ(handOvers, 1);
            EXPECT_EQ(GameData::getInstance()->fightResult, -1);
        }
    }
}

TEST_F(BattleDialogTest, TheCaveEndDialogsReviveButtonLeadsToTheReviveOffer) {
    setTeams({record(0, 10, 5, 0, 300)}, {soldierOf(5000, 400)});
    reviveChoice = -1;
    // Mode 4 does not go straight to the revive offer as the chapter fight does. It stops at
    // kStatusCaveEnd first, where the quit dialog stands in its mode 2.
    startFight(12, 4);
    registerBattleScreens();
    ASSERT_TRUE(playUntil([&] { return battle->getStatus() == kStatusCaveEnd; }, kFrameBound));
    auto* caveEnd = dynamic_cast<QuitMiniGameDialog*>(battle->quitDialogShown());
    ASSERT_NE(caveEnd, nullptr);
    EXPECT_EQ(caveEnd->getMode(), 2);
    // In this mode the button with the stay tag leads on to the revive offer.
    ASSERT_TRUE(tapItem(caveEnd, QuitMiniGameDialog::kStayTag));
    EXPECT_EQ(battle->getStatus(), kStatusRevive);
    // The status changes with the tap itself, but the revive dialog is looked for only after
    // another step.
    stepFight();
    EXPECT_NE(dynamic_cast<ReliveDialog*>(battle->reliveDialogShown()), nullptr);
}

TEST_F(BattleDialogTest, TheDropsGridHasFourItemsARowFromTheTopAndStartsScrolledThere) {
    makeBattle(5);
    // Three amounts and three item ids make six cells, which at four to a row fill two rows.
    engine::Dictionary* drops = engine::Dictionary::create();
    drops->setObject(engine::Integer::create(5), "gold");
    drops->setObject(engine::Integer::create(3), "money");
    drops->setObject(engine::Integer::create(7), "exp");
    engine::Array* items = engine::Array::create();
    for (int id : {2, 3, 6}) items->addObject(engine::Integer::create(id));
    drops->setObject(items, "item");
    QuitMiniGameDialog* dialog = QuitMiniGameDialog::create(kBattlePriority - 1000);
    ASSERT_NE(dialog, nullptr);
    dialog->initBG(1, drops);
    battle->addChild(dialog, GameLayer::kDialogZ);
    ASSERT_NE(dialog->getDropsView(), nullptr);
    engine::Node* content = dialog->getDropsContent();
    ASSERT_EQ(content->getChildren().size(), 6u);
    const float height = 2 * QuitMiniGameDialog::kItemHeight;
    for (int i = 0; i < 6; ++i) {
        engine::Node* item = content->getChildByTag(i);
        ASSERT_NE(item, nullptr);
        // Columns are 60 points apart and rows 70, counted down from the top of the content. Cell
        // 5, for example, is column 1 of row 1 and stands at (60, height - 70).
        EXPECT_EQ(item->getPosition(), engine::Point((i % 4) * 60.0f, height - (i / 4) * 70.0f)) << i;
        EXPECT_EQ(item->getAnchorPoint(), engine::Point(0, 1));
    }
    // An offset of 100 minus the content height brings the top edge of the content level with the
    // top of a view 100 points high.
    EXPECT_EQ(dialog->getDropsView()->getContentOffset(), engine::Point(0, 100 - height));
    EXPECT_EQ(buttons(dialog->getMenu()).size(), 2u);
}

TEST_F(BattleDialogTest, TheGainsDialogOfTheFightSessionHasOneButtonThatOnlyCloses) {
    registerBattleScreens();
    engine::Layer* screen = createScreen("QuitMiniGameDialog", -1200000);
    // The screen comes back as a plain Layer, so the role is reached by a cast across to another
    // base, which gives null if the dialog does not implement it.
    auto* role = dynamic_cast<QuitDialogRole*>(screen);
    ASSERT_NE(role, nullptr) << "the fight session finds the dialog by name";
    engine::Dictionary* gains = engine::Dictionary::create();
    gains->setObject(engine::Integer::create(40), "gold");
    role->initBG(3, gains);
    // Holds a reference of its own, because closing removes the dialog from the scene and
    // getParent() is still read after that.
    engine::Retained<QuitMiniGameDialog> dialog(static_cast<QuitMiniGameDialog*>(screen));
    scene()->addChild(dialog.get(), 1200000);
    stepFight();
    const std::vector<engine::MenuItem*> items = buttons(dialog->getMenu());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->getTag(), QuitMiniGameDialog::kLeaveTag);
    ASSERT_NE(dialog->getDropsView(), nullptr);
    // Compared with the count before the tap, so that only a hand-over caused by closing would
    // fail the test.
    const int handedBefore = handOvers;
    ASSERT_TRUE(tapItem(dialog.get(), QuitMiniGameDialog::kLeaveTag));
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(handOvers, handedBefore) << "closing the gains ends no fight";
}

}  // namespace
}  // namespace battle_test
