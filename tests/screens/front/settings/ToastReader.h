#pragma once

#include <optional>
#include <string>

#include "engine/scene/Node.h"
#include "tests/support/SceneQuery.h"

namespace settings_test {

// The style a toast on the top layer was shown in: 1 yellow (233, 217, 26), 0 orange (255, 115, 11),
// -1 another colour; nothing when no toast shows the text.
inline std::optional<int> toastStyle(engine::Node* topLayer, const std::string& text) {
    engine::Node* label = testing_support::findLabelWithText(topLayer, text);
    if (!label) return std::nullopt;
    const engine::Color3B colour = testing_support::readLabel(label)->color;
    if (colour.r == 233 && colour.g == 217 && colour.b == 26) return 1;
    if (colour.r == 255 && colour.g == 115 && colour.b == 11) return 0;
    return -1;
}

}  // namespace settings_test
