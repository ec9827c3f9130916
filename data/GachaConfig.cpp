/*
 * Binds the AMF keys of a chest row to its integer members; the key "gid" fills the inherited id.
 */
#include "data/GachaConfig.h"

GachaConfig* GachaConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<GachaConfig>(amf);
}

const RowReader<GachaConfig>& GachaConfig::reader() {
    using F = Fields<GachaConfig>;
    // Being a function-local static, the table is built on the first call and shared by later
    // ones.
    static const RowReader<GachaConfig> instance{
        F::integer("money", &GachaConfig::money),           F::integer("gold", &GachaConfig::gold),
        F::integer("gpoint", &GachaConfig::gpoint),         F::integer("ctype", &GachaConfig::ctype),
        F::integer("showInShop", &GachaConfig::showInShop), F::integer("gid", &GachaConfig::id),
    };
    return instance;
}
