#pragma once

#include <string>

#include "data/GameObject.h"
#include "engine/base/Array.h"

// A mail of the player's boxes.
class GameMail : public GameObject {
public:
    // Null for a missing or null node.
    static GameMail* generateByAmf(const orn::OrnASObject* object);

    int read = 0;      // 1 once read
    int isHandle = 0;  // 1 once its buttons were answered
    int sendTime = 0;
    std::string sender;
    std::string receiver;
    std::string title;
    std::string message;
    engine::Retained<engine::Array> visibleButtons;  // captions of the mail's own buttons, or none
};
