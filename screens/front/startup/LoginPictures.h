#pragma once

#include "ui/kit/NodeFit.h"

namespace engine {
class Node;
}

// Pictures the login chooser and the login form share.

// The login backdrop on `layer`, below everything else: "ui/loading/load_background.jpg" filling the
// window, "ui/loading/logo_light.png" at 320 x 192 from the top left, the game logo and the four
// corner pictures.
void addLoginBackdrop(engine::Node* layer);
