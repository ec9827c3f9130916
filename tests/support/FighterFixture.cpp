/*
 * Builds two-fighter duels for tests without making a battle layer. SetUp seeds the random
 * generator and makes the fixture's context the current one; loadTables installs the configuration
 * rows that heroes and records are then created from, and fight wraps two records in views held by
 * that context. The context and the recording skill view turn the calls they receive into strings,
 * so a test compares text instead of watching a screen.
 */
#include "tests/support/FighterFixture.h"

#include "app/GameData.h"
#include "battle/HeroShowAction.h"
#include "data/Player.h"
#include "engine/base/Format.h"
#include "engine/base/Random.h"
#include "tests/support/JsonConfig.h"

namespace testing_support {

// Only the player's side is compared, so any other number, or a missing player, falls through to
// the enemy.
HeroViewController* TwoFighterContext::getHeroViewController(int side) {
    if (player && player->getSide() == side) return player.get();
    return enemy.get();
}

void TwoFighterContext::jsPlayAddAttack(int percent) {
    panel.push_back(engine::formatString("addAttack(%d)", percent));
}

void TwoFighterContext::jsPlayAddDefence(int percent) {
    panel.push_back(engine::formatString("addDefence(%d)", percent));
}

void TwoFighterContext::jsPlayAttack(int kind, int value) {
    panel.push_back(engine::formatString("attack(%d,%d)", kind, value));
}

void TwoFighterContext::jsPlaySkill(SkillActionView* skill) {
    // A null view, or a view without a skill, is still recorded, as skill(0).
    panel.push_back(
        engine::formatString("skill(%d)", skill && skill->getSkill() ? skill->getSkill()->configID : 0));
}

RecordingSkillView* RecordingSkillView::create(Skill* card) {
    auto* view = new RecordingSkillView();
    view->init();
    // The view is autoreleased, so a test that needs it longer than the pool must retain it.
    view->autorelease();
    view->skill.reset(card);
    return view;
}

void RecordingSkillView::skillIconRelease(HeroShowAction* node) {
    // The name is stored before the node is told to finish, because finishing happens inside this
    // call and a follow-up request would otherwise be listed ahead of this one.
    calls.push_back("skillIconRelease");
    if (answers) node->skillActionFinish();
}

void RecordingSkillView::showSkillStartAni(HeroShowAction* node) {
    calls.push_back("showSkillStartAni");
    if (answers) node->skillActionFinish();
}

void RecordingSkillView::showSkillEndAni(HeroShowAction* node) {
    calls.push_back("showSkillEndAni");
    if (answers) node->skillActionFinish();
}

void FighterFixture::SetUp() {
    BattleFixture::SetUp();
    // The same seed before each test keeps random results independent of the order in which tests
    // run.
    engine::Random::shared().seed(kSeed);
    BattleContext::setCurrent(&context);
}

void FighterFixture::TearDown() {
    // The views go first, while the context is still current. The global pointer is cleared next
    // because the context is a member of this fixture and would be left dangling.
    context.player.reset();
    context.enemy.reset();
    BattleContext::setCurrent(nullptr);
    GameData::getInstance()->setConfigRegistry(nullptr);
    BattleFixture::TearDown();
}

void FighterFixture::loadTables(const std::string& extraSections) {
    std::string growth;
    // One growth row for each level from 1 to 99, with every value 1 so that growth figures are
    // easy to work out by hand.
    for (int level = 1; level <= 99; ++level) {
        if (!growth.empty()) growth += ",";
        growth += "{\"gid\": " + std::to_string(level) +
                  ", \"values\": [1,1,1,1,1,1,1,1,1,1], \"equipValues\": [1,1,1,1]}";
    }
    std::string sections = R"({"SystemConfig": [{"gid": 1}], "GrowthSimConfig": [)" + growth + R"(],
        "HeroConfig": [{"gid": 11, "cType": 1, "attr": 1, "dAttr": 1, "sAttr": 2, "mAttr": 3,
                        "attFrame1": 10, "attFrame2": 12, "attFrame3": 14, "attEvent1": 1}],
        "PlayerHeroConfig": [{"gid": 1001, "hcid": 11, "adjustFactor": 1.0, "directGR": 1, "shootGR": 2,
            "magicGR": 3, "hPGR": 4, "sPGR": 5, "dEFGR": 6, "aGIGR": 7, "dEXGR": 8, "costGR": 9,
            "direct": 20, "shoot": 30, "magic": 40, "hp": 1000, "sp": 200, "defence": 50, "agility": 60,
            "dexterity": 70, "cost": 10, "att1Factor": 1.5}],
        "SoldierConfig": [{"gid": 3001, "cType": 2, "attr": 4, "flyer": 1, "atkType": 0, "atk": 80, "hp": 500,
                           "sp": 50, "defense": 10, "agility": 5, "dexterity": 6, "attFrame1": 8}],
        "GuildBossConfig": [{"gid": 5001, "cType": 3, "attr": 2, "atk": 300, "maxHp": 90000, "maxSp": 10,
                             "defense": 40, "level": 0, "sk1": 2001, "sk2": 2002, "skr1": 0, "skr2": 0,
                             "attackImmunity": 1, "atkType": 1}],
        "SkillConfig": [{"gid": 2001, "maxLevel": 10}, {"gid": 2002, "maxLevel": 10}])";
    // The extra text is spliced in as further members of the outer object, so it must come without
    // surrounding braces or a leading comma.
    if (!extraSections.empty()) sections += "," + extraSections;
    sections += "}";
    GameData::getInstance()->setConfigRegistry(registryFromJson(sections));
}

PlayerHero* FighterFixture::ownedHero(int level) {
    PlayerHero* hero = PlayerHero::createPlayerHero(1001);
    hero->level = level;
    return hero;
}

Hero* FighterFixture::ownedRecord(int side, int level) {
    Hero* hero = Hero::create();
    hero->initWithPlayerHero(ownedHero(level), side, false);
    return hero;
}

Equipment* FighterFixture::item(int kind) {
    auto* card = new Equipment();
    card->autorelease();
    card->configID = kind;
    card->level = 1;
    return card;
}

void FighterFixture::hostPlayerWithSkills(int n) {
    auto* host = new orn::Player();
    host->autorelease();
    host->skills.reset(engine::Array::create());
    std::string info;
    for (int slot = 1; slot <= 9; ++slot) {
        if (slot > 1) info += ",";
        // Nine parts are written whatever n is: n = 3 gives "1,2,3,0,0,0,0,0,0" and three skills,
        // and an n above 9 still stops at nine.
        info += std::to_string(slot <= n ? slot : 0);
        if (slot > n) continue;
        Skill* skill = Skill::create();
        skill->gid = slot;
        skill->configID = 2001;
        skill->level = 1;
        host->skills->addObject(skill);
    }
    host->skillInfo = info;
    GameData::getInstance()->setHostPlayer(host);
}

void FighterFixture::fight(Hero* playerRecord, Hero* enemyRecord) {
    // Calling this again replaces both views of the earlier pair.
    context.player.reset(HeroViewController::createWithHero(playerRecord));
    context.enemy.reset(HeroViewController::createWithHero(enemyRecord));
}

}  // namespace testing_support
