/*
 * Searches a scene tree and reads what its labels show, so that tests can check a screen by
 * content. The two label searches share one depth-first walk, eachLabel, which turns each label
 * into a LabelReading and lets a visitor decide when to stop.
 */
#include "tests/support/SceneQuery.h"

#include "engine/scene/Label.h"

namespace testing_support {

engine::Node* findByTag(engine::Node* root, int tag) {
    if (!root) return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (child->getTag() == tag) return child;
        // The child's whole subtree is searched before its next sibling, so a deep match under the
        // first child wins over a direct second child.
        if (engine::Node* below = findByTag(child, tag)) return below;
    }
    return nullptr;
}

// An empty path gives root itself. A missing step gives null, whether it is in the middle or at
// the end.
engine::Node* findByTagPath(engine::Node* root, std::initializer_list<int> tags) {
    engine::Node* node = root;
    for (int tag : tags) {
        if (!node) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

std::optional<LabelReading> readLabel(engine::Node* node) {
    LabelReading reading;
    if (auto* ttf = dynamic_cast<engine::LabelTTF*>(node)) {
        reading.text = ttf->getString();
        reading.color = ttf->getColor();
        reading.opacity = ttf->getOpacity();
        reading.fontSize = ttf->getFontSize();
        reading.fontName = ttf->getFontName();
    } else if (auto* quads = dynamic_cast<engine::QuadLabel*>(node)) {
        reading.text = quads->getString();
        reading.color = quads->getColor();
        reading.opacity = quads->getOpacity();
    } else {
        return std::nullopt;
    }
    reading.size = node->getContentSize();
    // One hidden ancestor is enough to make this false, even when the label's own flag is set.
    for (engine::Node* n = node; n; n = n->getParent()) reading.visible = reading.visible && n->isVisible();
    return reading;
}

namespace {
// The visitor returns true to stop; that answer passes up through each level of the recursion, so
// no further node is visited. The result tells whether the walk was stopped.
template <typename Visit>
bool eachLabel(engine::Node* root, const Visit& visit) {
    if (!root) return false;
    for (engine::Node* child : root->getChildren()) {
        if (auto reading = readLabel(child))
            if (visit(child, *reading)) return true;
        if (eachLabel(child, visit)) return true;
    }
    return false;
}
}  // namespace

std::vector<std::string> labelTexts(engine::Node* root) {
    std::vector<std::string> texts;
    eachLabel(root, [&](engine::Node*, const LabelReading& reading) {
        texts.push_back(reading.text);
        // Answering false keeps the walk going to the end, so each label is collected.
        return false;
    });
    return texts;
}

engine::Node* findLabelWithText(engine::Node* root, const std::string& text) {
    engine::Node* found = nullptr;
    eachLabel(root, [&](engine::Node* node, const LabelReading& reading) {
        if (reading.text != text) return false;
        found = node;
        return true;
    });
    return found;
}

}  // namespace testing_support
