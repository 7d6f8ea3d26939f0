/*
 * Stores and edits mesh data on the CPU and tracks when the GPU copy is out of date. The channel
 * and triangle setters copy data in and move the version on themselves; the Resize functions hand
 * out writable spans and leave the version alone, so MarkChanged must follow them. Both routes
 * check triangle indices against the current vertex count, so vertices go in before triangles.
 * Bounds are separate state: changing them alone does not move the version.
 */
#include "Engine/Render/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Engine/Core/Log.h"
#include "Engine/Render/GLDevice.h"

namespace Tessaron::Engine {

// One sub-mesh list exists from the start and the outer vector is never shrunk, which lets Clear
// set the count back to 1 without resizing.
Mesh::Mesh(std::string name) : Asset(std::move(name)) { subMeshes_.resize(1); }

Mesh::~Mesh() { GLDevice::ReleaseMesh(gpu_); }

Mesh* Mesh::Create(std::string name) { return Assets::Adopt(std::make_unique<Mesh>(std::move(name))); }

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    for (auto& uv : uv_) uv.clear();
    for (auto& sub : subMeshes_) sub.clear();
    subMeshCount_ = 1;
    bounds_ = {};
    Touch();
}

void Mesh::SetVertices(std::span<const Vec3> v) {
    vertices_.assign(v.begin(), v.end());
    Touch();
}
void Mesh::SetNormals(std::span<const Vec3> n) {
    normals_.assign(n.begin(), n.end());
    Touch();
}
void Mesh::SetColors(std::span<const Color> c) {
    colors_.assign(c.begin(), c.end());
    Touch();
}
void Mesh::SetUv(int set, std::span<const Vec2> uv) {
    if (set < 0 || set >= MaxUvSets) {
        Log::Error("Mesh uv set " + std::to_string(set) + " does not exist (0 to 2).", this);
        return;
    }
    uv_[set].assign(uv.begin(), uv.end());
    Touch();
}

const Mesh::List<Vec2>& Mesh::Uv(int set) const {
    static const List<Vec2> none;
    return (set >= 0 && set < MaxUvSets) ? uv_[set] : none;
}

void Mesh::SetSubMeshCount(int count) {
    // Negative counts become 0. Going from 4 to 2 clears lists 2 and 3 but leaves them in
    // subMeshes_, so growing back to 4 reuses their storage.
    const size_t n = static_cast<size_t>(std::max(count, 0));
    if (subMeshes_.size() < n) subMeshes_.resize(n);
    // Dropped sub-meshes come back empty.
    for (size_t i = n; i < static_cast<size_t>(subMeshCount_); ++i) subMeshes_[i].clear();
    subMeshCount_ = static_cast<int>(n);
    Touch();
}

void Mesh::SetTriangles(std::span<const uint32_t> indices, int subMesh, bool calculateBounds) {
    if (subMesh < 0 || subMesh >= SubMeshCount()) {
        Log::Error("Mesh sub-mesh " + std::to_string(subMesh) + " is out of range.", this);
        return;
    }
    if (indices.size() % 3 != 0) {
        Log::Error("Mesh triangle list length is not a multiple of 3.", this);
        return;
    }
    // The check finishes before anything is assigned; with 4 vertices, index 3 passes and 4
    // refuses the whole list.
    for (uint32_t i : indices)
        if (i >= vertices_.size()) {
            Log::Error("Mesh triangle index " + std::to_string(i) + " is past the vertex count.", this);
            return;
        }
    subMeshes_[static_cast<size_t>(subMesh)].assign(indices.begin(), indices.end());
    if (calculateBounds) RecalculateBounds();
    Touch();
}

void Mesh::SetTriangles(std::span<const int> indices, int subMesh, bool calculateBounds) {
    std::vector<uint32_t> u;
    u.reserve(indices.size());
    for (int i : indices) {
        // Caught before the cast, which would turn -1 into 4294967295 and report that number
        // instead.
        if (i < 0) {
            Log::Error("Mesh triangle index is negative.", this);
            return;
        }
        u.push_back(static_cast<uint32_t>(i));
    }
    SetTriangles(std::span<const uint32_t>(u), subMesh, calculateBounds);
}

