#pragma once
// An axis-aligned box as centre and half extents.
#include <algorithm>

#include "Engine/Core/Math.h"

namespace Tessaron::Engine {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};

    Bounds() = default;
    Bounds(Vec3 c, Vec3 e) : center(c), extents(e) {}
    static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    bool Contains(Vec3 p) const {
        Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    void Encapsulate(Vec3 p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }

    // The box that holds this one after `m` (rotation and scale widen it as needed).
    Bounds Transformed(const Mat4& m) const {
        Vec3 c = Vec3(m * Vec4(center, 1.0f));
        Vec3 e(0.0f);
        for (int col = 0; col < 3; ++col)
            e += glm::abs(Vec3(m[col])) * extents[col];
        return {c, e};
    }
};

}  // namespace Tessaron::Engine
