/*
 * Registers the collection folder's screens under string names, so that code holding only a name
 * can have one made, and installs the maker of the activity tables' cells. The maker captures
 * nothing, so it holds no state that could go stale. Its written return type turns the concrete
 * cell pointer into the table's base type, which is what the maker's signature asks for.
 */
#include "app/ScreenFactory.h"
#include "screens/LibraryScreens.h"
#include "screens/collection/BuyGoldViewController.h"
#include "screens/collection/DayRewardViewController.h"
#include "screens/collection/MyHeroViewController.h"
#include "screens/collection/MyItemViewController.h"
#include "screens/collection/cards/CardMenuViewController.h"
#include "screens/collection/cards/HeroCardListViewController.h"
#include "screens/collection/combine/CombineViewController.h"
#include "screens/collection/mail/ChatLayer.h"
#include "screens/collection/mail/GameActCell.h"
#include "screens/collection/mail/GameActViewController.h"
#include "screens/collection/mail/MailListViewController.h"
#include "screens/collection/mail/RewardViewController.h"
#include "screens/collection/mail/SystemTipsViewController.h"
#include "screens/collection/shop/ShopMenuViewController.h"
#include "screens/collection/items/CardCapacityDialogViewController.h"

void registerCollectionScreens() {
    // The string is the key that callers use, and the template argument is the type it yields; a
    // class can be renamed or replaced as long as the string stays.
    registerScreenClass<MyHeroViewController>("MyHeroViewController");
    registerScreenClass<MyItemViewController>("MyItemViewController");
    registerScreenClass<BuyGoldViewController>("BuyGoldViewController");
    registerScreenClass<DayRewardViewController>("DayRewardViewController");
    // What the home town and the head bar open.
    registerScreenClass<CombineViewController>("CombineViewController");
    // The opener passes a start value afterwards through the screen's role, for example
    // showSell(1) for the skills page.
    registerScreenClass<ShopMenuViewController>("ShopMenuViewController");
    registerScreenClass<MailListViewController>("MailListViewController");
    registerScreenClass<RewardViewController>("RewardViewController");
    registerScreenClass<SystemTipsViewController>("SystemTipsViewController");
    registerScreenClass<GameActViewController>("GameActViewController");
    registerScreenClass<ChatLayer>("ChatLayer");
    registerScreenClass<HeroCardListViewController>("HeroCardListViewController");
    registerScreenClass<CardMenuViewController>("CardMenuViewController");
    registerScreenClass<CardCapacityDialogViewController>("CardCapacityDialogViewController");
    // The rows of the activity tables.
    setGameActCellMaker([]() -> engine::TableViewCell* { return GameActCell::create(); });
}
