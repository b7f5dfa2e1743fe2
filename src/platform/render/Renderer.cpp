#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Sky.h"
#include "platform/scene/Engine.h"

namespace eng {

namespace {

constexpr int kMaxLights = 8;

// Meshes are flat shaded, so everything that depends only on the normal (sun, ambient) is the same
// at every pixel of a triangle: it is lit per vertex, and only point and spot lights, fog's blend and
// the glow rim are worked out per pixel.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iGlow;
layout(location = 9) in vec4 iExtra;
uniform mat4 uViewProj;
uniform vec3 uMeshCenter;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uFog;  // start, end, on
out vec3 vWorld;
out float vFog;
// Constant over a flat-shaded triangle: not interpolated.
flat out vec3 vNormal;
flat out vec4 vColor;
flat out vec3 vLit;
flat out vec4 vGlow;
flat out float vOutline;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  // Inverse-transpose of a rotation-and-scale matrix without computing an inverse.
  vec3 s2 = vec3(dot(M[0].xyz, M[0].xyz), dot(M[1].xyz, M[1].xyz), dot(M[2].xyz, M[2].xyz));
  vec3 n = normalize(mat3(M) * (aNormal / max(s2, vec3(1e-8))));
  // Outline passes draw a slightly grown copy of the part.
  vec3 p = uMeshCenter + (aPos - uMeshCenter) * (1.0 + iExtra.x);
  vec4 world = M * vec4(p, 1.0);
  vWorld = world.xyz;
  vNormal = n;
  vColor = vec4(aColor, 1.0) * iColor;
  vLit = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5) + uSunColor * max(dot(n, -uSunDir), 0.0);
  float dist = length(uCameraPos - world.xyz);
  vFog = uFog.z > 0.5 ? clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 0.0;
  vGlow = iGlow;
  vOutline = iExtra.x;
  gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in float vFog;
flat in vec3 vNormal;
flat in vec4 vColor;
flat in vec3 vLit;
flat in vec4 vGlow;
flat in float vOutline;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uPulse;  // 0..1, the glow's beat
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz, range
uniform vec4 uLightColor[8];  // rgb * intensity, type (1 point, 2 spot)
uniform vec4 uLightDir[8];    // xyz, cos of half the cone
out vec4 fragColor;
void main() {
  float pulse = uPulse;
  vec3 c;
  float alpha = vColor.a;
  if (vOutline > 0.0) {
    c = vColor.rgb;
    alpha *= 0.35 + 0.55 * pulse;
  } else {
    vec3 light = vLit;
    if (uLightCount > 0) {
      vec3 N = vNormal;
      for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float r = uLightPos[i].w;
        float len2 = dot(d, d);
        if (len2 >= r * r) continue;
        float q = 1.0 - len2 / (r * r);
        float att = q * q;
        vec3 L = d * inversesqrt(max(len2, 1e-8));
        if (uLightColor[i].w > 1.5) {
          float cd = dot(-L, uLightDir[i].xyz);
          att *= smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.25), cd);
        }
        light += uLightColor[i].rgb * att * (0.25 + 0.75 * max(dot(N, L), 0.0));
      }
    }
    c = vColor.rgb * light;
    if (vGlow.a > 0.0) {
      vec3 N = vNormal;
      vec3 V = normalize(uCameraPos - vWorld);
      float rim = pow(1.0 - max(dot(N, V), 0.0), 2.0);
      c += vGlow.rgb * vGlow.a * (0.25 + rim) * (0.35 + 0.65 * pulse);
    }
  }
  c = mix(c, uFogColor, vFog);
  fragColor = vec4(c, alpha);
}
)";

// The same look for the common case: opaque parts with no point or spot light in view and no glow.
// Software rasterisers pay for every interpolated input at every pixel, so this one reads only the
// fog factor and the flat colours (the full shader also needs the world position).
const char* kMeshFragmentPlain = R"(#version 330 core
in float vFog;
flat in vec4 vColor;
flat in vec3 vLit;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(mix(vColor.rgb * vLit, uFogColor, vFog), vColor.a);
}
)";

