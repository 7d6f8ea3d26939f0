/*
 * Owns the GL objects of the current context and does the drawing. Render takes items in the order
 * given, brings their programs, meshes and textures up to date on demand, and draws into a render
 * texture or a floating-point screen target. EndScreen copies that target to the window, and
 * DrawGui then draws the interface straight onto the window. Shared state sits in one Device value
 * whose generation number marks which context an asset's GL ids belong to, so ids left from a
 * closed context are dropped instead of used. These calls need the context current on the calling
 * thread.
 */
#include "Engine/Render/GLDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MaterialProperties.h"
#include "Engine/Render/RenderSettings.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Engine::GLDevice {

namespace {

// Attribute slots every program shares.
enum Attr : GLuint { APos = 0, ANormal = 1, AColor = 2, AUv0 = 3, AUv1 = 4, AUv2 = 5 };

// Used by shaders that bring no vertex source. _MainTex_ST scales the texture coordinate by xy and
// then shifts it by zw: with (2, 2, 0.5, 0), a u of 0.25 becomes 1.0.
const char* StockVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv0;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 _MainTex_ST;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vUv = aUv0 * _MainTex_ST.xy + _MainTex_ST.zw;
}
)";

// uSunTravel is the way the light travels, hence the minus sign: light going (0, -1, 0) on a
// normal of (0, 1, 0) gives d = 1, and a surface facing away gets 0. Emission is added after
// lighting, so it shows in the dark too.
const char* LitFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform vec4 _BaseColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform int _EMISSION;
uniform vec3 uSunTravel;
uniform vec4 uSunColor;
uniform vec4 uAmbient;
out vec4 fragColor;
void main() {
    vec4 c = _BaseColor * _Color * texture(_MainTex, vUv) * vColor;
    // A mesh without normals is lit as if it faced the viewer.
    vec3 n = dot(vNormal, vNormal) > 1e-12 ? normalize(vNormal) : vec3(0.0, 0.0, -1.0);
    float d = max(dot(n, -uSunTravel), 0.0);
    vec3 rgb = c.rgb * (uAmbient.rgb + uSunColor.rgb * d);
    if (_EMISSION != 0) rgb += _EmissionColor.rgb;
    fragColor = vec4(rgb, c.a);
}
)";

const char* UnlitFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform vec4 _BaseColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
    fragColor = _BaseColor * _Color * texture(_MainTex, vUv) * vColor;
}
)";

// Covers the screen with one triangle and no vertex buffer. Vertex ids 0, 1 and 2 give p = (0,0),
// (2,0), (0,2), which land at (-1,-1), (3,-1), (-1,3) in clip space; the part on screen has vUv
// from 0 to 1.
const char* BlitVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Colours above 1 are glow: they survive blending in the float target and clamp here.
const char* BlitFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uFrame;
out vec4 fragColor;
void main() {
    fragColor = vec4(clamp(texture(uFrame, vUv).rgb, 0.0, 1.0), 1.0);
}
)";

// Takes positions in pixels from the top left and flips y for clip space: on a 1920 x 1080 screen
// (960, 0) becomes (0, 1), the middle of the top edge.
const char* GuiVertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* GuiFragmentSource = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

// A linked program with what is needed to avoid setting its uniforms again. A location of -1 means
// the program has no such active uniform.
struct Program {
    GLuint id = 0;
    bool failed = false;
    GLint model = -1, viewProj = -1, normalMatrix = -1, sunTravel = -1, sunColor = -1, ambient = -1, time = -1;
    // These three lists run parallel to the shader's descriptor lists, so SetProperties can index
    // them with the descriptor's own index.
    std::vector<GLint> propLoc;     // by the shader's property order
    std::vector<GLint> propUnit;    // texture unit for texture properties, else -1
    std::vector<GLint> keywordLoc;  // by the shader's keyword order
    // The material whose values the uniforms now hold, or null when they must be set again, as
    // after a draw with overrides.
    const Material* lastMaterial = nullptr;
    uint64_t lastMaterialVersion = 0;
    // The last view whose camera, sun, ambient and time values this program received.
    uint64_t viewSerial = 0;
};

