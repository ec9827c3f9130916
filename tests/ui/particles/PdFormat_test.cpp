/*
 * Pins down the binary sequence format by building files in memory and decoding them with
 * pd::readDraws. The helpers of SequenceFiles.h turn quads and draw headers into bytes, and the
 * tests compare the decoded draws with what went in, including what the format loses: fractions of
 * positions and of texture coordinates. Refused input and the text dump of pd::describe are
 * covered as well.
 */
#include "ui/particles/PdFormat.h"

#include <gtest/gtest.h>

#include "pvp/codec/CodecMaps.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/particles/SequenceFiles.h"

namespace {

using namespace seqfiles;

TEST(PdFormat, RoundTripKeepsHeadersVerticesAndCoordinateBits) {
    Quad a = quad(3, 4, 10, 20, {1, 2, 3, 4});
    // Every coordinate pattern a quad can have: the bits are per vertex, not per quad.
    a.v[0].u = 1, a.v[0].v = 0, a.v[1].u = 0, a.v[1].v = 1, a.v[2].u = 1, a.v[2].v = 1, a.v[3].u = 0, a.v[3].v = 0;
    const std::string file = pdFile({{0, GL_SRC_ALPHA, GL_ONE, 2, {a, quad(100, -100, 200, 300, {250, 128, 0, 255})}},
                                     {36000, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, 0, {}}});
    PdDraws draws;
    std::string error;
    ASSERT_TRUE(pd::readDraws(file.data(), file.size(), draws, error)) << error;
    ASSERT_EQ(draws.size(), 2u);
    const t_one_draw& d = *draws[0];
    EXPECT_EQ(d.frame, 0);
    EXPECT_EQ(d.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(d.blendDst, GL_ONE);
    EXPECT_EQ(d.textureIndex, 2);
    ASSERT_EQ(d.quadCount, 2);
    // Vertices lie flat, four to a quad, so quad q has its corners at 4q to 4q + 3; index 6 below
    // is corner 2 of the second quad.
    ASSERT_EQ(d.vertices.size(), 8u);
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(d.vertices[j].x, a.v[j].x);
        EXPECT_EQ(d.vertices[j].y, a.v[j].y);
        EXPECT_EQ(d.vertices[j].z, 0.0f);
        EXPECT_EQ(d.vertices[j].u, a.v[j].u);
        EXPECT_EQ(d.vertices[j].v, a.v[j].v);
        EXPECT_EQ(d.vertices[j].r, 1);
        EXPECT_EQ(d.vertices[j].a, 4);
    }
    EXPECT_EQ(d.vertices[6].x, 200.0f);
    EXPECT_EQ(d.vertices[6].y, 300.0f);
    EXPECT_EQ(d.vertices[6].r, 250);
    // A draw without quads keeps its header and its place in the list.
    EXPECT_EQ(draws[1]->frame, 36000);
    EXPECT_EQ(draws[1]->quadCount, 0);
    EXPECT_TRUE(draws[1]->vertices.empty());
}

TEST(PdFormat, EveryByteGoesThroughTheCodecMap) {
    const std::string file = framesFile({0, 1, 2});
    ASSERT_FALSE(file.empty());
    // The file opens with the number of draws, here 3, and even that byte is stored mapped.
    EXPECT_EQ(static_cast<unsigned char>(file[0]), WRITE_MAP[3]);
}

TEST(PdFormat, PositionsAreWholeUnits) {
    const std::string file = pdFile({{0, GL_ONE, GL_ZERO, 0, {quad(1.4f, -1.6f, 2.5f, 7.49f)}},
                                     {0, GL_ONE, GL_ZERO, 0, {quad(-3, 0, 0, 0)}}});
    PdDraws draws;
    std::string error;
    ASSERT_TRUE(pd::readDraws(file.data(), file.size(), draws, error)) << error;
    // Rounded as the codec writes floats: value + 0.5, toward zero.
    EXPECT_EQ(draws[0]->vertices[0].x, 1.0f);
    // -1.6 + 0.5 = -1.1, cut to -1, whereas 2.5 + 0.5 = 3 stays 3.
    EXPECT_EQ(draws[0]->vertices[0].y, -1.0f);
    EXPECT_EQ(draws[0]->vertices[1].x, 3.0f);
    EXPECT_EQ(draws[0]->vertices[2].y, 7.0f);
    // Negative whole numbers move too: -3 + 0.5 = -2.5, cut to -2.
    EXPECT_EQ(draws[1]->vertices[0].x, -2.0f);
}

TEST(PdFormat, OddCoordinatesAreLoggedAndEnterAsTheirIntegerPart) {
    // Must exist before pdFile runs, because the error is logged while writing; reading the file
    // back then succeeds.
    testing_support::LogCapture logs;
    Quad q = quad(0, 0, 1, 1);
    q.v[1].u = 0.5f;
    q.v[2].v = 1.75f;
    const std::string file = pdFile({{0, GL_ONE, GL_ZERO, 0, {q}}});
    EXPECT_TRUE(logs.contains("error"));
    PdDraws draws;
    std::string error;
    ASSERT_TRUE(pd::readDraws(file.data(), file.size(), draws, error)) << error;
    EXPECT_EQ(draws[0]->vertices[1].u, 0.0f);
    EXPECT_EQ(draws[0]->vertices[2].v, 1.0f);
}

TEST(PdFormat, RefusalsLeaveTheOutputUntouched) {
    // One draw is put in beforehand, so a cleared list (0) or a partly filled one would show in
    // the size checks.
    PdDraws draws = {std::make_shared<t_one_draw>()};
    std::string error;
    const std::string file = framesFile({0, 1});
    // One byte short is enough to refuse the whole file.
    EXPECT_FALSE(pd::readDraws(file.data(), file.size() - 1, draws, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(draws.size(), 1u);
    EXPECT_FALSE(pd::readDraws(nullptr, 0, draws, error));
    EXPECT_EQ(draws.size(), 1u);
}

TEST(PdFormat, DescribeListsEveryDraw) {
    const std::string file = pdFile({{4, GL_SRC_ALPHA, GL_ONE, 1, {quad(5, 6, 7, 8, {9, 10, 11, 12})}},
                                     {9, GL_ONE, GL_ZERO, 0, {}}});
    PdDraws draws;
    std::string error;
    ASSERT_TRUE(pd::readDraws(file.data(), file.size(), draws, error)) << error;
    // Blend factors are printed as hexadecimal GL values, 0x302 being GL_SRC_ALPHA. The first
    // vertex is listed only for a draw that has quads.
    EXPECT_EQ(pd::describe(draws),
              "draw 0: frame 4 blend 0x302 0x1 texture 1 quads 1 first (5, 6) rgba 9 10 11 12 uv 0 0\n"
              "draw 1: frame 9 blend 0x1 0x0 texture 0 quads 0\n");
}

}  // namespace
