#pragma once

// The calls the home town and the head bar make on the screens they open. The screens are made by
// class name through app/ScreenFactory; each implements its role, found with dynamic_cast.

// The shop menu: opens its sale page (0 equipment, 1 skills).
class SellPageRole {
public:
    virtual ~SellPageRole() = default;
    virtual void showSell(int kind) = 0;
};

// The combine screen: its mode and card kind (0 and 0 equipment enhancement, 0 and 1 skills).
class CombineTypeRole {
public:
    virtual ~CombineTypeRole() = default;
    virtual void initCombineType(int mode, int kind) = 0;
};

// The mail list: the box it shows first (0 the inbox).
class MailBoxRole {
public:
    virtual ~MailBoxRole() = default;
    virtual void initData(int box) = 0;
};

// A page with its own tab row (the hero card list).
class PageTabRole {
public:
    virtual ~PageTabRole() = default;
    virtual void tabBarChange(int tab) = 0;
};
