#pragma once

#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

// 4 x 4 matrix in GL's column-major order.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    // The 2D transform as a matrix acting on (x, y, z, 1); z passes through.
    static Mat4 fromAffine(const AffineTransform& t);
    // this x other: `other` applies first.
    Mat4 operator*(const Mat4& other) const;
    Point apply(const Point& p) const {
        return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
    }
    bool operator==(const Mat4& other) const;
};

// The projection and model-view stacks the draw path keeps; draws read their product.
class MatrixStack {
public:
    static MatrixStack& projection();
    static MatrixStack& modelView();
    // projection x model-view, what the shaders' matrix uniform receives.
    static Mat4 modelViewProjection();

    void push();
    void pop();
    void load(const Mat4& matrix);
    void loadIdentity() { load(Mat4::identity()); }
    // top = top x matrix.
    void multiply(const Mat4& matrix);
    const Mat4& top() const { return stack_.back(); }
    size_t depth() const { return stack_.size(); }

    // Pushes the model-view matrix times a node's transform; pops it when it goes.
    class ModelViewScope {
    public:
        explicit ModelViewScope(const AffineTransform& transform) {
            modelView().push();
            modelView().multiply(Mat4::fromAffine(transform));
        }
        ~ModelViewScope() { modelView().pop(); }
        ModelViewScope(const ModelViewScope&) = delete;
        ModelViewScope& operator=(const ModelViewScope&) = delete;
    };

private:
    MatrixStack() : stack_(1) {}
    std::vector<Mat4> stack_;
};

}  // namespace engine
