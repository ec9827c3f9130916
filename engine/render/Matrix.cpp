/*
 * Builds and multiplies column-major 4 x 4 matrices and keeps the two process-wide stacks of them.
 * Element (row, col) sits at m[col * 4 + row], so translation is in 12 to 14. Each stack starts
 * with one identity matrix and never becomes empty, which top(), load() and multiply() rely on.
 */
#include "engine/render/Matrix.h"

#include "engine/base/Log.h"

namespace engine {

// Maps the box to -1..1 on each axis; opposite sides must differ. For left 0 and right 800, m[0]
// is 0.0025 and m[12] is -1, so x = 800 lands on 1.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (farZ - nearZ);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 r;
    r.m[0] = t.a;
    r.m[1] = t.b;
    r.m[4] = t.c;
    r.m[5] = t.d;
    r.m[12] = t.tx;
    r.m[13] = t.ty;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

bool Mat4::operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

MatrixStack& MatrixStack::projection() {
    static MatrixStack stack;
    return stack;
}

MatrixStack& MatrixStack::modelView() {
    static MatrixStack stack;
    return stack;
}

Mat4 MatrixStack::modelViewProjection() {
    return projection().top() * modelView().top();
}

// Duplicates the top, so later changes build on it and pop() restores it.
void MatrixStack::push() {
    stack_.push_back(stack_.back());
}

void MatrixStack::pop() {
    // An unbalanced pop would leave no matrix to draw with: keep the last one and say so.
    if (stack_.size() <= 1) {
        log(LogLevel::Error, "matrix stack: pop without push");
        return;
    }
    stack_.pop_back();
}

void MatrixStack::load(const Mat4& matrix) {
    stack_.back() = matrix;
}

void MatrixStack::multiply(const Mat4& matrix) {
    stack_.back() = stack_.back() * matrix;
}

}  // namespace engine
