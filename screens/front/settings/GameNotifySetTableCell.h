#pragma once

#include <string>

#include "engine/ui/TableView.h"

namespace engine {
class LabelTTF;
class Menu;
class MenuItemImage;
}  // namespace engine
class GameNotifySetView;

// One row of the notification settings: the kind of notification and its on/off switch, which sits in
// a menu of its own above the page.
class GameNotifySetTableCell : public engine::TableViewCell {
public:
    enum Tag { kLabelTag = 1010, kMenuTag = 1011 };

    ENGINE_CREATE_FUNC(GameNotifySetTableCell)
    bool init() override;

    // The page (not retained), the row and its state (0 on, 1 off); the text argument is not used,
    // the row names its own text.
    void initWithTarget(GameNotifySetView* page, const std::string& text, int state, int row);
    // The switch's pictures for the state.
    void refreshBtn();
    // A press flips the state and tells the page.
    void menuCallback(engine::Object* sender);

    int getRow() const { return row; }
    int getState() const { return state; }
    engine::LabelTTF* getLabel() const { return label_; }
    engine::MenuItemImage* getSwitch() const { return switch_; }
    engine::Menu* getSwitchMenu() const { return menu_; }

private:
    GameNotifySetView* owner = nullptr;
    int row = 0;
    int state = 0;
    engine::LabelTTF* label_ = nullptr;        // child
    engine::Menu* menu_ = nullptr;             // child
    engine::MenuItemImage* switch_ = nullptr;  // child of the menu
};
