/*
 * Sets up one process-wide OpenGL ES context that needs no window, plus an off-screen frame buffer
 * to draw into. create() runs init() until it has succeeded once, then passes each requested size
 * to resizeFrame(), which allocates the storage and leaves the buffer bound. The steps of init()
 * build on one another: display, extension checks, API choice, context, then making it current,
 * after which GL calls work. Failures go through fail(), which logs the reason and keeps it for
 * lastError().
 */
#include "engine/render/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "engine/base/Log.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace engine {

namespace {
GLContext* g_context = nullptr;
// Holds the latest failure; a later success does not clear it, so read it right after a false
// result.
std::string g_lastError;

bool fail(const std::string& why) {
    g_lastError = why;
    logLine(LogLevel::Error, "GL context: " + why);
    return false;
}

// Matches whole names in a space-separated list. A plain substring test would find
// "EGL_EXT_platform" inside "EGL_EXT_platform_base"; here the character after the hit is '_', so
// the search moves on past it. A null list counts as having no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[length] == ' ' || p[length] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}
}  // namespace

bool GLContext::create(int frameWidth, int frameHeight) {
    if (!g_context) {
        auto* context = new GLContext();
        // init() undoes its own EGL steps on failure, so deleting the object is enough and a later
        // create() can start afresh.
        if (!context->init()) {
            delete context;
            return false;
        }
        // Stored before the frame buffer is sized: if resizeFrame() refuses, the context stays and
        // the next create() only retries the size.
        g_context = context;
    }
    return g_context->resizeFrame(frameWidth, frameHeight);
}

GLContext* GLContext::current() {
    return g_context;
}

const std::string& GLContext::lastError() {
    return g_lastError;
}

bool GLContext::init() {
    // Queried without a display, this lists client extensions, which must be known before a
    // display of a given platform is requested. The result may be null.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return fail("EGL_MESA_platform_surfaceless is not available");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("eglGetPlatformDisplayEXT is missing");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize failed");
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // Either extension allows EGL_NO_CONFIG_KHR in eglCreateContext below.
    if (!hasExtension(extensions, "EGL_KHR_no_config_context") &&
        !hasExtension(extensions, "EGL_MESA_configless_context")) {
        eglTerminate(display);
        return fail("the display cannot make a context without config");
    }
    if (!hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        eglTerminate(display);
        return fail("the display cannot make a context current without a surface");
    }
    // The bound API decides which kind of context eglCreateContext makes, so this has to come
    // first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        eglTerminate(display);
        return fail("OpenGL ES is not supported");
    }
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return fail("eglCreateContext failed");
    }
    // Passing no surface for draw and read relies on EGL_KHR_surfaceless_context, checked above.
    // From here on, GL calls on this thread reach the new context.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        return fail("eglMakeCurrent failed");
    }
    display_ = display;
    context_ = context;
    log(LogLevel::Info, "GL context: EGL %d.%d, %s, %s", major, minor,
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
        reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    glDisable(GL_DEPTH_TEST);
    return true;
}

// Sizes from 1 to 8192 on each side are accepted; a refused size leaves the existing buffer
// untouched.
bool GLContext::resizeFrame(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return fail("frame size " + std::to_string(width) + " x " + std::to_string(height) + " refused");
    // An unchanged size keeps the storage and its contents, and just binds the buffer again.
    if (frameBuffer_ && width == width_ && height == height_) {
        bindFrame();
        return true;
    }
    // The names are generated once and reused for every size, so a value taken from frameBuffer()
    // survives a resize.
    if (!frameBuffer_) {
        glGenFramebuffers(1, &frameBuffer_);
        glGenRenderbuffers(1, &colorBuffer_);
        glGenRenderbuffers(1, &depthStencilBuffer_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    // RGBA8 and DEPTH24_STENCIL8 come from OES extensions that every Mesa driver has.
    glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* GL_RGBA8_OES */, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, 0x88F0 /* GL_DEPTH24_STENCIL8_OES */, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    // ES 2.0 has no combined depth-stencil attachment point, so the one packed buffer is attached
    // to both.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) return fail("frame buffer incomplete: " + std::to_string(status));
    // Recorded after the completeness check, so a size that failed is not taken for the current
    // one and is tried in full again.
    width_ = width;
    height_ = height;
    bindFrame();
    return true;
}

void GLContext::bindFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    glViewport(0, 0, width_, height_);
}

// x and y follow GL and count from the bottom left, while the returned rows run from the top. With
// height 3, rows 0 and 2 are swapped and row 1 stays. An empty rectangle gives an empty vector.
std::vector<uint8_t> GLContext::readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    size_t row = static_cast<size_t>(width) * 4;
    pixels.resize(row * static_cast<size_t>(height));
    // Rows are packed without padding, matching the size computed above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL gives the bottom row first.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + top * row, pixels.begin() + (top + 1) * row,
                         pixels.begin() + bottom * row);
    return pixels;
}

// g_context is shared by all threads, but EGL keeps the current context per thread, so a worker
// gets false even after create() has succeeded.
bool hasContext() {
    return g_context != nullptr && eglGetCurrentContext() != EGL_NO_CONTEXT;
}

}  // namespace engine
