#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Selectors.h"

namespace engine {

// String-named notifications. Observers are not retained (owners remove theirs, typically in their
// destructors), but each one is retained for the length of its own call, and the posted object for
// the whole post.
//
// During a post: an observer removed by an earlier one is not called; one added is not called by that
// post (it hears the next one). Main thread only; posting from another thread is refused with a log.
class NotificationCenter {
public:
    static NotificationCenter& getInstance();
    // Forgets every observer (tests).
    static void resetInstance();

    // `object`, when not null, limits the observer to posts of that same object. Adding the same
    // target for the same name twice keeps the first registration.
    void addObserver(Object* target, SEL_CallFuncO selector, const std::string& name,
                     Object* object = nullptr);
    void removeObserver(Object* target, const std::string& name);
    // Every name the target observes; returns how many registrations went.
    int removeAllObservers(Object* target);

    // Calls the observers of `name` in the order they were added, each with `object`.
    void postNotification(const std::string& name, Object* object = nullptr);

    // Hears every post on the main thread, with or without observers, before they are called (a
    // recorder's tap; one at a time, null removes it). Kept by resetInstance.
    using PostListener = std::function<void(const std::string& name, Object* object)>;
    void setPostListener(PostListener listener) { postListener_ = std::move(listener); }

    bool hasObserver(const Object* target, const std::string& name) const;
    std::size_t observerCount() const;

private:
    struct Observer {
        Object* target;
        SEL_CallFuncO selector;
        Object* object;
        bool removed = false;
    };
    using List = std::vector<std::shared_ptr<Observer>>;

    NotificationCenter() = default;
    void clear();

    std::unordered_map<std::string, List> observers_;
    PostListener postListener_;
};

}  // namespace engine
