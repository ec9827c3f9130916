/*
 * Plays recorded particle sequences against the clock and draws their quads with GL. On each draw
 * the layer drops the sequences whose scan reached the end, then gives every remaining one its
 * turn with the same time reading. A turn turns elapsed time into a frame, posts the frame events
 * that became due, renders that frame's draws and posts completion when the scan runs out. The
 * order matters because observers may reset a sequence in the middle of its turn. Vertices go into
 * a buffer of the layer's own, while one index buffer serves all layers.
 */
#include "ui/particles/QFPPLayer.h"

#include <algorithm>

#include "engine/render/GLContext.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/QuadRenderer.h"
#include "ui/particles/PPNode.h"
#include "util/Utilities.h"

namespace {

constexpr float kFramesPerSecond = 60.0f;
// 16-bit indices reach 65536 vertices.
constexpr int kMaxQuadsPerCall = 65536 / 4;
constexpr GLsizei kVertexStride = sizeof(t_one_draw::Vertex);
const char* const kUniformPosition = "u_position";
const char* const kUniformFactor = "u_factor";

struct SharedIndexBuffer {
    GLuint name = 0;
    int quads = 0;
};
SharedIndexBuffer& sharedIndices() {
    static SharedIndexBuffer buffer;
    return buffer;
}

// Grows the element buffer of every layer to `quads` quads: 4q, 4q+2, 4q+3, 4q, 4q+1, 4q+2.
void ensureIndices(int quads) {
    SharedIndexBuffer& shared = sharedIndices();
    // A request that already fits costs nothing. A larger one rebuilds the whole list under the
    // same buffer name.
    if (shared.name != 0 && shared.quads >= quads) return;
    if (shared.name == 0) glGenBuffers(1, &shared.name);
    std::vector<GLushort> indices(static_cast<std::size_t>(quads) * 6);
    for (int q = 0; q < quads; ++q) {
        // Callers pass at most 16384 quads, so the last one starts at 65532 and its highest
        // corner, 65535, still fits 16 bits.
        const auto a = static_cast<GLushort>(q * 4);
        GLushort* out = &indices[static_cast<std::size_t>(q) * 6];
        out[0] = a;
        out[1] = static_cast<GLushort>(a + 2);
        out[2] = static_cast<GLushort>(a + 3);
        out[3] = a;
        out[4] = static_cast<GLushort>(a + 1);
        out[5] = static_cast<GLushort>(a + 2);
    }
    engine::glstate::bindElementArrayBuffer(shared.name);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    shared.quads = quads;
}

}  // namespace

bool QFPPLayer::init() {
    return Node::init();
}

QFPPLayer::~QFPPLayer() {
    // Deleting a GL name needs a current context, so without one the name is simply dropped.
    if (arrayBuffer_ != 0 && engine::hasContext()) engine::glstate::deleteBuffer(arrayBuffer_);
}

int QFPPLayer::sharedIndexQuadCount() {
    return sharedIndices().quads;
}

void QFPPLayer::addPPNode(std::shared_ptr<QFPPNode> node) {
    if (node) nodes_.push_back(std::move(node));
}

void QFPPLayer::draw() {
    // Completed sequences leave a frame after their completion.
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                                [](const std::shared_ptr<QFPPNode>& node) {
                                    // The scan index reaches the end only on completion. A reset
                                    // by a repeat observer puts it back to 0, which keeps the
                                    // sequence here.
                                    return node->scanIndex_ >= node->draws_->size();
                                }),
                 nodes_.end());
    if (nodes_.empty()) return;
    const float now = getCurrentTime();
    bool rendering = engine::hasContext();
    if (rendering && !program_) program_ = PPLib::PPNode::shared_Program();
    rendering = rendering && program_;
    // Observers may add or drop sequences; each stays alive through its own turn.
    const std::vector<std::shared_ptr<QFPPNode>> playing = nodes_;
    for (const auto& node : playing) play(*node, now, rendering);
}

