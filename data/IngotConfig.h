#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A gem pack of the store.
class IngotConfig : public GameConfig {
public:
    static IngotConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<IngotConfig>& reader();

    // The store product bought for this pack.
    const std::string& getProductID() const { return anProductID; }
    std::string getName() const;

    int count = 0;  // gems in the pack
    int price = 0;
    std::string image;
    std::string productID;
    std::string anProductID;
    // The price shown to the player; the gem store replaces it with the store's own text.
    std::string localPrice;
};
