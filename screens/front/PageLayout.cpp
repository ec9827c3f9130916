/*
 * Gives screens ready-made pieces: visible-area corners, a dim layer, a close button, a menu, a
 * framed panel, a table and a native web page. The functions keep no state of their own; nodes are
 * added to the screen passed in, which then holds them. The web page is different: it belongs to
 * the shared OrnWebview, not to the screen, so a screen that shows one has to call closeWebView
 * itself.
 */
#include "screens/front/PageLayout.h"

#include "app/GameData.h"
#include "engine/base/Array.h"
#include "engine/core/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/TableView.h"
#include "platform/OrnWebview.h"
#include "screens/front/TimeQueryUrl.h"
#include "ui/kit/NodeFit.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/kit/QFImageSprite.h"

namespace page_layout {

namespace {
constexpr const char* kCloseNormal = "ui/common/x.png";
constexpr const char* kClosePressed = "ui/common/x-2.png";
constexpr int kCloseTag = 0;
constexpr const char* kWebPanel = "ui/reward/reward_bg.jpg";
constexpr float kWebPanelX = 4;
constexpr float kWebPanelSide = 312;
constexpr const char* kAnnouncementBody = "var/info/announcement_body.png";
}  // namespace

engine::Point visibleTopLeft() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Point origin = director->getVisibleOrigin();
    // The y axis points up, so the top edge is the origin plus the height: origin y 0 and height
    // 480 give 480.
    return engine::Point(origin.x, origin.y + director->getVisibleSize().height);
}

engine::Point visibleBottomCentre() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Point origin = director->getVisibleOrigin();
    return engine::Point(origin.x + director->getVisibleSize().width / 2, origin.y);
}

void raiseBy(engine::Node* node, float by) {
    node->setPosition(node->getPositionX(), node->getPositionY() + by);
}

void addDimLayer(CustomerLayer* screen, float y) {
    screen->showBgColorLayer(0);
    // The dim layer is asked for only after showBgColorLayer, and moving it is skipped if there is
    // none.
    if (engine::Node* dim = screen->getDimLayer()) dim->setPosition(0, y);
}

engine::MenuItemImage* makeCloseItem(const engine::Point& at, engine::Object* target,
                                     engine::SEL_MenuHandler selector) {
    engine::MenuItemImage* item =
        engine::MenuItemImage::create(kCloseNormal, kClosePressed, target, selector);
    item->setAnchorPoint(engine::Point(0, 1));
    item->setPosition(at);
    item->setTag(kCloseTag);
    return item;
}

engine::Menu* addMenu(CustomerLayer* screen, std::initializer_list<engine::MenuItem*> items, int zOrder) {
    engine::Menu* menu = engine::Menu::create();
    for (engine::MenuItem* item : items)
        if (item) menu->addChild(item);
    menu->setPosition(0, 0);
    screen->addChild(menu, zOrder);
    // Worked out from the screen's priority at this moment, so that has to be set first: a screen
    // at -100 gets a menu at -228.
    menu->setTouchPriority(screen->getTouchPriority() - kMenuPriorityOffset);
    return menu;
}

void addWebPanel(CustomerLayer* screen, float y, float closeX, engine::Object* target,
                 engine::SEL_MenuHandler selector) {
    const engine::Point corner = visibleTopLeft();
    // A missing picture costs only the frame; the close button below is still added. With the
    // corner at (0, 480) and y -60 the panel's top-left is (4, 420), and its 312 points end at x
    // 316, leaving 4 on each side of a 320-point width.
    if (engine::Sprite* panel = engine::Sprite::create(kWebPanel)) {
        panel->setAnchorPoint(engine::Point(0, 1));
        panel->setPosition(corner.x + kWebPanelX, corner.y + y);
        scaleNodeToSize(panel, kWebPanelSide, kWebPanelSide);
        screen->addChild(panel);
    }
    addMenu(screen, {makeCloseItem(engine::Point(corner.x + closeX, corner.y + y), target, selector)});
}

engine::TableView* addTableWith(CustomerLayer* screen, engine::TableViewDataSource* source,
                                engine::TableViewDelegate* delegate, const engine::Size& size,
                                const engine::Point& position) {
    engine::TableView* table = engine::TableView::create(source, size);
    table->setDirection(engine::ScrollViewDirection::Vertical);
    table->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    table->setPosition(position);
    table->setDelegate(delegate);
    screen->addChild(table);
    // Comes last, with the delegate and parent in place. The data source can be asked for rows
    // before the caller has received the table pointer, so its data must be ready beforehand.
    table->reloadData();
    return table;
}

void showWebPage(const std::string& address, const char* query, const engine::Rect& rect, bool scrolling) {
    OrnWebview* web = OrnWebview::getInstance();
    web->showWebView(timeQueryUrl(address, query), rect.origin.x, rect.origin.y, rect.size.width,
                     rect.size.height, kWebViewTag);
    // Scrolling is only ever switched on here; passing false leaves the shared view's setting as
    // it is.
    if (scrolling) web->setScrollEabled(true);
}

void addAnnouncementPage(CustomerLayer* screen, const engine::Point& bodyTopLeft,
                         const engine::Size& bodySize, const char* query, const engine::Rect& web) {
    if (QFImageSprite* body = QFImageSprite::create(kAnnouncementBody, bodySize.width, bodySize.height)) {
        body->setAnchorPoint(engine::Point(0, 1));
        body->setPosition(bodyTopLeft);
        screen->addChild(body);
    }
    showWebPage(GameData::getInstance()->announcementPage, query, web, false);
}

void closeWebView() {
    // Uses the same tag as showWebPage, so it closes whichever page was shown last.
    OrnWebview::getInstance()->removeWebView(kWebViewTag);
}

}  // namespace page_layout
