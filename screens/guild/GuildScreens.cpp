#include "app/ScreenFactory.h"
#include "screens/LibraryScreens.h"
#include "screens/guild/GuildActivityViewController.h"
#include "screens/guild/GuildBossFailViewController.h"
#include "screens/guild/GuildBossResultViewController.h"

void registerGuildScreens() {
    registerScreenClass<GuildActivityViewController>("GuildActivityViewController");
    registerScreenClass<GuildBossResultViewController>("GuildBossResultViewController");
    registerScreenClass<GuildBossFailViewController>("GuildBossFailViewController");
}
