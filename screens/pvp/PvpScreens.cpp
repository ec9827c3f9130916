/*
 * Installs the shared OnLineController, a static object, as back-key handler.
 */
#include "app/ScreenRoles.h"
#include "screens/LibraryScreens.h"
#include "screens/pvp/OnLineController.h"

void registerPvpScreens() {
    setOnlineBackKeyRole(OnLineController::getInstance());
}
