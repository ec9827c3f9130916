#pragma once

// The battle's factories in app/ScreenFactory.
void registerBattleScreens();
