// The playing part of a stage: its instances, the per-frame pass, the batched draw and the
// re-skinning of a clip's atlas region.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/QuadRenderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

// Runs the clips of a stage from creation to pixels. Creating an instance adds it to the stage's
// list; update() advances the list by one clock reading, drops dead instances and restores z
// order; draw() then turns the list into quads and sends them in chunks through a shared program
// and index buffer. Dirty flags link the steps: a batch is rebuilt only when something changed and
// uploaded only after a rebuild. The re-skin methods take an image, file, sprite or text, bring it
// to one RGBA picture and write it, turned and clipped, into the atlas, copying a shared texture
// first.
constexpr const char* kUniformGreyFactor = "u_grey_factor";
// Bytes from one vertex to the next; a quad is four such vertices in a row, which quadIndices
// relies on.
constexpr GLsizei kStride = sizeof(qfxV3F_C4B2_T2F);

// The attribute names must match those bound in clipProgram(). The two colours travel separately
// because the fragment shader multiplies by one and adds the other.
const char* kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_mcolor;
attribute vec2 a_texCoord;
attribute vec4 a_acolor;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_mcolor;
varying lowp vec4 v_acolor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_mcolor = a_mcolor;
    v_acolor = a_acolor;
    v_texCoord = a_texCoord;
}
)";

// texel x multiply + add, every component times that alpha (the atlas is straight alpha and the
// stage blends premultiplied), then grey when the factor is set.
const char* kFragmentShader = R"(
precision mediump float;
varying lowp vec4 v_mcolor;
varying lowp vec4 v_acolor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec3 u_grey_factor;
void main() {
    vec4 colour = texture2D(u_texture, v_texCoord) * v_mcolor + v_acolor;
    colour = colour * colour.a;
    if (u_grey_factor.r + u_grey_factor.g + u_grey_factor.b > 0.0) {
        float grey = dot(colour.rgb, u_grey_factor);
        colour.rgb = vec3(grey, grey, grey);
    }
    gl_FragColor = colour;
}
)";

// One program serves every stage; each sets its own grey factor before it draws. Made at the
// first draw with a context and kept for the process, like the context itself.
engine::ShaderProgram* g_program = nullptr;
// Stays -1 when the linked program has no such uniform, and draw() then skips setting it.
GLint g_greyLocation = -1;
GLuint g_indexBuffer = 0;
// How many quads the shared index buffer covers now; ensureGlObjects() uploads a longer list only
// when a batch needs more.
int g_indexQuads = 0;

// Builds the program on first use and returns the same one afterwards. g_program is set only after
// a successful link, so after a failure the next draw tries again.
engine::ShaderProgram* clipProgram() {
    if (g_program) return g_program;
    auto* program = new engine::ShaderProgram();
    if (!program->initWithSources(kVertexShader, kFragmentShader)) {
        program->release();
        return nullptr;
    }
    // Attribute locations take effect at link time, so all four must be bound before link() is
    // called.
    program->bindAttribLocation("a_position", engine::kVertexAttribPosition);
    program->bindAttribLocation("a_mcolor", engine::kVertexAttribColor);
    program->bindAttribLocation("a_texCoord", engine::kVertexAttribTexCoords);
    program->bindAttribLocation("a_acolor", engine::kVertexAttribColor2);
    if (!program->link()) {
        program->release();
        return nullptr;
    }
    g_greyLocation = program->getUniformLocation(kUniformGreyFactor);
    g_program = program;
    return g_program;
}

// --- pixel blocks of the re-skin ---

