#pragma once

#include "engine/base/Object.h"
#include "engine/core/DelegateList.h"

namespace engine {

// A receiver of the device keys (the back key and the menu key).
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

// Calls every keypad delegate, in registration order, with the same lifetime rules as touches:
// engine objects are retained while registered and during their call, a delegate removed during a
// dispatch is not called afterwards, and one added during it is first called by the next key.
class KeypadDispatcher : public Object {
public:
    KeypadDispatcher();
    ~KeypadDispatcher() override;
    bool init() { return true; }

    // Registering a delegate twice is ignored.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool hasDelegate(KeypadDelegate* delegate) const { return delegates_.find(delegate) != nullptr; }
    std::size_t delegateCount() const { return delegates_.count(); }

    // True when some delegate was called.
    bool dispatchBackClicked();
    bool dispatchMenuClicked();

private:
    struct None {};
    bool dispatch(void (KeypadDelegate::*key)());

    DelegateList<KeypadDelegate, None> delegates_;
};

}  // namespace engine