std::span<Vec3> Mesh::ResizeVertices(size_t count) {
    vertices_.resize(count);
    return vertices_;
}

std::span<Vec3> Mesh::ResizeNormals(size_t count) {
    normals_.resize(count);
    return normals_;
}

std::span<Color> Mesh::ResizeColors(size_t count) {
    colors_.resize(count);
    return colors_;
}

std::span<uint32_t> Mesh::ResizeTriangles(int subMesh, size_t count) {
    if (subMesh < 0 || subMesh >= SubMeshCount()) {
        Log::Error("Mesh sub-mesh " + std::to_string(subMesh) + " is out of range.", this);
        return {};
    }
    auto& list = subMeshes_[static_cast<size_t>(subMesh)];
    list.resize(count);
    return list;
}

namespace {
// Whether any index reaches `count`. Compared in fixed runs of 16 so that the compiler turns
// each run into a few vector compares: the check stays a small part of a rebuild.
bool AnyIndexFrom(const Mesh::List<uint32_t>& indices, size_t count) {
    if (count >= std::numeric_limits<uint32_t>::max()) return false;
    const auto limit = static_cast<uint32_t>(count);
    const uint32_t* p = indices.data();
    const size_t n = indices.size();
    // Results are OR-ed together with no early exit, since a branch inside a run would get in the
    // way of the vector compares. The second loop takes the remainder: 35 indices make two runs of
    // 16 and 3 single steps.
    uint32_t stray = 0;
    size_t k = 0;
    for (; k + 16 <= n; k += 16)
        for (size_t j = 0; j < 16; ++j) stray |= static_cast<uint32_t>(p[k + j] >= limit);
    for (; k < n; ++k) stray |= static_cast<uint32_t>(p[k] >= limit);
    return stray != 0;
}
}  // namespace

void Mesh::MarkChanged() {
    for (int i = 0; i < subMeshCount_; ++i) {
        auto& sub = subMeshes_[static_cast<size_t>(i)];
        if (!AnyIndexFrom(sub, vertices_.size())) continue;
        Log::Error("Mesh sub-mesh " + std::to_string(i) + " holds an index past the vertex count; it is emptied.",
                   this);
        // Only the offending sub-mesh is lost; the others keep their triangles.
        sub.clear();
    }
    Touch();
}

const Mesh::List<uint32_t>& Mesh::Triangles(int subMesh) const {
    static const List<uint32_t> none;
    return (subMesh >= 0 && subMesh < SubMeshCount()) ? subMeshes_[static_cast<size_t>(subMesh)] : none;
}

size_t Mesh::IndexCount() const {
    size_t n = 0;
    for (int i = 0; i < subMeshCount_; ++i) n += subMeshes_[static_cast<size_t>(i)].size();
    return n;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // lowest() is the most negative float. min() would be the smallest positive one and give a
    // wrong maximum for a mesh lying wholly below zero.
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    // The explicit zero matters: List leaves elements unwritten when sized without a value, and
    // the loop below adds to them.
    List<Vec3> n(vertices_.size(), Vec3(0.0f));
    for (int i = 0; i < subMeshCount_; ++i) {
        const auto& sub = subMeshes_[static_cast<size_t>(i)];
        // A trailing group of fewer than three indices, possible after ResizeTriangles, is
        // skipped.
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vec3& a = vertices_[sub[t]];
            const Vec3& b = vertices_[sub[t + 1]];
            const Vec3& c = vertices_[sub[t + 2]];
            // Faces wind clockwise seen from their front; in this left-handed frame that
            // makes (b - a) x (c - a) point out of the front.
            Vec3 f = glm::cross(b - a, c - a);
            // The cross product's length is twice the triangle's area, so adding it unnormalized
            // gives larger faces more weight. For a (0,0,0), b (0,1,0), c (1,0,0) it is (0,0,-1).
            n[sub[t]] += f;
            n[sub[t + 1]] += f;
            n[sub[t + 2]] += f;
        }
    }
    for (auto& v : n) v = SafeNormalize(v);
    normals_ = std::move(n);
    Touch();
}

}  // namespace Tessaron::Engine
