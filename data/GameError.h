#pragma once

#include <string>

#include "engine/base/Object.h"
#include "net/amf/OrnASObject.h"

namespace orn {

// The error record handed to failure callbacks.
class GameError : public engine::Object {
public:
    // The server's class name of an error reply's "object".
    static constexpr const char* kClassName = "com.quillfen.vorn.model.GameError";

    // Reads "errorCode" and "errorMessage"; absent keys keep 0 and "". Null for a missing or null node.
    static GameError* generateByAmf(const OrnASObject* object);
    static GameError* create(int code, const std::string& message);

    int errorCode = 0;
    std::string errorMessage;
};

}  // namespace orn
