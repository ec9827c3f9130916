#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

class Array;
class String;

// Text-keyed map of retained engine objects. Keys iterate in insertion order; setting a key that is
// already present replaces the value and moves the key to the end.
class Dictionary : public Object {
public:
    using Entry = std::pair<std::string, Object*>;
    using const_iterator = std::list<Entry>::const_iterator;

    static Dictionary* create();
    ~Dictionary() override;
    bool init() { return true; }

    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    void setObject(Object* object, const std::string& key);
    // Integer keys are stored as their decimal text.
    void setObject(Object* object, int key) { setObject(object, std::to_string(key)); }

    Object* objectForKey(const std::string& key) const;
    Object* objectForKey(int key) const { return objectForKey(std::to_string(key)); }
    template <typename T>
    T* get(const std::string& key) const {
        return dynamic_cast<T*>(objectForKey(key));
    }
    // The value as text when it is a boxed string; null otherwise.
    const String* stringForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const { return index_.count(key) != 0; }

    bool removeObjectForKey(const std::string& key);
    bool removeObjectForKey(int key) { return removeObjectForKey(std::to_string(key)); }
    void removeAllObjects();

    std::vector<std::string> keys() const;
    // The keys as an autoreleased array of strings, in order.
    Array* allKeys() const;
    // A value drawn with engine::Random; null when empty.
    Object* randomObject() const;

    Dictionary* copy() const;

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
