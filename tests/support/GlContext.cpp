/*
 * Gives drawing tests a GL context and reads the bound frame buffer back as RGBA pixels that can
 * be compared.
 */
#include "tests/support/GlContext.h"

#include "engine/base/Object.h"
#include "engine/render/GLContext.h"

namespace testing_support {

Rgba PixelGrid::at(int x, int y) const {
    // A point outside the grid gives -1 in each channel, which no stored byte can equal, so a
    // comparison with a real colour fails.
    if (x < 0 || y < 0 || x >= width || y >= height) return Rgba{-1, -1, -1, -1};
    const uint8_t* p =
        &bytes[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult ensureGlContext(int width, int height) {
    engine::markMainThread();
    if (!engine::GLContext::create(width, height))
        return ::testing::AssertionFailure() << "no GL context: " << engine::GLContext::lastError();
    return ::testing::AssertionSuccess();
}

PixelGrid readFramebuffer() {
    auto* context = engine::GLContext::current();
    // Without a context the grid is 0 by 0.
    if (!context) return PixelGrid();
    return readFramebuffer(0, 0, context->frameWidth(), context->frameHeight());
}

PixelGrid readFramebuffer(int x, int y, int width, int height) {
    PixelGrid grid;
    grid.width = width;
    grid.height = height;
    grid.bytes = engine::GLContext::readPixels(x, y, width, height);
    return grid;
}

void clearFramebuffer(Rgba color) {
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    // The stencil is cleared too, so that masks from an earlier draw do not clip the next one.
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace testing_support
