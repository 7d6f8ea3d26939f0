/*
 * Restyles the planet's object for each round and animates what moves on it. Apply turns a planet
 * type into a Look and spreads it over the surface and halo materials, the gravity well, the
 * atmosphere, the ring and the dust, then shows or hides the jets and embers. Ripple stores a
 * direction and a start time, which Update ages every frame; both reach the surface through
 * PushBlock. Awake has to find the renderers before Apply or Ripple can show anything on them, and
 * a missing renderer, well or ring just skips its part.
 */
#include "Dynamics/Planet/PlanetBody.h"

#include <algorithm>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {

PlanetBody* g_instance = nullptr;
// Starting value until the first Apply measures the real planet; ResetStatics repeats the same
// number, so change both together.
float g_visualReach = 9.0f;
TESSARON_BEFORE_SCENE(PlanetBody::ResetStatics);

const int RippleDirId = PropertyToId("_RippleDir");
const int RippleAgeId = PropertyToId("_RippleAge");

// The other looks start from this one and override only some fields, so a change here also reaches
// them. The volcanic look, for example, keeps bandB, bandFreq and flatten from here.
PlanetBody::Look TerrestrialLook() {
    PlanetBody::Look k;
    k.style = 0;
    k.low = {0.2f, 0.34f, 0.12f, 1};
    k.high = {0.66f, 0.54f, 0.34f, 1};
    k.bandA = {0.05f, 0.22f, 0.55f, 1};
    k.bandB = {0.92f, 0.95f, 1, 1};
    k.haze = {0.55f, 0.78f, 1, 1};
    k.rim = {0.3f, 0.75f, 1, 1};
    k.emission = {0, 0, 0, 0};
    k.halo = {0.25f, 0.65f, 1, 1};
    k.ripple = {0.4f, 1, 1, 1};
    k.hazeAmount = 0.5f;
    k.rimPower = 3;
    k.rimIntensity = 1.6f;
    k.spin = 0.03f;
    k.bandFreq = 9;
    k.facets = 3;
    k.emissionStrength = 0;
    k.iridescence = 0;
    k.ambient = 0.012f;
    k.haloIntensity = 0.9f;
    k.ringColours = {{0.05f, 0.8f, 1, 1}, {0.08f, 1, 0.28f, 1}, {0.15f, 0.3f, 1, 0.6f}};
    k.ringInner = 1.45f;
    k.ringOuter = 2.6f;
    k.flatten = 0.3f;
    k.moteSpeed = 1;
    k.dustSpeed = 1;
    k.dustTints = {{0.55f, 0.95f, 1, 1}, {0.55f, 1, 0.7f, 1}, {0.8f, 0.65f, 1, 1}};
    return k;
}

// The flag picks between two palettes; everything below the branch is common to both. Ripple
// colour, emission, iridescence and ambient stay as the terrestrial look sets them.
PlanetBody::Look GasGiantLook(bool teal) {
    PlanetBody::Look k = TerrestrialLook();
    k.style = 1;
    if (teal) {
        k.low = {0.05f, 0.3f, 0.38f, 1};
        k.high = {0.5f, 0.86f, 0.8f, 1};
        k.haze = k.rim = k.halo = {0.45f, 0.95f, 0.9f, 1};
        k.ringColours = {{0.2f, 0.9f, 0.85f, 0.7f}, {0.1f, 0.55f, 0.7f, 0.6f}, {0.6f, 1, 0.9f, 0.5f}};
        k.dustTints = {{0.5f, 1, 0.9f, 1}, {0.3f, 0.75f, 0.85f, 1}, {0.8f, 1, 0.95f, 1}};
    } else {
        k.low = {0.62f, 0.33f, 0.14f, 1};
        k.high = {0.96f, 0.8f, 0.52f, 1};
        k.haze = k.rim = k.halo = {1, 0.78f, 0.5f, 1};
        k.ringColours = {{1, 0.65f, 0.25f, 0.7f}, {0.8f, 0.45f, 0.2f, 0.6f}, {1, 0.85f, 0.55f, 0.5f}};
        k.dustTints = {{1, 0.8f, 0.5f, 1}, {1, 0.6f, 0.35f, 1}, {1, 0.9f, 0.7f, 1}};
    }
    // The bands are the planet's own two colours.
    k.bandA = k.low;
    k.bandB = k.high;
    k.hazeAmount = 0.6f;
    k.rimPower = 1.8f;
    k.rimIntensity = 1.3f;
    k.spin = 0.012f;
    k.bandFreq = 12;
    k.facets = 0;
    k.haloIntensity = 1.2f;
    k.ringInner = 1.2f;
    k.ringOuter = 1.6f;
    k.flatten = 0.22f;
    k.moteSpeed = 0.4f;
    k.dustSpeed = 0.35f;
    return k;
}