struct Block {
    // Pixels lie row by row from the top without padding, so pixel (x, y) starts at byte (y *
    // width + x) * 4.
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Names how the upright picture is rotated to get what the atlas stores. Clockwise puts the
// picture's top-left corner at the top-right of the atlas rectangle, CounterClockwise at the
// bottom-left, Half at the bottom-right.
enum class Turn { None, Clockwise, CounterClockwise, Half };

// The region a one-item quad covers in the atlas, and how its picture is turned there.
struct Region {
    int x = 0, y = 0;                     // top-left of the atlas rectangle, pixels
    int atlasWidth = 0, atlasHeight = 0;  // as stored
    int width = 0, height = 0;            // of the picture, upright
    Turn turn = Turn::None;
};

// Reads the turn from the direction in which the texture coordinates run from the top-left to the
// bottom-right corner. In a 100 x 100 texture, tl (0.5, 0.1) and br (0.2, 0.3) give w = -30 and h
// = 20: a picture 20 wide and 30 high, stored clockwise in a rectangle 30 wide and 20 high at (20,
// 10).
Region regionOf(const qfxV3F_C4B2_T2F_Quad& quad, int pixelsWide, int pixelsHigh) {
    const float ul = quad.tl.u, vt = quad.tl.v, ur = quad.br.u, vb = quad.br.v;
    // Returned untouched, with width and height 0, when a coordinate is out of range; callers take
    // that as no region. The negated comparison also catches NaN, for which every comparison is
    // false.
    Region r;
    // Old files store raw floats: anything outside the texture's neighbourhood is no region.
    for (float c : {ul, vt, ur, vb})
        if (!(std::fabs(c) <= 4.0f)) return r;
    // Rounded, not cut: coordinates stored as 16-bit fractions land a hair off whole pixels.
    r.x = static_cast<int>(std::lround(std::min(ul, ur) * pixelsWide));
    r.y = static_cast<int>(std::lround(std::min(vt, vb) * pixelsHigh));
    const int w = static_cast<int>(std::lround((ur - ul) * pixelsWide));
    const int h = static_cast<int>(std::lround((vb - vt) * pixelsHigh));
    if (w < 0 && h > 0) {
        r.turn = Turn::Clockwise;
        r.width = h;
        r.height = -w;
    } else if (h < 0 && w >= 1) {
        r.turn = Turn::CounterClockwise;
        r.width = -h;
        r.height = w;
    } else if (w < 0 && h < 0) {
        r.turn = Turn::Half;
        r.width = -w;
        r.height = -h;
    } else {
        // A zero extent ends up here as well, possibly beside a negative one, so callers must test
        // both sizes for being above 0.
        r.width = w;
        r.height = h;
    }
    const bool sideways = r.turn == Turn::Clockwise || r.turn == Turn::CounterClockwise;
    r.atlasWidth = sideways ? r.height : r.width;
    r.atlasHeight = sideways ? r.width : r.height;
    return r;
}

// The top-left `width` x `height` pixels of an image as RGBA (alpha 255 without alpha).
Block topLeftBlock(engine::Image* image, int width, int height) {
    Block block;
    block.width = width;
    block.height = height;
    // Width and height must not exceed the image's; writeRegion() passes the smaller of picture
    // and region. The cast comes first so that the product is computed in size_t.
    block.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->pixelAt(x, y, &block.rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
    return block;
}

// Moves each pixel to its turned place; a quarter turn swaps width and height. For a picture 2
// wide and 3 high turned clockwise the result is 3 x 2, and pixel (0, 0) goes to (2, 0), the
// top-right corner.
Block turned(const Block& in, Turn turn) {
    if (turn == Turn::None) return in;
    Block out;
    const bool sideways = turn != Turn::Half;
    out.width = sideways ? in.height : in.width;
    out.height = sideways ? in.width : in.height;
    out.rgba.resize(in.rgba.size());
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            int ox = x, oy = y;
            if (turn == Turn::Clockwise) {
                ox = in.height - 1 - y;
                oy = x;
            } else if (turn == Turn::CounterClockwise) {
                ox = y;
                oy = in.width - 1 - x;
            } else {
                ox = in.width - 1 - x;
                oy = in.height - 1 - y;
            }
            std::memcpy(&out.rgba[(static_cast<std::size_t>(oy) * out.width + ox) * 4],
                        &in.rgba[(static_cast<std::size_t>(y) * in.width + x) * 4], 4);
        }
    return out;
}

// Draws `node` into an offscreen target of `pixels` with blending off, so straight alpha comes
// back byte for byte. Null without a context.
engine::Image* drawStraight(engine::Node* node, int pixelsWide, int pixelsHigh) {
    // The target is created in points, not pixels: with a scale factor of 2, a picture of 64
    // pixels needs a target of 32 points.
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    engine::RenderTexture* target = engine::RenderTexture::create(pixelsWide / scale, pixelsHigh / scale);
    if (!target) return nullptr;
    target->beginWithClear(0, 0, 0, 0);
    node->visit();
    target->end();
    return target->newImage();
}

engine::Image* drawSpriteStraight(engine::Sprite* sprite, int pixelsWide, int pixelsHigh) {
    // The caller's sprite is only borrowed, so its blend function is put back even when no image
    // came out.
    engine::BlendFunc blend = sprite->getBlendFunc();
    sprite->setBlendFunc(engine::kBlendDisable);
    engine::Image* image = drawStraight(sprite, pixelsWide, pixelsHigh);
    sprite->setBlendFunc(blend);
    return image;
}

// The one time source for instances: they are created with this clock and advanced by it, so both
// values can be compared.
double monotonicNow() {
    return engine::Clock::get().monotonicSeconds();
}

}  // namespace

