#pragma once

// The battle's factories in app/ScreenFactory, and its roster for the fight session.
void registerBattleScreens();
