/*
 * Passes a device key to the registered delegates through one shared loop, the two public entry
 * points differing only in the member function they hand to it.
 */
#include "engine/core/KeypadDispatcher.h"

namespace engine {

KeypadDispatcher::KeypadDispatcher() = default;

KeypadDispatcher::~KeypadDispatcher() {
    delegates_.clear();
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    delegates_.add(delegate, 0, None{});
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    delegates_.remove(delegate);
}

void KeypadDispatcher::removeAllDelegates() {
    delegates_.removeAll();
}

bool KeypadDispatcher::dispatchBackClicked() {
    return dispatch(&KeypadDelegate::keyBackClicked);
}

bool KeypadDispatcher::dispatchMenuClicked() {
    return dispatch(&KeypadDelegate::keyMenuClicked);
}

bool KeypadDispatcher::dispatch(void (KeypadDelegate::*key)()) {
    // A callback may drop the last outside reference to this dispatcher; without this one the
    // unlock after the loop would touch a destroyed object.
    Retained<KeypadDispatcher> self(this);
    bool called = false;
    delegates_.lock();
    const auto& items = delegates_.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto& item = *items[i];
        if (item.removed) continue;
        // Keeps the holder's object alive until its callback returns, even if that callback
        // removes the delegate.
        Retained<Object> keep = item.holder;
        (item.delegate->*key)();
        called = true;
    }
    delegates_.unlock();
    return called;
}

}  // namespace engine
