/*
 * Performs user actions on widgets for tests, by two routes. fireMenuItem calls the item directly
 * and checks visibility and the enabled state itself, while the other actions send real touches
 * through a TouchInjector and leave it to the dispatcher who takes them.
 */
#include "tests/support/WidgetActions.h"

#include "engine/base/Object.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/TouchInjector.h"

namespace testing_support {

namespace {

bool shownWithAncestors(const engine::Node* node) {
    // A single hidden ancestor hides the node. The walk does not check that the topmost parent is
    // the running scene.
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

engine::MenuItem* menuItemByTag(engine::Node* root, int tag) {
    // A node with the right tag that is not a menu item also counts as not found.
    return dynamic_cast<engine::MenuItem*>(findByTag(root, tag));
}

}  // namespace

engine::Point worldCentre(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Point(size.width / 2.0f, size.height / 2.0f));
}

bool fireMenuItem(engine::Node* root, int tag) {
    engine::MenuItem* item = menuItemByTag(root, tag);
    if (!item || !item->isEnabled() || !shownWithAncestors(item)) return false;
    // The handler run by activate may remove the item from its menu, so this reference keeps it
    // alive until the call returns.
    engine::Retained<engine::MenuItem> keep(item);
    item->selected();
    item->unselected();
    item->activate();
    return true;
}

bool tapMenuItem(engine::Node* root, int tag, TouchInjector& touches) {
    engine::MenuItem* item = menuItemByTag(root, tag);
    if (!item) return false;
    // The item may be hidden, disabled or covered, so true means that the tap was sent, not that
    // the item took it.
    touches.tap(worldCentre(item));
    return true;
}

void scrollViewBy(engine::ScrollView* view, const engine::Point& distance, TouchInjector& touches,
                  int moves) {
    const engine::Size& size = view->getViewSize();
    engine::Point from = view->convertToWorldSpace(engine::Point(size.width / 2.0f, size.height / 2.0f));
    touches.drag(from, from + distance, moves);
}

bool commitEditBoxText(engine::EditBox* box, const std::string& text, TouchInjector& touches) {
    touches.tap(worldCentre(box));
    return box->commitText(text);
}

}  // namespace testing_support
