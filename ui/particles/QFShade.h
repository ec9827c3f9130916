#pragma once

#include <functional>

#include "engine/base/Geometry.h"

// Motion paths: functions from time (seconds) to a point. Lines and curves give the kit's
// orientation (y downwards), so their y values mean "up" on screen.
namespace QFShade {

using Function = std::function<engine::Point(float)>;

// From `from` to `to` over `duration`, bowed by `sag`; a duration of 0 or less rests at the end.
Function Line(engine::Point from, engine::Point to, float duration, float sag);
Function Line(engine::Point to, float duration, float sag);
// A quadratic curve through a control point.
Function Bezier(engine::Point start, engine::Point end, engine::Point control, float duration);
Function Bezier(engine::Point end, engine::Point control, float duration);
// Round the edges of a w x h rectangle at `speed` units a second (no y negation); a rectangle
// of perimeter 0 stays at the origin.
Function Rectangle(engine::Size size, float speed);
// Always the origin.
Function Ellipse(engine::Size size, float speed);
// `first` up to `split`, then `second` continuing from where `first` ended.
Function combi(Function first, Function second, float split);

}  // namespace QFShade
