/*
 * Checks the rows read for guilds, the home screen, reminders, mails, dialogues and tips, above
 * all what becomes of members a row does not have. Tests load JSON tables through the fixture and
 * fetch rows by gid; a missing list leaves an empty reference and a missing text an empty string.
 * The random tip test reloads its table several times and reseeds the engine's shared random
 * source, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/GuildLvDataConfig.h"
#include "data/GuildPositionConfig.h"
#include "data/HomeConfig.h"
#include "data/RemindConfig.h"
#include "data/SystemMailConfig.h"
#include "data/SystemTipsConfig.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "tests/data/ModelFixture.h"

namespace {

using data_test::amf;

class GuildAndTextTablesTest : public data_test::ModelTest {};

TEST_F(GuildAndTextTablesTest, GuildRows) {
    load(R"({
        "GuildLvDataConfig": [{"gid": 2, "level": 2, "accInvestment": 5000, "costBonus": 5, "gachaLv": 1,
                               "maxMember": 25, "accPopularity": 40}],
        "GuildPositionConfig": [{"gid": 1, "requireInvestment": 0, "dailyGuildPoint": 30, "maxNumber": 1,
                                 "power": 7, "authority": [1, "2", 3.9]},
                                {"gid": 3, "power": 1}]
    })");
    const auto* level = configRow<GuildLvDataConfig>("GuildLvDataConfig", 2);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->accInvestment, 5000);
    EXPECT_EQ(level->costBonus, 5);
    EXPECT_EQ(level->maxMember, 25);
    EXPECT_EQ(level->accPopularity, 40);

    const auto* master = configRow<GuildPositionConfig>("GuildPositionConfig", 1);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->power, 7);
    EXPECT_EQ(master->dailyGuildPoint, 30);
    // The reference is checked before use because a row without the member leaves it empty, as row
    // 3 shows below. The elements "2" and 3.9 are read as the integers 2 and 3.
    ASSERT_TRUE(master->authority);
    ASSERT_EQ(master->authority->count(), 3u);
    EXPECT_EQ(master->authority->at<engine::Integer>(1)->getValue(), 2);
    EXPECT_EQ(master->authority->at<engine::Integer>(2)->getValue(), 3);
    EXPECT_EQ(master->getName(), "");
    EXPECT_FALSE(configRow<GuildPositionConfig>("GuildPositionConfig", 3)->authority);
}

TEST_F(GuildAndTextTablesTest, HomeRowsKeepAbsentListsAbsent) {
    load(R"({"HomeConfig": [
        {"gid": 1, "type": 1, "enable": 1, "x": [40], "colors": [255, 0, 10],
         "image": ["ui/home/shop.png", "i5/ui/home/shop.png"], "bimage": [], "buttonAction": "shop"},
        {"gid": 2, "type": 2}
    ]})");
    const auto* shop = configRow<HomeConfig>("HomeConfig", 1);
    ASSERT_TRUE(shop->image);
    ASSERT_EQ(shop->image->count(), 2u);
    EXPECT_EQ(shop->image->at<engine::String>(1)->getString(), "i5/ui/home/shop.png");
    // bimage was given as [] and is a list with no elements, whereas y was not given and has no
    // list. Code using these fields has to test the reference first.
    ASSERT_TRUE(shop->bimage);
    EXPECT_EQ(shop->bimage->count(), 0u);
    EXPECT_EQ(shop->colors->at<engine::Integer>(2)->getValue(), 10);
    EXPECT_EQ(shop->buttonAction, "shop");
    EXPECT_FALSE(shop->y);

    const auto* bare = configRow<HomeConfig>("HomeConfig", 2);
    EXPECT_FALSE(bare->image);
    EXPECT_FALSE(bare->bimage);
    EXPECT_FALSE(bare->x);
    EXPECT_EQ(bare->buttonAction, "");
}

TEST_F(GuildAndTextTablesTest, ReminderMailAndDialogueRows) {
    load(R"({
        "RemindConfig": [{"gid": 3, "warnType": 1, "action": "GOTO_SHOP"}],
        "SystemMailConfig": [{"gid": 1, "title": "t", "message": "m", "yes": "y"}],
        "TotuDialogConfig": [{"gid": 8}]
    })");
    const auto* remind = configRow<RemindConfig>("RemindConfig", 3);
    EXPECT_EQ(remind->warnType, 1);
    EXPECT_EQ(remind->action, "GOTO_SHOP");
    EXPECT_EQ(remind->getContent(), "");
    const auto* mail = configRow<SystemMailConfig>("SystemMailConfig", 1);
    EXPECT_EQ(mail->title, "t");
    EXPECT_EQ(mail->yes, "y");
    EXPECT_EQ(mail->no, "");
    // Without a localised text the dialogue returns its key, while the reminder above returns an
    // empty string.
    EXPECT_EQ(configRow<TotuDialogConfig>("TotuDialogConfig", 8)->getContent(), "totuDialogConfig:content:8");
}

TEST_F(GuildAndTextTablesTest, TipsKeepOnlyTheirId) {
    SystemTipsConfig* tip =
        SystemTipsConfig::generateByAmf(amf(R"({"gid": 5, "content": "x", "weight": 9})"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->id, 5);
    // The reader drops content and weight, so the text is empty although "x" was sent.
    EXPECT_EQ(tip->getContent(), "");
}

TEST_F(GuildAndTextTablesTest, RandomTip) {
    EXPECT_EQ(SystemTipsConfig::getRandomTip(), nullptr);  // no section

    load(R"({"SystemTipsConfig": [{"gid": 7}]})");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SystemTipsConfig::getRandomTip()->id, 7);

    load(R"({"SystemTipsConfig": [{"gid": 1}, {"gid": 2}, {"gid": 3}]})");
    std::set<int> seen;
    // The fixed seed makes the 40 picks repeatable, so the check that the three ids turn up does
    // not depend on luck.
    engine::Random::shared().seed(11);
    std::vector<int> first;
    for (int i = 0; i < 40; ++i) {
        const SystemTipsConfig* picked = SystemTipsConfig::getRandomTip();
        ASSERT_NE(picked, nullptr);
        seen.insert(picked->id);
        first.push_back(picked->id);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    // The pick draws from the engine's seeded source, so a run repeats.
    engine::Random::shared().seed(11);
    // This holds as long as nothing else draws from the shared source between seeding and these
    // calls.
    for (int id : first) EXPECT_EQ(SystemTipsConfig::getRandomTip()->id, id);

    // A section that is present but has no rows gives null, just like the missing section at the
    // start.
    load(R"({"SystemTipsConfig": []})");
    EXPECT_EQ(SystemTipsConfig::getRandomTip(), nullptr);
}

}  // namespace
