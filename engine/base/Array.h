#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

// Ordered list of retained engine objects.
class Array : public Object {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    static Array* create();
    static Array* createWithCapacity(std::size_t capacity);
    ~Array() override;

    bool init() { return true; }
    bool initWithCapacity(std::size_t capacity);

    std::size_t count() const { return items_.size(); }
    std::size_t capacity() const { return items_.capacity(); }
    bool empty() const { return items_.empty(); }

    Object* objectAtIndex(std::size_t index) const;  // null when out of range
    Object* lastObject() const { return items_.empty() ? nullptr : items_.back(); }
    Object* randomObject() const;  // from engine::Random; null when empty
    std::size_t indexOfObject(const Object* object) const;
    bool containsObject(const Object* object) const { return indexOfObject(object) != npos; }

    void addObject(Object* object);
    void addObjectsFromArray(const Array* other);
    void insertObject(Object* object, std::size_t index);  // clamped to the end
    void replaceObjectAtIndex(std::size_t index, Object* object);
    void exchangeObjectAtIndex(std::size_t a, std::size_t b);
    // Removes the first occurrence; false when absent.
    bool removeObject(Object* object);
    void removeObjectAtIndex(std::size_t index);
    void removeLastObject();
    void removeAllObjects();

    // A new autoreleased array holding the same objects.
    Array* copy() const;

    // Stable: equal elements keep their order. `less(a, b)` is true when a goes first.
    void sort(const std::function<bool(Object*, Object*)>& less);

    template <typename T>
    T* at(std::size_t index) const {
        return dynamic_cast<T*>(objectAtIndex(index));
    }

    using const_iterator = std::vector<Object*>::const_iterator;
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const std::vector<Object*>& data() const { return items_; }

private:
    std::vector<Object*> items_;
};

}  // namespace engine
