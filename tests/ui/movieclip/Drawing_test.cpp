// The batched draw through real GL, read back: orientation, the fragment formula under the stage's
// blend, grey, z order, chunked batches, the shared index buffer and the GL state left behind.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/GLStateCache.h"
#include "engine/render/QuadRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "tests/ui/movieclip/MovieClipFixture.h"

using testing_support::Rgba;
using testing_support::stageFromSource;

namespace {

// Draws tiny stages into a target of 2 x 2 pixels and compares single pixels. The helpers build a
// stage from JSON text, show a clip at scale 1 and compare colours within a tolerance.
class Drawing : public movieclip_test::MovieClipRenderTest {
protected:
    void SetUp() override {
        movieclip_test::MovieClipRenderTest::SetUp();
        // At a scale factor of 1 a point is a pixel, so a 2 x 2 quad fills the 2 x 2 target
        // exactly.
        director()->setContentScaleFactor(1);
    }

    // A stage whose clip "c" shows the 2 x 2 picture over (0, 0) to (2, 2), or a white one with the
    // given colours.
    QFXMovieClipStage* pictureStage(const std::string& quadExtra = "", const std::string& picture = "four") {
        // The colour lines give each letter its RGBA value, and the lines after "pixels" are the
        // rows from the top: red and green over blue and white.
        const std::string pictures =
            picture == "four" ? R"({"width": 2, "height": 2, "pictures": [{"name": "four", "lines": [
                                    "colour r ff0000ff", "colour g 00ff00ff", "colour b 0000ffff",
                                    "colour w ffffffff", "pixels", "rg", "bw"]}]})"
                              : R"({"width": 1, "height": 1, "pictures": [{"name": "white", "lines": [
                                    "colour w ffffffff", "pixels", "w"]}]})";
        // The position is the quad's centre: size 2 at (1, 1) covers 0 to 2. quadExtra is pasted
        // in right after the size, so it has to start with a comma.
        const std::string source = R"({"version": 2, "atlas": )" + pictures +
                                   R"(, "clips": [{"name": "c", "frames": [[{"picture": ")" + picture +
                                   R"(", "at": [1, 1], "size": [2, 2])" + quadExtra + "}]]}]}";
        return stageFromSource(source);
    }
    // Gives null if the stage cannot make the clip, so callers check the result before drawing.
    static QFXMovieClipInstance* show(QFXMovieClipStage* stage, const std::string& clip = "c") {
        QFXMovieClipInstance* instance = stage->createMovieClipInstanceByName(clip);
        if (instance) instance->setScale(1);
        return instance;
    }
    // One step of tolerance absorbs rounding differences between the expected value and what GL
    // stores in 8 bits.
    static void expectNear(Rgba got, Rgba want, int tolerance = 1) {
        EXPECT_NEAR(got.r, want.r, tolerance) << got << " want " << want;
        EXPECT_NEAR(got.g, want.g, tolerance) << got << " want " << want;
        EXPECT_NEAR(got.b, want.b, tolerance) << got << " want " << want;
        EXPECT_NEAR(got.a, want.a, tolerance) << got << " want " << want;
    }
};

