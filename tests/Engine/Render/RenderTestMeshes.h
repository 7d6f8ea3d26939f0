#pragma once
// Meshes the render tests draw, wound the way the ship mesher winds its faces.
#include "Engine/Render/Mesh.h"

namespace Tessaron::Engine::RenderTest {

// A cube of edge `size` centred on the origin, one quad per face with its normal.
inline Mesh* MakeBox(float size, const char* name = "Box") {
    Mesh* m = Mesh::Create(name);
    std::vector<Vec3> v, n;
    std::vector<uint32_t> tri;
    const Vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    float h = size * 0.5f;
    for (const Vec3& d : dirs) {
        Vec3 a, b;
        if (d.x != 0) { a = {0, 1, 0}; b = {0, 0, 1}; }
        else if (d.y != 0) { a = {0, 0, 1}; b = {1, 0, 0}; }
        else { a = {1, 0, 0}; b = {0, 1, 0}; }
        Vec3 c = d * h;
        uint32_t s = static_cast<uint32_t>(v.size());
        for (Vec3 p : {c - a * h - b * h, c + a * h - b * h, c + a * h + b * h, c - a * h + b * h}) {
            v.push_back(p);
            n.push_back(d);
        }
        if (d.x + d.y + d.z > 0) tri.insert(tri.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
        else tri.insert(tri.end(), {s, s + 2, s + 1, s, s + 3, s + 2});
    }
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetTriangles(std::span<const uint32_t>(tri), 0);
    return m;
}

// A flat w x h quad at z = 0 facing the viewer (clockwise on screen), optionally coloured.
inline Mesh* MakeQuad(float w, float h, const char* name = "Quad") {
    Mesh* m = Mesh::Create(name);
    float x = w * 0.5f, y = h * 0.5f;
    std::vector<Vec3> v = {{-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0}};
    std::vector<uint32_t> tri = {0, 1, 2, 0, 2, 3};
    m->SetVertices(v);
    m->SetTriangles(std::span<const uint32_t>(tri), 0);
    return m;
}

}  // namespace Tessaron::Engine::RenderTest
