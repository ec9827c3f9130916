#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

// The registry behind the touch and keypad dispatchers: delegates ordered by priority, equal
// priorities in registration order.
//
// A delegate that is an engine object is retained while registered (and the dispatchers keep it
// alive during each call). While a pass is under way (`lock`), the list does not change shape:
// a removed delegate is only marked, so it is skipped at once but freed after the pass; additions
// and priority changes wait for the end of the pass.
template <typename Delegate, typename Extra>
class DelegateList {
public:
    struct Item {
        Delegate* delegate = nullptr;
        Retained<Object> holder;
        int priority = 0;
        Extra extra{};
        bool removed = false;
        bool moving = false;  // a priority change waits for the end of the pass
        int newPriority = 0;
    };

    // False when the delegate is already registered.
    bool add(Delegate* delegate, int priority, Extra extra) {
        if (!delegate || find(delegate)) return false;
        auto item = std::make_unique<Item>();
        item->delegate = delegate;
        item->holder = dynamic_cast<Object*>(delegate);
        item->priority = priority;
        item->extra = std::move(extra);
        if (locks_ > 0)
            pending_.push_back(std::move(item));
        else
            insert(std::move(item));
        return true;
    }

    void remove(Delegate* delegate) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if ((*it)->delegate == delegate) {
                pending_.erase(it);
                return;
            }
        }
        for (auto& item : items_) {
            if (item->delegate == delegate && !item->removed) {
                item->removed = true;
                break;
            }
        }
        applyIfIdle();
    }

    void removeAll() {
        pending_.clear();
        for (auto& item : items_) item->removed = true;
        applyIfIdle();
    }

    // A priority change counts as a new registration among equal priorities.
    void setPriority(Delegate* delegate, int priority) {
        Item* item = find(delegate);
        if (!item) return;
        auto at = std::find_if(items_.begin(), items_.end(),
                               [item](const std::unique_ptr<Item>& other) { return other.get() == item; });
        if (locks_ == 0 && at != items_.end()) {
            // Idle (nothing pending or marked): move just this one; screens rebase hundreds at a time.
            std::unique_ptr<Item> taken = std::move(*at);
            items_.erase(at);
            taken->priority = priority;
            insert(std::move(taken));
            return;
        }
        item->moving = true;
        item->newPriority = priority;
        applyIfIdle();
    }

    // The registration as it will stand after the current pass; null when not registered.
    Item* find(Delegate* delegate) const {
        for (const auto& item : pending_)
            if (item->delegate == delegate) return item.get();
        for (const auto& item : items_)
            if (item->delegate == delegate && !item->removed) return item.get();
        return nullptr;
    }

    std::size_t count() const {
        std::size_t n = pending_.size();
        for (const auto& item : items_)
            if (!item->removed) ++n;
        return n;
    }

    // Passes walk items() by index between lock and unlock; the vector keeps its shape meanwhile.
    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }
    void lock() { ++locks_; }
    void unlock() {
        --locks_;
        applyIfIdle();
    }
    bool locked() const { return locks_ > 0; }

    // Drops everything without calling anyone (the owner is being destroyed).
    void clear() {
        std::vector<std::unique_ptr<Item>> items;
        items.swap(items_);
        pending_.clear();
    }

private:
    void insert(std::unique_ptr<Item> item) {
        auto at = std::upper_bound(
            items_.begin(), items_.end(), item->priority,
            [](int priority, const std::unique_ptr<Item>& other) { return priority < other->priority; });
        items_.insert(at, std::move(item));
    }

    void applyIfIdle() {
        if (locks_ > 0) return;
        std::vector<std::unique_ptr<Item>> keep, moved;
        std::vector<std::unique_ptr<Item>> dropped;  // released last: a delegate may be freed
        for (auto& item : items_) {
            if (item->removed)
                dropped.push_back(std::move(item));
            else if (item->moving)
                moved.push_back(std::move(item));
            else
                keep.push_back(std::move(item));
        }
        items_.swap(keep);
        for (auto& item : moved) {
            item->moving = false;
            item->priority = item->newPriority;
            insert(std::move(item));
        }
        std::vector<std::unique_ptr<Item>> pending;
        pending.swap(pending_);
        for (auto& item : pending) {
            if (item->moving) item->priority = item->newPriority;
            item->moving = false;
            insert(std::move(item));
        }
    }

    std::vector<std::unique_ptr<Item>> items_;
    std::vector<std::unique_ptr<Item>> pending_;
    int locks_ = 0;
};

}  // namespace engine
