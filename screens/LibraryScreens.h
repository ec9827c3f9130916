#pragma once

// Every factory and role of the library's upper folders (kit, battle, screens), the screen kit's
// presenter and the movie-clip stage loader. The host, a device entry point and the tests call it
// once before launch; calling it again changes nothing.
void registerLibraryScreens();

// Each folder's share.
void registerFrontScreens();
void registerCollectionScreens();
void registerGuildScreens();
void registerPvpScreens();
