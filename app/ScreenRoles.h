#pragma once

#include <string>

#include "engine/base/Selectors.h"

namespace engine {
class Dictionary;
class Node;
}  // namespace engine
class PlayerHero;
namespace orn {
class OrnASObject;
}

// The calls app/ makes on screens of the upper folders. Each screen implements its role; app/ finds
// it with dynamic_cast on the layer the factory made. Code needing the screen's class casts.

// The start-up screen (GameData::initScreen while it lives).
class InitScreenRole {
public:
    virtual ~InitScreenRole() = default;
};

class HomeViewRole {
public:
    virtual ~HomeViewRole() = default;
    virtual void showHomeView() = 0;
    virtual void hideHomeView() = 0;
    virtual void showGuildHDIcon(bool shown) = 0;
};

class HeadViewRole {
public:
    virtual ~HeadViewRole() = default;
    virtual void showCloseBtn(bool shown) = 0;
};

class BottomViewRole {
public:
    virtual ~BottomViewRole() = default;
    virtual void setTabBarSelect(int tab) = 0;
};

class MyItemViewRole {
public:
    virtual ~MyItemViewRole() = default;
    virtual void tabBarChange(int tab) = 0;
};

class MyHeroViewRole {
public:
    virtual ~MyHeroViewRole() = default;
    virtual void initHero(PlayerHero* hero, int mode) = 0;
};

// The chapter screen (GameData::chapterScreen while it is open).
class ChapterScreenRole {
public:
    virtual ~ChapterScreenRole() = default;
    virtual void backBtnPress() = 0;
};

// The fight-result screen (GameData::fightResultScreen while it is open).
class FightResultScreenRole {
public:
    virtual ~FightResultScreenRole() = default;
    virtual void removeFromView() = 0;
    // The chapter fight's completion reply; 1 won, 0 lost.
    virtual void initWithResult(orn::OrnASObject* reply, int result) = 0;
};

// The guild boss's result and fail screens, filled from the end reply.
class GuildBossResultRole {
public:
    virtual ~GuildBossResultRole() = default;
    virtual void initWithResult(engine::Dictionary* result) = 0;
};

// The battle's quit dialog, as the fight session opens it after a won endless-cave run.
class QuitDialogRole {
public:
    virtual ~QuitDialogRole() = default;
    virtual void initBG(int mode, engine::Dictionary* gains) = 0;
};

// A member of a dialog's target that receives an item id and a flag (buy, or the choice made).
using SEL_ItemHandler = void (engine::Object::*)(int itemId, int flag);
#define item_selector(SEL) static_cast<SEL_ItemHandler>(&SEL)

// The bag-full dialog, made by name ("CardCapacityDialogViewController"). Kind 0 equipment, 1 skills;
// 2 and 3 the same before a fight. `need` is the number of places the caller needs. The close member
// runs when the dialog closes, the expand member with item 7 and the buy flag when the player expands
// the bag; a member is called only with its target.
class CardCapacityDialogRole {
public:
    virtual ~CardCapacityDialogRole() = default;
    virtual void initWithCardType(int kind, int need, engine::Object* target, engine::SEL_CallFunc close,
                                  SEL_ItemHandler expand) = 0;
};

// The tutorial director.
class TutorialRole {
public:
    virtual ~TutorialRole() = default;
    virtual bool isInTuto() const = 0;
    virtual void checkTutoStage() = 0;
    // The overlay the main scene made for it.
    virtual void setTutoLayer(engine::Node* overlay) = 0;
};

// The online PvP controller's share of the back key.
class OnlineBackKeyRole {
public:
    virtual ~OnlineBackKeyRole() = default;
    // True when it consumed the key.
    virtual bool keyBackClick() = 0;
};

// The singletons above are installed by their folders' registration.
void setTutorialRole(TutorialRole* role);
TutorialRole* tutorialRole();
void setOnlineBackKeyRole(OnlineBackKeyRole* role);
OnlineBackKeyRole* onlineBackKeyRole();
