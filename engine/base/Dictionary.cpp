/*
 * Pairs a list of entries, which keeps the order and owns one reference per value, with a hash
 * index from key to list position. Each change has to update both; the stored list iterators stay
 * valid while other entries come and go. Values are released last, once list and index agree
 * again, because a release can run a destructor that uses this dictionary.
 */
#include "engine/base/Dictionary.h"

#include <iterator>

#include "engine/base/Array.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"

namespace engine {

Dictionary* Dictionary::create() { return createObject<Dictionary>(); }

Dictionary::~Dictionary() { removeAllObjects(); }

void Dictionary::setObject(Object* object, const std::string& key) {
    if (!object) return;
    // Retained before the old value is let go, so setting the same object again under its key
    // cannot destroy it.
    object->retain();
    auto found = index_.find(key);
    if (found != index_.end()) {
        Object* old = found->second->second;
        entries_.erase(found->second);
        index_.erase(found);
        // Erasing and appending again is what moves a replaced key to the end: setting a in a, b,
        // c gives b, c, a.
        entries_.emplace_back(key, object);
        index_[key] = std::prev(entries_.end());
        old->release();
        return;
    }
    entries_.emplace_back(key, object);
    index_[key] = std::prev(entries_.end());
}

Object* Dictionary::objectForKey(const std::string& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : found->second->second;
}

const String* Dictionary::stringForKey(const std::string& key) const {
    return dynamic_cast<const String*>(objectForKey(key));
}

bool Dictionary::removeObjectForKey(const std::string& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return false;
    Object* old = found->second->second;
    entries_.erase(found->second);
    index_.erase(found);
    old->release();
    return true;
}

void Dictionary::removeAllObjects() {
    std::list<Entry> old;
    old.swap(entries_);
    // After the swap the index still points into old, so it is cleared before a release can
    // trigger a lookup.
    index_.clear();
    for (auto& entry : old) entry.second->release();
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.first);
    return out;
}

Array* Dictionary::allKeys() const {
    Array* array = Array::createWithCapacity(entries_.size());
    for (const auto& entry : entries_) array->addObject(String::create(entry.first));
    return array;
}

Object* Dictionary::randomObject() const {
    if (entries_.empty()) return nullptr;
    auto it = entries_.begin();
    // A list has no random access, so this walks up to count() - 1 nodes.
    std::advance(it, Random::shared().below(static_cast<uint32_t>(entries_.size())));
    return it->second;
}

Dictionary* Dictionary::copy() const {
    Dictionary* dict = create();
    // Inserting in list order gives the copy the same key order; the values are shared, each with
    // one more reference.
    for (const auto& entry : entries_) dict->setObject(entry.second, entry.first);
    return dict;
}

}  // namespace engine
