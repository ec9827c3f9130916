#pragma once

#include <string>

namespace engine {
class Dictionary;
class Node;
}  // namespace engine
class PlayerHero;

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
