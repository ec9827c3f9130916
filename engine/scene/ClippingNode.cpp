/*
 * Limits drawing in two ways: by the shape of a stencil node, and by a stack of rectangles for the
 * GL scissor test. A clipping node first draws its stencil into one bit of the stencil buffer with
 * colour writes off, then draws its children tested against that bit. The nesting level, shared by
 * all clipping nodes, picks the bit. The scissor functions share a mapping and a stack of pixel
 * rectangles, and each push needs a matching pop.
 */
#include "engine/scene/ClippingNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/Matrix.h"

namespace engine {

namespace {
constexpr int kMaxStencilLevels = 8;
int g_stencilLevel = 0;  // clipping nodes being drawn right now

struct StencilState {
    bool enabled;
    GLint func, ref;
    GLint valueMask, writeMask;
    GLint fail, depthFail, pass;
};

// Reads the state back from GL, so that a nested clipping node can hand the enclosing one its test
// again for whatever is drawn after it.
StencilState currentStencil() {
    StencilState s;
    s.enabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    glGetIntegerv(GL_STENCIL_FUNC, &s.func);
    glGetIntegerv(GL_STENCIL_REF, &s.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
    glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.pass);
    return s;
}

void restoreStencil(const StencilState& s) {
    if (s.enabled)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    glStencilFunc(static_cast<GLenum>(s.func), s.ref, static_cast<GLuint>(s.valueMask));
    glStencilMask(static_cast<GLuint>(s.writeMask));
    glStencilOp(static_cast<GLenum>(s.fail), static_cast<GLenum>(s.depthFail), static_cast<GLenum>(s.pass));
}

scissor::Mapping g_mapping;
std::vector<Rect> g_scissors;  // pixels, already intersected
}  // namespace

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = create();
    if (node) node->setStencil(stencil);
    return node;
}

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // The new stencil is retained before the old one is released, so it survives even if the old
    // one held the last other reference to it.
    if (stencil) stencil->retain();
    if (stencil_) {
        // The stencil is not a child, so its enter and exit calls are passed on by hand, here and
        // in onEnter and onExit, to keep it running exactly while this node is.
        if (isRunning()) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::visit() {
    if (!isVisible()) return;
    if (!stencil_ || !hasContext()) {
        Node::visit();
        return;
    }
    // Levels 0 to 7 use the bits 1 to 128. This return comes before the level is raised, so the
    // counter stays balanced.
    if (g_stencilLevel >= kMaxStencilLevels) {
        log(LogLevel::Error, "clipping: more than %d nested clipping nodes; drawn unclipped",
            kMaxStencilLevels);
        Node::visit();
        return;
    }
    // At level 2, bit is 4 and outer is 3. At level 0, outer is 0, so the stencil's own test
    // compares no bits and passes everywhere.
    const GLuint bit = 1u << g_stencilLevel;
    const GLuint outer = bit - 1;  // bits of the clipping nodes around this one
    const StencilState saved = currentStencil();
    // Raised before the stencil is drawn, so a clipping node inside the stencil or among the
    // children takes the next bit instead of overwriting this one.
    ++g_stencilLevel;

    // Clear this level's bit, then set it where the stencil draws (and the outer levels pass).
    glEnable(GL_STENCIL_TEST);
    // The write mask also limits glClear, so the bits of the outer levels survive the clear.
    glStencilMask(bit);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The reference holds both parts because the test compares only the outer bits while
    // GL_REPLACE writes only this level's bit. At level 2 the reference is 7: the test looks at 3
    // and the write sets 4.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(outer | bit), outer);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    MatrixStack::modelView().push();
    // Node::visit on this node does not draw the stencil, so this node's transform is applied here
    // and popped again before the children are drawn.
    MatrixStack::modelView().multiply(Mat4::fromAffine(nodeToParentTransform()));
    stencil_->visit();
    MatrixStack::modelView().pop();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Children where the bit is set (or clear when inverted) and every outer bit is set.
    glStencilMask(0);
    // At level 2 the mask is 7, and children need the value 7, or 3 when inverted, which means bit
    // 4 is clear.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(inverted_ ? outer : (outer | bit)), outer | bit);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    Node::visit();

    --g_stencilLevel;
    restoreStencil(saved);
}

namespace scissor {

void setMapping(const Mapping& mapping) {
    g_mapping = mapping;
}
const Mapping& mapping() {
    return g_mapping;
}

void push(const Rect& worldPoints) {
    // Converted with the mapping in force at the time of the push; a later setMapping leaves
    // stored rectangles as they are. With origin 10 and scale 2, x = 5 becomes pixel 20.
    Rect pixels(g_mapping.origin.x + worldPoints.origin.x * g_mapping.scaleX,
                g_mapping.origin.y + worldPoints.origin.y * g_mapping.scaleY,
                worldPoints.size.width * g_mapping.scaleX, worldPoints.size.height * g_mapping.scaleY);
    if (!g_scissors.empty()) {
        const Rect& outer = g_scissors.back();
        float x1 = std::max(pixels.getMinX(), outer.getMinX());
        float y1 = std::max(pixels.getMinY(), outer.getMinY());
        float x2 = std::min(pixels.getMaxX(), outer.getMaxX());
        float y2 = std::min(pixels.getMaxY(), outer.getMaxY());
        // An outer span of 0 to 100 and an inner one of 80 to 130 leave 80 to 100, a width of 20.
        // Without overlap the size is held at 0, since glScissor rejects negative sizes.
        pixels = Rect(x1, y1, std::max(0.0f, x2 - x1), std::max(0.0f, y2 - y1));
    }
    // Stored even without a GL context, so that the matching pop still finds its entry.
    g_scissors.push_back(pixels);
    if (!hasContext()) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(std::lround(pixels.origin.x)),
              static_cast<GLint>(std::lround(pixels.origin.y)),
              static_cast<GLsizei>(std::lround(pixels.size.width)),
              static_cast<GLsizei>(std::lround(pixels.size.height)));
}

void pop() {
    if (g_scissors.empty()) {
        log(LogLevel::Error, "scissor: pop without push");
        return;
    }
    g_scissors.pop_back();
    if (!hasContext()) return;
    if (g_scissors.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The entry below was already intersected when it was pushed, so it can be applied again as it
    // is.
    const Rect& outer = g_scissors.back();
    glScissor(static_cast<GLint>(std::lround(outer.origin.x)),
              static_cast<GLint>(std::lround(outer.origin.y)),
              static_cast<GLsizei>(std::lround(outer.size.width)),
              static_cast<GLsizei>(std::lround(outer.size.height)));
}

bool active() {
    return !g_scissors.empty();
}

}  // namespace scissor

}  // namespace engine