// Spins forty times as fast as the terrestrial look (1.2 against 0.03). The ripple colour and both
// band colours are inherited unchanged.
PlanetBody::Look NeutronStarLook() {
    PlanetBody::Look k = TerrestrialLook();
    k.style = 2;
    k.low = {0.65f, 0.82f, 1, 1};
    k.high = {1, 1, 1, 1};
    k.haze = {0.7f, 0.85f, 1, 1};
    k.rim = {0.85f, 0.95f, 1, 1};
    k.emission = {0.55f, 0.75f, 1, 1};
    k.halo = {0.45f, 0.7f, 1, 1};
    k.hazeAmount = 0.2f;
    k.rimPower = 1.5f;
    k.rimIntensity = 3;
    k.spin = 1.2f;
    k.facets = 0;
    k.emissionStrength = 6;
    k.ambient = 0.2f;
    k.haloIntensity = 2.6f;
    k.ringInner = 1.8f;
    k.ringOuter = 3.4f;
    k.flatten = 0.36f;
    k.moteSpeed = 4;
    k.dustSpeed = 4;
    k.ringColours = {{0.5f, 0.8f, 1, 1}, {1, 1, 1, 1}, {0.3f, 0.45f, 1, 0.7f}};
    k.dustTints = {{0.7f, 0.85f, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.65f, 1, 1}};
    return k;
}

// The ring's radii and flattening and the mote and dust speeds are inherited from the terrestrial
// look.
PlanetBody::Look ReflectiveLook() {
    PlanetBody::Look k = TerrestrialLook();
    k.style = 3;
    k.low = {0.04f, 0.3f, 0.38f, 1};
    k.high = {0.55f, 0.95f, 1, 1};
    k.haze = {0.5f, 1, 1, 1};
    k.rim = {0.3f, 1, 1, 1};
    k.halo = {0.3f, 1, 1, 1};
    // Green and blue go above 1 on purpose of brightness, so limiting colours to 0..1 would dull
    // the ripple.
    k.ripple = {0.5f, 1.4f, 1.6f, 1};
    k.hazeAmount = 0.25f;
    k.rimPower = 2.4f;
    k.rimIntensity = 2.2f;
    k.spin = 0.05f;
    k.facets = 0;
    k.iridescence = 1.6f;
    k.haloIntensity = 1.6f;
    k.ringColours = {{0.05f, 0.9f, 1, 1}, {0.7f, 0.4f, 1, 1}, {0.4f, 1, 0.9f, 0.6f}};
    k.dustTints = {{0.6f, 1, 1, 1}, {0.8f, 0.7f, 1, 1}, {0.7f, 1, 0.9f, 1}};
    return k;
}