// The sky is a dome of directions around the camera on the far plane, coloured per vertex: software
// rasterisers shade every sky pixel each frame, and interpolating a colour is the cheapest shading
// there is. Its rings crowd at the horizon, where the gradient changes fastest.
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aDir;
uniform mat4 uViewRotProj;  // projection times the view's rotation: the dome moves with the camera
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec3 vColor;
void main() {
  float y = aDir.y;
  vColor = mix(uHorizon, uZenith, pow(max(y, 0.0), 0.55));
  vec4 p = uViewRotProj * vec4(aDir, 1.0);
  gl_Position = p.xyww;  // on the far plane, which never cuts it off
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun: a square of sky around its direction, added onto the dome; only these pixels work out
// the disc and the halo per pixel.
const char* kSunVertex = R"(#version 330 core
uniform mat4 uViewRotProj;
uniform vec3 uSunDir;    // the way the light travels
uniform float uExtent;   // half the square's side, as the tangent of its angle
out vec3 vRay;
void main() {
  vec3 f = -uSunDir;
  vec3 helper = abs(f.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 r = normalize(cross(helper, f));
  vec3 u = cross(f, r);
  vec2 c = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
  vRay = f + (r * c.x + u * c.y) * uExtent;
  vec4 p = uViewRotProj * vec4(vRay, 1.0);
  gl_Position = p.xyww;
}
)";

const char* kSunFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  float s = max(dot(normalize(vRay), -uSunDir), 0.0);
  // s^48 by squaring: the halo around the sun.
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
  fragColor = vec4(uSunColor * (smoothstep(0.9985, 0.9992, s) + 0.25 * (s32 * s16)), 1.0);
}
)";

// The sun's square spans 26 degrees either way: the halo is under 1% of the sun's light beyond it.
constexpr float kSunExtent = 0.4877f;  // tan(26 degrees)

// Unit directions of the dome: rings of constant elevation (degrees), closer together near the horizon.
std::vector<glm::vec3> SkyDomeTriangles() {
  constexpr float kRings[] = {0.f, 1.f, 2.5f, 5.f, 9.f, 15.f, 24.f, 36.f, 52.f, 70.f, 90.f};
  constexpr int kSegments = 16;
  auto dir = [](float elevation, int segment) {
    const float e = glm::radians(elevation);
    const float a = glm::two_pi<float>() * static_cast<float>(segment) / static_cast<float>(kSegments);
    return glm::vec3(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a));
  };
  std::vector<glm::vec3> tris;
  for (std::size_t i = 0; i + 1 < std::size(kRings); ++i) {
    for (int k = 0; k < kSegments; ++k) {
      const glm::vec3 a = dir(kRings[i], k), b = dir(kRings[i], k + 1);
      const glm::vec3 c = dir(kRings[i + 1], k), d = dir(kRings[i + 1], k + 1);
      tris.insert(tris.end(), {a, b, d});
      if (kRings[i + 1] < 90.f) tris.insert(tris.end(), {a, d, c});
    }
  }
  return tris;
}

GLuint Link(const char* vs, const char* fs, const char* what) { return BuildShaderProgram(vs, fs, "Renderer", what); }

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0, vbo = 0, ibo = 0;
  glm::vec3 center{0.f};
};

struct Instance {
  glm::mat4 model;
  glm::vec4 color;
  glm::vec4 glow;
  glm::vec4 extra;  // x: outline growth
};
static_assert(sizeof(Instance) == 28 * sizeof(float));

enum class Pass : std::uint8_t { Opaque, Outline, Transparent };

struct Batch {
  std::shared_ptr<const Mesh> mesh;  // its GPU copy is looked up when drawn
  float meshSize = 1.f;              // the mesh's half diagonal
  std::uint32_t submesh = 0;
  Pass pass = Pass::Opaque;
  float sortDepth = 0.f;  // transparent parts: farthest first
  bool glow = false;      // some instance glows: needs the full shader
  std::vector<Instance> instances;
};

}  // namespace

struct Renderer::Impl {
  GLuint meshProgram = 0, plainProgram = 0, skyProgram = 0, sunProgram = 0, skyVao = 0, skyVbo = 0, sunVao = 0,
         instanceVbo = 0;
  GLsizei skyVertexCount = 0;
  std::size_t instanceCapacity = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  // Reused every frame so drawing does not allocate once the scene has settled.
  std::unordered_map<std::uint64_t, std::size_t> batchIndex;
  std::vector<Batch> batches;
  std::size_t batchCount = 0;
  std::vector<Instance> upload;
  std::vector<std::size_t> order;
  std::vector<Light*> lights;

