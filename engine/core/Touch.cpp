/*
 * Records where one touch started, was at its previous event and is now, together with its latest
 * pixel position and time.
 */
#include "engine/core/Touch.h"

namespace engine {

void Touch::setTouchInfo(int id, const Point& pixel, const Point& design, double timestamp) {
    id_ = id;
    locationInView_ = pixel;
    location_ = previousLocation_ = startLocation_ = design;
    timestamp_ = timestamp;
}

void Touch::moveTo(const Point& pixel, const Point& design, double timestamp) {
    // Must come before location_ is overwritten, or the delta would be zero.
    previousLocation_ = location_;
    location_ = design;
    locationInView_ = pixel;
    timestamp_ = timestamp;
}

}  // namespace engine
