#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "data/GameConfig.h"
#include "engine/base/Dictionary.h"
#include "net/amf/OrnASObject.h"
#include "tools/configpack/ConfigSource.h"

namespace testing_support {

// JSON text as a value; a parse error fails the test (with the text) and gives null.
inline Json::Value parseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << text;
    return value;
}

// An AMF tree from JSON text (object members come out in name order), autoreleased.
inline orn::OrnASObject* amf(const std::string& json) {
    return configpack::jsonToAmf(parseJson(json));
}

// The configuration registry read from sections given as {"Section": [rows...]}, the way the game
// reads its packet; null (and the test failed with the reason) when the sections are not valid.
inline engine::Dictionary* registryFromJson(const std::string& sections) {
    std::string error;
    orn::OrnASObject* body = configpack::bodyFromSources(parseJson(sections), error);
    EXPECT_NE(body, nullptr) << error;
    return body ? GameConfig::createGameConfig(body) : nullptr;
}

}  // namespace testing_support