TEST_F(Drawing, AnAtlasRegionReadsBackUprightAndUnmirrored) {
    QFXMovieClipStage* stage = pictureStage();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(show(stage), nullptr);
    auto grid = render(stage, 2, 2);
    // Four different colours reveal any turn: a mirrored picture would swap red and green here,
    // and an upside-down one would swap red and blue.
    EXPECT_EQ(grid.at(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(grid.at(1, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(grid.at(0, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(grid.at(1, 1), (Rgba{255, 255, 255, 255}));
}

TEST_F(Drawing, MultiplyAndAddColoursFollowTheFragmentFormulaUnderThePremultipliedBlend) {
    QFXMovieClipStage* stage =
        pictureStage(R"(, "mcolor": [255, 128, 64, 128], "acolor": [0, 30, 64, 20])", "white");
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(show(stage), nullptr);
    const Rgba background{10, 200, 40, 255};
    auto grid = render(stage, 2, 2, background);
    // colour = texel x multiply + add; all four times its alpha; over the target with (1, 1 - a).
    const double m[4] = {255, 128, 64, 128}, add[4] = {0, 30, 64, 20};
    double c[4];
    for (int i = 0; i < 4; ++i) c[i] = std::min(1.0, m[i] / 255 + add[i] / 255);
    // Copied first because the loop below also multiplies c[3], which would otherwise change the
    // factor on the way.
    const double a = c[3];
    for (double& component : c) component *= a;
    const double bg[4] = {10, 200, 40, 255};
    auto out = [&](int i) {
        // Green as an example: (128 + 30) / 255 = 0.620, times the alpha 148 / 255 = 0.580, gives
        // 0.360 or 91.7. The alpha itself has become 0.337, so 200 * 0.663 = 132.6 of the
        // background remains, and the sum rounds to 224.
        return static_cast<int>(std::lround(std::min(255.0, c[i] * 255 + bg[i] * (1 - c[3]))));
    };
    expectNear(grid.at(1, 1), Rgba{out(0), out(1), out(2), out(3)});
}

TEST_F(Drawing, AGreyFactorDrawsTheDotProductAndZeroDrawsColour) {
    QFXMovieClipStage* stage = pictureStage(R"(, "mcolor": [200, 100, 50, 255])", "white");
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(show(stage), nullptr);
    stage->setGrey(0.299f, 0.587f, 0.114f);
    // 59.8 + 58.7 + 5.7 = 124.2, so the three channels should read 124. The picture is white,
    // which leaves the multiply colour as the input.
    const int grey = static_cast<int>(std::lround(200 * 0.299 + 100 * 0.587 + 50 * 0.114));
    expectNear(render(stage, 2, 2).at(0, 0), Rgba{grey, grey, grey, 255});
    // Three zero factors switch grey off; taken as a plain dot product they would draw black.
    stage->setGrey(0, 0, 0);
    expectNear(render(stage, 2, 2).at(0, 0), Rgba{200, 100, 50, 255});
}

TEST_F(Drawing, OverlappingInstancesShowTheZ5ColourOnTop) {
    const std::string source = R"({"version": 2, "atlas": {"width": 1, "height": 1, "pictures": [
        {"name": "w", "lines": ["colour w ffffffff", "pixels", "w"]}]},
        "clips": [{"name": "red", "frames": [[{"picture": "w", "at": [1, 1], "size": [2, 2], "mcolor": [255, 0, 0, 255]}]]},
                  {"name": "green", "frames": [[{"picture": "w", "at": [1, 1], "size": [2, 2], "mcolor": [0, 255, 0, 255]}]]}]})";
    QFXMovieClipStage* stage = stageFromSource(source);
    ASSERT_NE(stage, nullptr);
    // The stage has to be in the scene, because the reordering happens in the frame that step
    // runs.
    scene()->addChild(stage);
    QFXMovieClipInstance* top = show(stage, "red");
    QFXMovieClipInstance* below = show(stage, "green");
    ASSERT_TRUE(top && below);
    // Red is created first and so starts underneath. Setting the z order does not move it at once:
    // the first render still shows green, and red comes out on top after the step.
    top->setZorder(5);
    below->setZorder(1);
    EXPECT_EQ(render(stage, 2, 2).at(1, 1), (Rgba{0, 255, 0, 255})) << "before the pass: creation order";
    step(1);
    EXPECT_EQ(render(stage, 2, 2).at(1, 1), (Rgba{255, 0, 0, 255}));
}

TEST_F(Drawing, OneDrawPerStageAndNoUploadForAnUnchangedFrame) {
    QFXMovieClipStage* first = pictureStage();
    QFXMovieClipStage* second = pictureStage();
    ASSERT_TRUE(first && second);
    scene()->addChild(first);
    scene()->addChild(second);
    // Three instances on one stage and one on the other still have to give two draw calls, one a
    // stage.
    for (int i = 0; i < 3; ++i) ASSERT_NE(show(first), nullptr);
    ASSERT_NE(show(second), nullptr);
    step(1);
    EXPECT_EQ(director()->getDrawCallCount(), 2u);
    // The first upload count is not fixed, so later checks compare against this value: five idle
    // frames add nothing, and moving one instance adds exactly one.
    const long uploads = first->getUploadCount();
    EXPECT_GE(uploads, 1);
    step(5);
    EXPECT_EQ(director()->getDrawCallCount(), 2u);
    EXPECT_EQ(first->getUploadCount(), uploads) << "one frame only: nothing changed";
    first->getMovieClipInstances().front()->setPosition(1, 0);
    step(1);
    EXPECT_EQ(first->getUploadCount(), uploads + 1);
}

TEST_F(Drawing, TheSharedIndexBufferHoldsQuadIndicesAndOnlyGrows) {
    // A quad is two triangles, 0 1 2 and 3 2 1, sharing the edge between corners 1 and 2. The
    // second quad repeats the pattern with 4 added.
    EXPECT_EQ(QFXMovieClipStage::quadIndices(2), (std::vector<uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    // 100 instances of 200 quads; only the very last quad of the batch lies on the target.
    std::string quads;
    for (int i = 0; i < 200; ++i)
        quads += std::string(i ? ", " : "") + R"({"picture": "w", "size": [2, 2], "at": )" +
                 (i == 199 ? "[1, 1]" : "[-50, -50]") + "}";
    const std::string source = R"({"version": 2, "atlas": {"width": 1, "height": 1, "pictures": [
        {"name": "w", "lines": ["colour w 20c0ffff", "pixels", "w"]}]},
        "clips": [{"name": "many", "frames": [[)" +
                               quads + "]]}]}";
    QFXMovieClipStage* big = stageFromSource(source);
    ASSERT_NE(big, nullptr);
    for (int i = 0; i < 100; ++i) {
        QFXMovieClipInstance* instance = show(big, "many");
        ASSERT_NE(instance, nullptr);
        // The first 99 instances are moved off the target. Together with the quads placed at -50
        // this leaves the last quad of the last instance to colour the pixel, so the second draw
        // must have used the right vertices.
        if (i < 99) instance->setPosition(0, -1000);
    }
    const long callsBefore = engine::drawCallCount();
    auto grid = render(big, 2, 2);
    EXPECT_EQ(big->getBatchQuadCount(), 20000);
    // 100 * 200 = 20,000 quads split into 16,384 and 3,616. A full chunk has 65,536 vertices,
    // which is as many as 16-bit indices can address.
    EXPECT_EQ(engine::drawCallCount() - callsBefore, 2) << "16,384 quads and the rest";
    EXPECT_EQ(grid.at(1, 1), (Rgba{0x20, 0xc0, 0xff, 255}));
    EXPECT_EQ(QFXMovieClipStage::sharedIndexBufferQuads(), QFXMovieClipStage::kMaxQuadsPerDraw);

    // A stage with a single quad draws from the same index buffer and must not shrink it.
    QFXMovieClipStage* small = pictureStage();
    ASSERT_NE(show(small), nullptr);
    render(small, 2, 2);
    EXPECT_EQ(QFXMovieClipStage::sharedIndexBufferQuads(), QFXMovieClipStage::kMaxQuadsPerDraw);
    // The size query reads whichever buffer is bound, so the shared one is bound first and unbound
    // again afterwards.
    engine::glstate::bindElementArrayBuffer(QFXMovieClipStage::sharedIndexBuffer());
    GLint size = 0;
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    engine::glstate::unbindBuffers();
    // Six indices a quad at two bytes each, so 16,384 quads take 196,608 bytes.
    EXPECT_EQ(size, QFXMovieClipStage::kMaxQuadsPerDraw * 6 * 2);
}

TEST_F(Drawing, ASpriteDrawnAfterTheStageFindsNoBufferBoundAndTheSecondColourOff) {
    QFXMovieClipStage* stage = pictureStage();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(show(stage), nullptr);
    render(stage, 2, 2);
    // If a buffer stayed bound, GL would take later client-side vertex pointers as offsets into
    // it.
    EXPECT_EQ(engine::glstate::boundArrayBuffer(), 0u);
    EXPECT_EQ(engine::glstate::boundElementArrayBuffer(), 0u);
    // Starts at 1 so that the expected 0 must come from GL.
    GLint enabled = 1;
    glGetVertexAttribiv(engine::kVertexAttribColor2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    // Sixteen ff bytes are four opaque white pixels, so the blue read back comes from the sprite's
    // own colour.
    engine::Sprite* sprite =
        engine::Sprite::create(writePng("blue.png", 2, 2, std::vector<uint8_t>(16, 0xff)));
    ASSERT_NE(sprite, nullptr);
    sprite->setColor(engine::Color3B(0, 0, 255));
    sprite->setPosition(1, 1);
    EXPECT_EQ(render(sprite, 2, 2).at(0, 1), (Rgba{0, 0, 255, 255}));
}

TEST_F(Drawing, AStageWithoutTextureDrawsNothing) {
    QFXMovieClipStage* stage = stageFromSource(movieclip_test::framesSource(2, 10));
    ASSERT_NE(stage, nullptr);
    // An instance is shown, so the empty picture and the unchanged draw count come from the lack
    // of a texture and not from an empty stage.
    ASSERT_NE(show(stage), nullptr);
    const long callsBefore = engine::drawCallCount();
    EXPECT_EQ(render(stage, 2, 2).at(0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(engine::drawCallCount(), callsBefore);
}

}  // namespace