// --- instances ---

QFXMovieClipInstance* QFXMovieClipStage::createMovieClipInstanceByName(const std::string& name) {
    QFXMovieClip* clip = getMovieClipByName(name);
    if (!clip) {
        engine::logLine(engine::LogLevel::Warning, "movie clip " + key_ + ": no clip \"" + name + "\"");
        return nullptr;
    }
    if (clip->getFrameCount() <= 0) {
        engine::logLine(engine::LogLevel::Warning,
                        "movie clip " + key_ + ": clip \"" + name + "\" has no frames");
        return nullptr;
    }
    // The reference from new belongs to instances_ and is released in deleteDeadInstances(); the
    // caller gets a borrowed pointer and must retain it to keep it longer.
    auto* instance = new QFXMovieClipInstance(clip, monotonicNow());
    instance->init();
    instances_.push_back(instance);
    // A new instance changes both the picture and possibly the order, so both flags are set before
    // observers run.
    batchDirty_ = true;
    zorderDirty_ = true;
    notifyCreated(instance);
    return instance;
}

void QFXMovieClipStage::removeMovieClipInstance(QFXMovieClipInstance* instance) {
    // The pointer is looked up before it is used, so null or an instance of another stage is
    // ignored. The list itself is not changed here; dead instances leave it in
    // deleteDeadInstances().
    if (std::find(instances_.begin(), instances_.end(), instance) != instances_.end()) instance->removeSelf();
}

void QFXMovieClipStage::removeMovieClipInstanceByTag(const std::string& tag) {
    // By index, since an iterator would not survive if a callback of removeSelf() made the list
    // grow. Every instance with the tag is removed, not just the first.
    for (std::size_t i = 0; i < instances_.size(); ++i)
        if (instances_[i]->getTag() == tag) instances_[i]->removeSelf();
}

void QFXMovieClipStage::removeMovieClipInstanceByName(const std::string& name) {
    for (std::size_t i = 0; i < instances_.size(); ++i)
        if (instances_[i]->getName() == name) instances_[i]->removeSelf();
}

// Returns the first living match in list order, which after a sort means the lowest z order.
QFXMovieClipInstance* QFXMovieClipStage::getMovieClipInstanceByTag(const std::string& tag) const {
    for (QFXMovieClipInstance* instance : instances_)
        if (!instance->isDead() && instance->getTag() == tag) return instance;
    return nullptr;
}

void QFXMovieClipStage::addMovieClipInstanceLifeOb(QFXMovieClipInstanceLifeOb* observer) {
    // Registering twice has no effect, so an observer is told once per event and holds one
    // reference, which a single removal gives back.
    if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
    observer->getCCObject()->retain();
    observers_.push_back(observer);
}

void QFXMovieClipStage::removeMovieClipInstanceLifeOb(QFXMovieClipInstanceLifeOb* observer) {
    auto found = std::find(observers_.begin(), observers_.end(), observer);
    if (found == observers_.end()) return;
    // Taken off the list before the release, which may destroy the observer, so the list never
    // holds a dangling pointer.
    observers_.erase(found);
    observer->getCCObject()->release();
}

void QFXMovieClipStage::notifyCreated(QFXMovieClipInstance* instance) {
    // Observers may register or unregister while being told. The round runs over a copy of the
    // list, and the extra references keep each one alive until the end: one removed midway is
    // still told, one added midway is not.
    std::vector<engine::Retained<engine::Object>> keep;
    auto observers = observers_;
    for (QFXMovieClipInstanceLifeOb* observer : observers) keep.emplace_back(observer->getCCObject());
    for (QFXMovieClipInstanceLifeOb* observer : observers) observer->afterCreateMovieClipInstance(instance);
}

