#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/Node.h"

namespace testing_support {

// Finds nodes below `root` (root itself excluded), depth first in child order.
engine::Node* findByTag(engine::Node* root, int tag);
// Follows the tags one level at a time: {3, 7} is the child tagged 7 of root's child tagged 3.
engine::Node* findByTagPath(engine::Node* root, std::initializer_list<int> tags);

template <typename T>
void collectByType(engine::Node* root, std::vector<T*>& out) {
    if (!root) return;
    for (engine::Node* child : root->getChildren()) {
        if (T* typed = dynamic_cast<T*>(child)) out.push_back(typed);
        collectByType(child, out);
    }
}

template <typename T>
std::vector<T*> findAllByType(engine::Node* root) {
    std::vector<T*> out;
    collectByType(root, out);
    return out;
}

template <typename T>
T* findByType(engine::Node* root) {
    if (!root) return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (T* typed = dynamic_cast<T*>(child)) return typed;
        if (T* below = findByType<T>(child)) return below;
    }
    return nullptr;
}

}  // namespace testing_support
