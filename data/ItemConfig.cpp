/*
 * Maps configuration records onto item rows through a single static field table, and derives an
 * item's texts and icon path from its id, so that none of those strings is stored in the row.
 */
#include "data/ItemConfig.h"

#include "data/TextFormat.h"

ItemConfig* ItemConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<ItemConfig>(amf);
}

const RowReader<ItemConfig>& ItemConfig::reader() {
    using F = Fields<ItemConfig>;
    // Built once, on the first call, and shared afterwards. The record key "gid" fills the id that
    // the text and icon lookups below depend on.
    static const RowReader<ItemConfig> instance{
        F::integer("price", &ItemConfig::price),
        F::integer("originalPrice", &ItemConfig::originalPrice),
        F::integer("showInShop", &ItemConfig::showInShop),
        F::integer("canBeUsed", &ItemConfig::canBeUsed),
        F::text("moneyType", &ItemConfig::moneyType),
        F::integer("gid", &ItemConfig::id),
        F::integer("hasTimeEffect", &ItemConfig::hasTimeEffect),
        F::integer("orderNum", &ItemConfig::orderNum),
        F::integer("vipLevel", &ItemConfig::vipLevel),
    };
    return instance;
}

std::string ItemConfig::getName() const {
    return rowText("itemConfig:name:%d", id);
}

std::string ItemConfig::getDesc() const {
    return rowText("itemConfig:desc:%d", id);
}

std::string ItemConfig::getIcon() const {
    return formatText("var/item/%d_icon.png", id);
}

std::string ItemConfig::getImage() const {
    return getIcon();
}
