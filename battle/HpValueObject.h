#pragma once

#include "engine/base/Object.h"

// One hit-point (or skill-point) change of the damage model. The attack phase scales it so that
// the numbers shown add up to the outcome.
class HpValueObject : public engine::Object {
public:
    static constexpr int kLoss = 1;
    static constexpr int kGain = 0;

    bool init() { return true; }
    ENGINE_CREATE_FUNC(HpValueObject)
    static HpValueObject* create(int value, int type);

    void setValue(int value, int type);
    int getType() const { return type; }
    // Multiplies the value factor.
    void setValueFactor(float factor) { valueFactor *= factor; }
    void setRoundFactor(float factor) { roundFactor = factor; }
    float getRoundFactor() const { return roundFactor; }
    void setModifyValue(int v) { modifyValue = v; }
    // A new autoreleased change with all five fields.
    HpValueObject* copyValue() const;
    // int(value x roundFactor x valueFactor x the battle's value scale) + modifyValue.
    int getValue() const;
    // The magnitude before any factor.
    int getRawValue() const { return value; }

private:
    int value = 0;
    int type = kLoss;
    int modifyValue = 0;
    float valueFactor = 1.0f;
    float roundFactor = 1.0f;
};
