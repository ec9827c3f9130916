/*
 * Checks how an emitter's name is turned into settings, and how the movement paths behind them are
 * computed. A name carries tagged values after a "-", each closed by ";", and getProp() gives
 * either the parsed properties or null when no tag could be used. The "A" tag becomes a path, a
 * function from time to an offset, which the later tests sample directly and also through the
 * QFShade builders. Heights in a path's text come out negated, while the "P" offset keeps its
 * sign.
 */
#include "ui/particles/EmitterProp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/particles/QFShade.h"

namespace {

using PPLib::getProp;

// The path is a line to (0, 100) in 1, then a curve by (50, 0) with control point (25, 40) in 0.5.
constexpr const char* kSpark = "spark-P:10,-20;D:0.5;A:L 0 100 1 B 50 0 25 40 0.5;S:0.01;";

struct PropCase {
    const char* name;
    // When false, getProp() must return null and the remaining fields are not looked at.
    bool present;
    float x, y, delay, step;
    bool hasPath;
};

// gtest finds this by argument-dependent lookup and shows the name for a failing case. Without it
// the struct would be printed as raw bytes.
void PrintTo(const PropCase& c, std::ostream* out) {
    *out << '"' << c.name << '"';
}

class EmitterNames : public ::testing::TestWithParam<PropCase> {};

TEST_P(EmitterNames, GiveTheirProperties) {
    const PropCase& c = GetParam();
    auto prop = getProp(c.name);
    ASSERT_EQ(prop != nullptr, c.present);
    // An expected null passes the assertion above, so the test has to stop here before it
    // dereferences prop.
    if (!prop) return;
    EXPECT_FLOAT_EQ(prop->x, c.x);
    EXPECT_FLOAT_EQ(prop->y, c.y);
    EXPECT_FLOAT_EQ(prop->delay, c.delay);
    EXPECT_FLOAT_EQ(prop->step, c.step);
    EXPECT_EQ(static_cast<bool>(prop->path), c.hasPath);
}

// A bad tag is dropped on its own and the good ones still count; the result is null only when none
// is left. "P" takes whole numbers, so 1.5 is read as 1.
INSTANTIATE_TEST_SUITE_P(
    Grammar, EmitterNames,
    ::testing::Values(PropCase{kSpark, true, 10, -20, 0.5f, 0.01f, true},
                      PropCase{"a-P:1.5,2;", true, 1, 2, 0, 0, false},
                      PropCase{"a-S:0.01;P:3,4;D:2;", true, 3, 4, 2, 0.01f, false},  // any order
                      PropCase{"spark", false, 0, 0, 0, 0, false},                   // no "-"
                      PropCase{"P:1,2;", false, 0, 0, 0, 0, false},  // tags before the "-" do not count
                      PropCase{"a-", false, 0, 0, 0, 0, false},
                      PropCase{"a-D:0.5", false, 0, 0, 0, 0, false},             // no ";"
                      PropCase{"a-D:0.5;P:7,8", true, 0, 0, 0.5f, 0, false},     // the open "P:" is ignored
                      PropCase{"a-P:7;D:1;", true, 0, 0, 1, 0, false},           // "P:" without ","
                      PropCase{"a-P:x,2;S:0.1;", true, 0, 0, 0, 0.1f, false},    // not a number
                      PropCase{"a-P:99999999999,2;", false, 0, 0, 0, 0, false},  // does not fit
                      PropCase{"a-D:inf;S:nan;", false, 0, 0, 0, 0, false},      // not finite
                      PropCase{"a-D:1e300;", false, 0, 0, 0, 0, false},  // not finite in single precision
                      PropCase{"a-A:L 5 5 0;", true, 0, 0, 0, 0, true},
                      PropCase{"a-A:Q 1 2 3;", false, 0, 0, 0, 0, false},  // no segment
                      PropCase{"a-A:L 1 2;", false, 0, 0, 0, 0, false}));  // too few numbers

// Offsets are kit orientation; paths too: a negative y is up on screen.
struct PathCase {
    float t;
    float x, y;
};

TEST(EmitterPath, TheSparkRisesThenCurvesAndRests) {
    auto prop = getProp(kSpark);
    ASSERT_TRUE(prop && prop->path);
    // At 1.25 the curve is half done: x is 0.5 * 25 + 0.25 * 50 = 25 and the height is 0.5 * 40 =
    // 20, added to the line's end at -100. At 9 the path rests at its last point.
    const PathCase cases[] = {{0, 0, 0},        {0.5f, 0, -50}, {1, 0, -100}, {1.25f, 25, -100 - 20},
                              {1.5f, 50, -100}, {9, 50, -100}};
    for (const PathCase& c : cases) {
        const engine::Point p = prop->path(c.t);
        EXPECT_NEAR(p.x, c.x, 1e-4) << "t = " << c.t;
        EXPECT_NEAR(p.y, c.y, 1e-4) << "t = " << c.t;
    }
}

TEST(EmitterPath, MalformedSegmentsEndThePathAndKeepWhatCameBefore) {
    // "X" is no segment, so the valid line after it is ignored too. Otherwise the end would be (5,
    // -15) and not (0, -10).
    auto prop = getProp("a-A:L 0 10 1 X L 5 5 1;");
    ASSERT_TRUE(prop && prop->path);
    EXPECT_NEAR(prop->path(5).x, 0, 1e-6);
    EXPECT_NEAR(prop->path(5).y, -10, 1e-6);
}

// The end point holds even for a time before the start. Dividing by such a duration would give no
// usable number.
TEST(EmitterPath, ASegmentOfNoDurationRestsAtItsEnd) {
    for (const char* name : {"a-A:L 5 5 0;", "a-A:L 5 5 -1;", "a-A:B 5 5 1 1 0;"}) {
        auto prop = getProp(name);
        ASSERT_TRUE(prop && prop->path) << name;
        for (float t : {-1.0f, 0.0f, 2.0f}) {
            const engine::Point p = prop->path(t);
            EXPECT_FLOAT_EQ(p.x, 5) << name;
            EXPECT_FLOAT_EQ(p.y, -5) << name;
        }
    }
}

TEST(QFShadeTest, LineAndBezierFormulas) {
    const auto line = QFShade::Line(engine::Point(2, 4), engine::Point(12, 24), 2, 8);
    // u = 0.5: x = 2 + 5 - 8 * 0.25 / 2, y = -(4 + 10) - 1
    EXPECT_FLOAT_EQ(line(1).x, 6);
    EXPECT_FLOAT_EQ(line(1).y, -15);
    EXPECT_FLOAT_EQ(line(-3).x, 2);
    EXPECT_FLOAT_EQ(line(5).y, -24);
    // Half way, x is 0.5 * 5 + 0.25 * 10 = 5 and y is -(0.5 * 10) = -5. Times outside the duration
    // give the end points.
    const auto curve = QFShade::Bezier(engine::Point(0, 0), engine::Point(10, 0), engine::Point(5, 10), 1);
    EXPECT_FLOAT_EQ(curve(0.5f).x, 5);
    EXPECT_FLOAT_EQ(curve(0.5f).y, -5);
    EXPECT_FLOAT_EQ(curve(-1).x, 0);
    EXPECT_FLOAT_EQ(curve(2).x, 10);
    // The second path starts at time 1 and adds to where the first one ended: (4, 0) and (0, -3)
    // make (4, -3) at time 2.
    const auto chained =
        QFShade::combi(QFShade::Line(engine::Point(4, 0), 1, 0), QFShade::Line(engine::Point(0, 3), 1, 0), 1);
    EXPECT_FLOAT_EQ(chained(0.5f).x, 2);
    EXPECT_FLOAT_EQ(chained(2).x, 4);
    EXPECT_FLOAT_EQ(chained(2).y, -3);
}

TEST(QFShadeTest, RectangleGoesRoundItsEdges) {
    // One lap is 2 * (10 + 5) = 30. At 12 the point has gone 10 across and 2 down, at 28 it is 3
    // up the last edge, and 31 is 1 into the second lap. Unlike the lines and curves, y is not
    // negated here.
    const auto rectangle = QFShade::Rectangle(engine::Size(10, 5), 1);
    const PathCase cases[] = {{0, 0, 0},  {4, 4, 0},  {12, 10, 2}, {20, 5, 5},
                              {28, 0, 2}, {31, 1, 0}, {60, 0, 0}};
    for (const PathCase& c : cases) {
        EXPECT_FLOAT_EQ(rectangle(c.t).x, c.x) << "t = " << c.t;
        EXPECT_FLOAT_EQ(rectangle(c.t).y, c.y) << "t = " << c.t;
    }
    // A lap of length 0 must not lead to a division by zero.
    const auto flat = QFShade::Rectangle(engine::Size(0, 0), 1);
    EXPECT_FLOAT_EQ(flat(7).x, 0);
    EXPECT_FLOAT_EQ(flat(7).y, 0);
    EXPECT_TRUE(std::isfinite(rectangle(3e38f).x));
    EXPECT_FLOAT_EQ(QFShade::Ellipse(engine::Size(10, 5), 1)(3).x, 0);
}

}  // namespace
