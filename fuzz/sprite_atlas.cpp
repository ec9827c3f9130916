// Atlas plists as the resource server sends them: the frames read against an 8 x 4 texture.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/Image.h"
#include "engine/render/GLContext.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "fuzz/support/FuzzSupport.h"

namespace {
// Built on the first input and shared by later ones. prepareEngine comes before the GL context,
// and without a context the process aborts, since no input could be tested.
engine::Texture2D* atlasTexture() {
    static engine::Texture2D* texture = [] {
        fuzzing::prepareEngine();
        if (!engine::GLContext::create(4, 4)) {
            std::fprintf(stderr, "no GL context: %s\n", engine::GLContext::lastError().c_str());
            std::abort();
        }
        engine::ImagePixels pixels;
        pixels.width = 8;
        pixels.height = 4;
        pixels.hasAlpha = true;
        // 8 * 4 pixels of four bytes, 128 in all, opaque white.
        pixels.bytes.assign(8 * 4 * 4, 255);
        engine::Texture2D* made = engine::Texture2D::createWithPixels(pixels);
        // This reference keeps the texture alive through the drain below and those of later
        // inputs.
        made->retain();
        engine::AutoreleasePool::getInstance().drain();
        return made;
    }();
    return texture;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    engine::Texture2D* texture = atlasTexture();
    const std::string path = fuzzing::writeScratchFile("atlas.plist", data, size);
    fuzzing::InputScope scope;
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    // Frames that were added are taken out again, so one input does not affect the next.
    if (cache.addSpriteFramesWithFile(path, texture)) cache.removeSpriteFramesFromFile(path);
    return 0;
}
