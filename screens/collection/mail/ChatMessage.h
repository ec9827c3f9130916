#pragma once

#include <string>

#include "engine/base/Object.h"

// One chat line as the chat client fills it from the chat service: category 0 system, 1 world,
// 2 guild, 10 activity; the sender is the name followed by a full-width colon, or empty.
class ChatMessage : public engine::Object {
public:
    static constexpr int kSystem = 0, kWorld = 1, kGuild = 2, kActivity = 10;

    ENGINE_CREATE_FUNC(ChatMessage)
    bool init() { return true; }

    int category = kSystem;
    std::string content;
    bool gm = false;
    std::string sender;
};