PlanetBody::Look VolcanicLook() {
    PlanetBody::Look k = TerrestrialLook();
    k.style = 4;
    k.low = {0.14f, 0.1f, 0.09f, 1};
    k.high = {0.3f, 0.22f, 0.18f, 1};
    k.bandA = {0.14f, 0.1f, 0.09f, 1};
    k.haze = {0.8f, 0.3f, 0.1f, 1};
    k.rim = {1, 0.45f, 0.1f, 1};
    k.emission = {1, 0.38f, 0.06f, 1};
    k.halo = {1, 0.35f, 0.08f, 1};
    k.hazeAmount = 0.15f;
    k.rimPower = 2.6f;
    k.rimIntensity = 1.4f;
    k.spin = 0.04f;
    k.facets = 0;
    k.emissionStrength = 4.5f;
    k.haloIntensity = 1.1f;
    k.ringInner = 1.5f;
    k.ringOuter = 2.6f;
    k.moteSpeed = 1.2f;
    k.dustSpeed = 1.1f;
    k.ringColours = {{1, 0.45f, 0.1f, 0.7f}, {0.7f, 0.2f, 0.05f, 0.6f}, {1, 0.7f, 0.3f, 0.5f}};
    k.dustTints = {{1, 0.55f, 0.2f, 1}, {0.9f, 0.3f, 0.1f, 1}, {1, 0.8f, 0.5f, 1}};
    return k;
}

// Writes every surface property on each call, because the same material is reused from round to
// round and a skipped one would keep the previous planet's value. The halo, ring and dust fields
// of the Look are applied in Apply instead.
void SetSurface(Material& m, const PlanetBody::Look& k) {
    m.SetFloat("_Style", k.style);
    m.SetColor("_TerrainLow", k.low);
    m.SetColor("_TerrainHigh", k.high);
    m.SetColor("_BandColorA", k.bandA);
    m.SetColor("_BandColorB", k.bandB);
    m.SetFloat("_BandFreq", k.bandFreq);
    m.SetFloat("_Facets", k.facets);
    m.SetColor("_HazeColor", k.haze);
    m.SetFloat("_HazeAmount", k.hazeAmount);
    m.SetColor("_RimColor", k.rim);
    m.SetFloat("_RimPower", k.rimPower);
    m.SetFloat("_RimIntensity", k.rimIntensity);
    m.SetFloat("_SpinSpeed", k.spin);
    m.SetColor("_EmissionColor", k.emission);
    m.SetFloat("_EmissionStrength", k.emissionStrength);
    m.SetFloat("_Iridescence", k.iridescence);
    m.SetFloat("_Ambient", k.ambient);
    m.SetColor("_RippleColor", k.ripple);
}

// This planet's own copy of the renderer's shared material, made once, so that restyling it
// never touches the scene's asset (or another object drawn with it).
Material* OwnCopy(MeshRenderer* renderer, Handle<Material>& copy, const char* name) {
    if (!renderer) return nullptr;
    // The handle doubles as the "already made" mark. When the renderer has no material yet,
    // nothing is stored, so the next Apply tries again.
    if (!copy) {
        Material* shared = renderer->SharedMaterial();
        if (!shared) return nullptr;
        copy = Material::Copy(*shared, name);
        renderer->SetSharedMaterial(copy.Get());
    }
    return copy.Get();
}

// What jets and embers share: added, stopped and cleared, no automatic play, billboards with
// the spark material and no shadows.
ParticleSystem* AddEffectSystem(GameObject& go, Material* material) {
    ParticleSystem* ps = go.AddComponent<ParticleSystem>();
    ps->Stop();
    ps->Clear();
    ps->SetMaterial(material);
    ps->castShadows = false;
    ps->receiveShadows = false;
    return ps;
}

}  // namespace

