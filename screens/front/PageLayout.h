#pragma once

#include <initializer_list>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Selectors.h"
#include "engine/scene/MenuItem.h"

namespace engine {
class Menu;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
}  // namespace engine
class CustomerLayer;

// Layout pieces shared by the front screens that frame a panel or a web page.
namespace page_layout {

// Most 320 x 480 layouts are raised by this much on the tall screen.
constexpr float kTallShift = 44.0f - 14.75f;
// Menus sit this far below their screen's touch priority.
constexpr int kMenuPriorityOffset = 128;
// The native web view is one process-wide view, always addressed by this tag.
constexpr int kWebViewTag = 0;

// The visible area's top-left corner, in design points.
engine::Point visibleTopLeft();
// The visible area's bottom centre.
engine::Point visibleBottomCentre();

// Moves the node up by `by` points.
void raiseBy(engine::Node* node, float by);

// The screen's dim layer (black, alpha 127) at (0, y).
void addDimLayer(CustomerLayer* screen, float y);

// The close button ("ui/common/x.png", pressed "ui/common/x-2.png"), tag 0, anchored at its top-left
// corner on `at`.
engine::MenuItemImage* makeCloseItem(const engine::Point& at, engine::Object* target,
                                     engine::SEL_MenuHandler selector);

// A menu at (0, 0) of the screen holding the items (nulls skipped), at the screen's touch priority
// minus kMenuPriorityOffset.
engine::Menu* addMenu(CustomerLayer* screen, std::initializer_list<engine::MenuItem*> items, int zOrder = 0);

// The framed panel of the help page and the web-page dialog: "ui/reward/reward_bg.jpg" scaled to
// 312 x 312, anchored at its top-left corner at the visible top-left corner + (4, y), and the close
// button at that corner + (closeX, y) in the screen's menu.
void addWebPanel(CustomerLayer* screen, float y, float closeX, engine::Object* target,
                 engine::SEL_MenuHandler selector);

// A vertical table filled from the top, at `position`, its own data source and delegate.
template <typename Screen>
engine::TableView* addTable(Screen* screen, const engine::Size& size, const engine::Point& position);
engine::TableView* addTableWith(CustomerLayer* screen, engine::TableViewDataSource* source,
                                engine::TableViewDelegate* delegate, const engine::Size& size,
                                const engine::Point& position);

// Shows the address with the query text and the time (timeQueryUrl) in the native web view at the
// rectangle (design points, handed on unflipped); scrolling enabled when asked.
void showWebPage(const std::string& address, const char* query, const engine::Rect& rect, bool scrolling);
// The announcement page of the notice and bulletin pages: the placeholder picture
// ("var/info/announcement_body.png" at `bodySize`, anchored at its top-left corner on `bodyTopLeft`)
// under the web view, which shows GameData's announcement address with the query text and the time.
void addAnnouncementPage(CustomerLayer* screen, const engine::Point& bodyTopLeft,
                         const engine::Size& bodySize, const char* query, const engine::Rect& web);
// Closes the native web view.
void closeWebView();

template <typename Screen>
engine::TableView* addTable(Screen* screen, const engine::Size& size, const engine::Point& position) {
    return addTableWith(screen, screen, screen, size, position);
}

}  // namespace page_layout

