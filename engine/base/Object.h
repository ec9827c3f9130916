#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace engine {

// Reference-counted base of every engine object. A new object has count 1 and belongs to whoever
// made it; `create` functions hand that reference to the frame's autorelease pool instead.
class Object {
public:
    Object();
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void retain();
    void release();
    // Hands one reference to the main thread's pool, which releases it when the frame ends.
    Object* autorelease();

    unsigned int retainCount() const { return referenceCount_; }
    unsigned int getReferenceCount() const { return referenceCount_; }

    // Number of engine objects alive right now; tests use it to find leaks and double frees.
    static long liveObjectCount();

private:
    unsigned int referenceCount_ = 1;
};

// The one pool: main thread only, drained at the end of every frame (or on demand in tests).
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Object* object);
    // Releases every pooled reference, including those added while draining.
    void drain();
    std::size_t size() const;
    bool contains(const Object* object) const;

private:
    AutoreleasePool() = default;
    struct Impl;
    Impl& impl() const;
};

// The main thread is the one that first calls markMainThread (the director or the test fixture).
void markMainThread();
bool isMainThread();
// Logs and returns false when called off the main thread (asserts in debug builds).
bool checkMainThread(const char* what);

// Builds, initialises through `initialiser` (a member such as &Sprite::initWithTexture, or any
// callable taking the new object first) and autoreleases; null, and the object gone, when it fails.
template <typename T, typename Init, typename... Args>
T* createObjectWith(Init&& initialiser, Args&&... args) {
    T* object = new T();
    if (std::invoke(std::forward<Init>(initialiser), object, std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Builds, initialises through init(args...) and autoreleases; null when init fails.
template <typename T, typename... Args>
T* createObject(Args&&... args) {
    return createObjectWith<T>(
        [](T* object, auto&&... forwarded) {
            return object->init(std::forward<decltype(forwarded)>(forwarded)...);
        },
        std::forward<Args>(args)...);
}

// Owning handle for engine objects held in C++ containers: retains on copy, releases on drop.
template <typename T>
class Retained {
public:
    Retained() = default;
    Retained(T* object) : object_(object) {  // NOLINT: implicit by design, like a raw pointer
        if (object_) object_->retain();
    }
    Retained(const Retained& other) : Retained(other.object_) {}
    Retained(Retained&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~Retained() {
        if (object_) object_->release();
    }
    Retained& operator=(Retained other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    void reset(T* object = nullptr) { *this = Retained(object); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const T* other) const { return object_ == other; }
    bool operator!=(const T* other) const { return object_ != other; }

private:
    T* object_ = nullptr;
};

}  // namespace engine

// Declares `static T* create()` the way every engine class does.
#define ENGINE_CREATE_FUNC(T)      \
    static T* create() {           \
        T* object = new T();       \
        if (object->init()) {      \
            object->autorelease(); \
            return object;         \
        }                          \
        delete object;             \
        return nullptr;            \
    }
