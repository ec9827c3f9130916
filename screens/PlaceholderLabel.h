#pragma once

// PLACEHOLDER helper: used only by the stand-in screens of screens/ listed in screens/PLACEHOLDERS.md; it
// goes with the last of them.

class CustomerLayer;

// The class name in the middle of the layer's window at height `y` (design points), so a screenshot
// shows which stand-in is up.
void showPlaceholderName(CustomerLayer* layer, const char* className, float y);
