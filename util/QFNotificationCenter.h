#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "util/any.h"

// Typed notifications, one centre per owner (the downloader, the PvP client, particle sequences).
// Observers are function objects of (int index, Args...) kept in an `any`; a post reaches only the
// observers whose function type is exactly that of its arguments. Main thread only.
//
//   center.addObserver<std::string>("DONE", [](int index, std::string path) { ... });
//   center.postNotification("DONE", std::string("a.png"));
class QFNotificationCenter {
public:
    // Appends the observer to the name's list; its index is its place in that list.
    template <typename... Args, typename F>
    int addObserver(const std::string& name, F&& observer) {
        std::vector<any>& list = observers_[name];
        list.emplace_back(std::function<void(int, Args...)>(std::forward<F>(observer)));
        return static_cast<int>(list.size()) - 1;
    }

    // The argument types are those of the values given (after decay) unless spelled out. Observers
    // added or removed by a called observer take effect from the next post.
    template <typename... Args>
    void postNotification(const std::string& name, Args... args) {
        using Observer = std::function<void(int, Args...)>;
        const auto found = observers_.find(name);
        if (found == observers_.end()) return;
        std::vector<std::pair<int, Observer>> snapshot;
        const std::vector<any>& list = found->second;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (const Observer* observer = any_cast<Observer>(&list[i])) {
                snapshot.emplace_back(static_cast<int>(i), *observer);
            }
        }
        for (auto& [index, observer] : snapshot) {
            if (observer) observer(index, args...);
        }
    }

    // Drops the name with its whole list.
    void removeObserver(const std::string& name) { observers_.erase(name); }

    // -1 empties the list and keeps the name; an index outside the list changes nothing; otherwise the
    // observer goes and every later one moves down one place.
    void removeObserver(const std::string& name, int index) {
        const auto found = observers_.find(name);
        if (found == observers_.end()) return;
        std::vector<any>& list = found->second;
        if (index == -1) {
            list.clear();
        } else if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
            list.erase(list.begin() + index);
        }
    }

    bool hasList(const std::string& name) const { return observers_.count(name) != 0; }
    std::size_t observerCount(const std::string& name) const {
        const auto found = observers_.find(name);
        return found == observers_.end() ? 0 : found->second.size();
    }

private:
    std::map<std::string, std::vector<any>> observers_;
};
