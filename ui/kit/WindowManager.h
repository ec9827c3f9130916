#pragma once

#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "ui/kit/CustomerLayer.h"

// The older root view's windows on GameView's window layer: each new window above the others and
// below their priorities, and a queue of windows shown one at a time.
class WindowManager {
public:
    static WindowManager* getInstance();
    static void Destory();

    // With priority: the window's touch priority from getCurWindowPriority and initSucc; then it goes
    // on the window layer at getCurWindowZOrder.
    void addWindow(CustomerLayer* layer, bool withPriority);
    // Shown by tick once the window layer is empty.
    void addWindowToSeq(CustomerLayer* layer);
    // Empties the queue and the window layer.
    void removeAllWindow();
    int getChildCount() const;
    int getCurWindowZOrder() const;
    int getCurWindowPriority() const;
    void tick();
    // "name;number;image address;extra": an advertisement window; false unless exactly four fields.
    bool showCustomerAd(const std::string& text);

    std::size_t queuedCount() const { return queue_.size(); }

private:
    WindowManager() = default;
    std::vector<engine::Retained<CustomerLayer>> queue_;
};
