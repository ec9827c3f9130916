#pragma once

#include <string>
#include <vector>

#include "engine/render/TextureCache.h"
#include "net/QFResourceCenter.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/MovieClipEvents.h"
#include "tests/support/MovieClipSource.h"
#include "tests/support/RenderFixture.h"
#include "ui/movieclip/MovieClipStageLoader.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace movieclip_test {

// Both embedded-data caches must be empty again once a test's stages are gone.
template <typename Base>
class ClipFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        registerMovieClipStageLoader();
    }
    void TearDown() override {
        this->scene()->removeAllChildren();
        this->drainPool();
        EXPECT_EQ(QFXMemFileCache::size(), 0u) << "embedded files left behind";
        EXPECT_EQ(QFXMemTextureCache::size(), 0u) << "embedded textures left behind";
        QFResourceCenter::setStageLoader(nullptr);
        engine::TextureCache::destroyInstance();
        Base::TearDown();
    }

    // Runs one frame that ends `seconds` after the fixture's start of this clip's timeline.
    void runTo(double seconds) {
        const double dt = seconds - elapsed_;
        ASSERT_GT(dt, 0) << "time runs forward";
        elapsed_ = seconds;
        this->step(1, dt);
    }
    double elapsed_ = 0;
};

using MovieClipTest = ClipFixture<testing_support::EngineFixture>;
using MovieClipRenderTest = ClipFixture<testing_support::RenderFixture>;

// One quad per frame by raw vertices (no atlas), frame f at x = f, so the batch tells the frame.
inline std::string framesSource(int frames, int fps, const std::string& events = "[]",
                                const std::string& refs = "[]", int quadsPerFrame = 1) {
    std::string out = R"({"version": 2, "frameRate": )" + std::to_string(fps) + R"(, "events": )" + events +
                      R"(, "clips": [{"name": "c", "refs": )" + refs + R"(, "frames": [)";
    for (int f = 0; f < frames; ++f) {
        out += f ? ", [" : "[";
        for (int q = 0; q < quadsPerFrame; ++q) {
            std::string x = std::to_string(f), y = std::to_string(q);
            out += std::string(q ? ", " : "") + R"({"vertices": [[)" + x + "," + y + ",0,0,0],[" + x + "," +
                   y + ",0,0,1],[" + x + "," + y + ",0,1,0],[" + x + "," + y + ",0,1,1]]}";
        }
        out += "]";
    }
    return out + "]}]}";
}

// The x of the top-left corner of each quad in the stage's last batch (the frame, with scale 1).
inline std::vector<float> batchXs(QFXMovieClipStage* stage) {
    std::vector<float> xs;
    const auto* quads = reinterpret_cast<const qfxV3F_C4B2_T2F_Quad*>(stage->getBatchBuffer().getData());
    for (int i = 0; i < stage->getBatchQuadCount(); ++i) xs.push_back(quads[i].tl.x);
    return xs;
}

}  // namespace movieclip_test
