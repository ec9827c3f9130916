/*
 * Builds achievement rows from parsed nodes and puts their texts together for display. reader()
 * supplies the table that pairs source keys with members, and generateByAmf leaves the filling to
 * the shared generateRow. The name and description are looked up by the row's id at each call
 * rather than taken from the stored message. The reward text also looks up SkillConfig and
 * ItemConfig rows, so a skill or item appears in it only if its row is found.
 */
#include "data/AchievementsConfig.h"

#include "data/ItemConfig.h"
#include "data/SkillConfig.h"
#include "data/TextFormat.h"
#include "util/I18nManager.h"

AchievementsConfig* AchievementsConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<AchievementsConfig>(amf);
}

const RowReader<AchievementsConfig>& AchievementsConfig::reader() {
    using F = Fields<AchievementsConfig>;
    using A = AchievementsConfig;
    static const RowReader<AchievementsConfig> instance{
        F::text("type", &A::type),
        F::integer("gid", &A::id),
        F::text("message", &A::message),
        F::integer("figure", &A::figure),
        F::integer("money", &A::money),
        F::integer("skillId", &A::skillId),
        F::integer("gold", &A::gold),
        F::integer("itemId", &A::itemId),
        F::integer("itemCount", &A::itemCount),
        F::integer("cardListId", &A::cardListId),
        F::integer("category", &A::category),
    };
    return instance;
}

std::string AchievementsConfig::getName() const {
    return rowText("achievementsConfig:name:%d", id);
}

std::string AchievementsConfig::getDesc() const {
    return rowText("achievementsConfig:message:%d", id);
}

std::string AchievementsConfig::getCategoryName() const {
    // The texts number the categories from 1.
    const long long shown = static_cast<long long>(category) + 1;
    // The category is widened before 1 is added, so the largest int cannot overflow, and %lld
    // matches that type; category 0 asks for AchievementsConfig::category1.
    return getLocalizedString(formatText("AchievementsConfig::category%lld", shown), "未知");
}

std::string AchievementsConfig::getRewardDesc() const {
    std::string text;
    // The separator goes in with its part, so a reward whose row is missing leaves no stray ",".
    auto append = [&text](const std::string& part) {
        if (!text.empty()) text += ",";
        text += part;
    };
    // money is worded as gems and gold as coins: with the fallback texts, 5 and 100 give
    // "5个宝石,100个金币".
    if (money != 0) append(formatLocalized("HowMuchGem", "%d个宝石", money));
    if (gold != 0) append(formatLocalized("HowMuchMoney", "%d个金币", gold));
    if (skillId > 0) {
        if (const auto* skill = configRow<SkillConfig>("SkillConfig", skillId)) append(skill->getName());
    }
    if (itemId > 0) {
        if (const auto* item = configRow<ItemConfig>("ItemConfig", itemId)) {
            append(formatLocalized("HowMuch", "%d", itemCount) + item->getName());
        }
    }
    // The chest is not looked up: any positive cardListId adds the same text.
    if (cardListId > 0) append(getLocalizedString("Acheievement:baoxiang", "神秘宝箱"));
    return text;
}
