/*
 * Makes error records, either from a server node or from a code and text passed by the caller.
 * Both kinds are returned autoreleased, so whoever keeps one past the current pool must retain it.
 */
#include "data/GameError.h"

namespace orn {

GameError* GameError::generateByAmf(const OrnASObject* object) {
    if (!object || object->getType() == kTypeNull) return nullptr;
    auto* error = new GameError();
    if (const OrnASObject* code = object->valueForKey("errorCode")) error->errorCode = code->getIntValue();
    if (const OrnASObject* message = object->valueForKey("errorMessage"))
        error->errorMessage = message->getStringValue();
    error->autorelease();
    return error;
}

GameError* GameError::create(int code, const std::string& message) {
    auto* error = new GameError();
    error->errorCode = code;
    error->errorMessage = message;
    error->autorelease();
    return error;
}

}  // namespace orn
