#pragma once

// The screen kit's share of app/ScreenFactory: the factories of its root layers, waiting view and
// dialog, and the navigation the main scene calls through app/. registerLibraryScreens calls it.
void registerKitScreens();
