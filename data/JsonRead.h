#pragma once

#include <json/value.h>

// The battle's JSON records read their integers one way: an integer member as it is, any other
// number truncated toward zero (3.7 reads 3), anything else (missing, text, null, a non-object) 0.
int readJsonInt(const Json::Value& object, const char* key);
