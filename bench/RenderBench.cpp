// Draw submission for a busy arena: 300 meshes of 150 cubes each (about a ship's worth of
// blocks) at 1920 x 1080, under whatever GL the machine has (Mesa's software renderer on
// machines without a GPU).
#include <benchmark/benchmark.h>

#include "BenchDisplay.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/RenderSystem.h"
#include "Engine/Render/Shader.h"

using namespace Tessaron::Engine;

namespace {

constexpr int Meshes = 300, CubesPerMesh = 150;

Mesh* MakeCubes(int cubes) {
    Mesh* m = Mesh::Create("bench");
    std::vector<Vec3> v, n;
    std::vector<uint32_t> tri[2];
    const Vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float h = 0.5f * 0.5f * 0.94f;
    for (int c = 0; c < cubes; ++c) {
        Vec3 centre(static_cast<float>(c % 15) * 0.5f - 3.5f, static_cast<float>(c / 15) * 0.5f - 2.5f, 0);
        for (const Vec3& d : dirs) {
            Vec3 a = d.x != 0 ? Vec3(0, 1, 0) : d.y != 0 ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
            Vec3 b = d.x != 0 ? Vec3(0, 0, 1) : d.y != 0 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            Vec3 q = centre + d * h;
            uint32_t s = static_cast<uint32_t>(v.size());
            for (Vec3 p : {q - a * h - b * h, q + a * h - b * h, q + a * h + b * h, q - a * h + b * h}) {
                v.push_back(p);
                n.push_back(d);
            }
            auto& t = tri[c % 7 == 0 ? 1 : 0];
            if (d.x + d.y + d.z > 0) t.insert(t.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
            else t.insert(t.end(), {s, s + 2, s + 1, s, s + 3, s + 2});
        }
    }
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetSubMeshCount(2);
    m->SetTriangles(std::span<const uint32_t>(tri[0]), 0, false);
    m->SetTriangles(std::span<const uint32_t>(tri[1]), 1);
    return m;
}

struct Arena {
    std::unique_ptr<Scene> scene;
    Camera* cam = nullptr;
    Arena() {
        scene = Scene::Load({});
        GameObject* c = scene->CreateObject("Camera");
        c->transform().SetPosition({0, 0, -20});
        cam = c->AddComponent<Camera>();
        cam->SetOrthographicSize(54);
        Material* hull = Material::Create(Shader::Find(Shader::Lit), "Voxel_Shell");
        hull->SetMainColor({0.6f, 0.65f, 0.7f, 1});
        Material* crew = Material::Create(Shader::Find(Shader::Lit), "Voxel_Crew");
        crew->EnableKeyword("_EMISSION");
        crew->SetColor("_EmissionColor", {1.2f, 1.6f, 0.4f, 1});
        for (int i = 0; i < Meshes; ++i) {
            GameObject* go = scene->CreateObject("Ship");
            go->transform().SetPosition({static_cast<float>(i % 20) * 9.0f - 85.0f,
                                         static_cast<float>(i / 20) * 7.0f - 50.0f, 0});
            go->AddComponent<MeshFilter>()->SetSharedMesh(MakeCubes(CubesPerMesh));
            go->AddComponent<MeshRenderer>()->SetSharedMaterials({hull, crew});
        }
    }
    ~Arena() {
        scene.reset();
        Assets::Clear();
    }
};

// Culling and sorting the draw list, no GL.
void BM_RenderCollectDraws(benchmark::State& state) {
    Arena arena;
    std::vector<DrawItem> items;
    auto& rs = arena.scene->System<RenderSystem>();
    for (auto _ : state) {
        rs.CollectDraws(*arena.cam, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["draws"] = static_cast<double>(items.size());
}
BENCHMARK(BM_RenderCollectDraws)->Unit(benchmark::kMicrosecond);

// CPU time to collect and issue every GL call of a frame, without waiting for the GPU.
void BM_RenderSubmitFrame(benchmark::State& state) {
    Tessaron::Bench::HiddenDisplay display;  // closed after the arena has let its GL objects go
    if (!display.Ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    Arena arena;
    auto& rs = arena.scene->System<RenderSystem>();
    rs.RenderCamera(*arena.cam);  // uploads once
    Graphics::WaitForGpu();
    for (auto _ : state) {
        rs.RenderCamera(*arena.cam);
        state.PauseTiming();
        Graphics::WaitForGpu();  // rasterising is not what this measures
        state.ResumeTiming();
    }
    state.counters["drawCalls"] = static_cast<double>(Meshes * 2);
}
BENCHMARK(BM_RenderSubmitFrame)->Unit(benchmark::kMillisecond);

// A whole frame's wall time, rasterising included, through the scene loop.
void BM_RenderFrameWallTime(benchmark::State& state) {
    Tessaron::Bench::HiddenDisplay display;  // closed after the arena has let its GL objects go
    if (!display.Ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    Arena arena;
    arena.scene->RunFrame(0.016f);
    Graphics::WaitForGpu();
    for (auto _ : state) {
        arena.scene->RunFrame(0.016f);
        Graphics::WaitForGpu();
    }
    state.counters["pixels"] = static_cast<double>(Display::Width() * Display::Height());
}
BENCHMARK(BM_RenderFrameWallTime)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