// Spreads five lines between the inner and outer radius, both given in planet radii, and scales
// them by R.
std::vector<PlanetRing::RingLine> PlanetBody::Look::Rings(float R) const {
    static constexpr float Dashes[5] = {0, 9, 0, 40, 0};
    static constexpr float Fill[5] = {1, 0.85f, 1, 0.5f, 1};
    // Only the two lines that have a dash count drift, at different rates, so they slide against
    // each other.
    const float drift[5] = {0, dustSpeed * 0.05f, 0, dustSpeed * 0.3f, 0};
    std::vector<PlanetRing::RingLine> out;
    out.reserve(5);
    for (int i = 0; i < 5; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        // The first three lines are stretched outward by 1.3, which leaves the fourth close to the
        // third. With the terrestrial 1.45 to 2.6 the radii come to about 1.45, 1.82, 2.20, 2.31
        // and 2.6 times R.
        const float b = Mathf::Clamp01(i <= 2 ? t * 1.3f : t);
        PlanetRing::RingLine line;
        line.radius = (ringInner + (ringOuter - ringInner) * b) * R;
        line.colour = ringColours.empty() ? Color::White() : ringColours[static_cast<size_t>(i) % ringColours.size()];
        line.dashes = Dashes[i];
        line.fill = Fill[i];
        line.drift = drift[i];
        line.secondary = i == 4;
        out.push_back(line);
    }
    return out;
}

PlanetBody::Look PlanetBody::LookFor(const PlanetType& type) {
    switch (type.archetype) {
        // The palette follows from the type alone, so the same type looks the same each time: a
        // sum of 3 is teal, a sum of 4 is not.
        case PlanetArchetype::GasGiant: return GasGiantLook((type.size + type.density) % 2 != 0);
        case PlanetArchetype::NeutronStar: return NeutronStarLook();
        case PlanetArchetype::Reflective: return ReflectiveLook();
        case PlanetArchetype::Volcanic: return VolcanicLook();
        default: return TerrestrialLook();
    }
}

PlanetBody* PlanetBody::Instance() { return g_instance; }
float PlanetBody::VisualReach() { return g_visualReach; }
void PlanetBody::ResetStatics() {
    g_instance = nullptr;
    g_visualReach = 9.0f;
}

// Calling it again for the same well returns the component already there; a null well gives null.
PlanetBody* PlanetBody::AttachTo(GravityWell* well) {
    if (!well) return nullptr;
    if (auto* existing = well->gameObject().GetComponent<PlanetBody>()) return existing;
    return well->gameObject().AddComponent<PlanetBody>();
}

void PlanetBody::Awake() {
    g_instance = this;
    block_ = MaterialPropertyBlock();
    surface_ = gameObject().GetComponent<MeshRenderer>();
    // The halo is found by this exact child name. Without such a child halo_ stays null and Apply
    // leaves out the halo's colour and scale.
    if (Transform* child = transform().Find("AtmosphereHalo")) halo_ = child->gameObject().GetComponent<MeshRenderer>();
}

void PlanetBody::OnDestroy() {
    // A newer planet may already have registered itself, and its entry must survive this one's
    // end.
    if (g_instance == this) g_instance = nullptr;
    if (Material* m = surfaceMaterial_.Get()) Object::Destroy(m);
    if (Material* m = haloMaterial_.Get()) Object::Destroy(m);
    if (Material* m = sparkMaterial_.Get()) Object::Destroy(m);
    // The pivot and the embers are not children of the planet, so they would outlive it if they
    // were not destroyed here.
    if (GameObject* go = jetPivot_.Get()) Object::Destroy(go);
    if (GameObject* go = embersObject_.Get()) Object::Destroy(go);
}

GameObject* PlanetBody::JetPivot() const { return jetPivot_.Get(); }
// Null for any index but 0 and 1, and for both until the first neutron star has been applied.
ParticleSystem* PlanetBody::Jet(int i) const { return (i == 0 || i == 1) ? jets_[i].Get() : nullptr; }
ParticleSystem* PlanetBody::Embers() const { return embers_.Get(); }

// Made on first need and shared by jets and embers, so a change to it shows on both.
Material* PlanetBody::SparkMaterial() {
    if (!sparkMaterial_) {
        Shader* shader = Shader::FindFirst({"Tessaron/Spark", Shader::ParticlesUnlit});
        Material* m = Material::Create(shader, "PlanetFx_Runtime");
        if (m->HasProperty("_Intensity")) m->SetFloat("_Intensity", 5.0f);
        sparkMaterial_ = m;
    }
    return sparkMaterial_.Get();
}

