#pragma once

#include <string>

#include "engine/base/Array.h"
#include "engine/base/Object.h"

// One gem pack of the store, as the product list holds it.
class ZURProductorInfo : public engine::Object {
public:
    static ZURProductorInfo* create(const std::string& sku, int gems, int index);

    // The store's price text, "???" until the store has priced the pack.
    std::string showPrice() const;
    // The localised "%d Diamonds" of the pack.
    virtual std::string showItemGet();
    // The product of ZURManager's list with that SKU, or null.
    static ZURProductorInfo* getProductBySkuId(const std::string& sku);

    // The eight packs in list order.
    static void buildProductList(engine::Array* products);

    std::string sku;
    int gems = 0;
    int index = 0;
    std::string price;
};