// Everything tied to one context. Assigning an empty value forgets the ids without deleting them,
// so deletion has to come first while the context is alive.
struct Device {
    bool live = false;
    uint64_t generation = 0;
    std::map<uint64_t, Program> programs;  // by shader serial
    GLuint white = 0, black = 0;
    GLuint blitProgram = 0, blitVao = 0, emptyVao = 0;
    GLint blitFrame = -1;
    GLuint hdrFbo = 0, hdrColor = 0, hdrDepth = 0;
    // The size the screen target was last allocated at, compared with the wanted size to detect a
    // resize.
    int hdrW = 0, hdrH = 0;
    uint64_t viewSerial = 0;
    GLuint guiProgram = 0, guiVao = 0, guiVbo = 0, guiIbo = 0;
    GLint guiScreen = -1, guiTex = -1;
    // Capacities of the interface buffers, not what the current frame uses; they grow and never
    // shrink while the context lives.
    size_t guiVboBytes = 0, guiQuadsIndexed = 0;
};
Device g;
// Kept outside Device because resetting g would start the count again, and a new context could
// then match the generation stored in an old asset.
uint64_t g_generationCounter = 0;

// Returns 0 after logging the driver's message, of which up to 2047 characters are kept.
GLuint Compile(GLenum type, const char* src, const std::string& what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("Shader " + what + " does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, const std::string& what) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, what);
    // Both stages are compiled before either result is tested, so one attempt logs the errors of
    // both.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // Locations bound by name take effect at the link, so this must come before glLinkProgram. It
    // lets a shader written without layout qualifiers share the attribute slots that Upload fills.
    glBindAttribLocation(p, APos, "aPos");
    glBindAttribLocation(p, ANormal, "aNormal");
    glBindAttribLocation(p, AColor, "aColor");
    glBindAttribLocation(p, AUv0, "aUv0");
    glBindAttribLocation(p, AUv1, "aUv1");
    glBindAttribLocation(p, AUv2, "aUv2");
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("Shader " + what + " does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint SolidTexture(uint32_t rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // The value is read byte by byte, so on a little-endian machine 0xFF000000 is red, green and
    // blue 0 with alpha 255: opaque black.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &rgba);
    // The default minifying filter expects mipmaps, and a texture with a single level would then
    // be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
}

Program& ProgramFor(const Shader& shader) {
    // A program is built once per shader serial, and a failure is stored as well, so a broken
    // shader is logged once instead of being compiled again for each draw. References into a
    // std::map stay valid while others are added.
    auto [it, made] = g.programs.try_emplace(shader.Serial());
    Program& p = it->second;
    if (!made) return p;
    const ShaderDesc& d = shader.Desc();
    const char* vs = d.vertexSource.empty() ? StockVertex : d.vertexSource.c_str();
    const char* fs = d.fragmentSource.empty() ? (d.lit ? LitFragment : UnlitFragment) : d.fragmentSource.c_str();
    p.id = Link(vs, fs, d.name);
    if (!p.id) {
        p.failed = true;
        return p;
    }
    p.model = glGetUniformLocation(p.id, "uModel");
    p.viewProj = glGetUniformLocation(p.id, "uViewProj");
    p.normalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
    p.sunTravel = glGetUniformLocation(p.id, "uSunTravel");
    p.sunColor = glGetUniformLocation(p.id, "uSunColor");
    p.ambient = glGetUniformLocation(p.id, "uAmbient");
    p.time = glGetUniformLocation(p.id, "uTime");
    // glUniform1i writes to the program in use, so it has to be bound before the samplers get
    // their units.
    glUseProgram(p.id);
    GLint unit = 0;
    for (auto& prop : d.properties) {
        p.propLoc.push_back(glGetUniformLocation(p.id, prop.name.c_str()));
        if (prop.type == PropertyType::Texture) {
            // Texture properties take units in order even when the sampler was optimised away: a
            // colour, a texture, a float and a texture give -1, 0, -1, 1.
            p.propUnit.push_back(unit);
            if (p.propLoc.back() >= 0) glUniform1i(p.propLoc.back(), unit);
            ++unit;
        } else {
            p.propUnit.push_back(-1);
        }
    }
    for (auto& k : d.keywords) p.keywordLoc.push_back(glGetUniformLocation(p.id, k.c_str()));
    return p;
}

GLenum Usage(const Mesh& m) { return m.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

// Brings the mesh's GL copy up to date; false when there is nothing to draw.
bool Upload(const Mesh& mesh) {
    Mesh::GpuState& gpu = mesh.Gpu();
    // Ids from an earlier context are forgotten without a delete call, because the same numbers
    // may name other objects in this one.
    if (gpu.context != g.generation) {
        gpu = {};
        gpu.context = g.generation;
    }
    // The version alone is not enough: a mesh never uploaded to this context has no vertex array
    // yet.
    if (gpu.uploadedVersion == mesh.Version() && gpu.vao) return true;
    size_t n = mesh.Vertices().size();
    if (n == 0) return false;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    // Channels whose length differs from the vertex count are left out.
    gpu.hasNormals = mesh.Normals().size() == n;
    gpu.hasColors = mesh.Colors().size() == n;
    // Channels lie one after another in the buffer, not interleaved. Four vertices with normals
    // and one UV set but no colours take bytes 0-47 for positions, 48-95 for normals and 96-127
    // for coordinates. The offsets are worked out first because the buffer is allocated at its
    // full size in one call.
    size_t bytes = n * sizeof(Vec3);
    size_t normalsAt = bytes, colorsAt = 0, uvAt[Mesh::MaxUvSets] = {0, 0, 0};
    if (gpu.hasNormals) bytes += n * sizeof(Vec3);
    colorsAt = bytes;
    if (gpu.hasColors) bytes += n * sizeof(Color);
    for (int s = 0; s < Mesh::MaxUvSets; ++s) {
        gpu.hasUv[s] = mesh.Uv(s).size() == n;
        uvAt[s] = bytes;
        if (gpu.hasUv[s]) bytes += n * sizeof(Vec2);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, Usage(mesh));
    gpu.vboBytes = bytes;
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Vec3)), mesh.Vertices().data());
    glEnableVertexAttribArray(APos);
    glVertexAttribPointer(APos, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(0));
    // Uploads one channel and records its layout in the bound vertex array, or switches the slot
    // off. A disabled slot reads the context's constant attribute value, which OnContextCreated
    // sets for colour and normal. Disabling matters when a mesh loses a channel it had in its
    // previous upload.
    auto channel = [&](GLuint attr, bool has, size_t at, GLint comps, const void* data, size_t size) {
        if (has) {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size), data);
            glEnableVertexAttribArray(attr);
            glVertexAttribPointer(attr, comps, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(at));
        } else {
            glDisableVertexAttribArray(attr);
        }
    };
    channel(ANormal, gpu.hasNormals, normalsAt, 3, mesh.Normals().data(), n * sizeof(Vec3));
    channel(AColor, gpu.hasColors, colorsAt, 4, mesh.Colors().data(), n * sizeof(Color));
    for (int s = 0; s < Mesh::MaxUvSets; ++s)
        channel(AUv0 + static_cast<GLuint>(s), gpu.hasUv[s], uvAt[s], 2, mesh.Uv(s).data(), n * sizeof(Vec2));

    size_t indices = mesh.IndexCount();
    gpu.subMeshOffsets.assign(static_cast<size_t>(mesh.SubMeshCount()), 0);
    // The index buffer binding is stored in the vertex array, so it must be made while that array
    // is bound; Render then binds only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices * sizeof(uint32_t)), nullptr, Usage(mesh));
    size_t at = 0;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& tri = mesh.Triangles(s);
        // Offsets count indices, not bytes. Sub-meshes of 6 and 3 indices get 0 and 6, and Render
        // turns the second into byte 24. An empty sub-mesh still gets an entry, so the list
        // matches the sub-mesh numbers.
        gpu.subMeshOffsets[static_cast<size_t>(s)] = at;
        if (!tri.empty())
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(at * sizeof(uint32_t)),
                            static_cast<GLsizeiptr>(tri.size() * sizeof(uint32_t)), tri.data());
        at += tri.size();
    }
    gpu.iboBytes = indices * sizeof(uint32_t);
    gpu.uploadedVersion = mesh.Version();
    return true;
}

