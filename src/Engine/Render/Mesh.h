#pragma once
// Geometry built at run time: vertex channels, sub-meshes of triangle indices and bounds.
// Every change bumps Version(), so the GPU copy is uploaded again only when it changed.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Asset.h"
#include "Engine/Core/Bounds.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Engine {

// An allocator whose lists grow without writing their new elements: resize leaves them as
// they lie, for the caller to write (every in-place writer of a mesh overwrites all it sizes).
// Zeroing a list that is about to be written whole walks it twice, and a big ship's lists are
// larger than the core's cache, so each would be fetched from memory twice.
template <class T>
struct GrowUnwritten : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = GrowUnwritten<U>;
    };
    GrowUnwritten() = default;
    template <class U>
    GrowUnwritten(const GrowUnwritten<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class Mesh final : public Asset {
public:
    static constexpr int MaxUvSets = 3;
    template <class T>
    using List = std::vector<T, GrowUnwritten<T>>;

    explicit Mesh(std::string name = "Mesh");
    ~Mesh() override;
    // A mesh the asset store owns (freed by Destroy).
    static Mesh* Create(std::string name = "Mesh");

    // Empties vertices, channels and sub-meshes (one empty sub-mesh remains). The lists keep
    // their storage, dropped sub-meshes included, so a mesh rebuilt to a similar size takes
    // no new memory.
    void Clear();

    void SetVertices(std::span<const Vec3> v);
    void SetNormals(std::span<const Vec3> n);
    void SetColors(std::span<const Color> c);
    void SetUv(int set, std::span<const Vec2> uv);  // set 0..2
    const List<Vec3>& Vertices() const { return vertices_; }
    const List<Vec3>& Normals() const { return normals_; }
    const List<Color>& Colors() const { return colors_; }
    const List<Vec2>& Uv(int set) const;
    int VertexCount() const { return static_cast<int>(vertices_.size()); }

    int SubMeshCount() const { return subMeshCount_; }
    // Growing adds empty sub-meshes; shrinking drops the last ones.
    void SetSubMeshCount(int count);
    // Indices of triangles (three per face). Indices past the vertex count are refused
    // with an error and leave the sub-mesh as it was. Bounds follow unless told not to.
    void SetTriangles(std::span<const uint32_t> indices, int subMesh, bool calculateBounds = true);
    void SetTriangles(std::span<const int> indices, int subMesh, bool calculateBounds = true);
    const List<uint32_t>& Triangles(int subMesh) const;
    size_t IndexCount() const;  // over all sub-meshes

    // Writing in place, for a mesh rebuilt often from data of its own (a ship's blocks): size
    // a list, write every element of the span handed back, then MarkChanged(). A list keeps its
    // length and storage from one rebuild to the next, so one that does not grow is neither
    // refilled nor reallocated; what it held before is stale, and what it grows by is not
    // written at all (List), so every element must be overwritten.
    std::span<Vec3> ResizeVertices(size_t count);
    std::span<Vec3> ResizeNormals(size_t count);
    std::span<Color> ResizeColors(size_t count);
    // An empty span for a sub-mesh out of range (with an error).
    std::span<uint32_t> ResizeTriangles(int subMesh, size_t count);
    // After writing in place: a sub-mesh holding an index past the vertex count is emptied
    // with an error (the GPU must never read past the vertices), and the version moves on so
    // the GPU copy is uploaded again. Bounds are the caller's (SetBounds, RecalculateBounds).
    void MarkChanged();

    const Bounds& LocalBounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();

    // A mesh rebuilt often is kept in a buffer meant for frequent updates.
    void MarkDynamic() { dynamic_ = true; }
    bool IsDynamic() const { return dynamic_; }

    uint64_t Version() const { return version_; }

    // The GPU copy, managed by the renderer. Ids are 0 until first drawn.
    struct GpuState {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        uint64_t uploadedVersion = ~uint64_t{0};
        uint64_t context = 0;  // the GL context generation the ids belong to
        size_t vboBytes = 0, iboBytes = 0;
        std::vector<size_t> subMeshOffsets;  // first index of each sub-mesh in the ibo
        bool hasNormals = false, hasColors = false;
        bool hasUv[MaxUvSets] = {false, false, false};
    };
    GpuState& Gpu() const { return gpu_; }

private:
    void Touch() { ++version_; }
    List<Vec3> vertices_, normals_;
    List<Color> colors_;
    List<Vec2> uv_[MaxUvSets];
    // The first subMeshCount_ lists are the sub-meshes; any after them are dropped ones kept
    // empty for their storage.
    std::vector<List<uint32_t>> subMeshes_;
    int subMeshCount_ = 1;
    Bounds bounds_;
    bool dynamic_ = false;
    uint64_t version_ = 1;
    mutable GpuState gpu_;
};

}  // namespace Tessaron::Engine
