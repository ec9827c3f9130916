#pragma once

#include <memory>
#include <string>

#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
class GameError;
}  // namespace orn

// The request-callback interface of the gateway.
class cppCallback : public engine::Object {
public:
    cppCallback() : liveness_(std::make_shared<char>(0)) {}

    virtual void callWithPayload(orn::OrnASObject* payload, std::string action) const = 0;
    virtual void callWithError(orn::GameError* error, std::string action) const = 0;
    virtual void callWithString(std::string text) const = 0;
    virtual void voidCallback() = 0;
    virtual void setInvalid() {}
    virtual bool isValid() { return true; }

    // Expires when the callback is invalidated or destroyed. The gateway keeps a copy beside the plain
    // pointer it parks, so it never calls through the pointer of a callback that has gone.
    std::weak_ptr<void> livenessToken() const { return liveness_; }

    bool valid = true;

protected:
    void expire() { liveness_.reset(); }

private:
    std::shared_ptr<void> liveness_;
};

// Binds a callback to member functions of its owner. Owners embed two of these (success and failure)
// and call setInvalid() on both in their destructors.
template <typename T>
class callback_proxy : public cppCallback {
public:
    using PayloadHandler = void (T::*)(orn::OrnASObject*, std::string);
    using ErrorHandler = void (T::*)(orn::GameError*, std::string);
    using StringHandler = void (T::*)(std::string);
    using VoidHandler = void (T::*)();

    callback_proxy() = default;
    callback_proxy(T* owner, PayloadHandler handler) : target(owner), payloadHandler(handler) {}
    callback_proxy(T* owner, ErrorHandler handler) : target(owner), errorHandler(handler) {}
    ~callback_proxy() override { expire(); }

    void callWithPayload(orn::OrnASObject* payload, std::string action) const override {
        if (target && payloadHandler) (target->*payloadHandler)(payload, std::move(action));
    }
    void callWithError(orn::GameError* error, std::string action) const override {
        if (target && errorHandler) (target->*errorHandler)(error, std::move(action));
    }
    void callWithString(std::string text) const override {
        if (target && stringHandler) (target->*stringHandler)(std::move(text));
    }
    void voidCallback() override {
        if (target && voidHandler) (target->*voidHandler)();
    }
    void setInvalid() override {
        valid = false;
        expire();
    }
    bool isValid() override { return valid; }

    T* target = nullptr;
    PayloadHandler payloadHandler = nullptr;
    ErrorHandler errorHandler = nullptr;
    StringHandler stringHandler = nullptr;
    VoidHandler voidHandler = nullptr;
};
