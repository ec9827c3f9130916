/*
 * Holds the fixed table of gem packs and turns it into the product objects of the store list.
 * buildProductList appends them to an array, getProductBySkuId searches ZURManager's array, and
 * the show methods give the display text of one pack.
 */
#include "platform/ZURProductorInfo.h"

#include "engine/base/Array.h"
#include "platform/ZURManager.h"
#include "util/I18nManager.h"

namespace {

struct Pack {
    const char* sku;
    int gems;
};

// The order here sets each product's index: the 60 pack gets 0 and the 8400 pack gets 7.
constexpr Pack kPacks[] = {
    {"pelvard_60diamonds", 60},     {"pelvard_190diamonds", 190},   {"pelvard_330diamonds", 330},
    {"pelvard_700diamonds", 700},   {"pelvard_1900diamonds", 1900}, {"pelvard_4000diamonds", 4000},
    {"pelvard_5800diamonds", 5800}, {"pelvard_8400diamonds", 8400},
};

}  // namespace

// The result is autoreleased, so a caller that keeps it has to retain it.
ZURProductorInfo* ZURProductorInfo::create(const std::string& sku, int gems, int index) {
    auto* product = new ZURProductorInfo();
    product->autorelease();
    product->sku = sku;
    product->gems = gems;
    product->index = index;
    return product;
}

std::string ZURProductorInfo::showPrice() const {
    return price.empty() ? std::string("???") : price;
}

std::string ZURProductorInfo::showItemGet() {
    return formatLocalized("GoldGetNum", "%d Diamonds", gems);
}

// The first match wins and objects of other types are skipped; the result is not retained for the
// caller.
ZURProductorInfo* ZURProductorInfo::getProductBySkuId(const std::string& sku) {
    engine::Array* products = ZURManager::getInstance()->getProductInfoList();
    if (!products) return nullptr;
    for (engine::Object* item : *products) {
        auto* product = dynamic_cast<ZURProductorInfo*>(item);
        if (product && product->sku == sku) return product;
    }
    return nullptr;
}

void ZURProductorInfo::buildProductList(engine::Array* products) {
    int index = 0;
    for (const Pack& pack : kPacks) {
        products->addObject(create(pack.sku, pack.gems, index));
        ++index;
    }
}