// The pivot is left unparented so that the planet's scale does not stretch the jets; Update
// therefore has to carry it to the planet's position.
void PlanetBody::MakeJets() {
    GameObject* pivot = GameObject::Create("NeutronJets");
    pivot->SetLayer(gameObject().Layer());
    pivot->transform().SetPosition(Position());
    jetPivot_ = pivot;
    const char* names[2] = {"JetNorth", "JetSouth"};
    const float turns[2] = {-90.0f, 90.0f};
    for (int i = 0; i < 2; ++i) {
        GameObject* go = GameObject::Create(names[i]);
        go->SetLayer(gameObject().Layer());
        go->transform().SetParent(&pivot->transform(), false);
        // A turn of -90 degrees about x takes local +z to +y, and +90 takes it to -y. This matches
        // the offsets Apply gives the two jets.
        go->transform().SetLocalRotation(glm::angleAxis(turns[i] * Mathf::Deg2Rad, Vec3(1.0f, 0.0f, 0.0f)));
        ParticleSystem* ps = AddEffectSystem(*go, SparkMaterial());
        // Local space makes particles already in flight turn with the pivot, so each jet stays a
        // straight beam while it sweeps.
        ps->simulationSpace = ParticleSpace::Local;
        ps->startLifetime = {0.3f, 0.5f};
        ps->startSpeed = {22.0f, 32.0f};
        ps->startSize = {0.18f, 0.42f};
        ps->startColorA = {0.6f, 0.8f, 1.0f, 1.0f};
        ps->startColorB = {1.0f, 1.0f, 1.0f, 1.0f};
        ps->SetMaxParticles(300);
        // At 160 a second and at most 0.5 s of life about 80 particles are alive per jet, well
        // under the limit of 300. Raising rate or lifetime calls for another look at that limit.
        ps->emissionRate = 160.0f;
        ps->shape.type = ParticleShape::Cone;
        ps->shape.angle = 3.0f;
        ps->shape.radius = 0.15f;
        ps->colorOverLifetimeEnabled = true;
        ps->colorOverLifetime.AddColor(0.0f, Vec3(1.0f)).AddColor(1.0f, Vec3(0.4f, 0.6f, 1.0f));
        ps->colorOverLifetime.AddAlpha(0.0f, 1.0f).AddAlpha(0.5f, 0.7f).AddAlpha(1.0f, 0.0f);
        ps->Play();
        jets_[i] = ps;
    }
}

void PlanetBody::MakeEmbers() {
    GameObject* go = GameObject::Create("VolcanicEmbers");
    go->SetLayer(gameObject().Layer());
    go->transform().SetPosition(Position());
    embersObject_ = go;
    ParticleSystem* ps = AddEffectSystem(*go, SparkMaterial());
    // World space leaves embers already released where they are when the emitter is moved.
    ps->simulationSpace = ParticleSpace::World;
    ps->startLifetime = {2.5f, 4.5f};
    ps->startSpeed = {0.5f, 1.7f};
    ps->startSize = {0.07f, 0.2f};
    ps->startColorA = {1.0f, 0.6f, 0.15f, 1.0f};
    ps->startColorB = {1.0f, 0.3f, 0.05f, 1.0f};
    ps->SetMaxParticles(220);
    // 28 a second living at most 4.5 s is about 126 alive, within the limit of 220.
    ps->emissionRate = 28.0f;
    ps->shape.type = ParticleShape::Sphere;
    ps->shape.shell = true;
    ps->shape.radius = Radius();
    ps->noise.enabled = true;
    ps->noise.strength = 0.4f;
    ps->noise.frequency = 0.6f;
    ps->colorOverLifetimeEnabled = true;
    ps->colorOverLifetime.AddColor(0.0f, Vec3(1.0f, 0.8f, 0.3f)).AddColor(1.0f, Vec3(0.6f, 0.08f, 0.02f));
    // Embers start fully transparent and fade in over the first 12% of their life, so they do not
    // pop up on the surface.
    ps->colorOverLifetime.AddAlpha(0.0f, 0.0f).AddAlpha(0.12f, 1.0f).AddAlpha(0.6f, 0.6f).AddAlpha(1.0f, 0.0f);
    ps->Play();
    embers_ = ps;
}

