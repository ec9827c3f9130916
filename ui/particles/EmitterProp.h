#pragma once

#include <memory>
#include <string>

#include "ui/particles/QFShade.h"

namespace PPLib {

// What an emitter's name says about it, after its first "-": "P:x,y;" an offset (integers, kit
// orientation), "D:s;" the node time it starts at, "S:s;" its simulation step, "A:...;" a path of
// "L x y d" lines and "B ex ey cx cy d" curves, each continuing from where the last ended.
struct t_emitterProp {
    float x = 0;
    float y = 0;
    float delay = 0;
    float step = 0;  // 0 or less: the node's configured step
    QFShade::Function path;
};

// The properties in an emitter name; null when it has none. Tags are found in any order; one
// without its ";", with a number that is not a finite decimal, or (for "P:") without its "," is
// ignored; a malformed path segment ends the path.
std::unique_ptr<t_emitterProp> getProp(const std::string& name);

}  // namespace PPLib
