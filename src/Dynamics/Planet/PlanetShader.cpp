/*
 * Supplies what a planet is drawn with: two shader programs, one for the surface and one for the
 * halo, and the sphere mesh that fits them. Both programs share one vertex stage, which hands on
 * the untransformed position and the turned normal, and each fragment stage works out its colour
 * from those without any texture. The register functions pair the sources with a table of default
 * property values, and may be called repeatedly because they look the name up first. The mesh
 * function stands apart from them and builds a new sphere on each call.
 */
#include "Dynamics/Planet/PlanetShader.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {

// vLocal stays in the mesh's own space, so patterns, ripple and flare directions are measured from
// the planet's centre wherever it stands and however large it is. The normal goes through its own
// matrix because the sun and limb terms need it in world space.
const char* SphereVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vLocal;
out vec3 vNormal;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
    vLocal = aPos;
    vNormal = uNormalMatrix * aNormal;
}
)";

// Cameras look along +z, so the limb is where the world normal turns away from -z.
const char* PlanetFragment = R"(#version 330 core
in vec3 vLocal;
in vec3 vNormal;
uniform float _Style;
uniform vec4 _TerrainLow;
uniform vec4 _TerrainHigh;
uniform vec4 _BandColorA;
uniform vec4 _BandColorB;
uniform float _BandFreq;
uniform float _Facets;
uniform vec4 _HazeColor;
uniform float _HazeAmount;
uniform vec4 _RimColor;
uniform float _RimPower;
uniform float _RimIntensity;
uniform float _SpinSpeed;
uniform vec4 _EmissionColor;
uniform float _EmissionStrength;
uniform float _Iridescence;
uniform float _Ambient;
uniform vec4 _RippleColor;
uniform vec4 _RippleDir;
uniform float _RippleAge;
uniform vec4 _FlareDir;
uniform float _FlareGlow;
uniform vec4 _FlareColor;
uniform vec3 uSunTravel;
uniform vec4 uSunColor;
uniform float uTime;
out vec4 fragColor;

float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
float fbm(vec3 p) {
    float s = 0.0, a = 0.5;
    for (int i = 0; i < 4; ++i) { s += a * noise(p); p *= 2.03; a *= 0.5; }
    return s;
}

void main() {
    vec3 dir = normalize(vLocal);
    // The surface turns about the planet's own y axis; the ripple stays where the bolt hit.
    float a = uTime * _SpinSpeed;
    vec3 p = vec3(dir.x * cos(a) - dir.z * sin(a), dir.y, dir.x * sin(a) + dir.z * cos(a));
    vec3 n = normalize(vNormal);
    float limb = clamp(1.0 - abs(n.z), 0.0, 1.0);
    float h = fbm(p * 3.0);
    int style = int(_Style + 0.5);
    vec3 base;
    vec3 glow = vec3(0.0);
    if (style == 1) {
        float band = 0.5 + 0.5 * sin(p.y * _BandFreq + (fbm(p * 2.0) - 0.5) * 3.0);
        base = mix(_BandColorA.rgb, _BandColorB.rgb, band);
    } else if (style == 2) {
        base = mix(_TerrainLow.rgb, _TerrainHigh.rgb, h);
        glow = _EmissionColor.rgb * _EmissionStrength * (0.3 + 0.7 * (1.0 - limb));
    } else if (style == 3) {
        base = mix(_TerrainLow.rgb, _TerrainHigh.rgb, h);
        float t = limb * _Iridescence + h;
        base += _Iridescence * 0.25 * (0.5 + 0.5 * cos(6.2831853 * (vec3(0.0, 0.33, 0.67) + t)));
    } else if (style == 4) {
        base = mix(_TerrainLow.rgb, _TerrainHigh.rgb, h);
        float crack = 1.0 - smoothstep(0.0, 0.06, abs(fbm(p * 4.0) - 0.5));
        glow = _EmissionColor.rgb * _EmissionStrength * crack * 0.4;
    } else {
        float land = h;
        if (_Facets > 0.5) land = floor(land * _Facets * 2.0 + 0.5) / (_Facets * 2.0);
        base = land < 0.48 ? _BandColorA.rgb : mix(_TerrainLow.rgb, _TerrainHigh.rgb, (land - 0.48) * 2.5);
        // Polar caps.
        base = mix(base, _BandColorB.rgb, smoothstep(0.82, 0.9, abs(p.y)));
    }
    float sun = max(dot(n, -uSunTravel), 0.0);
    vec3 rgb = base * (vec3(_Ambient) + uSunColor.rgb * sun);
    rgb = mix(rgb, _HazeColor.rgb * (0.25 + 0.75 * sun), _HazeAmount * limb * limb);
    rgb += _RimColor.rgb * pow(limb, max(_RimPower, 0.01)) * _RimIntensity;
    rgb += glow;
    if (_RippleAge >= 0.0 && dot(_RippleDir.xyz, _RippleDir.xyz) > 0.5) {
        float angle = acos(clamp(dot(dir, normalize(_RippleDir.xyz)), -1.0, 1.0));
        float front = _RippleAge * 1.6;
        float ring = exp(-pow((angle - front) * 9.0, 2.0)) + 0.6 * exp(-angle * 6.0);
        rgb += _RippleColor.rgb * ring * (1.0 - clamp(_RippleAge / 1.3, 0.0, 1.0));
    }
    // A flare's glow: brightest round the struck point, spilling along the limb.
    if (_FlareGlow > 0.0 && dot(_FlareDir.xyz, _FlareDir.xyz) > 0.25) {
        float towards = max(dot(dir, normalize(_FlareDir.xyz)), 0.0);
        float spot = pow(towards, 16.0) + 0.25 * pow(towards, 4.0) * limb;
        rgb += _FlareColor.rgb * spot * _FlareGlow * 0.3;
    }
    fragColor = vec4(rgb, 1.0);
}
)";

