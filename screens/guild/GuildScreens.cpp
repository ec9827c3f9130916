/*
 * Registers the six guild screens, each under a text name equal to its class name. The text and
 * the template argument are separate and the compiler does not compare them, so adding or renaming
 * a screen means editing both on the same line.
 */
#include "app/ScreenFactory.h"
#include "screens/LibraryScreens.h"
#include "screens/guild/GuildActivityViewController.h"
#include "screens/guild/GuildBossFailViewController.h"
#include "screens/guild/GuildBossResultViewController.h"
#include "screens/guild/GuildDungeonViewController.h"
#include "screens/guild/GuildViewController.h"
#include "screens/guild/MyGuildViewController.h"

void registerGuildScreens() {
    registerScreenClass<GuildActivityViewController>("GuildActivityViewController");
    registerScreenClass<GuildBossResultViewController>("GuildBossResultViewController");
    registerScreenClass<GuildBossFailViewController>("GuildBossFailViewController");
    registerScreenClass<GuildViewController>("GuildViewController");
    registerScreenClass<GuildDungeonViewController>("GuildDungeonViewController");
    registerScreenClass<MyGuildViewController>("MyGuildViewController");
}