void QFPPLayer::play(QFPPNode& node, float now, bool rendering) {
    int frame = 0;
    if (!node.started_) {
        node.started_ = true;
        node.startTime_ = now;
        node.lastFramePosted_ = -1;
    } else {
        // With 0.11 s elapsed this gives 6.6, which is cut to frame 6.
        const float elapsed = (now - node.startTime_) * kFramesPerSecond;
        if (elapsed < 0.0f) return;
        // Every frame past the last behaves alike; the bound keeps the conversion defined.
        frame = elapsed >= static_cast<float>(node.lastFrame_ + 1) ? node.lastFrame_ + 1 : static_cast<int>(elapsed);
    }
    // No observer waits beyond the last frame, so posting stops there.
    const int lastPost = std::min(frame, node.lastFrame_);
    // Skipped frames still get their events: if 2 was posted last and the frame is now 6, events 3
    // to 6 go out, but only frame 6 is drawn. An observer that resets the sequence ends the loop.
    for (int f = node.lastFramePosted_ + 1; f <= lastPost && node.started_; ++f)
        node.notifications_.postNotification(QFPPNode::enterFrameEventName(f), f);
    if (!node.started_) return;  // an observer restarted it

    if (rendering) {
        program_->setUniformsForBuiltins();
        const GLint position = program_->getUniformLocation(kUniformPosition);
        const GLint factor = program_->getUniformLocation(kUniformFactor);
        if (position >= 0) program_->setUniform2f(position, node.position_.x, node.position_.y);
        if (factor >= 0) program_->setUniform2f(factor, node.mirror_ ? -1.0f : 1.0f, 1.0f);
    }
    const PdDraws& draws = *node.draws_;
    std::size_t i = 0;
    // The scan starts from the front each time and relies on draws being in ascending frame order,
    // since it breaks at the first later one. Empty draws are skipped before that test, so
    // trailing ones cannot hold back completion.
    for (; i < draws.size(); ++i) {
        const t_one_draw& draw = *draws[i];
        if (draw.quadCount == 0) continue;
        if (draw.frame > frame) break;
        if (draw.frame == frame && rendering) render(node, draw);
    }
    // Both fields must be stored before completion is posted. The repeat observer calls reset(),
    // and a later store would undo it and have the sequence dropped on the next draw.
    node.scanIndex_ = static_cast<unsigned>(i);
    node.lastFramePosted_ = frame;
    if (i == draws.size()) node.notifications_.postNotification(QFPPNode::kCompleteEvent);
}

void QFPPLayer::render(const QFPPNode& node, const t_one_draw& draw) {
    engine::Texture2D* texture = node.getTexture(draw.textureIndex);
    const GLuint textureName = texture ? texture->getName() : 0;
    if (textureName == 0 || draw.vertices.empty()) return;
    ensureIndices(std::min(draw.quadCount, kMaxQuadsPerCall));
    if (arrayBuffer_ == 0) glGenBuffers(1, &arrayBuffer_);

    using namespace engine;
    glstate::blendFunc(static_cast<GLenum>(draw.blendSrc), static_cast<GLenum>(draw.blendDst));
    glstate::bindTexture2D(textureName);
    glstate::bindArrayBuffer(arrayBuffer_);
    glstate::bindElementArrayBuffer(sharedIndices().name);
    glstate::enableVertexAttribs(kVertexAttribFlagPosColorTex);
    auto offset = [](std::size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    // Each pass uploads its own vertices at offset 0, so the same indices serve again. For
    // example, 20000 quads go out as 16384 and then 3616.
    for (int done = 0; done < draw.quadCount; done += kMaxQuadsPerCall) {
        const int now = std::min(kMaxQuadsPerCall, draw.quadCount - done);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(now) * 4 * kVertexStride,
                     &draw.vertices[static_cast<std::size_t>(done) * 4], GL_STATIC_DRAW);
        glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                              offset(offsetof(t_one_draw::Vertex, x)));
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                              offset(offsetof(t_one_draw::Vertex, u)));
        // Colour bytes are normalised, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                              offset(offsetof(t_one_draw::Vertex, r)));
        glDrawElements(GL_TRIANGLES, now * 6, GL_UNSIGNED_SHORT, nullptr);
        addDrawCalls(1);
    }
    glstate::unbindBuffers();
}
