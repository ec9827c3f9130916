#include "tests/support/SceneQuery.h"

namespace testing_support {

engine::Node* findByTag(engine::Node* root, int tag) {
    if (!root) return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (child->getTag() == tag) return child;
        if (engine::Node* below = findByTag(child, tag)) return below;
    }
    return nullptr;
}

engine::Node* findByTagPath(engine::Node* root, std::initializer_list<int> tags) {
    engine::Node* node = root;
    for (int tag : tags) {
        if (!node) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

}  // namespace testing_support