void QFXMovieClipStage::notifyDestroying(QFXMovieClipInstance* instance) {
    // Same copy and extra references as in notifyCreated(), for the same reason.
    std::vector<engine::Retained<engine::Object>> keep;
    auto observers = observers_;
    for (QFXMovieClipInstanceLifeOb* observer : observers) keep.emplace_back(observer->getCCObject());
    for (QFXMovieClipInstanceLifeOb* observer : observers) observer->beforeDestroyMovieClipInstance(instance);
}

void QFXMovieClipStage::setGrey(float r, float g, float b) {
    // No dirty flag is needed: the factor is a uniform that draw() sets each time, not part of the
    // vertex data.
    grey_[0] = r;
    grey_[1] = g;
    grey_[2] = b;
}

// --- the pass ---

void QFXMovieClipStage::onEnter() {
    engine::Node::onEnter();
    // Instances advance only while the stage is entered; onExit() undoes both steps in reverse
    // order.
    scheduleUpdateWithPriority(1);
}

void QFXMovieClipStage::onExit() {
    unscheduleUpdate();
    engine::Node::onExit();
}

void QFXMovieClipStage::cleanup() {
    // Instances sit in instances_ and are not added as children here, so the stage hands cleanup
    // on to them itself.
    for (std::size_t i = 0; i < instances_.size(); ++i) instances_[i]->cleanup();
    engine::Node::cleanup();
}

void QFXMovieClipStage::deleteDeadInstances() {
    // A stable partition keeps the survivors' order, so instances of equal z order do not swap in
    // the drawing, and it keeps the dead pointers intact at the end for the release below.
    auto dead = std::stable_partition(instances_.begin(), instances_.end(),
                                      [](QFXMovieClipInstance* instance) { return !instance->isDead(); });
    if (dead == instances_.end()) return;
    // The dead are moved to a separate list and erased before any release, so code that runs on
    // destruction finds only living instances in the stage.
    std::vector<QFXMovieClipInstance*> gone(dead, instances_.end());
    instances_.erase(dead, instances_.end());
    batchDirty_ = true;
    for (QFXMovieClipInstance* instance : gone) instance->release();
}

void QFXMovieClipStage::update(float) {
    if (instances_.empty()) return;
    // Listeners may take the stage off its parent; it stays alive to the end of the pass.
    engine::Retained<engine::Object> keepSelf(this);
    // Read once, so all instances of a pass advance to the same moment; the frame's delta is not
    // used.
    const double now = monotonicNow();
    auto byZorder = [](QFXMovieClipInstance* a, QFXMovieClipInstance* b) {
        return a->getZorder() < b->getZorder();
    };
    // Sorted first so that instances update in z order. The flag stays set on purpose, which makes
    // the second sort run too.
    if (zorderDirty_) std::stable_sort(instances_.begin(), instances_.end(), byZorder);
    // By index: listeners may append instances, which this pass reaches too.
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        QFXMovieClipInstance* instance = instances_[i];
        // Death is tested again after the update, because the update or its listeners may have
        // ended the instance. A disabled instance does not advance but is still asked for changes.
        if (!instance->isDead() && instance->isEnable()) instance->update(now);
        if (!instance->isDead() && instance->takeDirty()) batchDirty_ = true;
    }
    deleteDeadInstances();
    // Catches z orders changed and instances appended during the pass, which the first sort could
    // not see. Only now is the flag cleared, and the new order makes the batch stale.
    if (zorderDirty_) {
        std::stable_sort(instances_.begin(), instances_.end(), byZorder);
        zorderDirty_ = false;
        batchDirty_ = true;
    }
}

// --- drawing ---

std::vector<uint16_t> QFXMovieClipStage::quadIndices(int quads) {
    const std::vector<GLushort>& all = engine::quadIndices();
    // Six indices per quad. Asking for 20,000 quads is cut to 16,384 and gives 98,304 indices, the
    // highest being 65,535; a negative count gives an empty list.
    const std::size_t count = static_cast<std::size_t>(std::clamp(quads, 0, kMaxQuadsPerDraw)) * 6;
    return std::vector<uint16_t>(all.begin(), all.begin() + static_cast<long>(count));
}

GLuint QFXMovieClipStage::sharedIndexBuffer() {
    return g_indexBuffer;
}

int QFXMovieClipStage::sharedIndexBufferQuads() {
    return g_indexQuads;
}

