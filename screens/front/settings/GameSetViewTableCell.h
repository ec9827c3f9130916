#pragma once

#include "engine/ui/TableView.h"

class GameSetViewController;
class MenuItemImageLabel1;

// One row of the settings tab: a wide label button that runs the row's action when touched.
class GameSetViewTableCell : public engine::TableViewCell {
public:
    static constexpr int kButtonTag = 1;

    ENGINE_CREATE_FUNC(GameSetViewTableCell)
    bool init() override;

    // The page (not retained) and the row; the button shows the row's caption.
    void initWithTarget(GameSetViewController* page, int row);
    // Runs the row's action when the touch lies on the button.
    void ccToucheReceive(engine::Touch* touch);

    int getRow() const { return row; }
    MenuItemImageLabel1* getButton() const { return button_; }

private:
    GameSetViewController* owner = nullptr;
    int row = 0;
    MenuItemImageLabel1* button_ = nullptr;  // child
};
