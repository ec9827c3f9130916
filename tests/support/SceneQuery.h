#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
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

// What a label shows, whatever its kind (TrueType, bitmap font or character map).
struct LabelReading {
    std::string text;
    engine::Color3B color;
    uint8_t opacity = 255;
    engine::Size size;     // content size, points
    float fontSize = 0;    // TrueType only
    std::string fontName;  // TrueType only; the .fnt or sheet file is not kept by the others
    bool visible = true;   // the label and every ancestor
};
// Nothing when the node is not a label.
std::optional<LabelReading> readLabel(engine::Node* node);
// Texts of every label below `root`, depth first in child order.
std::vector<std::string> labelTexts(engine::Node* root);
// The first label below `root` showing exactly `text`; null when none does.
engine::Node* findLabelWithText(engine::Node* root, const std::string& text);

}  // namespace testing_support