MeshRenderer* PlanetBody::SurfaceRenderer() const { return surface_.Get(); }
MeshRenderer* PlanetBody::HaloRenderer() const { return halo_.Get(); }
Material* PlanetBody::SurfaceMaterial() const { return surfaceMaterial_.Get(); }
Material* PlanetBody::HaloMaterial() const { return haloMaterial_.Get(); }

Vec3 PlanetBody::Position() const { return transform().Position(); }

// Can be called again for every new planet: materials, jets and embers are made once and then
// reused, so each call must set or hide everything the previous type may have left.
void PlanetBody::Apply(const PlanetType& type) {
    type_ = type;
    const float r = type.Radius();
    // The scale is the diameter: radius 7.5 gives 15.
    transform().SetLocalScale(Vec3(2.0f * r));
    if (auto* well = gameObject().GetComponent<GravityWell>()) well->Configure(r, type.GravitationalParameter());

    const Look look = LookFor(type);
    if (Material* m = OwnCopy(surface_.Get(), surfaceMaterial_, "Planet_Round")) SetSurface(*m, look);
    if (Material* m = OwnCopy(halo_.Get(), haloMaterial_, "Halo_Round")) {
        m->SetColor("_Color", look.halo);
        m->SetFloat("_Intensity", look.haloIntensity);
    }

    PlanetAtmosphere* air = PlanetAtmosphere::AttachTo(gameObject());
    air->Configure(type);
    // The halo is a child of the scaled planet, so its scale is relative to the planet: air 1.65
    // thick on a radius of 7.5 gives 1.22. HaloScale is the lower limit for thin air, and the 0.1
    // guards the division.
    const float haloScale = std::max(air->Thickness() / std::max(r, 0.1f) + 1.0f, HaloScale);
    if (MeshRenderer* h = halo_.Get()) h->transform().SetLocalScale(Vec3(haloScale));
    float reach = r * haloScale;
    if (auto* ring = GetComponent<PlanetRing>()) {
        ring->Reshape(look.Rings(r), look.flatten, look.flatten * 0.85f, look.moteSpeed);
        // The reach is the larger of halo and ring, so the ring has to be reshaped before it is
        // asked.
        reach = std::max(reach, ring->Reach());
        if (auto* dust = GetComponent<PlanetDust>()) dust->Restyle(look.dustSpeed, look.dustTints, r * 1.25f);
    }
    // Published for VisualReach with a margin of 0.6 beyond the outermost visible part.
    g_visualReach = reach + 0.6f;

    const bool neutron = type.archetype == PlanetArchetype::NeutronStar;
    if (neutron && !jetPivot_) MakeJets();
    // The pivot outlives its round, so any other planet type has to switch it off here. On a
    // neutron star the jets are moved to 0.9 of the new radius, which starts them just under the
    // surface.
    if (GameObject* pivot = jetPivot_.Get()) {
        pivot->SetActive(neutron);
        if (neutron)
            for (int i = 0; i < 2; ++i)
                if (ParticleSystem* jet = jets_[i].Get())
                    jet->transform().SetLocalPosition({0.0f, (i == 0 ? 0.9f : -0.9f) * r, 0.0f});
    }
    const bool volcanic = type.archetype == PlanetArchetype::Volcanic;
    if (volcanic && !embersObject_) MakeEmbers();
    if (GameObject* go = embersObject_.Get()) {
        go->SetActive(volcanic);
        if (volcanic)
            if (ParticleSystem* ps = embers_.Get()) {
                ps->shape.radius = r;
                // Restarting drops the embers released from the previous planet's radius.
                ps->Clear();
                ps->Play();
            }
    }

    // A ripple still running would otherwise carry on over the new planet. An age of -1 is the
    // same "no ripple" value that Update writes when one ends.
    rippleLive = false;
    block_.SetFloat(RippleAgeId, -1.0f);
    PushBlock();
}

