/*
 * Implements reference counting, where the last release deletes the object, and a pool that puts
 * off one release until drain. The counts are plain integers, so retain and release on one object
 * must not run on two threads at once. The pool has no lock either and relies on the main-thread
 * check in autorelease. Until markMainThread has run, every thread passes that check.
 */
#include "engine/base/Object.h"

#include <atomic>
#include <cassert>
#include <thread>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<long> g_liveObjects{0};
std::atomic<bool> g_mainThreadKnown{false};
std::thread::id g_mainThread;
}  // namespace

Object::Object() { ++g_liveObjects; }

Object::~Object() { --g_liveObjects; }

long Object::liveObjectCount() { return g_liveObjects.load(); }

void Object::retain() {
    assert(referenceCount_ > 0 && "retain of a destroyed object");
    ++referenceCount_;
}

void Object::release() {
    assert(referenceCount_ > 0 && "release of a destroyed object");
    if (--referenceCount_ == 0) delete this;
}

Object* Object::autorelease() {
    // Where asserts are off, a refused object is returned without being pooled, so its reference
    // still belongs to the caller.
    if (!checkMainThread("autorelease")) return this;
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

struct AutoreleasePool::Impl {
    std::vector<Object*> objects;
};

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

AutoreleasePool::Impl& AutoreleasePool::impl() const {
    static Impl impl;
    return impl;
}

void AutoreleasePool::addObject(Object* object) { impl().objects.push_back(object); }

void AutoreleasePool::drain() {
    // Destructors may autorelease more objects; those are drained in the same call.
    while (!impl().objects.empty()) {
        std::vector<Object*> batch;
        // Taking the batch out first lets destructors add to the pool without disturbing the loop
        // below. An object pooled twice is released twice.
        batch.swap(impl().objects);
        for (Object* object : batch) object->release();
    }
}

std::size_t AutoreleasePool::size() const { return impl().objects.size(); }

bool AutoreleasePool::contains(const Object* object) const {
    for (const Object* pooled : impl().objects)
        if (pooled == object) return true;
    return false;
}

void markMainThread() {
    // The id is written before the atomic flag, so a thread that sees the flag set also sees the
    // id.
    g_mainThread = std::this_thread::get_id();
    g_mainThreadKnown = true;
}

bool isMainThread() { return !g_mainThreadKnown || std::this_thread::get_id() == g_mainThread; }

bool checkMainThread(const char* what) {
    if (isMainThread()) return true;
    log(LogLevel::Error, "%s refused off the main thread", what);
#ifndef NDEBUG
    assert(false && "engine object touched off the main thread");
#endif
    return false;
}

}  // namespace engine
