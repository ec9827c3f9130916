/*
 * Stacks windows on the layer that GameView supplies, working out each one's depth and touch
 * priority from the children already there. Windows either go up at once or wait in a queue that
 * tick empties one by one, whenever the layer has no children. Both numbers are read before the
 * window is added, since it would otherwise count itself. Without a window layer nothing is shown.
 */
#include "ui/kit/WindowManager.h"

#include <cstdlib>

#include "ui/kit/CustomerAdView.h"
#include "ui/kit/GameView.h"

namespace {

WindowManager* g_instance = nullptr;
constexpr int kStep = 1000;
constexpr int kPriorityBase = -800000;
constexpr std::size_t kAdFields = 4;

engine::Node* windowLayer() {
    return GameView::getInstance()->getWindowLayer();
}

// An empty field is kept, so "a;;b" gives three fields and an empty text gives one.
std::vector<std::string> splitFields(const std::string& text, char separator) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

}  // namespace

WindowManager* WindowManager::getInstance() {
    if (!g_instance) g_instance = new WindowManager();
    return g_instance;
}

void WindowManager::Destory() {
    delete g_instance;
    g_instance = nullptr;
}

int WindowManager::getChildCount() const {
    engine::Node* layer = windowLayer();
    return layer ? static_cast<int>(layer->getChildrenCount()) : 0;
}

// Starts from the child count and climbs past any window already at or above that. Two windows at
// 1000 and 5000 start z at 3000, and the second lifts it to 6000.
int WindowManager::getCurWindowZOrder() const {
    int z = kStep * getChildCount() + kStep;
    if (engine::Node* layer = windowLayer())
        for (engine::Node* child : layer->getChildren())
            if (dynamic_cast<CustomerLayer*>(child) && child->getZOrder() >= z)
                z = child->getZOrder() + kStep;
    return z;
}

// Mirrors the depth downwards: an empty layer gives -801000, and one window at -801000 gives
// -802000.
int WindowManager::getCurWindowPriority() const {
    int p = -kStep * (getChildCount() + 1) + kPriorityBase;
    if (engine::Node* layer = windowLayer())
        for (engine::Node* child : layer->getChildren())
            if (auto* window = dynamic_cast<CustomerLayer*>(child))
                if (window->getTouchPriority() <= p) p = window->getTouchPriority() - kStep;
    return p;
}

void WindowManager::addWindow(CustomerLayer* layer, bool withPriority) {
    engine::Node* parent = windowLayer();
    if (!layer || !parent) return;
    if (withPriority) {
        layer->setTouchPriority(getCurWindowPriority());
        layer->initSucc();
    }
    parent->addChild(layer, getCurWindowZOrder());
}

void WindowManager::addWindowToSeq(CustomerLayer* layer) {
    if (layer) queue_.emplace_back(layer);
}

void WindowManager::removeAllWindow() {
    queue_.clear();
    if (engine::Node* layer = windowLayer()) layer->removeAllChildrenWithCleanup(true);
}

void WindowManager::tick() {
    engine::Node* parent = windowLayer();
    if (queue_.empty() || !parent || parent->getChildrenCount() != 0) return;
    // Keeps the window alive once the queue drops its reference.
    engine::Retained<CustomerLayer> next = queue_.front();
    queue_.erase(queue_.begin());
    next->setTouchPriority(getCurWindowPriority());
    next->initSucc();
    parent->addChild(next.get(), getCurWindowZOrder());
    next->showWindowAni(false);
}

bool WindowManager::showCustomerAd(const std::string& text) {
    const std::vector<std::string> fields = splitFields(text, ';');
    if (fields.size() != kAdFields || !windowLayer()) return false;
    CustomerAdView* view = CustomerAdView::create(getCurWindowPriority());
    if (!view) return false;
    // False, as the view got its priority in create.
    addWindow(view, false);
    view->showAdView(fields[0], std::atoi(fields[1].c_str()), fields[2], fields[3]);
    return true;
}
