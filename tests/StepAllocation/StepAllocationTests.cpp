// A warm fixed step of a duel in full fire allocates nothing on the heap. This executable
// replaces the global operator new and delete (every standard form) with counting versions,
// which is why it is one of its own: no other test shares the process.
//
// The duel is the one the duel benchmark steps: two 150-block ships nose to nose, every gun
// firing as fast as it recharges, the shot pool full, shots sweeping, hitting, splashing and
// pushing the hulls. "Warm" means: after a warm-up, with the hulls intact between volleys.
// Losing a block is not a warm step (it rebuilds the block mesh and the mass, and a severed
// piece becomes a new object), so the gun, crew, thruster and core blocks are given health no
// volley can take in one step, and every block is healed before each step. Shots still strike
// and damage blocks every step; the test checks that they do and that no block is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Dynamics/BlastField.h"
#include "Dynamics/ProjectilePool.h"
#include "Dynamics/ShipController.h"
#include "Dynamics/ShipReactor.h"
#include "Dynamics/ShipWeapons.h"
#include "Dynamics/ToroidalWrap.h"
#include "Engine/Event.h"
#include "Engine/GameObject.h"
#include "Engine/Layers.h"
#include "Engine/Physics.h"
#include "Engine/Scene.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipVoxelBody.h"

// The replacements below free what they allocated with malloc; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// Break here in a debugger to see where a counted allocation comes from.
[[gnu::noinline]] void CountedAllocation() { asm volatile(""); }

void* Allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        CountedAllocation();
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        CountedAllocation();
    }
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded == 0 ? a : rounded);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = AllocateAligned(size, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = AllocateAligned(size, a)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

constexpr float Gap = 14.0f;
constexpr float Tough = 1000.0f;

const std::initializer_list<std::string> Warship = {
    "WHWHWHWHWHWHWHW", "HHHHHHHHHHHHHHH", "HEEEEEEEEEEEEEH", "HEEEEECCCEEEEEH", "HEEEEECRCEEEEEH",
    "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "TTTTTTTTTTTTTTT",
};

class CountingScope {
public:
    CountingScope() {
        g_allocations = 0;
        g_counting = true;
    }
    ~CountingScope() { g_counting = false; }
    long Count() const { return g_allocations.load(); }
};

std::vector<int>* g_sink = nullptr;  // kept where the optimiser cannot drop the allocation

// The counter itself must see what it is there to see.
TEST(StepAllocation, CountingOperatorNewSeesAnAllocation) {
    long seen = 0;
    {
        CountingScope scope;
        g_sink = new std::vector<int>(100);
        seen = scope.Count();
    }
    delete g_sink;
    g_sink = nullptr;
    EXPECT_EQ(seen, 2);  // the vector object and its elements
}

// Shot, hit and blast events have many listeners in a match (effects, sounds, the camera);
// a raise must not copy them.
TEST(StepAllocation, RaisingAnEventWithManyHandlersAllocatesNothing) {
    Event<Vec3, Vec3> fired;
    int calls = 0;
    for (int i = 0; i < 12; ++i) fired.Subscribe([&calls](Vec3, Vec3) { ++calls; });
    long allocations = 0;
    {
        CountingScope scope;
        for (int i = 0; i < 100; ++i) fired.Raise(Vec3(1.0f), Vec3(0.0f, 1.0f, 0.0f));
        allocations = scope.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(calls, 1200);
}

TEST(StepAllocation, WarmFullFireDuelStepAllocatesNothing) {
    std::unique_ptr<Scene> scene = Scene::Load(nullptr);
    BlastField::GetOrCreate();
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    std::vector<ShipVoxelBody*> ships;
    std::vector<ShipController*> pilots;
    for (int seat = 0; seat < 2; ++seat) {
        GameObject* go = scene->CreateObject(seat == 0 ? "Ship P1" : "Ship P2");
        go->SetLayer(Layers::Ship);
        go->transform().SetPosition(Vec3(seat == 0 ? -Gap * 0.5f : Gap * 0.5f, 0.0f, 0.0f));
        go->AddComponent<RigidBody>();
        auto* ship = go->AddComponent<ShipVoxelBody>();
        for (VoxelType type : {VoxelType::Weapon, VoxelType::Crew, VoxelType::Thruster, VoxelType::Core}) {
            VoxelSystem::VoxelTypeDef def;
            def.type = type;
            def.maxHealth = Tough;
            ship->typeDefs.push_back(def);
        }
        go->AddComponent<ToroidalWrap>();
        ship->Build(VoxelSystem::ShipBlueprint::FromRows(go->Name(), Warship)->ToGrid());
        ship->Body()->SetRotation(glm::angleAxis(seat == 0 ? -Mathf::PI * 0.5f : Mathf::PI * 0.5f, Vec3(0, 0, 1)));
        pilots.push_back(go->AddComponent<ShipController>());
        go->AddComponent<ShipWeapons>();
        go->AddComponent<ShipReactor>();
        ships.push_back(ship);
    }
    // The rest of the pool: bolts crossing the arena, as from volleys that missed.
    ProjectileSpec stray;
    stray.damage = 4.0f;
    stray.lifetime = Mathf::Infinity;
    stray.radius = 0.12f;
    stray.wrapsArena = true;
    for (int i = pool->ActiveCount(); i < pool->MaxActive(); ++i) {
        const float a = static_cast<float>(i) * 0.37f;
        const Vec3 at(static_cast<float>(i % 16) * 10.0f - 80.0f, static_cast<float>(i / 16) * 12.0f - 48.0f, 0.0f);
        pool->Fire(nullptr, at, Vec3(std::cos(a), std::sin(a), 0.0f) * 40.0f, stray);
    }
    int fired = 0;
    int hits = 0;
    pool->OnProjectileFired.Subscribe([&fired](Vec3, Vec3) { ++fired; });
    pool->OnProjectileHit.Subscribe([&hits](Vec3, Vec3) { ++hits; });

    auto heal = [&ships] {
        for (ShipVoxelBody* ship : ships) {
            VoxelSystem::VoxelGrid& grid = *ship->Grid();
            for (VoxelType type : ShipVoxelBody::SolidTypes) {
                const float full = grid.GetTypeDef(type).maxHealth;
                for (const Vec3i& cell : grid.CellsOfType(type)) grid.At(cell).health = full;
            }
        }
    };
    auto step = [&] {
        heal();
        for (ShipController* pilot : pilots) pilot->SetInput(ShipInput{0.0f, 0.0f, true, false, false});
        scene->RunFixedStep();
    };
    for (int i = 0; i < 200; ++i) step();
    const int blocks0 = ships[0]->Grid()->Count();
    const int blocks1 = ships[1]->Grid()->Count();
    fired = 0;
    hits = 0;
    const int evicted = pool->Evicted();

    long allocations = 0;
    {
        CountingScope scope;
        for (int i = 0; i < 100; ++i) step();
        allocations = scope.Count();
    }
    EXPECT_EQ(allocations, 0) << "heap allocations in 100 warm fixed steps";
    // The steps counted were the real thing: volleys left, shots struck, the pool stayed full
    // and no block was lost.
    EXPECT_GT(fired, 0);
    EXPECT_GT(hits, 0);
    EXPECT_EQ(pool->PeakActive(), pool->MaxActive());
    EXPECT_GT(pool->Evicted(), evicted);  // volleys left into a full pool
    EXPECT_EQ(ships[0]->Grid()->Count(), blocks0);
    EXPECT_EQ(ships[1]->Grid()->Count(), blocks1);
    EXPECT_EQ(blocks0, 150);
    EXPECT_EQ(blocks1, 150);
}

}  // namespace
