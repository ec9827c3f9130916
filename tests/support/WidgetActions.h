#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class MenuItem;
class ScrollView;
class EditBox;
}  // namespace engine

namespace testing_support {

class TouchInjector;

// Presses the menu item tagged `tag` below `root` the way a handler sees it: only when the item and
// its ancestors are visible and it is enabled; selected, unselected and activated, as a tap does.
// False (and nothing called) when there is no such item or it cannot be pressed.
bool fireMenuItem(engine::Node* root, int tag);

// Taps the centre of the item tagged `tag` through the touch dispatcher, so priorities, swallowing
// and hit tests all take part. False when there is no such item.
bool tapMenuItem(engine::Node* root, int tag, TouchInjector& touches);

// Drags a finger from the centre of the view by `distance` (design points) in `moves` steps, through
// the touch dispatcher. Time does not pass: step frames afterwards to let a bounce finish.
void scrollViewBy(engine::ScrollView* view, const engine::Point& distance, TouchInjector& touches,
                  int moves = 5);

// What a user does to type: a tap on the box through the dispatcher (which begins editing when the box
// takes it), then the keyboard's commit. Returns what commitText returned.
bool commitEditBoxText(engine::EditBox* box, const std::string& text, TouchInjector& touches);

// The world position of a node's centre (what a finger would aim at).
engine::Point worldCentre(const engine::Node* node);

}  // namespace testing_support