void QFXMovieClipStage::rebuildBatch() {
    batch_.clear(false);
    // List order is drawing order, so later instances cover earlier ones. Dead or disabled
    // instances and those without a current frame add nothing.
    for (QFXMovieClipInstance* instance : instances_)
        if (!instance->isDead() && instance->isEnable() && instance->getCurrentFrame() >= 0)
            instance->copyCurrentQuad(batch_);
    // Counted from the bytes, as an instance may add any number of quads for its frame.
    quadCount_ = static_cast<int>(batch_.getDataSize() / sizeof(qfxV3F_C4B2_T2F_Quad));
    batchDirty_ = false;
    // Kept apart from batchDirty_ because a batch can be rebuilt without a GL context; the upload
    // then waits for the first draw that has one.
    uploadPending_ = true;
}

bool QFXMovieClipStage::ensureGlObjects() {
    if (!clipProgram()) return false;
    if (!vertexBuffer_) glGenBuffers(1, &vertexBuffer_);
    // Capped because each chunk of a large batch uses the same indices again: 20,000 quads need
    // indices for only 16,384.
    const int need = std::min(quadCount_, kMaxQuadsPerDraw);
    if (g_indexQuads < need) {
        if (!g_indexBuffer) glGenBuffers(1, &g_indexBuffer);
        std::vector<uint16_t> indices = quadIndices(need);
        // Growing refills the buffer under its old name, so the name stays valid for every stage.
        engine::glstate::bindElementArrayBuffer(g_indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        g_indexQuads = need;
    }
    return vertexBuffer_ != 0 && g_indexBuffer != 0;
}

void QFXMovieClipStage::deleteGlObjects() {
    // The GL call needs a context, but the name is cleared either way, so ensureGlObjects() makes
    // a new buffer later. The index buffer stays, since other stages use it.
    if (vertexBuffer_ && engine::hasContext()) engine::glstate::deleteBuffer(vertexBuffer_);
    vertexBuffer_ = 0;
}

void QFXMovieClipStage::draw() {
    if (instances_.empty()) return;
    // Must come before the test of quadCount_, which only a rebuild brings up to date.
    if (batchDirty_) rebuildBatch();
    if (quadCount_ == 0 || !texture_ || !engine::hasContext()) return;
    GLuint textureName = texture_->getName();
    if (!textureName || !ensureGlObjects()) return;
    namespace glstate = engine::glstate;
    // Bound even when nothing is uploaded, since glVertexAttribPointer below takes its offsets
    // within the bound array buffer.
    glstate::bindArrayBuffer(vertexBuffer_);
    if (uploadPending_) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.getDataSize()), batch_.getData(),
                     GL_DYNAMIC_DRAW);
        uploadPending_ = false;
        ++uploads_;
    }
    g_program->setUniformsForBuiltins();
    if (g_greyLocation >= 0) g_program->setUniform3f(g_greyLocation, grey_[0], grey_[1], grey_[2]);
    glstate::blendFunc(engine::kBlendPremultiplied);
    glstate::bindTexture2D(textureName);
    glstate::bindElementArrayBuffer(g_indexBuffer);
    glstate::enableVertexAttribs(engine::kVertexAttribFlagPosColorTex | engine::kVertexAttribFlagColor2);
    // Chunks of at most 16,384 quads, so no 16-bit index wraps.
    for (int done = 0; done < quadCount_; done += kMaxQuadsPerDraw) {
        const int now = std::min(kMaxQuadsPerDraw, quadCount_ - done);
        // Indices start at 0 in every chunk, so the attribute pointers move instead. With 20,000
        // quads the second pass starts at quad 16,384 and draws the other 3,616, or 21,696
        // indices.
        const std::size_t base = static_cast<std::size_t>(done) * sizeof(qfxV3F_C4B2_T2F_Quad);
        auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
        glVertexAttribPointer(engine::kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, kStride,
                              at(offsetof(qfxV3F_C4B2_T2F, x)));
        // Normalized, so bytes 0 to 255 reach the shader as 0.0 to 1.0; both colours need this.
        glVertexAttribPointer(engine::kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                              at(offsetof(qfxV3F_C4B2_T2F, mcolor)));
        glVertexAttribPointer(engine::kVertexAttribColor2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                              at(offsetof(qfxV3F_C4B2_T2F, acolor)));
        glVertexAttribPointer(engine::kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, kStride,
                              at(offsetof(qfxV3F_C4B2_T2F, u)));
        glDrawElements(GL_TRIANGLES, now * 6, GL_UNSIGNED_SHORT, nullptr);
        engine::addDrawCalls(1);
    }
    // Later client-side draws must find no buffer bound and the second colour off.
    glstate::unbindBuffers();
    glstate::enableVertexAttribs(engine::kVertexAttribFlagPosColorTex);
}

