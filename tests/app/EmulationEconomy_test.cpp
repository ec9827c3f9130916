/*
 * Sends economy actions through the shared fixture and compares the player's money, gold and cards
 * with worked-out totals, covering sales, free gems, stamina recovery, account creation and signed
 * gem packs. Balances start at 1000, so many expected values are written as 1000 plus or minus a
 * price. Tests also set the player's fields directly between sends, and later checks rely on what
 * earlier steps left behind, so the order of steps matters. The gem pack tests add a store key and
 * a pack row to the same world.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/EmulationWorld.h"
#include "tests/support/StoreKeys.h"
#include "util/Keys.h"

namespace {

using namespace emulation_test;
using testing_support::StoreKeys;

class EmulationEconomy : public EmulationWorld {};

TEST_F(EmulationEconomy, MoneyBecomesGoldAtTheConfiguredRate) {
    player_->money = 40;
    Caller& sale = send("PlayerAction.sellMoneyToGold", ints({40}));
    ASSERT_TRUE(sale.object);
    EXPECT_EQ(player_->money, 0);
    EXPECT_EQ(player_->gold, 1000 + 40 * 10);
    // The answer is the player tree itself.
    EXPECT_EQ(sale.intAt("gold"), 1400);

    // Refilled so that the refusals below come from the argument and not from an empty balance. It
    // also makes the later 1001 exactly one too many.
    player_->money = 1000;
    struct Case {
        const char* what;
        OrnASObject* arguments;
    };
    const Case refused[] = {
        {"zero", ints({0})},
        {"negative", ints({-5})},
        {"a text", withText(args(), "5")},
        {"nothing", args()},
    };
    for (const Case& c : refused) expectRefused("PlayerAction.sellMoneyToGold", c.arguments, c.what);
    // At ten gold per unit, selling 1 would add 10 to a balance that is only 5 below the int
    // maximum.
    player_->gold = std::numeric_limits<int>::max() - 5;
    expectRefused("PlayerAction.sellMoneyToGold", ints({1}), "gold past the int range");
    player_->gold = 1000;
    expectShortage("PlayerAction.sellMoneyToGold", ints({1001}), "Not enough money", "more than the money");
}

TEST_F(EmulationEconomy, EveryPlayerActionNeedsAHostPlayer) {
    // Must precede the loop, since the point is how each action answers when no host player is
    // set. `player_` itself stays with the fixture.
    GameData::getInstance()->setHostPlayer(nullptr);
    const char* actions[] = {"ShopAction.getFreeIngotForAmazon",
                             "PlayerAction.sellMoneyToGold",
                             "SkillAction.sellSkill",
                             "EquipmentAction.sellEquipment",
                             "HeroAction.recoverHeroSta",
                             "ShopAction.buyGacha",
                             "FightAction.fightStart"};
    for (const char* action : actions) {
        Caller& caller = send(action, ints({1, 1}));
        EXPECT_EQ(caller.errorCode, -1) << action;
    }
}

TEST_F(EmulationEconomy, FreeGemsAreCreditedUpToTheCap) {
    Caller& credit = send("ShopAction.getFreeIngotForAmazon", withText(withText(ints({30}), "1"), "x"));
    ASSERT_TRUE(credit.at("player"));
    EXPECT_EQ(credit.at("player")->valueForKey("money")->getIntValue(), 1030);
    EXPECT_EQ(player_->money, 1030);

    expectRefused("ShopAction.getFreeIngotForAmazon", ints({0}), "zero");
    expectRefused("ShopAction.getFreeIngotForAmazon", ints({-3}), "negative");
    expectRefused("ShopAction.getFreeIngotForAmazon", ints({10001}), "above the default cap");
    // The setting takes the place of the default cap from the next request on. The limit is
    // inclusive: 21 is refused and 20 is credited.
    engine::UserDefault::getInstance().setIntegerForKey("RILO_FREE_GEMS_CAP", 20);
    expectRefused("ShopAction.getFreeIngotForAmazon", ints({21}), "above a configured cap");
    EXPECT_TRUE(send("ShopAction.getFreeIngotForAmazon", ints({20})).object);
}

TEST_F(EmulationEconomy, SkillSalesPayEachFreeCardOnce) {
    addSkill(1, 201, 2);
    addSkill(2, 202, 3);
    Skill* kept = addSkill(3, 201, 1);
    // An empty list of gids is a valid sale of nothing: it gets an answer, and cards and gold stay
    // as they were.
    Caller& empty = send("SkillAction.sellSkill", args());
    ASSERT_TRUE(empty.object);
    EXPECT_EQ(player_->skills->count(), 3u);
    EXPECT_EQ(player_->gold, 1000);

    // Gid 1 is repeated and 99 does not exist. The repeat is paid once and the unknown gid is
    // passed over without refusing the sale.
    Caller& sale = send("SkillAction.sellSkill", ints({1, 2, 1, 99}));
    ASSERT_TRUE(sale.object);
    ASSERT_EQ(player_->skills->count(), 1u);
    EXPECT_EQ(player_->skills->objectAtIndex(0), kept);
    // The price is 50 per level: the level 2 card brings 100 and the level 3 card 150, so the
    // balance ends at 1250.
    EXPECT_EQ(player_->gold, 1000 + 50 * 2 + 50 * 3);

    addSkill(4, 201)->isProtection = 1;
    addSkill(5, 202);
    // The nine comma-separated entries are the skill sets, with 0 for an empty place. Naming gid 5
    // here is what makes that card unsellable.
    player_->skillInfo = "5,0,0,0,0,0,0,0,0";
    // Each refused list starts with the free card 3, so one bad entry has to refuse the whole sale
    // instead of selling the rest.
    expectRefused("SkillAction.sellSkill", ints({3, 4}), "a protected skill");
    expectRefused("SkillAction.sellSkill", ints({3, 5}), "a skill in a set");
    expectRefused("SkillAction.sellSkill", withText(ints({3}), "4"), "a text among the gids");
}

TEST_F(EmulationEconomy, EquipmentSalesRefuseWornAndProtectedCards) {
    addEquipment(1, 101, 2);  // rarity 2
    addEquipment(2, 102, 1);  // rarity 3
    wear(hero_->weapon, addEquipment(3, 101));
    addEquipment(4, 103)->isProtection = 1;
    // Card 1 is free in both lists and must survive both refusals, because the sale below still
    // expects to be paid for it.
    expectRefused("EquipmentAction.sellEquipment", ints({1, 3}), "a worn card");
    expectRefused("EquipmentAction.sellEquipment", ints({1, 4}), "a protected card");

    ASSERT_TRUE(send("EquipmentAction.sellEquipment", ints({2, 1, 2})).object);
    // The price is 10 times rarity times level: 10*2*2 = 40 for card 1 and 10*3*1 = 30 for card 2,
    // whose repeated gid adds nothing, giving 1070.
    EXPECT_EQ(player_->gold, 1000 + 10 * 2 * 2 + 10 * 3 * 1);
    // Cards 1 and 2 are sold and card 3 sits on the hero, not in the bag, so only the protected
    // card 4 is left.
    ASSERT_EQ(player_->equipments->count(), 1u);
    EXPECT_EQ(static_cast<Equipment*>(player_->equipments->objectAtIndex(0))->gid, 4);
}

TEST_F(EmulationEconomy, StaminaRecoveryChargesTheItemPrice) {
    hero_->lrStaminaTime = 12345;
    player_->money = 50;
    ASSERT_TRUE(send("HeroAction.recoverHeroSta", args()).object);
    EXPECT_EQ(player_->money, 0);
    EXPECT_EQ(hero_->lrStaminaTime, 0);

    hero_->lrStaminaTime = 12345;
    expectShortage("HeroAction.recoverHeroSta", args(), "Not enough money", "no money left");
    // Enough money for the price of 50, so the refusal below can only stem from the removed row
    // and not from a shortage.
    player_->money = 100;
    static_cast<engine::Dictionary*>(registry_->objectForKey("ItemConfig"))->removeObjectForKey("2");
    expectRefused("HeroAction.recoverHeroSta", args(), "no price row");
}

TEST_F(EmulationEconomy, CreationHandsOutTheCredentialSettingAndLeavesTheHostAlone) {
    // Set before the creation request, because the new account takes its password from this
    // setting.
    engine::UserDefault::getInstance().setStringForKey(keys::kAccountCredentialSetting, "fresh-secret");
    Caller& created = send("PlayerAction.createPlayerWithHero",
                           withInt(withText(withInt(withText(args(), "Bren"), 1), "dev"), 0));
    ASSERT_TRUE(created.object);
    EXPECT_EQ(created.at("password")->getStringValue(), "fresh-secret");
    EXPECT_EQ(created.at("sessionToken")->getStringValue(), keys::sessionToken());
    EXPECT_EQ(created.at("player")->valueForKey("name")->getStringValue(), "Bren");
    EXPECT_EQ(GameData::getInstance()->getHostPlayer(), player_.get());
    EXPECT_TRUE(emulation::account::verify("Bren", "fresh-secret"));
    // With the setting in place the built-in default must not open the account as well.
    EXPECT_FALSE(emulation::account::verify("Bren", keys::defaultAccountCredential()));
    EXPECT_FALSE(logs().mentions("fresh-secret"));

    // Only a name is sent. The refusal must come before the account is stored, which the failed
    // verify for this name confirms.
    Caller& missing = send("PlayerAction.createPlayerWithHeroForTest", withText(args(), "Cara"));
    EXPECT_EQ(missing.errorCode, -1);
    EXPECT_FALSE(emulation::account::verify("Cara", "fresh-secret"));
}

// Gem packs credited through action 2: signed, matching, once per order.
class EmulationGemCredit : public EmulationWorld {
protected:
    // The base SetUp runs first because the pack row is added to the tables it prepares. The store
    // key must be installed before a purchase is sent, as signatures are checked against it.
    void SetUp() override {
        EmulationWorld::SetUp();
        StoreKeys::store().installAsStoreKey();
        auto* pack = row<IngotConfig>("IngotConfig", 1);
        pack->productID = "1,pelvard_60diamonds";
        pack->anProductID = "pelvard_60diamonds";
        pack->count = 60;
    }
    // Builds the six arguments in the order product text, two fillers, purchase data, signature,
    // prefix. `withText` appends to the list it is given, so its return value can be ignored in
    // the loop.
    OrnASObject* credit(const std::string& productID, const std::string& data, const std::string& signature) {
        OrnASObject* list = args();
        for (const std::string& part :
             {productID, std::string("123"), std::string("u"), data, signature, std::string("QUASTEL_")})
            withText(list, part);
        return list;
    }
};

TEST_F(EmulationGemCredit, AGenuinePurchaseIsCreditedOnceAndARepeatAnswersUnchanged) {
    const std::string data = testing_support::purchaseJson("order-1", "pelvard_60diamonds");
    const std::string signature = StoreKeys::store().sign(data);
    Caller& first = send("ShopAction.buyIngotForAmazon", credit("1,pelvard_60diamonds", data, signature));
    ASSERT_TRUE(first.at("player"));
    EXPECT_EQ(player_->money, 1060);
    // The identical order is sent again. It is answered with the player, not refused, but the
    // balance stays at 1060 because order-1 has already been credited.
    Caller& again = send("ShopAction.buyIngotForAmazon", credit("1,pelvard_60diamonds", data, signature));
    ASSERT_TRUE(again.at("player"));
    EXPECT_EQ(player_->money, 1060);
}

TEST_F(EmulationGemCredit, OnlySignedMatchingPurchasesOfAKnownPackCredit) {
    const std::string good = testing_support::purchaseJson("order-2", "pelvard_60diamonds");
    const std::string cancelled = testing_support::purchaseJson("order-3", "pelvard_60diamonds", 1);
    const std::string otherPack = testing_support::purchaseJson("order-4", "pelvard_190diamonds");
    std::string tampered = StoreKeys::store().sign(good);
    // Picks a letter that differs from the one present, so the signature is changed whatever it
    // held, and its length stays the same.
    tampered[5] = tampered[5] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string productID, data, signature;
    };
    // Apart from the two signature cases and the empty data, each entry is correctly signed, so
    // its refusal has to come from the purchase content or the product text.
    const Case cases[] = {
        {"a tampered signature", "1,pelvard_60diamonds", good, tampered},
        {"another store's signature", "1,pelvard_60diamonds", good, StoreKeys::other().sign(good)},
        {"empty data", "1,pelvard_60diamonds", "", ""},
        {"a cancelled purchase", "1,pelvard_60diamonds", cancelled, StoreKeys::store().sign(cancelled)},
        {"data of another pack", "1,pelvard_60diamonds", otherPack, StoreKeys::store().sign(otherPack)},
        {"a product text without a comma", "pelvard_60diamonds", good, StoreKeys::store().sign(good)},
        {"an unknown pack", "9,pelvard_9999", good, StoreKeys::store().sign(good)},
    };
    for (const Case& c : cases)
        expectRefused("ShopAction.buyIngotForAmazon", credit(c.productID, c.data, c.signature), c.what);
    expectRefused("ShopAction.buyIngotForAmazon", withText(args(), "1,pelvard_60diamonds"),
                  "without data and signature");
    // Checked once after all the refusals, so a credit from any one of them would show here.
    EXPECT_EQ(player_->money, 1000);
}

}  // namespace