  // What Prepare() worked out for Draw(): no engine object is touched between the two.
  struct View {
    glm::ivec4 viewport{0};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec3 background{0.f};
    glm::mat4 view{1.f}, proj{1.f}, viewProj{1.f};
    glm::vec3 camPos{0.f}, camFwd{0.f, 0.f, 1.f};
    std::size_t orderBegin = 0, orderEnd = 0;  // this view's batches, in drawing order, in `order`
    int lightCount = 0;
    glm::vec4 lightPos[kMaxLights], lightColor[kMaxLights], lightDir[kMaxLights];
  };
  struct Plan {
    glm::ivec2 size{0};
    std::vector<View> views;
    glm::vec3 sunDir{0.f, -1.f, 0.f}, sunColor{1.f}, ambSky{0.f}, ambGround{0.f};
    glm::vec3 zenith{0.f}, horizon{0.f}, fogColor{0.f};
    float fogStart = 0.f, fogEnd = 0.f, pulse = 0.f;
    bool fog = false, drawSunDisc = false;
    RenderStats stats;  // what Prepare() counted
  } plan;

  struct MeshUniforms {
    GLint viewProj, meshCenter, cameraPos, sunDir, sunColor, ambSky, ambGround, fogColor, fog, time, lightCount,
        lightPos, lightColor, lightDir;
  } mu{}, pu{};  // the full mesh program's and the plain one's
  struct SkyUniforms {
    GLint viewRotProj, zenith, horizon;
  } su{};
  struct SunUniforms {
    GLint viewRotProj, sunDir, sunColor, extent;
  } sun{};

  ~Impl() {
    for (auto& [k, g] : meshes) Free(g);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (sunVao) glDeleteVertexArrays(1, &sunVao);
    if (skyVbo) glDeleteBuffers(1, &skyVbo);
    if (sunProgram) glDeleteProgram(sunProgram);
    if (meshProgram) glDeleteProgram(meshProgram);
    if (plainProgram) glDeleteProgram(plainProgram);
    if (skyProgram) glDeleteProgram(skyProgram);
  }

  static void Free(GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }

  GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh) {
    auto it = meshes.find(mesh.get());
    if (it != meshes.end()) {
      if (!it->second.source.expired()) return &it->second;
      Free(it->second);  // a new mesh at the address of a freed one
      meshes.erase(it);
    }
    GpuMesh g;
    g.source = mesh;
    g.center = mesh->bounds.center();
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint loc = 3; loc <= 9; ++loc) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    auto [pos, ok] = meshes.emplace(mesh.get(), std::move(g));
    return &pos->second;
  }

  void ReleaseUnused() {
    // Free the GPU copies of meshes whose last owner let go of them.
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        Free(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  Batch& BatchFor(const std::shared_ptr<const Mesh>& mesh, std::uint32_t submesh, Pass pass) {
    const std::uint64_t key =
        (reinterpret_cast<std::uintptr_t>(mesh.get()) << 12) ^ (static_cast<std::uint64_t>(submesh) << 2) ^
        static_cast<std::uint64_t>(pass);
    auto [it, inserted] = batchIndex.try_emplace(key, batchCount);
    if (inserted) return NewBatch(mesh, submesh, pass);
    return batches[it->second];
  }

  Batch& NewBatch(const std::shared_ptr<const Mesh>& mesh, std::uint32_t submesh, Pass pass) {
    if (batchCount == batches.size()) batches.emplace_back();
    Batch& b = batches[batchCount++];
    b.mesh = mesh;
    b.meshSize = MeshSize(*mesh);
    b.submesh = submesh;
    b.pass = pass;
    b.glow = false;
    b.instances.clear();
    return b;
  }

  static float MeshSize(const Mesh& m) { return std::max(glm::length(m.bounds.extents()), 1e-3f); }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create() {
  auto impl = std::make_unique<Impl>();
  impl->meshProgram = Link(kMeshVertex, kMeshFragment, "mesh");
  impl->plainProgram = Link(kMeshVertex, kMeshFragmentPlain, "plain mesh");
  impl->skyProgram = Link(kSkyVertex, kSkyFragment, "sky");
  impl->sunProgram = Link(kSunVertex, kSunFragment, "sun");
  if (!impl->meshProgram || !impl->plainProgram || !impl->skyProgram || !impl->sunProgram) return nullptr;
  // Uniforms a program does not use read as -1, which OpenGL ignores when set.
  auto locate = [](GLuint p, Impl::MeshUniforms& mu) {
    mu.viewProj = glGetUniformLocation(p, "uViewProj");
    mu.meshCenter = glGetUniformLocation(p, "uMeshCenter");
    mu.cameraPos = glGetUniformLocation(p, "uCameraPos");
    mu.sunDir = glGetUniformLocation(p, "uSunDir");
    mu.sunColor = glGetUniformLocation(p, "uSunColor");
    mu.ambSky = glGetUniformLocation(p, "uAmbSky");
    mu.ambGround = glGetUniformLocation(p, "uAmbGround");
    mu.fogColor = glGetUniformLocation(p, "uFogColor");
    mu.fog = glGetUniformLocation(p, "uFog");
    mu.time = glGetUniformLocation(p, "uPulse");
    mu.lightCount = glGetUniformLocation(p, "uLightCount");
    mu.lightPos = glGetUniformLocation(p, "uLightPos");
    mu.lightColor = glGetUniformLocation(p, "uLightColor");
    mu.lightDir = glGetUniformLocation(p, "uLightDir");
  };
  locate(impl->meshProgram, impl->mu);
  locate(impl->plainProgram, impl->pu);
  GLuint s = impl->skyProgram;
  auto& su = impl->su;
  su.viewRotProj = glGetUniformLocation(s, "uViewRotProj");
  su.zenith = glGetUniformLocation(s, "uZenith");
  su.horizon = glGetUniformLocation(s, "uHorizon");
  auto& sun = impl->sun;
  sun.viewRotProj = glGetUniformLocation(impl->sunProgram, "uViewRotProj");
  sun.sunDir = glGetUniformLocation(impl->sunProgram, "uSunDir");
  sun.sunColor = glGetUniformLocation(impl->sunProgram, "uSunColor");
  sun.extent = glGetUniformLocation(impl->sunProgram, "uExtent");
  const std::vector<glm::vec3> dome = SkyDomeTriangles();
  impl->skyVertexCount = static_cast<GLsizei>(dome.size());
  glGenVertexArrays(1, &impl->skyVao);
  glGenBuffers(1, &impl->skyVbo);
  glBindVertexArray(impl->skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->skyVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.size() * sizeof(glm::vec3)), dome.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
  glBindVertexArray(0);
  glGenVertexArrays(1, &impl->sunVao);
  glGenBuffers(1, &impl->instanceVbo);
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    log::Error("Renderer: OpenGL error " + std::to_string(err) + " while setting up");
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::size_t Renderer::cachedMeshCount() const { return impl_->meshes.size(); }

void Renderer::Prepare(Engine& engine, glm::ivec2 size, double time) {
  Impl& im = *impl_;
  Impl::Plan& plan = im.plan;
  plan.size = size;
  plan.views.clear();
  plan.stats = {};
  // Last frame's batches let go of their meshes, so that the GPU copies of meshes nothing draws any
  // more can be freed.
  for (std::size_t i = 0; i < im.batchCount; ++i) im.batches[i].mesh.reset();
  im.batchCount = 0;
  im.order.clear();
  im.upload.clear();
  const Sky& sky = engine.system<Sky>();

  std::vector<Camera*> cams;
  for (Camera* c : engine.FindObjectsOfType<Camera>()) {
    if (c->isActiveAndEnabled()) cams.push_back(c);
  }
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (cams.empty()) return;
  const auto renderers = engine.FindObjectsOfType<MeshRenderer>();

  // The sun: the first active directional light, else the Sky's own.
  glm::vec3 sunDir = sky.sunDirection, sunColor = sky.sunColor * sky.sunIntensity;
  im.lights.clear();
  bool haveSun = false;
  for (Light* l : engine.FindObjectsOfType<Light>()) {
    if (!l->isActiveAndEnabled()) continue;
    if (l->type == LightType::Directional) {
      if (!haveSun) {
        haveSun = true;
        sunDir = l->transform().forward();
        sunColor = glm::vec3(l->color) * l->intensity;
      }
    } else if (l->intensity > 0.f && l->range > 0.f) {
      im.lights.push_back(l);
    }
  }
  if (glm::length(sunDir) < 1e-5f) sunDir = {0, -1, 0};
  plan.sunDir = glm::normalize(sunDir);
  plan.sunColor = sunColor;
  plan.ambSky = sky.ambientSkyColor * sky.ambientIntensity;
  plan.ambGround = sky.ambientGroundColor * sky.ambientIntensity;
  plan.zenith = sky.zenithColor;
  plan.horizon = sky.horizonColor;
  plan.fogColor = sky.fogColor;
  plan.fogStart = sky.fogStart;
  plan.fogEnd = sky.fogEnd;
  plan.fog = sky.fog;
  plan.drawSunDisc = sky.drawSunDisc;
  plan.pulse = static_cast<float>(0.5 + 0.5 * std::sin(std::fmod(time, 3600.0) * 5.0));

  std::vector<bool> seen(renderers.size(), false);
  for (Camera* cam : cams) {
    ++plan.stats.cameras;
    Impl::View& v = plan.views.emplace_back();
    v.viewport = glm::ivec4(static_cast<int>(cam->rect.x * static_cast<float>(size.x)),
                            static_cast<int>(cam->rect.y * static_cast<float>(size.y)),
                            std::max(1, static_cast<int>(cam->rect.z * static_cast<float>(size.x))),
                            std::max(1, static_cast<int>(cam->rect.w * static_cast<float>(size.y))));
    v.clearFlags = cam->clearFlags;
    v.background = glm::vec3(cam->backgroundColor);
    const float aspect = static_cast<float>(v.viewport.z) / static_cast<float>(v.viewport.w);
    v.view = cam->ViewMatrix();
    v.proj = cam->ProjectionMatrix(aspect);
    v.viewProj = v.proj * v.view;
    v.camPos = cam->transform().position();
    v.camFwd = cam->transform().forward();
    const glm::vec3 camPos = v.camPos;
    const Frustum frustum(v.viewProj);
    const float fogCull = sky.fog && sky.fogEnd > sky.fogStart ? sky.fogEnd : std::numeric_limits<float>::infinity();

    // Gather the visible parts into batches.
    im.batchIndex.clear();
    const std::size_t firstBatch = im.batchCount;
    for (std::size_t ri = 0; ri < renderers.size(); ++ri) {
      MeshRenderer* r = renderers[ri];
      if (!r->visible || !r->mesh || r->mesh->indices.empty() || !r->isActiveAndEnabled()) continue;
      if (!cam->ShowsLayer(r->gameObject().layer)) continue;
      const glm::mat4& model = r->transform().localToWorld();
      const Bounds wb = r->mesh->bounds.Transformed(model);
      if (!frustum.Intersects(wb)) continue;
      // Wholly past the fog's end a part is drawn in the fog's colour alone, which is the colour the
      // sky has at the horizon: leave it to the sky.
      if (glm::length(glm::clamp(camPos, wb.min, wb.max) - camPos) > fogCull) continue;
      seen[ri] = true;
      const std::shared_ptr<const Mesh>* drawn = &r->mesh;
      if (const Mesh& m = *r->mesh; m.lod && m.lodDistance > 0.f &&
                                    glm::length(wb.center() - camPos) >= m.lodDistance) {
        drawn = &m.lod;
      }
      const std::vector<SubMesh>& submeshes = (*drawn)->submeshes;
      const auto subCount = static_cast<std::uint32_t>(submeshes.size());
      glm::vec4 glow(0.f);
      for (const Material& m : r->materials) {
        if (m.isGlow()) glow = glm::vec4(glm::vec3(m.color), 0.8f);
      }
      const auto matCount = static_cast<std::uint32_t>(r->materials.size());
      for (std::uint32_t s = 0; s < subCount; ++s) {
        if (submeshes[s].indexCount == 0) continue;
        Material mat = s < matCount ? r->materials[s] : (matCount ? r->materials.back() : Material{});
        if (s >= matCount && mat.isGlow()) mat = Material{};
        Instance inst{model, mat.color, glow, glm::vec4(0.f)};
        if (mat.isTransparent()) {
          Batch& b = im.NewBatch(*drawn, s, Pass::Transparent);
          b.sortDepth = glm::dot(wb.center() - camPos, v.camFwd);
          b.instances.push_back(inst);
        } else {
          Batch& b = im.BatchFor(*drawn, s, Pass::Opaque);
          b.instances.push_back(inst);
          b.glow = b.glow || glow.a > 0.f;
        }
        ++plan.stats.instances;
      }
      // Extra materials draw the last submesh again; a glow one grows it into a pulsing outline.
      for (std::uint32_t m = subCount; m < matCount; ++m) {
        const Material& mat = r->materials[m];
        if (!mat.isGlow()) continue;
        const float grow = 0.045f / Impl::MeshSize(**drawn);
        for (std::uint32_t s = 0; s < subCount; ++s) {
          if (submeshes[s].indexCount == 0) continue;
          im.BatchFor(*drawn, s, Pass::Outline)
              .instances.push_back({model, mat.color, glm::vec4(0.f), {grow, 0, 0, 0}});
        }
      }
    }

    // Every instance goes into one buffer; batches then draw from offsets into it.
    v.orderBegin = im.order.size();
    for (std::size_t i = firstBatch; i < im.batchCount; ++i) im.order.push_back(i);
    v.orderEnd = im.order.size();
    std::stable_sort(im.order.begin() + static_cast<std::ptrdiff_t>(v.orderBegin), im.order.end(),
                     [&](std::size_t a, std::size_t b) {
                       const Batch& x = im.batches[a];
                       const Batch& y = im.batches[b];
                       if (x.pass != y.pass) return x.pass < y.pass;
                       if (x.pass == Pass::Transparent) return x.sortDepth > y.sortDepth;
                       // Small parts first: the big ground drawn last is hidden under them without being shaded.
                       return x.meshSize < y.meshSize;
                     });
    for (std::size_t k = v.orderBegin; k < v.orderEnd; ++k) {
      const auto& inst = im.batches[im.order[k]].instances;
      im.upload.insert(im.upload.end(), inst.begin(), inst.end());
    }

    // The nearest lights that can reach the view.
    std::vector<std::pair<float, Light*>> near;
    for (Light* l : im.lights) {
      if (!cam->ShowsLayer(l->gameObject().layer)) continue;
      const glm::vec3 p = l->transform().position();
      if (!frustum.Intersects({p - glm::vec3(l->range), p + glm::vec3(l->range)})) continue;
      near.emplace_back(glm::length(p - camPos), l);
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    v.lightCount = std::min<int>(kMaxLights, static_cast<int>(near.size()));
    for (int i = 0; i < v.lightCount; ++i) {
      const Light* l = near[i].second;
      v.lightPos[i] = glm::vec4(l->transform().position(), l->range);
      v.lightColor[i] = glm::vec4(glm::vec3(l->color) * l->intensity, l->type == LightType::Spot ? 2.f : 1.f);
      v.lightDir[i] = glm::vec4(l->transform().forward(), std::cos(glm::radians(l->spotAngle * 0.5f)));
    }
  }
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    if (!seen[i] && renderers[i]->isActiveAndEnabled() && renderers[i]->visible) ++plan.stats.culled;
  }
}

void Renderer::Draw() {
  Impl& im = *impl_;
  const Impl::Plan& plan = im.plan;
  const glm::ivec2 size = plan.size;
  stats_ = plan.stats;
  im.ReleaseUnused();

  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  if (plan.views.empty()) {
    glClearColor(0.08f, 0.09f, 0.1f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }

  // Every view's instances at once.
  glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
  const std::size_t bytes = im.upload.size() * sizeof(Instance);
  if (bytes > im.instanceCapacity) {
    im.instanceCapacity = std::max<std::size_t>(bytes * 2, 64 * 1024);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.instanceCapacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), im.upload.data());

  std::size_t offset = 0;
  for (const Impl::View& v : plan.views) {
    const glm::ivec4 vp = v.viewport;
    glViewport(vp.x, vp.y, vp.z, vp.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);

    glDepthMask(GL_TRUE);
    switch (v.clearFlags) {
      case CameraClearFlags::Skybox:
        // To the horizon's colour, which is what shows below the horizon (see the sky below).
        glClearColor(plan.horizon.r, plan.horizon.g, plan.horizon.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::SolidColor:
        glClearColor(v.background.r, v.background.g, v.background.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        break;
    }

    for (auto [program, u] : {std::pair{im.plainProgram, &im.pu}, std::pair{im.meshProgram, &im.mu}}) {
      glUseProgram(program);
      glUniformMatrix4fv(u->viewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
      glUniform3fv(u->cameraPos, 1, glm::value_ptr(v.camPos));
      glUniform3fv(u->sunDir, 1, glm::value_ptr(plan.sunDir));
      glUniform3fv(u->sunColor, 1, glm::value_ptr(plan.sunColor));
      glUniform3fv(u->ambSky, 1, glm::value_ptr(plan.ambSky));
      glUniform3fv(u->ambGround, 1, glm::value_ptr(plan.ambGround));
      glUniform3fv(u->fogColor, 1, glm::value_ptr(plan.fogColor));
      glUniform3f(u->fog, plan.fogStart, plan.fogEnd, plan.fog ? 1.f : 0.f);
      glUniform1f(u->time, plan.pulse);
    }
    const int count = v.lightCount;
    glUniform1i(im.mu.lightCount, count);
    if (count) {
      glUniform4fv(im.mu.lightPos, count, glm::value_ptr(v.lightPos[0]));
      glUniform4fv(im.mu.lightColor, count, glm::value_ptr(v.lightColor[0]));
      glUniform4fv(im.mu.lightDir, count, glm::value_ptr(v.lightDir[0]));
    }

    // The sky first, under everything: the dome above the horizon with neither depth test nor depth
    // write (the cheapest pixels there are), and below it the clear colour, the horizon's, which is
    // all the dome would show there under fog-coloured ground.
    if (v.clearFlags == CameraClearFlags::Skybox) {
      glDisable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      const glm::mat4 viewRotProj = v.proj * glm::mat4(glm::mat3(v.view));
      glUseProgram(im.skyProgram);
      glUniformMatrix4fv(im.su.viewRotProj, 1, GL_FALSE, glm::value_ptr(viewRotProj));
      glUniform3fv(im.su.zenith, 1, glm::value_ptr(plan.zenith));
      glUniform3fv(im.su.horizon, 1, glm::value_ptr(plan.horizon));
      glBindVertexArray(im.skyVao);
      glDrawArrays(GL_TRIANGLES, 0, im.skyVertexCount);
      ++stats_.drawCalls;
      if (plan.drawSunDisc && glm::dot(-plan.sunDir, v.camFwd) > -0.5f) {
        // The disc and the halo are light added to the sky.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glUseProgram(im.sunProgram);
        glUniformMatrix4fv(im.sun.viewRotProj, 1, GL_FALSE, glm::value_ptr(viewRotProj));
        glUniform3fv(im.sun.sunDir, 1, glm::value_ptr(plan.sunDir));
        glUniform3fv(im.sun.sunColor, 1, glm::value_ptr(plan.sunColor));
        glUniform1f(im.sun.extent, kSunExtent);
        glBindVertexArray(im.sunVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats_.drawCalls;
        glDisable(GL_BLEND);
      }
    }
    GLuint bound = 0;  // the next batch binds its own program

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the world is left-handed (+Z forward): outward triangles wind clockwise on screen
    Pass current = Pass::Opaque;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (std::size_t k = v.orderBegin; k < v.orderEnd; ++k) {
      const Batch& b = im.batches[im.order[k]];
      if (b.pass != current) {
        current = b.pass;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // Outlines show only where they stick out behind the object's silhouette.
        glCullFace(current == Pass::Outline ? GL_FRONT : GL_BACK);
      }
      const GpuMesh* gm = im.Upload(b.mesh);
      const SubMesh& sm = b.mesh->submeshes[b.submesh];
      glBindVertexArray(gm->vao);
      glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
      const auto base = offset * sizeof(Instance);
      for (GLuint c = 0; c < 4; ++c) {
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
      }
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, color)));
      glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, glow)));
      glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, extra)));
      const bool plain = b.pass == Pass::Opaque && count == 0 && !b.glow;
      const GLuint program = plain ? im.plainProgram : im.meshProgram;
      if (program != bound) {
        glUseProgram(program);
        bound = program;
      }
      glUniform3fv((plain ? im.pu : im.mu).meshCenter, 1, glm::value_ptr(gm->center));
      const auto n = static_cast<GLsizei>(b.instances.size());
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(sm.firstIndex) * 4), n);
      ++stats_.drawCalls;
      stats_.triangles += static_cast<std::int64_t>(sm.indexCount / 3) * n;
      offset += b.instances.size();
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
  }
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, size.x, size.y);
  if (GLenum err = glGetError(); err != GL_NO_ERROR) {
    static int reported = 0;
    if (reported++ < 5) log::Error("Renderer: OpenGL error " + std::to_string(err) + " while drawing");
  }
}

std::vector<std::uint8_t> ReadFramebufferRgba(glm::ivec2 size) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
  if (px.empty()) return px;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // OpenGL rows run bottom-up; images run top-down.
  const std::size_t row = static_cast<std::size_t>(size.x) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < size.y / 2; ++y) {
    std::uint8_t* a = px.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = px.data() + static_cast<std::size_t>(size.y - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

}  // namespace eng