// --- re-skinning ---

bool QFXMovieClipStage::makeTexturePrivate() {
    // Writing into a shared texture would change the picture for its other users, so it is first
    // redrawn into a texture of the same pixel size.
    if (!textureShared_) return true;
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture_);
    if (!sprite) return false;
    const engine::Size size = sprite->getContentSize();
    sprite->setPosition(size.width / 2, size.height / 2);
    engine::Image* copy = drawSpriteStraight(sprite, texture_->getPixelsWide(), texture_->getPixelsHigh());
    // A failed drawing and a failed texture end in the same branch, with the old texture still in
    // place.
    engine::Texture2D* mine = copy ? engine::Texture2D::createWithPixels(copy->pixels()) : nullptr;
    if (!mine) {
        engine::logLine(engine::LogLevel::Error, "movie clip " + key_ + ": cannot copy the shared texture");
        return false;
    }
    // Retained before the old texture is let go, so texture_ receives its one reference.
    mine->retain();
    releaseTexture();
    texture_ = mine;
    return true;
}

void QFXMovieClipStage::writeRegion(const qfxV3F_C4B2_T2F_Quad& quad, engine::Image* image) {
    const int W = texture_->getPixelsWide(), H = texture_->getPixelsHigh();
    const Region region = regionOf(quad, W, H);
    // Also rejects the empty region that regionOf() gives for unusable coordinates. A region
    // partly inside the texture passes and is clipped further down.
    if (region.width <= 0 || region.height <= 0 || region.x >= W || region.y >= H ||
        region.x + region.atlasWidth <= 0 || region.y + region.atlasHeight <= 0) {
        engine::logLine(engine::LogLevel::Warning,
                        "movie clip " + key_ + ": re-skin region empty or outside the texture");
        return;
    }
    engine::Retained<engine::Image> picture(image);
    // A difference of one pixel is left to the overlap below; more is scaled. For a 64 x 32
    // region, a 65 x 31 picture is used as it is, while a 128 x 32 one is drawn at half width.
    if (std::abs(image->getWidth() - region.width) > 1 || std::abs(image->getHeight() - region.height) > 1) {
        engine::Texture2D* texture = engine::Texture2D::createWithImage(image);
        engine::Sprite* sprite = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
        if (!sprite) return;
        const float scale = engine::Director::getInstance()->getContentScaleFactor();
        sprite->setScaleX(static_cast<float>(region.width) / image->getWidth());
        sprite->setScaleY(static_cast<float>(region.height) / image->getHeight());
        // Positions are in points, so the pixel size is divided by the scale factor before it is
        // halved to centre the sprite.
        sprite->setPosition(region.width / scale / 2, region.height / scale / 2);
        picture.reset(drawSpriteStraight(sprite, region.width, region.height));
        if (!picture) {
            engine::logLine(engine::LogLevel::Error,
                            "movie clip " + key_ + ": cannot scale the re-skin picture");
            return;
        }
    }
    // Only the overlap of picture and region, turned as the atlas stores it, with the picture's
    // top-left corner where the region's lies.
    const int ow = std::min(region.width, picture->getWidth());
    const int oh = std::min(region.height, picture->getHeight());
    Block block = turned(topLeftBlock(picture.get(), ow, oh), region.turn);
    int bx = region.x, by = region.y;
    // Matters when the picture is smaller than the region. A 20 x 29 picture for a clockwise 20 x
    // 30 region becomes a block 29 wide in a rectangle 30 wide; its top-left corner belongs at the
    // right edge, so the block moves right by 1.
    if (region.turn == Turn::Clockwise || region.turn == Turn::Half) bx += region.atlasWidth - block.width;
    if (region.turn == Turn::CounterClockwise || region.turn == Turn::Half)
        by += region.atlasHeight - block.height;
    // Clips the block to the texture. With bx = -3, x0 is 0 and the copy below skips the first
    // three columns of each row.
    const int x0 = std::max(bx, 0), y0 = std::max(by, 0);
    const int x1 = std::min(bx + block.width, W), y1 = std::min(by + block.height, H);
    if (x1 <= x0 || y1 <= y0) {
        engine::logLine(engine::LogLevel::Warning,
                        "movie clip " + key_ + ": re-skin region outside the texture");
        return;
    }
    // Copied row by row, because the rows of the block may be longer than the clipped ones.
    std::vector<uint8_t> clipped(static_cast<std::size_t>(x1 - x0) * (y1 - y0) * 4);
    for (int y = y0; y < y1; ++y)
        std::memcpy(&clipped[static_cast<std::size_t>(y - y0) * (x1 - x0) * 4],
                    &block.rgba[(static_cast<std::size_t>(y - by) * block.width + (x0 - bx)) * 4],
                    static_cast<std::size_t>(x1 - x0) * 4);
    // Left until every check has passed, so a rejected picture does not cost a texture copy. The
    // copy has the same pixel size, so the clipped rectangle still fits.
    if (!makeTexturePrivate()) return;
    texture_->updateSubImage(x0, y0, x1 - x0, y1 - y0, clipped.data(), clipped.size());
}

