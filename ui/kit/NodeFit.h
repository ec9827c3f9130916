#pragma once

namespace engine {
class Node;
}

// Scales the node so that its content fills width x height exactly (each axis on its own); nothing
// when the node is null or its content has a zero side.
void scaleNodeToSize(engine::Node* node, float width, float height);
