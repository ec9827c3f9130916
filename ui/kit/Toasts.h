#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "engine/scene/Label.h"

// The toasts both top layers show: a label in the toast style, and the labels queued during a frame
// shown together as a column rising for two seconds, each over a band picture stretched to a width
// and to the label's height.
namespace toasts {

constexpr float kSeconds = 2.0f;

// A toast's label: good news in yellow, bad news in orange.
engine::LabelTTF* makeLabel(const std::string& text, int good);

struct Column {
    engine::Point base;     // the first label's centre; the next ones 20 points higher each
    const char* bandImage;  // a band that cannot be loaded is left out
    float bandWidth;
};

// Shows and empties `queue` on `layer`; `removeNode` runs on each label and band after its rise.
void showColumn(engine::Node* layer, std::vector<engine::Retained<engine::LabelTTF>>& queue,
                const Column& column, const std::function<void(engine::Node*)>& removeNode);

}  // namespace toasts