void QFXMovieClipStage::replaceMovieClip(const std::string& name, engine::Image* image) {
    QFXMovieClip* clip = getMovieClipByName(name);
    // The other overloads end here. Only a clip with exactly one frame and one item has a single
    // region to write; anything else returns without a log line.
    if (!clip || !image || !texture_ || clip->getFrameCount() != 1 || clip->getItemCount(0) != 1) return;
    writeRegion(*clip->getQuad(0, 0), image);
}

void QFXMovieClipStage::replaceMovieClip(const std::string& name, const std::string& imageFile) {
    engine::Image* image = engine::Image::createWithImageFile(
        engine::FileUtils::getInstance().fullPathForFilename(imageFile), engine::ImageFormat::Png);
    if (!image) {
        engine::logLine(engine::LogLevel::Warning, "movie clip " + key_ + ": no re-skin image " + imageFile);
        return;
    }
    replaceMovieClip(name, image);
}

void QFXMovieClipStage::replaceMovieClip(const std::string& name, engine::Sprite* sprite) {
    if (!sprite || !texture_) return;
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    const engine::Size size = sprite->getContentSize();
    // Moved to the origin for the drawing so that the sprite fills the target from its corner;
    // position and anchor are restored before the result is checked, so a failure leaves them
    // unchanged too.
    const engine::Point position = sprite->getPosition();
    const engine::Point anchor = sprite->getAnchorPoint();
    sprite->setPosition(engine::Point());
    sprite->setAnchorPoint(engine::Point());
    engine::Image* image = drawSpriteStraight(sprite, static_cast<int>(std::lround(size.width * scale)),
                                              static_cast<int>(std::lround(size.height * scale)));
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchor);
    if (image) replaceMovieClip(name, image);
}

void QFXMovieClipStage::replaceMovieClip(const std::string& name, const std::string& text,
                                         const std::string& font, float size, const engine::Color3B& colour) {
    QFXMovieClip* clip = getMovieClipByName(name);
    // The same conditions as in the image overload, needed here already because the quad is read
    // to learn the size for the text.
    if (!clip || !texture_ || clip->getFrameCount() != 1 || clip->getItemCount(0) != 1) return;
    const Region region =
        regionOf(*clip->getQuad(0, 0), texture_->getPixelsWide(), texture_->getPixelsHigh());
    if (region.width <= 0 || region.height <= 0) return;
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    const engine::Size box(region.width / scale, region.height / scale);
    engine::LabelTTF* label = engine::LabelTTF::create(text, font, size, box, engine::TextHAlignment::Left);
    if (!label) return;
    label->setColor(colour);
    label->setAnchorPoint(engine::Point());
    const engine::Size content = label->getContentSize();
    // Stretches the label to fill the region whatever size it came out at; the test avoids
    // dividing by zero for an empty label.
    if (content.width > 0 && content.height > 0) {
        label->setScaleX(box.width / content.width);
        label->setScaleY(box.height / content.height);
    }
    // Drawn at the region's own size, so writeRegion() need not scale it again.
    engine::Image* image = drawSpriteStraight(label, region.width, region.height);
    if (image) replaceMovieClip(name, image);
}
