#include "screens/LibraryScreens.h"

#include "app/ScreenFactory.h"
#include "battle/BattleScreens.h"
#include "ui/kit/KitScreens.h"
#include "ui/kit/ScreenKit.h"
#include "ui/movieclip/MovieClipStageLoader.h"
#include "ui/particles/QFPPCreator.h"

void registerLibraryScreens() {
    registerScreenKit();
    registerKitScreens();
    registerMovieClipStageLoader();
    registerFrontScreens();
    registerCollectionScreens();
    registerGuildScreens();
    registerPvpScreens();
    registerBattleScreens();
    // The pre-renderer's worker is joined before the resource centre and the GL caches go.
    registerShutdownStep("QFPPCreator", [] { QFPPCreator::destroyInstance(); });
}
