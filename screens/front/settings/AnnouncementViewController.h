#pragma once

#include "ui/kit/CustomerLayer.h"

// The info window's Notice tab: the tab row (Notice, Inbox, Reward) and the announcement page in the
// native web view. Inbox and Reward replace it with the mail list or the reward tab.
class AnnouncementViewController : public CustomerLayer {
public:
    enum Tag { kCloseTag = 0, kNoticeTag = 1, kInboxTag = 2, kRewardTag = 3 };

    CUSTOMER_LAYER_CREATE(AnnouncementViewController)
    bool init() override;

    // The web view is closed before the page leaves.
    void closeCurLayer() override;
    void menuCallback(engine::Object* sender);

private:
    void replaceWith(const char* className, bool inbox);
};
