/*
 * Keeps an ordered vector of object pointers and holds one reference for each slot, so an object
 * added twice is retained twice. Adding retains the object before storing it, and removal takes
 * the pointer out of the vector before releasing it, because a release can run a destructor that
 * comes back to this array. Null objects are never stored, and an index out of range is ignored,
 * clamped or answered with null, so callers see no error.
 */
#include "engine/base/Array.h"

#include <algorithm>

#include "engine/base/Random.h"

namespace engine {

Array* Array::create() { return createObject<Array>(); }

Array* Array::createWithCapacity(std::size_t capacity) {
    Array* array = new Array();
    array->initWithCapacity(capacity);
    array->autorelease();
    return array;
}

Array::~Array() { removeAllObjects(); }

bool Array::initWithCapacity(std::size_t capacity) {
    items_.reserve(capacity);
    return true;
}

Object* Array::objectAtIndex(std::size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

Object* Array::randomObject() const {
    if (items_.empty()) return nullptr;
    // The empty case has returned already, so the range passed to below is at least 1.
    return items_[Random::shared().below(static_cast<uint32_t>(items_.size()))];
}

std::size_t Array::indexOfObject(const Object* object) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == object) return i;
    return npos;
}

void Array::addObject(Object* object) {
    if (!object) return;
    object->retain();
    items_.push_back(object);
}

void Array::addObjectsFromArray(const Array* other) {
    if (!other || other == this) {
        if (other == this) {
            // Appending can reallocate items_ and invalidate a loop over it, so a self-append
            // walks a snapshot: [A, B] becomes [A, B, A, B].
            std::vector<Object*> same = items_;
            for (Object* o : same) addObject(o);
        }
        return;
    }
    for (Object* o : other->items_) addObject(o);
}

void Array::insertObject(Object* object, std::size_t index) {
    if (!object) return;
    object->retain();
    if (index > items_.size()) index = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), object);
}

void Array::replaceObjectAtIndex(std::size_t index, Object* object) {
    if (!object || index >= items_.size()) return;
    // Retaining first keeps the object alive when it replaces itself and the array holds the last
    // reference.
    object->retain();
    Object* old = items_[index];
    items_[index] = object;
    old->release();
}

void Array::exchangeObjectAtIndex(std::size_t a, std::size_t b) {
    if (a < items_.size() && b < items_.size()) std::swap(items_[a], items_[b]);
}

bool Array::removeObject(Object* object) {
    std::size_t index = indexOfObject(object);
    if (index == npos) return false;
    removeObjectAtIndex(index);
    return true;
}

void Array::removeObjectAtIndex(std::size_t index) {
    if (index >= items_.size()) return;
    Object* old = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    old->release();
}

void Array::removeLastObject() {
    if (!items_.empty()) removeObjectAtIndex(items_.size() - 1);
}

void Array::removeAllObjects() {
    // Releasing may destroy objects whose destructors touch this array: detach first.
    std::vector<Object*> old;
    old.swap(items_);
    for (Object* o : old) o->release();
}

Array* Array::copy() const {
    Array* array = createWithCapacity(items_.size());
    for (Object* o : items_) array->addObject(o);
    return array;
}

void Array::sort(const std::function<bool(Object*, Object*)>& less) {
    // Sorting only moves pointers between slots, so no reference count changes.
    std::stable_sort(items_.begin(), items_.end(), less);
}

}  // namespace engine
