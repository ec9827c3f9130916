/*
 * Turns a JSON member into an int, testing its type first so that no JsonCpp conversion fails.
 */
#include "data/JsonRead.h"

#include "data/Numbers.h"

int readJsonInt(const Json::Value& object, const char* key) {
    if (!object.isObject()) return 0;
    const Json::Value& value = object[key];
    if (value.isInt()) return value.asInt();
    if (value.isNumeric()) return truncateToInt(value.asDouble());
    return 0;
}
