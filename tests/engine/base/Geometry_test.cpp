/*
 * Checks rectangle edges, point and rectangle overlap tests, and affine transforms. Edges count as
 * inside in both overlap tests, so the tables pair values exactly on an edge with values slightly
 * beyond it. The transform cases follow points through composition and inversion, then bound a
 * turned rectangle.
 */
#include "engine/base/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::AffineTransform;
using engine::Point;
using engine::Rect;

TEST(GeometryTest, RectEdgesAndMiddles) {
    // The arguments are x, y, width and height, so mid x is 10 + 30 / 2 = 25 and max y is 20 + 40
    // = 60.
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.getMinX(), 10);
    EXPECT_EQ(r.getMidX(), 25);
    EXPECT_EQ(r.getMaxX(), 40);
    EXPECT_EQ(r.getMinY(), 20);
    EXPECT_EQ(r.getMidY(), 40);
    EXPECT_EQ(r.getMaxY(), 60);
}

TEST(GeometryTest, ContainsCountsTheEdgesAsInside) {
    const Rect r(10, 20, 30, 40);
    // The rectangle spans x 10 to 40 and y 20 to 60. Two opposite corners and the centre are
    // inside; each outside point misses a different edge by 0.01.
    const struct {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},      {{40, 60}, true},      {{25, 40}, true},      {{9.99f, 40}, false},
        {{40.01f, 40}, false}, {{25, 19.99f}, false}, {{25, 60.01f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << ", " << c.p.y;
}

TEST(GeometryTest, IntersectsIsSymmetricAndTouchingEdgesCount) {
    const Rect r(0, 0, 10, 10);
    const struct {
        Rect other;
        bool meets;
    } cases[] = {
        {{5, 5, 10, 10}, true},     // overlapping corner
        {{2, 2, 2, 2}, true},       // inside
        {{-5, -5, 20, 20}, true},   // around
        {{10, 0, 5, 5}, true},      // sharing the right edge
        {{10.5f, 0, 5, 5}, false},  // right of it
        {{0, -6, 5, 5}, false},     // below it
        {{0, 11, 5, 5}, false},     // above it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.meets) << c.other.origin.x << ", " << c.other.origin.y;
        // Swapping the operands turns the "inside" case into "around" and back, which a test
        // looking only for contained corners would get wrong one way.
        EXPECT_EQ(c.other.intersectsRect(r), c.meets) << "reversed";
    }
}

TEST(GeometryTest, TransformsComposeInvertAndBoundRects) {
    // Scale by 2 first, then move by (5, 7).
    AffineTransform t =
        AffineTransform::identity().scale(2, 2).concat(AffineTransform::identity().translate(5, 7));
    // (1, 1) scales to (2, 2) and moves to (7, 9). Moving first would give (12, 16), so this pins
    // the order of concat.
    EXPECT_EQ(t.apply(Point(1, 1)), Point(7, 9));
    Point back = t.invert().apply(Point(7, 9));
    EXPECT_FLOAT_EQ(back.x, 1);
    EXPECT_FLOAT_EQ(back.y, 1);
    // A singular transform inverts to the identity rather than to infinities.
    EXPECT_EQ(AffineTransform::make(0, 0, 0, 0, 3, 4).invert(), AffineTransform::identity());

    // A quarter turn: the bounding box of the turned rectangle.
    AffineTransform quarter = AffineTransform::make(0, 1, -1, 0, 0, 0);
    // The turn maps (x, y) to (-y, x), so corner (20, 10) lands on (-10, 20). The box then spans x
    // -10 to 0 and y 0 to 20, with width and height swapped.
    Rect box = quarter.apply(Rect(0, 0, 20, 10));
    EXPECT_FLOAT_EQ(box.origin.x, -10);
    EXPECT_FLOAT_EQ(box.origin.y, 0);
    EXPECT_FLOAT_EQ(box.size.width, 10);
    EXPECT_FLOAT_EQ(box.size.height, 20);
}

}  // namespace
