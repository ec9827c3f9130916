#pragma once

#include <memory>
#include <vector>

#include "engine/render/GL.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Node.h"
#include "ui/particles/QFPPNode.h"

// Plays every sequence added to it at 60 frames per second, each counted from its first draw,
// and keeps it until it completes. Timing and notifications run without a GL context; with one,
// each draw of the current frame is one GL draw (more above 16384 quads) through the particle
// shader shared with the particle nodes. Main thread only.
class QFPPLayer : public engine::Node {
public:
    ENGINE_CREATE_FUNC(QFPPLayer)
    bool init() override;
    ~QFPPLayer() override;

    void addPPNode(std::shared_ptr<QFPPNode> node);
    std::size_t getPPNodeCount() const { return nodes_.size(); }

    void draw() override;

    // Quads the element buffer shared by every layer holds (it only grows).
    static int sharedIndexQuadCount();

private:
    void play(QFPPNode& node, float now, bool rendering);
    void render(const QFPPNode& node, const t_one_draw& draw);

    std::vector<std::shared_ptr<QFPPNode>> nodes_;
    GLuint arrayBuffer_ = 0;
    engine::Retained<engine::ShaderProgram> program_;
};
