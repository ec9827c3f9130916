#pragma once

#include <string>

#include "ui/kit/CustomerLayer.h"

// A help page: the game rules (type 2) or the world introduction (any other type) in the native web
// view, inside a framed panel.
class GameIntroViewController : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(GameIntroViewController)
    bool init() override;

    // Stores the type and shows its page; the title is not displayed.
    void initWithTileAndType(const std::string& title, int type);
    // The web view is closed before the page leaves.
    void closeCurLayer() override;
    void menuCallback(engine::Object* sender);

    int getPageType() const { return pageType; }

private:
    int pageType = 0;
};
