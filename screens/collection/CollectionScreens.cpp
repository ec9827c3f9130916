#include "app/ScreenFactory.h"
#include "screens/LibraryScreens.h"
#include "screens/collection/BuyGoldViewController.h"
#include "screens/collection/DayRewardViewController.h"
#include "screens/collection/MyHeroViewController.h"
#include "screens/collection/MyItemViewController.h"
#include "screens/collection/items/CardCapacityDialogViewController.h"

void registerCollectionScreens() {
    registerScreenClass<MyHeroViewController>("MyHeroViewController");
    registerScreenClass<MyItemViewController>("MyItemViewController");
    registerScreenClass<BuyGoldViewController>("BuyGoldViewController");
    registerScreenClass<DayRewardViewController>("DayRewardViewController");
    registerScreenClass<CardCapacityDialogViewController>("CardCapacityDialogViewController");
}
