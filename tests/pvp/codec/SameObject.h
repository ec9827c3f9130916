#pragma once

#include <memory>
#include <tuple>
#include <typeinfo>

#include "pvp/model/Model.h"

// Deep comparison of two message objects through their field tables: same class, and every
// field equal (lists by content, a null list differing from an empty one; objects deeply).
namespace same_object {

bool same(const model::GameObject* a, const model::GameObject* b);

inline bool sameValue(int a, int b) {
    return a == b;
}
inline bool sameValue(float a, float b) {
    return a == b;
}
inline bool sameValue(const std::string& a, const std::string& b) {
    return a == b;
}
inline bool sameValue(const model::IntList& a, const model::IntList& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}
template <class X>
bool sameValue(const std::shared_ptr<X>& a, const std::shared_ptr<X>& b) {
    return same(a.get(), b.get());
}

template <class X>
bool sameFields(const X& a, const X& b) {
    return std::apply([&](const auto&... f) { return (sameValue((a.*f.get)(), (b.*f.get)()) && ...); },
                      model::Schema<X>::fields);
}

template <class... X>
bool sameAsMessage(const model::GameObject& a, const model::GameObject& b, model::TypeList<X...>) {
    auto check = [&](const auto* x, const auto* y) { return x != nullptr && sameFields(*x, *y); };
    return (check(dynamic_cast<const X*>(&a), dynamic_cast<const X*>(&b)) || ...);
}

inline bool same(const model::GameObject* a, const model::GameObject* b) {
    if (!a || !b) return !a && !b;
    if (typeid(*a) != typeid(*b) || a->getGid() != b->getGid()) return false;
    if (typeid(*a) == typeid(model::GameObject)) return true;
    return sameAsMessage(*a, *b, model::MessageClasses{});
}

}  // namespace same_object
