#pragma once

#include <cstdint>

#include "engine/base/Color.h"

namespace engine {

// Nodes with a colour and an opacity (colour layers, sprites, labels); fade and tint actions find
// it on their target by dynamic_cast.
class RGBAProtocol {
public:
    virtual ~RGBAProtocol() = default;
    virtual Color3B getColor() const = 0;
    virtual void setColor(Color3B color) = 0;
    virtual uint8_t getOpacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
};

}  // namespace engine