// Acts on the texture bound to the active unit, so callers bind theirs first. No mipmap filter is
// offered because only level 0 is uploaded.
void TextureParams(const Texture& t) {
    GLint filter = t.Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = t.Wrap() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Tests the framebuffer bound at the time, so it has to be called before another one is bound.
bool CheckFramebuffer(const std::string& what) {
    GLenum st = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (st != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Render target " + what + " is incomplete (status " + std::to_string(st) + ").");
        return false;
    }
    return true;
}

// Makes or refreshes a render texture's targets; false when it cannot be drawn into.
bool PrepareTarget(const RenderTexture& rt) {
    Texture::GpuState& gpu = rt.Gpu();
    if (gpu.context != g.generation) {
        gpu = {};
        gpu.context = g.generation;
    }
    if (gpu.fbo && gpu.uploadedVersion == rt.Version()) return true;
    ReleaseTexture(gpu);
    // ReleaseTexture has just cleared the whole record, including the context it belongs to.
    gpu.context = g.generation;
    bool half = rt.Format() == RenderTextureFormat::ARGBHalf;
    GLenum internal = half ? GL_RGBA16F : GL_RGBA8;
    // Only used when the target asks for depth; 1 to 23 bits get a 16-bit buffer, and 24 or more
    // get 24 bits.
    GLenum depthFormat = rt.DepthBits() >= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
    glGenTextures(1, &gpu.texture);
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), rt.Width(), rt.Height(), 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    TextureParams(rt);
    glGenFramebuffers(1, &gpu.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture, 0);
    // Without a depth attachment the depth test always passes, so draws in such a target cover one
    // another in the order issued.
    if (rt.DepthBits() > 0) {
        glGenRenderbuffers(1, &gpu.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, rt.Width(), rt.Height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
    }
    bool ok = CheckFramebuffer(rt.Name());
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Held to what the driver allows: 8 samples asked for on a driver with a maximum of 4 gives 4.
    // One or fewer skips the multisampled pair.
    int samples = std::min(rt.AntiAliasing(), static_cast<int>(maxSamples));
    if (ok && samples > 1) {
        // Multisampled drawing goes to separate renderbuffers, which shaders here cannot sample;
        // Render resolves them into the plain framebuffer and its texture afterwards. Colour and
        // depth need the same sample count for the framebuffer to be complete.
        glGenFramebuffers(1, &gpu.msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.msaaFbo);
        glGenRenderbuffers(1, &gpu.msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, rt.Width(), rt.Height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gpu.msaaColor);
        if (rt.DepthBits() > 0) {
            glGenRenderbuffers(1, &gpu.msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, gpu.msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, rt.Width(), rt.Height());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.msaaDepth);
        }
        ok = CheckFramebuffer(rt.Name() + " (multisampled)");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gpu.uploadedVersion = rt.Version();
    return ok;
}

// Returns the GL name of a texture, uploading it first if its version has moved on. A null
// texture, an unknown kind or an unusable target gives 0, which callers replace with a solid
// texture. An upload binds to the active unit, so the caller selects its unit beforehand.
GLuint TextureName(const Texture* t) {
    if (!t) return 0;
    Texture::GpuState& gpu = t->Gpu();
    if (auto* rt = dynamic_cast<const RenderTexture*>(t)) {
        if (!PrepareTarget(*rt)) return 0;
        return gpu.texture;
    }
    auto* t2 = dynamic_cast<const Texture2D*>(t);
    if (!t2) return 0;
    if (gpu.context != g.generation) {
        gpu = {};
        gpu.context = g.generation;
    }
    if (gpu.texture && gpu.uploadedVersion == t2->Version()) return gpu.texture;
    if (!gpu.texture) glGenTextures(1, &gpu.texture);
    glBindTexture(GL_TEXTURE_2D, gpu.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The whole image is specified again on each new version, so a changed size needs no separate
    // path, but a small edit costs a full upload.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->Width(), t2->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t2->Pixels().data());
    TextureParams(*t2);
    gpu.uploadedVersion = t2->Version();
    return gpu.texture;
}

// Allocates the target that screen drawing goes to before EndScreen. On a resize the ids are kept
// and only their storage is replaced.
void EnsureScreenTarget(int w, int h) {
    if (g.hdrFbo && g.hdrW == w && g.hdrH == h) return;
    if (!g.hdrFbo) {
        glGenFramebuffers(1, &g.hdrFbo);
        glGenTextures(1, &g.hdrColor);
        glGenRenderbuffers(1, &g.hdrDepth);
    }
    glBindTexture(GL_TEXTURE_2D, g.hdrColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    // The copy to the window is pixel for pixel, so no filtering is wanted.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, g.hdrDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, g.hdrFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.hdrColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.hdrDepth);
    CheckFramebuffer("screen");
    g.hdrW = w;
    g.hdrH = h;
}

void ApplyBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that drawing over an opaque target leaves it opaque: a
            // source alpha of 0.5 over 1 gives 0.5 + 1 x 0.5 = 1, where the colour factors would
            // give 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds light scaled by the source's alpha and leaves the target's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

// The draw's own overrides win over the material. Null means neither has the property, and
// SetProperties then uses the shader's default.
const PropertyValue* Lookup(int id, const PropertySheet* block, const Material& m) {
    if (block)
        if (const PropertyValue* v = block->Find(id)) return v;
    return m.Sheet().Find(id);
}

void SetProperties(Program& p, const Shader& shader, const Material& m, const PropertySheet* block) {
    // Uniforms stay with the program: the same material again without a block is set already.
    if (!block && p.lastMaterial == &m && p.lastMaterialVersion == m.Version()) return;
    // After a draw with overrides the uniforms no longer match any material, so null forces the
    // next draw to set them all again and the overrides do not leak into it.
    p.lastMaterial = block ? nullptr : &m;
    p.lastMaterialVersion = m.Version();
    const auto& props = shader.Desc().properties;
    const auto& ids = shader.PropertyIds();
    for (size_t i = 0; i < props.size(); ++i) {
        GLint loc = p.propLoc[i];
        const ShaderProperty& sp = props[i];
        const PropertyValue* v = Lookup(ids[i], block, m);
        if (sp.type == PropertyType::Texture) {
            if (p.propUnit[i] < 0) continue;
            // The unit is chosen before TextureName runs, because an upload there binds to
            // whichever unit is active.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p.propUnit[i]));
            // A value of the wrong type is treated as absent, here and for numbers below, so the
            // property falls back to its default.
            GLuint name = (v && v->type == PropertyType::Texture) ? TextureName(v->texture.Get()) : 0;
            if (!name) name = sp.defaultBlack ? g.black : g.white;
            glBindTexture(GL_TEXTURE_2D, name);
            continue;
        }
        if (loc < 0) continue;
        Vec4 value = (v && v->type != PropertyType::Texture) ? v->value : sp.defaultValue;
        // A float travels in the x of the four-part value; the other property types use all four
        // parts.
        if (sp.type == PropertyType::Float)
            glUniform1f(loc, value.x);
        else
            glUniform4f(loc, value.x, value.y, value.z, value.w);
    }
    const auto& kw = shader.Desc().keywords;
    // Keywords are plain 0 or 1 integer uniforms rather than compiled variants. They come from the
    // material alone; overrides do not touch them.
    for (size_t i = 0; i < kw.size(); ++i)
        if (p.keywordLoc[i] >= 0) glUniform1i(p.keywordLoc[i], m.IsKeywordEnabled(kw[i]) ? 1 : 0);
    // Leaves unit 0 active, so a later upload does not replace a texture on one of the higher
    // units.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace

bool OnContextCreated() {
    g = {};
    // Takes a new number for each context, so GPU records filled under an earlier one fail their
    // comparison.
    g.generation = ++g_generationCounter;
    g.white = SolidTexture(0xFFFFFFFFu);
    g.black = SolidTexture(0xFF000000u);
    g.blitProgram = Link(BlitVertex, BlitFragment, "screen blit");
    // The device is not live yet, so OnContextDestroyed will do nothing; Display::Open then closes
    // the window, and deleting the context frees the two textures.
    if (!g.blitProgram) return false;
    g.blitFrame = glGetUniformLocation(g.blitProgram, "uFrame");
    // The core profile draws nothing without a bound vertex array, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &g.emptyVao);
    // Channels a mesh lacks read as white colour and no normal.
    glVertexAttrib4f(AColor, 1, 1, 1, 1);
    glVertexAttrib3f(ANormal, 0, 0, 0);
    g.live = true;
    return true;
}

void OnContextDestroyed() {
    // Covers a context whose set-up failed. Display::Close calls this before deleting the context,
    // as the deletes below need it.
    if (!g.live) return;
    for (auto& [serial, p] : g.programs)
        if (p.id) glDeleteProgram(p.id);
    GLuint tex[] = {g.white, g.black, g.hdrColor};
    // GL ignores zero names here, so a screen target that was never made needs no test.
    glDeleteTextures(3, tex);
    if (g.hdrFbo) glDeleteFramebuffers(1, &g.hdrFbo);
    if (g.hdrDepth) glDeleteRenderbuffers(1, &g.hdrDepth);
    if (g.blitProgram) glDeleteProgram(g.blitProgram);
    if (g.emptyVao) glDeleteVertexArrays(1, &g.emptyVao);
    if (g.guiProgram) glDeleteProgram(g.guiProgram);
    if (g.guiVao) glDeleteVertexArrays(1, &g.guiVao);
    if (g.guiVbo) glDeleteBuffers(1, &g.guiVbo);
    if (g.guiIbo) glDeleteBuffers(1, &g.guiIbo);
    // Assets still holding ids of this context see a different generation and drop them.
    g = {};
}

bool Available() { return g.live; }

// Deletes only ids that belong to the live context and clears the record in either case, so
// releasing twice does no harm. Upload makes the three objects together, so testing the vertex
// array covers the buffers.
void ReleaseMesh(Mesh::GpuState& gpu) {
    if (g.live && gpu.context == g.generation && gpu.vao) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    gpu = {};
}

// The same generation rule as ReleaseMesh, but each id is tested, since a plain texture has no
// framebuffers and a target may lack depth or multisampling.
void ReleaseTexture(Texture::GpuState& gpu) {
    if (g.live && gpu.context == g.generation) {
        if (gpu.texture) glDeleteTextures(1, &gpu.texture);
        if (gpu.fbo) glDeleteFramebuffers(1, &gpu.fbo);
        if (gpu.msaaFbo) glDeleteFramebuffers(1, &gpu.msaaFbo);
        GLuint rbs[] = {gpu.depth, gpu.msaaColor, gpu.msaaDepth};
        for (GLuint rb : rbs)
            if (rb) glDeleteRenderbuffers(1, &rb);
    }
    gpu = {};
}

void BeginScreen(bool clear) {
    if (!g.live) return;
    // A minimised window can report a size of 0, which would make the framebuffer incomplete, so
    // at least 1 x 1 is used.
    EnsureScreenTarget(std::max(Display::Width(), 1), std::max(Display::Height(), 1));
    glBindFramebuffer(GL_FRAMEBUFFER, g.hdrFbo);
    if (clear) {
        // glClear obeys the scissor rectangle and the depth mask, so leftovers from earlier
        // drawing would keep it from clearing the whole target.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, g.hdrW, g.hdrH);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

// Clamps the floating-point target into the window's framebuffer and leaves that one bound. It
// overwrites the whole picture, so DrawGui has to come after it. Tests and blending are switched
// off so that nothing rejects or mixes the covering triangle.
void EndScreen() {
    if (!g.live || !g.hdrFbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, g.hdrW, g.hdrH);
    glUseProgram(g.blitProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.hdrColor);
    glUniform1i(g.blitFrame, 0);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Draws the items in the order given and returns how many were issued; sorting is up to the
// caller. Each item's mesh, shader and material must not be null. An item is skipped when its
// shader failed to build, its mesh is empty, or its sub-mesh is out of range or has no triangles.
int Render(const RenderView& view, std::span<const DrawItem> items) {
    if (!g.live || view.width <= 0 || view.height <= 0) return 0;
    RenderTexture* rt = view.target;
    if (rt) {
        if (!PrepareTarget(*rt)) return 0;
        glBindFramebuffer(GL_FRAMEBUFFER, rt->Gpu().msaaFbo ? rt->Gpu().msaaFbo : rt->Gpu().fbo);
    } else {
        // Binds the screen target without clearing it, so several cameras can draw into one frame.
        BeginScreen(false);
    }
    glViewport(view.x, view.y, view.width, view.height);
    // The viewport does not limit glClear but the scissor does. A view at (960, 0) of 960 x 1080
    // therefore clears only the right half of a 1920-wide screen.
    glScissor(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    if (view.clear != CameraClear::Nothing) {
        GLbitfield bits = GL_DEPTH_BUFFER_BIT;
        if (view.clear == CameraClear::SolidColor) {
            bits |= GL_COLOR_BUFFER_BIT;
            glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
        }
        glDepthMask(GL_TRUE);
        glClear(bits);
    }
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn again at the same place shows over its first drawing.
    glDepthFunc(GL_LEQUAL);
    // Faces towards the viewer wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // A new number for each call makes every program refresh its view uniforms the first time this
    // view uses it.
    const uint64_t serial = ++g.viewSerial;
    const Mat4 viewProj = view.projection * view.view;
    const Vec3 sun = RenderSettings::SunDirection();
    const Color sunColor = RenderSettings::SunColor();
    const Color ambient = RenderSettings::AmbientLight();
    const float now = Time::GameTime();

    // Values no real state has, so the first item sets each of them whatever earlier drawing left
    // behind.
    GLuint boundProgram = ~0u, boundVao = ~0u;
    int blend = -1, cull = -1, depthWrite = -1;
    int issued = 0;
    for (const DrawItem& it : items) {
        const Shader& shader = *it.shader;
        Program& p = ProgramFor(shader);
        if (p.failed) continue;
        if (!Upload(*it.mesh)) continue;
        const Mesh::GpuState& gpu = it.mesh->Gpu();
        // A negative sub-mesh number turns into a huge unsigned one, so the range test below
        // catches it too.
        size_t sub = static_cast<size_t>(it.subMesh);
        if (sub >= gpu.subMeshOffsets.size()) continue;
        size_t count = it.mesh->Triangles(it.subMesh).size();
        if (count == 0) continue;
        if (p.id != boundProgram) {
            glUseProgram(p.id);
            boundProgram = p.id;
            p.lastMaterial = nullptr;  // textures may have been rebound by another program
        }
        if (p.viewSerial != serial) {
            p.viewSerial = serial;
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj[0][0]);
            if (p.sunTravel >= 0) glUniform3f(p.sunTravel, sun.x, sun.y, sun.z);
            if (p.sunColor >= 0) glUniform4f(p.sunColor, sunColor.r, sunColor.g, sunColor.b, sunColor.a);
            if (p.ambient >= 0) glUniform4f(p.ambient, ambient.r, ambient.g, ambient.b, ambient.a);
            if (p.time >= 0) glUniform1f(p.time, now);
        }
        SetProperties(p, shader, *it.material, it.block);
        glUniformMatrix4fv(p.model, 1, GL_FALSE, &it.model[0][0]);
        if (p.normalMatrix >= 0) {
            // The inverse transpose keeps normals square to their surface under uneven scaling.
            // Stretching x by 2 turns the slope direction (1, -1, 0) into (2, -1, 0) and the
            // normal (1, 1, 0) into (0.5, 1, 0), whose dot product is still 0. It also needs a
            // model matrix that can be inverted.
            glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &nm[0][0]);
        }
        const ShaderDesc& d = shader.Desc();
        if (static_cast<int>(d.blend) != blend) {
            blend = static_cast<int>(d.blend);
            ApplyBlend(d.blend);
        }
        if (static_cast<int>(d.cull) != cull) {
            cull = static_cast<int>(d.cull);
            if (d.cull == CullMode::Back)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        if (static_cast<int>(d.depthWrite) != depthWrite) {
            depthWrite = d.depthWrite ? 1 : 0;
            glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
        }
        if (gpu.vao != boundVao) {
            glBindVertexArray(gpu.vao);
            boundVao = gpu.vao;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(gpu.subMeshOffsets[sub] * sizeof(uint32_t)));
        ++issued;
    }
    glBindVertexArray(0);
    // Puts back the depth mask, which a transparent shader may have turned off and which would
    // otherwise stop a later depth clear.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Has to precede the resolve, since glBlitFramebuffer obeys the scissor and would copy only
    // this view's rectangle.
    glDisable(GL_SCISSOR_TEST);
    // Resolves the samples into the texture other draws read. GL requires equal rectangles for
    // this, so the whole target is copied even after a partial view. Depth stays in the
    // multisampled buffer.
    if (rt && rt->Gpu().msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, rt->Gpu().msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, rt->Gpu().fbo);
        glBlitFramebuffer(0, 0, rt->Width(), rt->Height(), 0, 0, rt->Width(), rt->Height(), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    if (rt) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return issued;
}

namespace {
// Reads from the framebuffer the caller has bound. GL converts to bytes and clamps, so values
// above 1 in a half-float target come back as 255.
Image ReadBound(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL reads bottom row first; images are top row first.
    size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With 5 rows it exchanges 0 with 4 and 1 with 3, and row 2
    // stays in place.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = img.rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = img.rgba.data() + static_cast<size_t>(h - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return img;
}
}  // namespace

// Reads the window's own framebuffer, so it sees the picture only after EndScreen, including any
// interface drawn by then, and before Present swaps.
Image ReadScreen() {
    if (!g.live) return {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ReadBound(std::max(Display::Width(), 1), std::max(Display::Height(), 1));
}

Image ReadTexture(const RenderTexture& rt) {
    // Does not prepare the target: one never drawn in this context gives an empty image.
    if (!g.live || !rt.Gpu().fbo || rt.Gpu().context != g.generation) return {};
    // Reads the resolved framebuffer, because glReadPixels cannot read a multisampled one.
    glBindFramebuffer(GL_FRAMEBUFFER, rt.Gpu().fbo);
    Image img = ReadBound(rt.Width(), rt.Height());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return img;
}

// Draws quads of four vertices each, in pixels from the top left of a w x h window, straight onto
// the window. Batches are drawn in order, so later ones cover earlier ones. The program and
// buffers are made on the first call that has vertices.
void DrawGui(std::span<const GuiVertex> vertices, std::span<const GuiBatch> batches, int w, int h) {
    if (!g.live || vertices.empty()) return;
    if (!g.guiProgram) {
        g.guiProgram = Link(GuiVertexSource, GuiFragmentSource, "interface");
        if (!g.guiProgram) return;
        g.guiScreen = glGetUniformLocation(g.guiProgram, "uScreen");
        g.guiTex = glGetUniformLocation(g.guiProgram, "uTex");
        glGenVertexArrays(1, &g.guiVao);
        glGenBuffers(1, &g.guiVbo);
        glGenBuffers(1, &g.guiIbo);
        glBindVertexArray(g.guiVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.guiVbo);
        // Eight floats per vertex: position at float 0, texture coordinate at 2 and colour at 4.
        // These offsets have to follow GuiVertex if it changes.
        const GLsizei stride = sizeof(GuiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.guiIbo);
        glBindVertexArray(0);
    }
    const size_t quads = vertices.size() / 4;
    glBindVertexArray(g.guiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.guiVbo);
    const size_t bytes = vertices.size() * sizeof(GuiVertex);
    if (bytes > g.guiVboBytes) {
        // Growing at least to double keeps reallocations rare: with 1000 bytes held, a need for
        // 1200 allocates 2000.
        g.guiVboBytes = std::max(bytes, g.guiVboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.guiVboBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    if (quads > g.guiQuadsIndexed) {
        size_t n = std::max(quads, g.guiQuadsIndexed * 2);
        // The pattern depends only on the quad's number, so it is rebuilt only when more quads are
        // needed. Quad 2 gets 8, 9, 10 and 8, 10, 11, so its corners must come in order around the
        // edge.
        std::vector<uint32_t> idx(n * 6);
        for (size_t q = 0; q < n; ++q) {
            uint32_t b = static_cast<uint32_t>(q * 4);
            uint32_t* o = idx.data() + q * 6;
            o[0] = b; o[1] = b + 1; o[2] = b + 2; o[3] = b; o[4] = b + 2; o[5] = b + 3;
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        g.guiQuadsIndexed = n;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.guiProgram);
    glUniform2f(g.guiScreen, static_cast<float>(w), static_cast<float>(h));
    glUniform1i(g.guiTex, 0);
    glActiveTexture(GL_TEXTURE0);
    for (const GuiBatch& b : batches) {
        if (b.quadCount <= 0) continue;
        if (b.clip >= 0) {
            // Rounds outwards so partly covered pixels stay visible: 10.4 to 20.2 becomes 10 to
            // 21.
            int x0 = static_cast<int>(std::floor(b.clipRect.x)), y0 = static_cast<int>(std::floor(b.clipRect.y));
            int x1 = static_cast<int>(std::ceil(b.clipRect.XMax())), y1 = static_cast<int>(std::ceil(b.clipRect.YMax()));
            if (x1 <= x0 || y1 <= y0) continue;
            glEnable(GL_SCISSOR_TEST);
            // Scissor rectangles count from the bottom: in a window 1080 high, a clip ending 100
            // pixels from the top starts at 980.
            glScissor(x0, h - y1, x1 - x0, y1 - y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        GLuint name = b.texture ? TextureName(b.texture) : 0;
        // White leaves the vertex colour unchanged, so plain filled quads need no texture of their
        // own.
        glBindTexture(GL_TEXTURE_2D, name ? name : g.white);
        // Six four-byte indices per quad, so a batch starting at quad 2 begins at byte 48.
        glDrawElements(GL_TRIANGLES, b.quadCount * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Blocks until the GPU has completed the commands issued so far.
void Finish() {
    if (g.live) glFinish();
}

// Goes through the same path as drawing, so it may upload the texture and change the binding on
// the active unit. The name holds only for this context.
uint32_t NativeTexture(const Texture& t) { return g.live ? TextureName(&t) : 0; }

}  // namespace Tessaron::Engine::GLDevice
