#pragma once
// The planet's neon ring: thin glowing lines on ellipses round it in two families with their
// own tilts, and motes riding the lines. Flat in the arena plane, it reads as three-dimensional:
// the far half of every ellipse lies behind the planet (z 3.2), the near half in front (-3.2).
// Blasts, shots and ships passing through knock riding motes loose (they drift off, fade and
// return later) and black out the line segments in reach, which fade back in.
//
// On the planet's object; it adds the planet dust beside itself when it wakes, and the planet
// body reshapes it with the look's lines at every apply.
#include <cmath>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"

namespace Tessaron::Engine {
class Material;
class Mesh;
class MeshRenderer;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {

class BlastField;
struct BlastSpec;

class PlanetRing : public Engine::Behaviour, private Engine::DeferredDraw {
public:
    static constexpr const char* RingShaderName = "Tessaron/NeonRing";
    static constexpr int LineSegments = 96;
    static constexpr float FarDepth = 3.2f;
    static constexpr float NearDepth = -3.2f;
    static constexpr int MoteSeed = 7919;

    struct RingLine {
        float radius = 1.0f;
        Engine::Color colour = Engine::Color::White();
        float dashes = 0.0f;  // dash periods round the line; 0 for a solid line
        float fill = 1.0f;    // the lit share of each period
        float drift = 0.0f;   // drift speed of the pattern
        bool secondary = false;
    };

    struct Mote {
        int line = 0;
        float angle = 0.0f;  // radians
        float speed = 0.0f;  // radians a second
        bool free = false;
        float fade = 1.0f;
        float returnAt = 0.0f;
        Engine::Vec2 position{0.0f};
        Engine::Vec2 velocity{0.0f};
    };

    // Settings (scene values; the defaults are the game's).
    Engine::Handle<Engine::Material> material;
    float tilt = 22.0f;
    float flatten = 0.3f;
    float secondaryTilt = -24.0f;
    float secondaryFlatten = 0.26f;
    float lineWidth = 0.07f;
    std::vector<RingLine> lines = DefaultLines();
    int moteCount = 24;
    float moteSize = 0.22f;
    float moteFadeSeconds = 1.4f;
    float moteReturnSeconds = 5.0f;
    float ringRecoverDelay = 0.5f;
    float ringRecoverSeconds = 2.2f;
    float projectileRadius = 0.8f;
    float shipRadius = 1.8f;

    // Position and the number of motes knocked loose.
    Engine::Event<Engine::Vec3, int> OnDisturbed;

    PlanetRing();
    ~PlanetRing() override;

    static std::vector<RingLine> DefaultLines();
    static Engine::Vec2 EllipsePoint(float radius, float flatten, float tiltDegrees, float angle);
    static bool IsFarSide(float angle) { return std::sin(angle) > 0.0f; }

    Engine::Vec3 PointOn(int line, float angle) const;
    void Reshape(const std::vector<RingLine>& newLines, float newFlatten, float newSecondaryFlatten,
                 float moteSpeedScale);
    // Knocks riding motes loose and blacks out segments within radius of a planar point;
    // returns the motes knocked loose.
    int Disturb(Engine::Vec3 world, float radius, Engine::Vec3 push);
    void Restore();
    void Configure(float fadeSeconds, float returnSeconds);
    void ConfigureRecovery(float delay, float seconds);
    void SetMaterial(Engine::Material* ringMaterial);
    bool TryGetMote(int index, Engine::Vec3& position, float& fade, bool& free) const;

    int LineCount() const { return static_cast<int>(lines.size()); }
    float RadiusOf(int line) const { return lines.at(static_cast<size_t>(line)).radius; }
    int MoteCapacity() const { return static_cast<int>(motes.size()); }
    float Tilt() const { return tilt; }
    float Flatten() const { return flatten; }
    float SecondaryTilt() const { return secondaryTilt; }
    float SecondaryFlatten() const { return secondaryFlatten; }
    float MoteFadeSeconds() const { return moteFadeSeconds; }
    float MoteReturnSeconds() const { return moteReturnSeconds; }
    Engine::MeshRenderer* Renderer() const { return lineRenderer.Get(); }
    Engine::MeshRenderer* MoteRenderer() const { return moteRenderer.Get(); }
    // The meshes, with what the last update left to write written first.
    Engine::Mesh* LineMesh() const;
    Engine::Mesh* MoteMesh() const;
    float Reach() const { return reach; }
    int Disturbances() const { return disturbances; }
    float RingRecoverDelay() const { return ringRecoverDelay; }
    float RingRecoverSeconds() const { return ringRecoverSeconds; }
    int DisruptedSegments() const { return disruptedSegments; }
    int SegmentCount() const { return static_cast<int>(segmentFade.size()); }
    float SegmentFade(int line, int segment) const {
        return segmentFade.at(static_cast<size_t>(line * LineSegments + segment));
    }
    int RidingMotes() const;
    int LooseMotes() const;
    // The resolved ring material (made if needed).
    Engine::Material* RingMaterial();

protected:
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void BuildLines();
    void BuildMotes();
    void EnsureRenderers();
    void WriteMotes();
    // The meshes are written only for a frame that is drawn, or when read.
    void IssueDraws() override;
    void WriteDue();
    void ListenTo(BlastField* field);
    bool InReach(Engine::Vec3 p, float slack) const;
    float TiltOf(const RingLine& l) const { return l.secondary ? secondaryTilt : tilt; }
    float FlattenOf(const RingLine& l) const { return l.secondary ? secondaryFlatten : flatten; }

    std::vector<Mote> motes;
    Engine::Handle<Engine::Mesh> lineMesh, moteMesh;
    std::vector<Engine::Color> lineColours, baseColours;
    bool motesDue = false, coloursDue = false;
    std::vector<float> segmentFade, segmentReturn;
    std::vector<Engine::Vec2> segmentMid;
    std::vector<Engine::Vec3> moteVertices;
    std::vector<Engine::Color> moteColours;
    Engine::Handle<Engine::MeshRenderer> lineRenderer, moteRenderer;
    Engine::Handle<Engine::Material> runtimeMaterial;
    Engine::Handle<BlastField> listened;
    Engine::EventToken blastToken = 0;
    float reach = 0.0f;
    int disturbances = 0;
    int disruptedSegments = 0;
};

}  // namespace Tessaron::Dynamics
