#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GlContext.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// An engine test that draws: the GL context with a 64 x 64 frame, a temporary directory for the
// tiny images it draws, and the texture, sprite-frame and bitmap-font caches emptied afterwards.
class RenderFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An RGBA PNG of `rgba` (rows top first) in the temporary directory; its full path.
    std::string writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba);
    // Draws `node` into a fresh render texture of that many points cleared to `clear`, and reads it
    // back (premultiplied, rows top first). Empty when no render texture could be made.
    PixelGrid render(engine::Node* node, float width, float height, Rgba clear = {0, 0, 0, 0});

    TempDir dir;
};

}  // namespace testing_support