// q is how far out from the centre a point of the halo sphere lies on screen, 1 at its edge;
// q^4 (1 - q) peaks at q = 0.8, just outside a planet of the halo's usual scale.
const char* HaloFragment = R"(#version 330 core
in vec3 vLocal;
in vec3 vNormal;
uniform vec4 _Color;
uniform float _Intensity;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float q = clamp(length(n.xy), 0.0, 1.0);
    float glow = pow(q, 4.0) * (1.0 - q) * 12.0;
    fragColor = vec4(_Color.rgb * (glow * _Intensity * _Color.a), 1.0);
}
)";

Vec4 C(float r, float g, float b, float a) { return Vec4(r, g, b, a); }
// Property defaults are Vec4 whatever their type; a single number travels in x with the rest zero,
// so F(9) is (9, 0, 0, 0).
Vec4 F(float v) { return Vec4(v, 0.0f, 0.0f, 0.0f); }

}  // namespace

Shader* RegisterPlanetShader() {
    // The lookup makes a second call return the shader already registered, so materials made
    // earlier and later share it.
    if (Shader* existing = Shader::Find(PlanetShaderName)) return existing;
    ShaderDesc d;
    d.name = PlanetShaderName;
    d.vertexSource = SphereVertex;
    // The order of the light terms matters. The base colour is lit first, then haze is mixed over
    // it, and only then are rim, glow, ripple and flare added, so haze never dims them. A ripple
    // of age 0.5 has its ring 0.8 radians from the struck point (0.5 * 1.6) at about 62% strength
    // (1 - 0.5 / 1.3), and it has faded out by age 1.3.
    d.fragmentSource = PlanetFragment;
    // Each name must match a uniform in the fragment source exactly. The defaults give a
    // terrestrial planet with no ripple and no flare: age -1 fails the age test, glow 0 fails the
    // flare test, and the zero directions fail their length tests, which also keeps normalize away
    // from a zero vector. With _Facets at 3, heights snap to sixths: 0.40 becomes 0.333 and takes
    // _BandColorA, while 0.45 becomes 0.5, passes the 0.48 cut and takes a terrain colour.
    d.properties = {
        {"_Style", PropertyType::Float, F(0), false},
        {"_TerrainLow", PropertyType::Color, C(0.2f, 0.34f, 0.12f, 1), false},
        {"_TerrainHigh", PropertyType::Color, C(0.66f, 0.54f, 0.34f, 1), false},
        {"_BandColorA", PropertyType::Color, C(0.05f, 0.22f, 0.55f, 1), false},
        {"_BandColorB", PropertyType::Color, C(0.92f, 0.95f, 1, 1), false},
        {"_BandFreq", PropertyType::Float, F(9), false},
        {"_Facets", PropertyType::Float, F(3), false},
        {"_HazeColor", PropertyType::Color, C(0.55f, 0.78f, 1, 1), false},
        {"_HazeAmount", PropertyType::Float, F(0.5f), false},
        {"_RimColor", PropertyType::Color, C(0.3f, 0.75f, 1, 1), false},
        {"_RimPower", PropertyType::Float, F(3), false},
        {"_RimIntensity", PropertyType::Float, F(1.6f), false},
        {"_SpinSpeed", PropertyType::Float, F(0.03f), false},
        {"_EmissionColor", PropertyType::Color, C(0, 0, 0, 0), false},
        {"_EmissionStrength", PropertyType::Float, F(0), false},
        {"_Iridescence", PropertyType::Float, F(0), false},
        {"_Ambient", PropertyType::Float, F(0.012f), false},
        {"_RippleColor", PropertyType::Color, C(0.4f, 1, 1, 1), false},
        {"_RippleDir", PropertyType::Vector, Vec4(0.0f), false},
        {"_RippleAge", PropertyType::Float, F(-1), false},
        {"_FlareDir", PropertyType::Vector, Vec4(0.0f), false},
        {"_FlareGlow", PropertyType::Float, F(0), false},
        {"_FlareColor", PropertyType::Color, C(1, 0.82f, 0.45f, 1), false},
    };
    return Shader::Register(std::move(d));
}

