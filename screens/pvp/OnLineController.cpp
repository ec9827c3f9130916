/*
 * Provides one shared controller, created on the first getInstance call.
 */
#include "screens/pvp/OnLineController.h"

OnLineController* OnLineController::getInstance() {
    static OnLineController controller;
    return &controller;
}
