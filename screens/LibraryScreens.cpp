#include "screens/LibraryScreens.h"

#include "battle/BattleScreens.h"
#include "ui/kit/KitScreens.h"
#include "ui/kit/ScreenKit.h"
#include "ui/movieclip/MovieClipStageLoader.h"

void registerLibraryScreens() {
    registerScreenKit();
    registerKitScreens();
    registerMovieClipStageLoader();
    registerFrontScreens();
    registerCollectionScreens();
    registerGuildScreens();
    registerPvpScreens();
    registerBattleScreens();
}
