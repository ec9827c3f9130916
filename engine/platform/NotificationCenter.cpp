/*
 * Keeps a list of observers for each notification name and calls them in order when that name is
 * posted. Registrations are shared records with a removed flag: removal sets the flag and takes
 * the record out of its list, while a post walks its own copy of the list and checks the flag
 * before each call. That lets observers add or remove others, or themselves, in the middle of a
 * post. A list that becomes empty is dropped from the map.
 */
#include "engine/platform/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::getInstance() {
    static NotificationCenter instance;
    return instance;
}

void NotificationCenter::resetInstance() {
    getInstance().clear();
}

void NotificationCenter::clear() {
    // A post under way still holds these records in its copy, so clearing the map alone would not
    // stop it from calling them.
    for (auto& entry : observers_)
        for (auto& observer : entry.second) observer->removed = true;
    observers_.clear();
}

void NotificationCenter::addObserver(Object* target, SEL_CallFuncO selector, const std::string& name,
                                     Object* object) {
    if (!target || !selector) return;
    // Only target and name are compared, so a second add with another selector or object filter is
    // dropped too.
    if (hasObserver(target, name)) return;
    observers_[name].push_back(std::make_shared<Observer>(Observer{target, selector, object}));
}

void NotificationCenter::removeObserver(Object* target, const std::string& name) {
    auto found = observers_.find(name);
    if (found == observers_.end()) return;
    List& list = found->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->target == target) {
            (*it)->removed = true;
            list.erase(it);
            // One match is enough, since addObserver admits a target once per name; the erase has
            // also invalidated the iterator.
            break;
        }
    }
    if (list.empty()) observers_.erase(found);
}

int NotificationCenter::removeAllObservers(Object* target) {
    int removed = 0;
    for (auto it = observers_.begin(); it != observers_.end();) {
        List& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::shared_ptr<Observer>& observer) {
                                      if (observer->target != target) return false;
                                      observer->removed = true;
                                      ++removed;
                                      return true;
                                  }),
                   list.end());
        it = list.empty() ? observers_.erase(it) : std::next(it);
    }
    return removed;
}

void NotificationCenter::postNotification(const std::string& name, Object* object) {
    if (!checkMainThread("postNotification")) return;
    // Runs before the lookup, so observers the listener adds or removes already count for this
    // post.
    if (postListener_) postListener_(name, object);
    auto found = observers_.find(name);
    if (found == observers_.end()) return;
    // The list may change under the calls; the copy fixes who may hear this post, the flag who still may.
    List snapshot = found->second;
    Retained<Object> keepObject(object);
    for (const auto& observer : snapshot) {
        if (observer->removed) continue;
        // A null filter hears every post of the name; a set filter also skips posts with a null
        // object.
        if (observer->object && observer->object != object) continue;
        // The target may drop its last outside reference during its own call.
        Retained<Object> keepTarget(observer->target);
        (observer->target->*(observer->selector))(object);
    }
}

bool NotificationCenter::hasObserver(const Object* target, const std::string& name) const {
    auto found = observers_.find(name);
    if (found == observers_.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const std::shared_ptr<Observer>& observer) { return observer->target == target; });
}

std::size_t NotificationCenter::observerCount() const {
    std::size_t count = 0;
    for (const auto& entry : observers_) count += entry.second.size();
    return count;
}

}  // namespace engine
