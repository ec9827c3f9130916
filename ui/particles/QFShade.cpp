/*
 * Makes motion paths as closures that map seconds to a point. Lines and curves first turn time
 * into progress from 0 to 1, so they rest at their ends outside their duration, and they negate y.
 * The rectangle instead wraps the distance travelled round its perimeter, and combi() chains two
 * paths.
 */
#include "ui/particles/QFShade.h"

#include <cmath>
#include <cstdint>

namespace QFShade {

namespace {

// Progress through a segment, 1 for a segment that takes no time.
float progress(float t, float duration) {
    // Written as a negation so that NaN also counts as no duration. The same form below sends a
    // NaN time to 0.
    if (!(duration > 0)) return 1;
    const float u = t / duration;
    if (!(u > 0)) return 0;
    return u < 1 ? u : 1;
}

}  // namespace

Function Line(engine::Point from, engine::Point to, float duration, float sag) {
    return [=](float t) {
        const float u = progress(t, duration);
        // The bow is 0 at both ends and largest halfway, at an eighth of the sag. From (0, 0) to
        // (100, 40) with sag 80, halfway gives a bow of 10 and the point (40, -30).
        const float bow = sag * u * (1 - u) / 2;
        return engine::Point(from.x + (to.x - from.x) * u - bow, -(from.y + (to.y - from.y) * u) - bow);
    };
}

Function Line(engine::Point to, float duration, float sag) {
    return Line(engine::Point(0, 0), to, duration, sag);
}

Function Bezier(engine::Point start, engine::Point end, engine::Point control, float duration) {
    return [=](float t) {
        const float u = progress(t, duration);
        if (u <= 0) return engine::Point(start.x, -start.y);
        if (u >= 1) return engine::Point(end.x, -end.y);
        // The three weights add up to 1; halfway they are 0.25, 0.5 and 0.25.
        const float a = (1 - u) * (1 - u);
        const float b = 2 * u * (1 - u);
        const float c = u * u;
        return engine::Point(a * start.x + b * control.x + c * end.x,
                             -(a * start.y + b * control.y + c * end.y));
    };
}

Function Bezier(engine::Point end, engine::Point control, float duration) {
    return Bezier(engine::Point(0, 0), end, control, duration);
}

Function Rectangle(engine::Size size, float speed) {
    return [=](float t) {
        const float w = size.width;
        const float h = size.height;
        const double perimeter = std::trunc(2.0 * (static_cast<double>(w) + h));
        const float distance = t * speed;
        // A perimeter below 1 would make the remainder divide by zero, and a huge or non-finite
        // one would not convert to an integer.
        if (!(std::fabs(perimeter) >= 1) || !(std::fabs(perimeter) < 4e18) || !std::isfinite(distance))
            return engine::Point(0, 0);
        const auto p = static_cast<int64_t>(perimeter);
        // The remainder keeps the sign of the distance, as an integer remainder does.
        const double k = std::trunc(static_cast<double>(distance));
        // A 10 x 5 rectangle has perimeter 30, so distance 48 leaves 18. That lies on the third
        // edge, at (7, 5). Distances too large for the integer type go through fmod instead.
        const int64_t remainder = std::fabs(k) < 4e18
                                      ? static_cast<int64_t>(k) % p
                                      : static_cast<int64_t>(std::fmod(k, static_cast<double>(p)));
        const auto g = static_cast<float>(remainder);
        if (g <= w) return engine::Point(g, 0);
        if (g <= w + h) return engine::Point(w, g - w);
        if (g <= 2 * w + h) return engine::Point(2 * w + h - g, h);
        return engine::Point(0, static_cast<float>(p - remainder));
    };
}

Function Ellipse(engine::Size /*size*/, float /*speed*/) {
    return [](float) { return engine::Point(0, 0); };
}

Function combi(Function first, Function second, float split) {
    return [first = std::move(first), second = std::move(second), split](float t) {
        if (t <= split) return first(t);
        // The second path runs on its own clock from 0 and is added to the end of the first, so it
        // should start at its own origin to avoid a jump.
        return first(split) + second(t - split);
    };
}

}  // namespace QFShade