void PlanetBody::Ripple(Vec3 worldPoint) {
    // Counted before the renderer test, so the total is right even for a planet with no surface to
    // draw on.
    ++bounces;
    const Vec3 d = worldPoint - Position();
    const float len = glm::length(d);
    // A point at the very centre has no direction and yields zero instead of a division by zero.
    const Vec3 dir = len > 1e-5f ? d / len : Vec3(0.0f);
    // Stored relative to the planet's rotation, so the mark stays with its spot if the object
    // turns. Only rotation is undone, not scale, which keeps the length at 1.
    rippleDirection = glm::inverse(transform().Rotation()) * dir;
    if (!surface_) return;
    block_.SetVector(RippleDirId, Vec4(rippleDirection, 0.0f));
    // There is one ripple at a time: a new hit replaces the direction and restarts the age of one
    // still running.
    rippleLive = true;
    rippleStart = Time::GameTime();
    block_.SetFloat(RippleAgeId, 0.0f);
    PushBlock();
}

void PlanetBody::Update() {
    if (rippleLive) {
        float age = Time::GameTime() - rippleStart;
        // The final -1 is pushed once, after which rippleLive is false and the block is left alone
        // until the next hit.
        if (age > RippleDuration) {
            rippleLive = false;
            age = -1.0f;
        }
        block_.SetFloat(RippleAgeId, age);
        PushBlock();
    }
    if (GameObject* pivot = jetPivot_.Get(); pivot && pivot->ActiveSelf()) {
        // 150 degrees a second is a full turn every 2.4 s; the tilt swings 18 degrees either way
        // in about 3.7 s. Hidden jets are skipped and keep their angle.
        jetSpin += Time::DeltaTime() * 150.0f;
        const float tilt = std::sin(Time::GameTime() * 1.7f) * 18.0f;
        // Euler angles (tilt, 0, spin) turned z first, then x: the beam sweeps round the plane,
        // nodding in and out of it.
        const Quat q = glm::angleAxis(tilt * Mathf::Deg2Rad, Vec3(1.0f, 0.0f, 0.0f)) *
                       glm::angleAxis(jetSpin * Mathf::Deg2Rad, Vec3(0.0f, 0.0f, 1.0f));
        pivot->transform().SetPositionAndRotation(Position(), q);
    }
    if (GameObject* go = embersObject_.Get()) {
        const Vec3 d = go->transform().Position() - Position();
        // The squared distance is compared, so the embers are moved only once the planet is at
        // least 0.00001 units away from them.
        if (glm::dot(d, d) >= 1e-10f) go->transform().SetPosition(Position());
    }
}

// The ripple's values go into the renderer's own block, read and written back, so the flare
// glow that the planet flares keep there stays.
void PlanetBody::PushBlock() {
    MeshRenderer* s = surface_.Get();
    if (!s) return;
    // Read afresh on each call, because others write to the renderer's block in between and an
    // older copy would undo their values.
    s->GetPropertyBlock(scratch_);
    for (const auto& [id, value] : block_.Sheet().Entries()) {
        if (id == RippleDirId) scratch_.SetVector(id, value.value);
        // Entries hold four-component values, and a float sits in x. Any further property put into
        // block_ needs its own line here to reach the renderer.
        if (id == RippleAgeId) scratch_.SetFloat(id, value.value.x);
    }
    s->SetPropertyBlock(scratch_);
}

}  // namespace Tessaron::Dynamics
