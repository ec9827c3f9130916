/*
 * Builds sprites from an image file, a texture or a sprite frame, and adds a grey look, a press
 * effect and, for the bar variant, cropping to a fraction. The factories defined here all end in
 * make, so a caller gets either an initialised, autoreleased sprite or null. Grey works by
 * swapping the sprite's shader program for one shared through the shader cache. A bar needs
 * setBarType before setPercentage, because the first records the full rectangle that the second
 * crops.
 */
#include "ui/kit/CustomerSprite.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

namespace {

const char* const kGreyFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    float grey = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, texel.a);
}
)";

// Looks in the cache first, so the shader is compiled once and shared by the grey sprites. A
// failed compile or link returns null and caches nothing, so a later call tries again.
engine::ShaderProgram* greyProgram() {
    engine::ShaderCache& cache = engine::ShaderCache::getInstance();
    if (engine::ShaderProgram* made = cache.findProgram(CustomerSprite::kGreyProgram)) return made;
    engine::ShaderProgram* program = engine::ShaderProgram::createWithSources(
        engine::ShaderCache::positionTextureColorVertexSource(), kGreyFragment);
    if (!program) return nullptr;
    // OpenGL applies attribute locations at link time, so these three bindings have to come before
    // link().
    program->bindAttribLocation(engine::ShaderProgram::kAttributeNamePosition, 0);
    program->bindAttribLocation(engine::ShaderProgram::kAttributeNameColor, 1);
    program->bindAttribLocation(engine::ShaderProgram::kAttributeNameTexCoord, 2);
    if (!program->link()) return nullptr;
    cache.addProgram(program, CustomerSprite::kGreyProgram);
    return program;
}

// Runs init on a new object. On success the reference goes to the autorelease pool, so a caller
// that wants to keep the sprite must retain it or add it to a parent; on failure the object is
// deleted here and null is returned.
template <typename T, typename Init>
T* make(Init&& init) {
    T* sprite = new T();
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

}  // namespace

// A file wins over a sprite frame of the same name, since frames are looked up only when no
// texture could be loaded. Once there is a texture, a failing init gives null without trying the
// frame.
template <typename T>
T* CustomerSprite::fromPath(const std::string& path) {
    if (path.empty()) return nullptr;
    if (engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(path)) {
        return make<T>([texture](T* s) {
            return s->initWithTexture(texture, engine::Rect(engine::Point(0, 0), texture->getContentSize()),
                                      false);
        });
    }
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().spriteFrameByName(path))
        return make<T>([frame](T* s) { return s->initWithSpriteFrame(frame); });
    return nullptr;
}

CustomerSprite* CustomerSprite::create(const std::string& path) {
    return fromPath<CustomerSprite>(path);
}

// Unlike the overload with only a path, this one does not fall back to sprite frames: rect is an
// area of the file's own texture.
CustomerSprite* CustomerSprite::create(const std::string& path, const engine::Rect& rect) {
    engine::Texture2D* texture = path.empty() ? nullptr : engine::TextureCache::getInstance().addImage(path);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

CustomerSprite* CustomerSprite::createWithTexture(engine::Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, engine::Rect(engine::Point(0, 0), texture->getContentSize()));
}

CustomerSprite* CustomerSprite::createWithTexture(engine::Texture2D* texture, const engine::Rect& rect) {
    if (!texture) return nullptr;
    return make<CustomerSprite>([&](CustomerSprite* s) { return s->initWithTexture(texture, rect, false); });
}

CustomerSprite* CustomerSprite::createWithSpriteFrame(engine::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return make<CustomerSprite>([frame](CustomerSprite* s) { return s->initWithSpriteFrame(frame); });
}

// When the lookup gives null, createWithSpriteFrame passes the null on to the caller.
CustomerSprite* CustomerSprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(engine::SpriteFrameCache::getInstance().spriteFrameByName(name));
}

void CustomerSprite::selected() {
    if (isVisible()) press_.press(this, kPressFactor, true);
}

void CustomerSprite::unselected() {
    if (isVisible()) press_.release(this);
}

// Asking for the current state returns early and leaves the shader alone. Turning grey off puts
// back the engine's standard position, texture and colour program.
void CustomerSprite::setGray(bool gray) {
    if (gray == gray_) return;
    engine::ShaderProgram* program =
        gray ? greyProgram()
             : engine::ShaderCache::getInstance().programForKey(engine::ShaderCache::kPositionTextureColor);
    // Without a GL context there is no program to switch to; the flag still follows.
    if (program) setShaderProgram(program);
    gray_ = gray;
}

CustomerSpriteBar* CustomerSpriteBar::create(const std::string& path) {
    return fromPath<CustomerSpriteBar>(path);
}

CustomerSpriteBar* CustomerSpriteBar::createWithSpriteFrameName(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().spriteFrameByName(name);
    if (!frame) return nullptr;
    return make<CustomerSpriteBar>([frame](CustomerSpriteBar* s) { return s->initWithSpriteFrame(frame); });
}

bool CustomerSpriteBar::init() {
    return CustomerSprite::init();
}

// Call it after the picture is set and before any cropping: it takes the texture rectangle as it
// stands, so calling it on a cropped bar would make the cropped size the new full size.
void CustomerSpriteBar::setBarType(int type) {
    barType_ = type;
    full_ = getTextureRect();
}

// Scales from full_, not from the current rectangle, so repeated calls do not add up. With a full
// size of 200 x 20 and a fraction of 0.25, type 0 gives 50 x 20 and another type 200 x 5; the
// origin stays put. The fraction is not clamped, so callers keep it between 0 and 1.
void CustomerSpriteBar::setPercentage(float fraction) {
    engine::Rect rect = full_;
    if (barType_ == 0)
        rect.size.width = full_.size.width * fraction;
    else
        rect.size.height = full_.size.height * fraction;
    setTextureRect(rect);
}