Shader* RegisterPlanetHaloShader() {
    if (Shader* existing = Shader::Find(PlanetHaloShaderName)) return existing;
    ShaderDesc d;
    d.name = PlanetHaloShaderName;
    d.vertexSource = SphereVertex;
    d.fragmentSource = HaloFragment;
    // The halo only adds light. Without depth writes its sphere cannot hide things drawn after it,
    // and the transparent queue puts it after the opaque planet.
    d.blend = BlendMode::Additive;
    d.depthWrite = false;
    d.queue = RenderQueue::Transparent;
    // At the peak q = 0.8 the fragment's glow is 0.4096 * 0.2 * 12, about 0.98, so the default
    // intensity gives about 0.88 of _Color there. It falls to zero at q = 1, which leaves no hard
    // edge where the halo sphere ends. The colour's alpha is multiplied in as a further strength.
    d.properties = {
        {"_Color", PropertyType::Color, C(0.25f, 0.65f, 1, 1), false},
        {"_Intensity", PropertyType::Float, F(0.9f), false},
    };
    return Shader::Register(std::move(d));
}

// Needs at least 2 rings and 3 segments to enclose a volume; zero for either divides by zero. The
// result has (rings + 1) * (segments + 1) vertices and 6 * rings * segments indices, so 2 rings of
// 4 segments give 15 and 48.
Mesh* MakePlanetSphereMesh(int rings, int segments) {
    std::vector<Vec3> v, n;
    std::vector<uint32_t> tri;
    for (int r = 0; r <= rings; ++r) {
        const float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the position of the first, so the index loop can use a + 1
        // without wrapping round at the seam.
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            // phi runs from the +y pole to the -y pole. In the first and last rows all points
            // coincide, so one triangle of each quad there has no area.
            const Vec3 p(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            // p has length 1: halved it gives the diameter of 1, and unhalved it is already the
            // unit normal.
            v.push_back(p * 0.5f);
            n.push_back(p);
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // a is a corner on this ring and b the one below it on the next. With 4 segments a row
            // is 5 long, so r = 1, s = 2 gives a = 7, b = 12 and the triangles 7, 8, 12 and 8, 13,
            // 12. Both turn the same way; swapping two corners of one would turn its face inward.
            const uint32_t a = r * row + s, b = a + row;
            tri.insert(tri.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    Mesh* m = Mesh::Create("PlanetSphere");
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetTriangles(std::span<const uint32_t>(tri), 0);
    return m;
}

}  // namespace Tessaron::Dynamics
