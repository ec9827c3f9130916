#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/GL.h"

namespace engine {

// The process's one GL context: EGL on Mesa's surfaceless platform, no config, no surface. The
// "screen" is a frame buffer object with an RGBA8 colour buffer and a depth-stencil buffer.
// It is made once and never recreated, because GL names held process-wide would go stale.
class GLContext {
public:
    // Makes the context (first call) and sizes the frame buffer. False, with the reason in the log
    // and in lastError(), when EGL or the driver refuse.
    static bool create(int frameWidth, int frameHeight);
    static GLContext* current();
    static const std::string& lastError();

    // Resizes the frame buffer (contents are lost).
    bool resizeFrame(int width, int height);
    int frameWidth() const { return width_; }
    int frameHeight() const { return height_; }
    GLuint frameBuffer() const { return frameBuffer_; }
    // Binds the frame buffer and sets the viewport to all of it.
    void bindFrame();

    // RGBA bytes of a rectangle of the bound frame buffer, rows top first.
    static std::vector<uint8_t> readPixels(int x, int y, int width, int height);

private:
    GLContext() = default;
    bool init();

    void* display_ = nullptr;
    void* context_ = nullptr;
    GLuint frameBuffer_ = 0;
    GLuint colorBuffer_ = 0;
    GLuint depthStencilBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// True when a GL context is current on this thread: nodes skip their GL work without one.
bool hasContext();

}  // namespace engine
