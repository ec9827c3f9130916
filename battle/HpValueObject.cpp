/*
 * Holds one hit-point change as a raw value plus separate factors, so rescaling never alters the
 * raw value and getValue works out the result on demand.
 */
#include "battle/HpValueObject.h"

#include "battle/BattleContext.h"
#include "data/Numbers.h"

HpValueObject* HpValueObject::create(int value, int type) {
    HpValueObject* object = create();
    object->setValue(value, type);
    return object;
}

void HpValueObject::setValue(int newValue, int newType) {
    value = newValue;
    type = newType;
}

HpValueObject* HpValueObject::copyValue() const {
    HpValueObject* copy = create(value, type);
    copy->modifyValue = modifyValue;
    copy->valueFactor = valueFactor;
    copy->roundFactor = roundFactor;
    return copy;
}

int HpValueObject::getValue() const {
    const BattleContext* context = BattleContext::current();
    const float scale = context ? context->getValueScale() : 1.0f;
    // Truncation comes before modifyValue: 25 x 0.5 gives 12, and a modifyValue of 3 makes 15.
    return truncateToInt(static_cast<float>(value) * roundFactor * valueFactor * scale) + modifyValue;
}
