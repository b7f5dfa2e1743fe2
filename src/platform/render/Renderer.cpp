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
#include "platform/render/Particles.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/ShadowFit.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Sky.h"
#include "platform/scene/Engine.h"

namespace eng {

namespace {

constexpr int kMaxLights = 8;

// Meshes are flat shaded, so everything that depends only on the normal (sun, ambient) is the same
// at every pixel of a triangle: it is lit per vertex, and only the sun's shadow, point and spot
// lights, fog's blend and the glow rim are worked out per pixel. Built in variants: SHADOW_TAPS 0
// (no shadows), 1 or 4 filtered lookups of the sun's shadow map.
const char* kMeshVertex = R"(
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
flat out vec3 vLit;  // ambient, plus the sun where there are no shadows
flat out vec4 vGlow;
flat out float vOutline;
#if SHADOW_TAPS > 0
uniform mat4 uShadowMatrix;  // world to shadow-map coordinates and depth, all 0..1
uniform float uShadowNormalOffset;
out vec3 vShadow;
flat out vec3 vSun;  // the sun's light on this face, to be let through by the shadow map
#endif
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
  vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
  vec3 sun = uSunColor * max(dot(n, -uSunDir), 0.0);
#if SHADOW_TAPS > 0
  vLit = ambient;
  vSun = sun;
  // Looked up a little off the surface, along its normal: a face never shadows itself.
  vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
#else
  vLit = ambient + sun;
#endif
  float dist = length(uCameraPos - world.xyz);
  vFog = uFog.z > 0.5 ? clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 0.0;
  vGlow = iGlow;
  vOutline = iExtra.x;
  gl_Position = uViewProj * world;
}
)";

// The share of the sun's light that reaches a pixel: 1 outside the map, fading to 1 towards its
// edge so the end of the shadowed region does not show as a line. Each lookup compares 2x2 texels
// and blends them; four of them half a texel apart make a 3x3 tent.
const char* kShadowLookup = R"(
#if SHADOW_TAPS > 0
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
in vec3 vShadow;
flat in vec3 vSun;
float SunShare() {
  vec2 edge = abs(vShadow.xy - 0.5);
  float e = max(edge.x, edge.y);
  if (e >= 0.5 || vShadow.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
  float lit = texture(uShadowMap, vShadow);
#else
  vec3 b = vec3(vShadow.xy - 0.5 * uShadowTexel, vShadow.z);
  float lit = 0.25 * (textureOffset(uShadowMap, b, ivec2(0, 0)) + textureOffset(uShadowMap, b, ivec2(1, 0)) +
                      textureOffset(uShadowMap, b, ivec2(0, 1)) + textureOffset(uShadowMap, b, ivec2(1, 1)));
#endif
  return mix(lit, 1.0, smoothstep(0.42, 0.5, e));
}
// Faces turned away from the sun get none of its light and need no lookup.
vec3 SunLight() { return vSun.r + vSun.g + vSun.b > 0.0 ? vSun * SunShare() : vec3(0.0); }
#else
vec3 SunLight() { return vec3(0.0); }
#endif
)";

const char* kMeshFragment = R"(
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
    vec3 light = vLit + SunLight();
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
// fog factor, the flat colours and (with shadows) the shadow-map position.
const char* kMeshFragmentPlain = R"(
in float vFog;
flat in vec4 vColor;
flat in vec3 vLit;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(mix(vColor.rgb * (vLit + SunLight()), uFogColor, vFog), vColor.a);
}
)";

// Casters into the sun's shadow map: depth only.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

const char* kDepthFragment = R"(
void main() {}
)";

// The world's picture drawn at a reduced resolution, stretched over the window.
const char* kUpscaleVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID & 1) != 0 ? 3.0 : -1.0, (gl_VertexID & 2) != 0 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kUpscaleFragment = R"(
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uImage, vUv).rgb, 1.0); }
)";

// The sky is a dome of directions around the camera on the far plane, coloured per vertex: software
// rasterisers shade every sky pixel each frame, and interpolating a colour is the cheapest shading
// there is. Its rings crowd at the horizon, where the gradient changes fastest. Near the horizon it
// turns to the fog's colour, so fogged land meets the sky without a seam. With CLOUDS a finer dome
// looks the cloud layer up at its vertices: soft clouds for the price of a few thousand vertices.
const char* kCloudLookup = R"(
// The cloud layer: a flat sheet high above, mapped from the view direction, with a tiling noise
// texture at two scales drifting with the wind, read at mip level `lod` and up. Thin towards the
// horizon, where it would alias.
uniform sampler2D uClouds;
uniform vec4 uCloudOffset;  // the two layers' drift
uniform float uCloudCover;  // 0 clear .. 1 overcast
float CloudDensity(vec3 dir, float lod) {
  if (dir.y <= 0.0) return 0.0;
  vec2 uv = dir.xz / (dir.y + 0.12);
  float far = lod + 2.0 * (1.0 - smoothstep(0.05, 0.5, dir.y));
  float n = 0.65 * textureLod(uClouds, uv * 0.23 + uCloudOffset.xy, far).r +
            0.35 * textureLod(uClouds, uv * 0.61 + uCloudOffset.zw, far + 1.0).r;
  float threshold = 1.0 - uCloudCover;
  return smoothstep(threshold - 0.1, threshold + 0.14, n) * smoothstep(0.02, 0.2, dir.y);
}
)";

const char* kSkyVertex = R"(
layout(location = 0) in vec3 aDir;
uniform mat4 uViewRotProj;  // projection times the view's rotation: the dome moves with the camera
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec4 uFogColor;  // rgb, on
#if CLOUDS
uniform vec3 uCloudLit;    // the cloud's colour where the sun lights it
uniform vec3 uCloudShade;  // and in its own shade
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#endif
out vec3 vColor;
void main() {
  float y = aDir.y;
  vec3 c = mix(uHorizon, uZenith, pow(max(y, 0.0), 0.55));
#if CLOUDS
  float d = CloudDensity(aDir, 1.0);
  float toward = max(dot(aDir, -uSunDir), 0.0);
  // Thick clouds are darker underneath; thin ones round the sun glow with its light.
  vec3 cloud = mix(uCloudLit, uCloudShade, d * d) + uSunColor * (0.35 * pow(toward, 12.0) * (1.0 - d));
  c = mix(c, cloud, d);
#endif
  vColor = mix(c, uFogColor.rgb, uFogColor.a * (1.0 - smoothstep(0.0, 0.09, y)));
  vec4 p = uViewRotProj * vec4(aDir, 1.0);
  gl_Position = p.xyww;  // on the far plane, which never cuts it off
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun: a square of sky around its direction, added onto the dome; only these pixels work out
// the disc and the halo per pixel. Clouds in front of it hide the disc and dim the halo.
const char* kSunVertex = R"(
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

const char* kSunFragment = R"(
in vec3 vRay;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 ray = normalize(vRay);
  float s = max(dot(ray, -uSunDir), 0.0);
  // s^48 by squaring: the halo around the sun.
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
  float disc = smoothstep(0.9985, 0.9992, s), halo = 0.25 * (s32 * s16);
#if CLOUDS
  float d = CloudDensity(ray, 1.0);
  disc *= 1.0 - min(d * 1.6, 1.0);
  halo *= 1.0 - 0.6 * d;
#endif
  fragColor = vec4(uSunColor * (disc + halo), 1.0);
}
)";

// Particles: camera-facing squares from the vertex ids, one instance each, shaded as soft discs.
// The light is one colour for the whole view (smoke and chips are not worth a per-particle sun).
const char* kParticleVertex = R"(
layout(location = 0) in vec4 iPosSize;  // world position, size across
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCameraPos;
uniform vec3 uFog;  // start, end, on
out vec2 vUv;
flat out vec4 vColor;
out float vFog;
void main() {
  vec2 c = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
  vUv = c;
  vColor = iColor;
  vec3 world = iPosSize.xyz + (uRight * c.x + uUp * c.y) * (0.5 * iPosSize.w);
  float dist = length(uCameraPos - world);
  vFog = uFog.z > 0.5 ? clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 0.0;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
in float vFog;
uniform vec3 uLight;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  float d = dot(vUv, vUv);
  if (d >= 1.0) discard;
  float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, d));
  fragColor = vec4(mix(vColor.rgb * uLight, uFogColor, vFog), a);
}
)";

struct ParticleInstance {
  glm::vec4 posSize;
  glm::vec4 color;
};

// The sun's square spans 26 degrees either way: the halo is under 1% of the sun's light beyond it.
constexpr float kSunExtent = 0.4877f;  // tan(26 degrees)

// Unit directions of the dome: rings of constant elevation (degrees), closer together near the
// horizon, each of `segments` quads.
std::vector<glm::vec3> SkyDomeTriangles(const std::vector<float>& rings, int segments) {
  auto dir = [segments](float elevation, int segment) {
    const float e = glm::radians(elevation);
    const float a = glm::two_pi<float>() * static_cast<float>(segment) / static_cast<float>(segments);
    return glm::vec3(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a));
  };
  std::vector<glm::vec3> tris;
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    for (int k = 0; k < segments; ++k) {
      const glm::vec3 a = dir(rings[i], k), b = dir(rings[i], k + 1);
      const glm::vec3 c = dir(rings[i + 1], k), d = dir(rings[i + 1], k + 1);
      tris.insert(tris.end(), {a, b, d});
      if (rings[i + 1] < 90.f) tris.insert(tris.end(), {a, d, c});
    }
  }
  return tris;
}

// The plain gradient needs few vertices; the cloudy dome's vertices are the clouds' resolution.
std::vector<glm::vec3> PlainDome() { return SkyDomeTriangles({0.f, 1.f, 2.5f, 5.f, 9.f, 15.f, 24.f, 36.f, 52.f, 70.f, 90.f}, 16); }
std::vector<glm::vec3> CloudyDome() {
  std::vector<float> rings = {0.f, 1.f, 2.f, 3.f, 4.5f, 6.f};
  while (rings.back() < 88.f) rings.push_back(std::min(rings.back() + 1.f + rings.back() * 0.14f, 90.f));
  rings.push_back(90.f);
  return SkyDomeTriangles(rings, 72);
}

// The program of one variant: `defines` go between the version line and the sources.
GLuint Link(const char* what, const std::string& defines, std::initializer_list<const char*> vertex,
            std::initializer_list<const char*> fragment) {
  std::string vs = "#version 330 core\n" + defines, fs = vs;
  for (const char* part : vertex) vs += part;
  for (const char* part : fragment) fs += part;
  return BuildShaderProgram(vs.c_str(), fs.c_str(), "Renderer", what);
}

constexpr GLint kShadowUnit = 1, kCloudUnit = 2;
constexpr int kCloudTextureSize = 256;
// Towards the sun, casters this far outside the shadowed region still throw their shadows into it:
// nothing in the world stands taller than kTallestCaster, and along the sun's rays the top of such a
// caster is its height over the sine of the sun's elevation from the ground its shadow falls on. A
// high sun keeps the box shallow, with fewer casters to draw and finer depth; a low one needs the
// whole reach.
constexpr float kCasterReach = 120.f;
constexpr float kTallestCaster = 30.f;
float CasterReach(glm::vec3 sunDir) {
  const float down = std::clamp(-sunDir.y, 0.f, 1.f);
  if (down * kCasterReach <= kTallestCaster) return kCasterReach;
  return kTallestCaster / down + 2.f;  // a little spare for the box's rounding
}
// Ground, roads and long rails lie flat under everything else: they take shadows but cast none
// worth drawing a second time. A caster stands up (height at least this share of its length) or
// is small.
constexpr float kCasterUpright = 0.2f;
constexpr float kSmallCaster = 12.f;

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

enum class Pass : std::uint8_t { Opaque, Outline, Transparent, Shadow };
constexpr std::uint32_t kWholeMesh = ~0u;  // a shadow batch draws all of its mesh's triangles at once

struct Batch {
  std::shared_ptr<const Mesh> mesh;  // its GPU copy is looked up when drawn
  float meshSize = 1.f;              // the mesh's half diagonal
  std::uint32_t submesh = 0;
  Pass pass = Pass::Opaque;
  float sortDepth = 0.f;  // transparent parts: farthest first
  bool glow = false;      // some instance glows: needs the full shader
  std::vector<Instance> instances;
};

struct MeshUniforms {
  GLint viewProj = -1, meshCenter = -1, cameraPos = -1, sunDir = -1, sunColor = -1, ambSky = -1, ambGround = -1,
        fogColor = -1, fog = -1, time = -1, lightCount = -1, lightPos = -1, lightColor = -1, lightDir = -1,
        shadowMatrix = -1, shadowNormalOffset = -1, shadowTexel = -1;
};

// The full mesh program and the plain one, of one shadow variant.
struct MeshPrograms {
  GLuint full = 0, plain = 0;
  MeshUniforms fu, pu;
  bool tried = false;
};

struct SkyPrograms {
  GLuint sky = 0, sun = 0;
  struct {
    GLint viewRotProj = -1, zenith = -1, horizon = -1, fogColor = -1, cloudOffset = -1, cloudCover = -1,
          cloudLit = -1, cloudShade = -1, sunDir = -1, sunColor = -1;
  } su;
  struct {
    GLint viewRotProj = -1, sunDir = -1, sunColor = -1, extent = -1, cloudOffset = -1, cloudCover = -1;
  } sn;
  bool tried = false;
};

MeshUniforms LocateMesh(GLuint p) {
  MeshUniforms mu;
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
  mu.shadowMatrix = glGetUniformLocation(p, "uShadowMatrix");
  mu.shadowNormalOffset = glGetUniformLocation(p, "uShadowNormalOffset");
  mu.shadowTexel = glGetUniformLocation(p, "uShadowTexel");
  glUseProgram(p);
  glUniform1i(glGetUniformLocation(p, "uShadowMap"), kShadowUnit);
  glUseProgram(0);
  return mu;
}

// Variant 0 has no shadows, 1 one filtered lookup, 2 four.
bool BuildMeshPrograms(MeshPrograms& m, int variant) {
  m.tried = true;
  static constexpr int kTaps[] = {0, 1, 4};
  const std::string defines = "#define SHADOW_TAPS " + std::to_string(kTaps[variant]) + "\n";
  const std::string name = variant == 0 ? "" : " (shadows)";
  m.full = Link(("mesh" + name).c_str(), defines, {kMeshVertex}, {kShadowLookup, kMeshFragment});
  m.plain = m.full ? Link(("plain mesh" + name).c_str(), defines, {kMeshVertex}, {kShadowLookup, kMeshFragmentPlain}) : 0;
  if (!m.plain) {
    if (m.full) glDeleteProgram(m.full);
    m.full = 0;
    return false;
  }
  m.fu = LocateMesh(m.full);
  m.pu = LocateMesh(m.plain);
  return true;
}

bool BuildSkyPrograms(SkyPrograms& k, bool clouds) {
  k.tried = true;
  const std::string defines = clouds ? "#define CLOUDS 1\n" : "#define CLOUDS 0\n";
  const char* cloudFn = clouds ? kCloudLookup : "";
  k.sky = Link(clouds ? "cloudy sky" : "sky", defines, {cloudFn, kSkyVertex}, {kSkyFragment});
  k.sun = k.sky ? Link(clouds ? "sun behind clouds" : "sun", defines, {kSunVertex}, {cloudFn, kSunFragment}) : 0;
  if (!k.sun) {
    if (k.sky) glDeleteProgram(k.sky);
    k.sky = 0;
    return false;
  }
  const GLuint s = k.sky, n = k.sun;
  k.su.viewRotProj = glGetUniformLocation(s, "uViewRotProj");
  k.su.zenith = glGetUniformLocation(s, "uZenith");
  k.su.horizon = glGetUniformLocation(s, "uHorizon");
  k.su.fogColor = glGetUniformLocation(s, "uFogColor");
  k.su.cloudOffset = glGetUniformLocation(s, "uCloudOffset");
  k.su.cloudCover = glGetUniformLocation(s, "uCloudCover");
  k.su.cloudLit = glGetUniformLocation(s, "uCloudLit");
  k.su.cloudShade = glGetUniformLocation(s, "uCloudShade");
  k.su.sunDir = glGetUniformLocation(s, "uSunDir");
  k.su.sunColor = glGetUniformLocation(s, "uSunColor");
  k.sn.viewRotProj = glGetUniformLocation(n, "uViewRotProj");
  k.sn.sunDir = glGetUniformLocation(n, "uSunDir");
  k.sn.sunColor = glGetUniformLocation(n, "uSunColor");
  k.sn.extent = glGetUniformLocation(n, "uExtent");
  k.sn.cloudOffset = glGetUniformLocation(n, "uCloudOffset");
  k.sn.cloudCover = glGetUniformLocation(n, "uCloudCover");
  for (GLuint p : {s, n}) {
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uClouds"), kCloudUnit);
  }
  glUseProgram(0);
  return true;
}

void FreePrograms(std::initializer_list<GLuint> programs) {
  for (GLuint p : programs) {
    if (p) glDeleteProgram(p);
  }
}

}  // namespace

struct Renderer::Impl {
  MeshPrograms mesh[3];  // by shadow variant; 0 is built at the start, the others when first needed
  SkyPrograms sky[2];    // without and with clouds
  GLuint depthProgram = 0, upscaleProgram = 0, sunVao = 0, instanceVbo = 0;
  GLuint particleProgram = 0, particleVao = 0, particleVbo = 0;
  GLint particleViewProj = -1, particleRight = -1, particleUp = -1, particleCameraPos = -1, particleFog = -1,
        particleLight = -1, particleFogColor = -1;
  bool particleTried = false;
  std::size_t particleCapacity = 0;
  std::vector<ParticleInstance> particleUpload;
  std::vector<std::pair<float, ParticleEmitter*>> emitterOrder;
  struct Dome {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
  } domes[2];  // without and with clouds
  GLint depthViewProj = -1;
  bool depthTried = false, upscaleTried = false;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  GLuint worldFbo = 0, worldTex = 0, worldDepth = 0;  // the world's picture at a reduced resolution
  glm::ivec2 worldTargetSize{0};
  GLuint cloudTex = 0;
  std::size_t instanceCapacity = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  // Reused every frame so drawing does not allocate once the scene has settled.
  std::unordered_map<std::uint64_t, std::size_t> batchIndex;
  std::vector<Batch> batches;
  std::size_t batchCount = 0;
  std::vector<Instance> upload;
  std::vector<std::size_t> order;
  std::vector<Light*> lights;
  std::vector<std::pair<float, Light*>> nearLights;
  std::vector<Camera*> cams;
  std::vector<bool> seen;

  // What Prepare() worked out for Draw(): no engine object is touched between the two.
  struct View {
    glm::ivec4 viewport{0};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec3 background{0.f};
    glm::mat4 view{1.f}, proj{1.f}, viewProj{1.f};
    glm::vec3 camPos{0.f}, camFwd{0.f, 0.f, 1.f};
    std::size_t orderBegin = 0, orderEnd = 0;  // this view's batches, in drawing order, in `order`
    std::size_t particleBegin = 0, particleEnd = 0;  // this view's particles in `particleUpload`
    glm::vec3 particleLight{1.f};
    int lightCount = 0;
    glm::vec4 lightPos[kMaxLights], lightColor[kMaxLights], lightDir[kMaxLights];
  };
  struct Shadow {
    bool on = false;
    int size = 0, variant = 0;
    glm::mat4 viewProj{1.f}, texture{1.f};
    float normalOffset = 0.f;
    std::size_t orderBegin = 0, orderEnd = 0;  // the casters' batches in `order`
  };
  struct Plan {
    glm::ivec2 size{0};       // the window's framebuffer
    glm::ivec2 worldSize{0};  // the world's picture: smaller when the resolution is scaled down
    std::vector<View> views;
    Shadow shadow;
    glm::vec3 sunDir{0.f, -1.f, 0.f}, sunColor{1.f}, ambSky{0.f}, ambGround{0.f};
    glm::vec3 zenith{0.f}, horizon{0.f}, fogColor{0.f};
    glm::vec3 cloudLit{1.f}, cloudShade{1.f};
    glm::vec4 cloudOffset{0.f};
    float fogStart = 0.f, fogEnd = 0.f, pulse = 0.f, cloudCover = 0.f;
    bool fog = false, drawSunDisc = false, clouds = false, msaa = true;
    RenderStats stats;  // what Prepare() counted
  } plan;

  ~Impl() {
    for (auto& [k, g] : meshes) Free(g);
    for (const MeshPrograms& m : mesh) FreePrograms({m.full, m.plain});
    for (const SkyPrograms& k : sky) FreePrograms({k.sky, k.sun});
    FreePrograms({depthProgram, upscaleProgram, particleProgram});
    if (particleVbo) glDeleteBuffers(1, &particleVbo);
    if (particleVao) glDeleteVertexArrays(1, &particleVao);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    for (const Dome& d : domes) {
      if (d.vao) glDeleteVertexArrays(1, &d.vao);
      if (d.vbo) glDeleteBuffers(1, &d.vbo);
    }
    if (sunVao) glDeleteVertexArrays(1, &sunVao);
    if (cloudTex) glDeleteTextures(1, &cloudTex);
    FreeShadowMap();
    FreeWorldTarget();
  }

  static void Free(GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }

  void FreeShadowMap() {
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowFbo = shadowTex = 0;
    shadowSize = 0;
  }

  void FreeWorldTarget() {
    if (worldFbo) glDeleteFramebuffers(1, &worldFbo);
    if (worldTex) glDeleteTextures(1, &worldTex);
    if (worldDepth) glDeleteRenderbuffers(1, &worldDepth);
    worldFbo = worldTex = worldDepth = 0;
    worldTargetSize = glm::ivec2(0);
  }

  // The depth map the sun's casters are drawn into, compared when looked up; false when this
  // OpenGL cannot make it.
  bool EnsureShadowMap(int size) {
    if (shadowFbo && shadowSize == size) return true;
    FreeShadowMap();
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // 16 bits: a few millimetres over the box's depth, and half the memory a software rasteriser
    // reads at every lookup.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      log::Error("Renderer: a shadow map of " + std::to_string(size) + " texels cannot be made; drawing without shadows");
      FreeShadowMap();
      return false;
    }
    shadowSize = size;
    return true;
  }

  bool EnsureWorldTarget(glm::ivec2 size) {
    if (worldFbo && worldTargetSize == size) return true;
    FreeWorldTarget();
    glGenTextures(1, &worldTex);
    glBindTexture(GL_TEXTURE_2D, worldTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &worldDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, worldDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &worldFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, worldFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, worldTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, worldDepth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      log::Error("Renderer: the world cannot be drawn at a reduced resolution here; drawing it at full size");
      FreeWorldTarget();
      return false;
    }
    worldTargetSize = size;
    return true;
  }

  bool EnsureDepthProgram() {
    if (!depthTried) {
      depthTried = true;
      depthProgram = Link("shadow depth", "", {kDepthVertex}, {kDepthFragment});
      if (depthProgram) {
        depthViewProj = glGetUniformLocation(depthProgram, "uViewProj");
      } else {
        log::Error("Renderer: drawing without shadows");
      }
    }
    return depthProgram != 0;
  }

  bool EnsureParticleProgram() {
    if (!particleTried) {
      particleTried = true;
      particleProgram = Link("particles", "", {kParticleVertex}, {kParticleFragment});
      if (!particleProgram) {
        log::Error("Renderer: drawing without particles");
        return false;
      }
      particleViewProj = glGetUniformLocation(particleProgram, "uViewProj");
      particleRight = glGetUniformLocation(particleProgram, "uRight");
      particleUp = glGetUniformLocation(particleProgram, "uUp");
      particleCameraPos = glGetUniformLocation(particleProgram, "uCameraPos");
      particleFog = glGetUniformLocation(particleProgram, "uFog");
      particleLight = glGetUniformLocation(particleProgram, "uLight");
      particleFogColor = glGetUniformLocation(particleProgram, "uFogColor");
      glGenVertexArrays(1, &particleVao);
      glGenBuffers(1, &particleVbo);
      glBindVertexArray(particleVao);
      glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
      for (GLuint loc = 0; loc < 2; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
      }
      glBindVertexArray(0);
    }
    return particleProgram != 0;
  }

  // This view's live particles, nearest emitter last so that blending puts it in front.
  void PrepareParticles(const Camera& cam, View& v, const std::vector<ParticleEmitter*>& emitters) {
    emitterOrder.clear();
    for (ParticleEmitter* e : emitters) {
      if (e->aliveCount() == 0 || !e->isActiveAndEnabled() || !cam.ShowsLayer(e->gameObject().layer)) continue;
      emitterOrder.emplace_back(glm::length(e->transform().position() - v.camPos), e);
    }
    std::sort(emitterOrder.begin(), emitterOrder.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    v.particleBegin = particleUpload.size();
    for (const auto& [distance, e] : emitterOrder) {
      const Particle* p = e->particles();
      for (int i = 0, n = e->aliveCount(); i < n; ++i) {
        const glm::vec4 c = e->ColorOf(p[i]);
        if (c.a <= 0.004f) continue;
        particleUpload.push_back({glm::vec4(p[i].position, e->SizeOf(p[i])), c});
      }
    }
    v.particleEnd = particleUpload.size();
    plan.stats.particles += static_cast<int>(v.particleEnd - v.particleBegin);
  }

  void DrawParticles(const View& v, RenderStats& stats) {
    const auto n = static_cast<GLsizei>(v.particleEnd - v.particleBegin);
    if (n == 0 || !EnsureParticleProgram()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, glm::value_ptr(v.viewProj));
    const glm::vec3 right(v.view[0][0], v.view[1][0], v.view[2][0]);
    const glm::vec3 up(v.view[0][1], v.view[1][1], v.view[2][1]);
    glUniform3fv(particleRight, 1, glm::value_ptr(right));
    glUniform3fv(particleUp, 1, glm::value_ptr(up));
    glUniform3fv(particleCameraPos, 1, glm::value_ptr(v.camPos));
    glUniform3f(particleFog, plan.fogStart, plan.fogEnd, plan.fog ? 1.f : 0.f);
    glUniform3fv(particleFogColor, 1, glm::value_ptr(plan.fogColor));
    glUniform3fv(particleLight, 1, glm::value_ptr(v.particleLight));
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    const auto base = v.particleBegin * sizeof(ParticleInstance);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(base));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(base + offsetof(ParticleInstance, color)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
    glBindVertexArray(0);
    ++stats.drawCalls;
    ++stats.particleDrawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  bool EnsureUpscaleProgram() {
    if (!upscaleTried) {
      upscaleTried = true;
      upscaleProgram = Link("upscale", "", {kUpscaleVertex}, {kUpscaleFragment});
      if (upscaleProgram) {
        glUseProgram(upscaleProgram);
        glUniform1i(glGetUniformLocation(upscaleProgram, "uImage"), 0);
        glUseProgram(0);
      } else {
        log::Error("Renderer: drawing the world at full size");
      }
    }
    return upscaleProgram != 0;
  }

  // The programs of a shadow variant, built when first asked for; those without shadows when the
  // variant does not build here.
  const MeshPrograms& MeshFor(int variant) {
    MeshPrograms& m = mesh[variant];
    if (!m.tried && !BuildMeshPrograms(m, variant)) {
      log::Error("Renderer: drawing without shadows");
    }
    return m.full ? m : mesh[0];
  }

  const SkyPrograms& SkyFor(bool clouds) {
    SkyPrograms& k = sky[clouds ? 1 : 0];
    if (!k.tried && !BuildSkyPrograms(k, clouds)) log::Error("Renderer: drawing the sky without clouds");
    return k.sky ? k : sky[0];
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
        (reinterpret_cast<std::uintptr_t>(mesh.get()) << 12) ^ (static_cast<std::uint64_t>(submesh & 0x3ff) << 2) ^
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

  // Binds the instances from `offset` on to the mesh's instance attributes.
  void BindInstances(std::size_t offset) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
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
  }

  void PrepareShadow(const Camera& cam, float aspect, const QualityPreset& preset,
                     const std::vector<MeshRenderer*>& renderers);
  void DrawShadowMap(std::size_t& offset, RenderStats& stats);
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create() {
  auto impl = std::make_unique<Impl>();
  // Only what every quality level draws is built now; shadows, clouds and the scaled-down picture
  // wait until a frame needs them, so the menu's first frame does not wait for them.
  if (!BuildMeshPrograms(impl->mesh[0], 0) || !BuildSkyPrograms(impl->sky[0], false)) return nullptr;
  for (const bool cloudy : {false, true}) {
    const std::vector<glm::vec3> dome = cloudy ? CloudyDome() : PlainDome();
    Impl::Dome& d = impl->domes[cloudy ? 1 : 0];
    d.count = static_cast<GLsizei>(dome.size());
    glGenVertexArrays(1, &d.vao);
    glGenBuffers(1, &d.vbo);
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.size() * sizeof(glm::vec3)), dome.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
  }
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
  im.particleUpload.clear();
  const Sky& sky = engine.system<Sky>();

  std::vector<Camera*> cams;
  for (Camera* c : engine.FindObjectsOfType<Camera>()) {
    if (c->isActiveAndEnabled()) cams.push_back(c);
  }
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (cams.empty()) return;
  const auto renderers = engine.FindObjectsOfType<MeshRenderer>();
  const auto emitters = engine.FindObjectsOfType<ParticleEmitter>();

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

  const RenderQuality& quality = engine.system<RenderQuality>();
  const QualityPreset preset = quality.preset();
  const float scale = quality.resolutionScale();
  plan.worldSize = glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(size) * scale)));
  plan.msaa = preset.msaa;
  plan.clouds = preset.clouds && sky.cloudCover > 0.f;
  plan.cloudCover = glm::clamp(sky.cloudCover, 0.f, 1.f);
  plan.cloudLit = sky.cloudColor;
  plan.cloudShade = sky.cloudShadeColor;
  {
    // The sheet tiles every unit, so only the fraction of the drift matters; a second layer drifts
    // a little faster, which keeps the clouds changing shape.
    const double t = std::fmod(time, 100000.0);
    const glm::dvec2 wind(sky.cloudWind);
    const glm::dvec2 a = wind * t, b = wind * t * 1.6 + 0.37;
    plan.cloudOffset = glm::vec4(glm::fract(a.x), glm::fract(a.y), glm::fract(b.x), glm::fract(b.y));
  }

  // The sun's shadows are fitted to the main camera's view (the one tagged so, else the first).
  plan.shadow = {};
  if (preset.shadowMapSize > 0 && -plan.sunDir.y > 0.05f && glm::max(sunColor.r, glm::max(sunColor.g, sunColor.b)) > 0.02f) {
    Camera* main = cams.front();
    for (Camera* c : cams) {
      if (c->gameObject().CompareTag("MainCamera")) {
        main = c;
        break;
      }
    }
    const glm::vec4 r = main->rect;
    const float aspect = (r.z * static_cast<float>(plan.worldSize.x)) / std::max(r.w * static_cast<float>(plan.worldSize.y), 1.f);
    im.PrepareShadow(*main, aspect, preset, renderers);
  }

  std::vector<bool> seen(renderers.size(), false);
  for (Camera* cam : cams) {
    ++plan.stats.cameras;
    Impl::View& v = plan.views.emplace_back();
    const glm::vec2 world(plan.worldSize);
    v.viewport = glm::ivec4(static_cast<int>(cam->rect.x * world.x), static_cast<int>(cam->rect.y * world.y),
                            std::max(1, static_cast<int>(cam->rect.z * world.x)),
                            std::max(1, static_cast<int>(cam->rect.w * world.y)));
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

    // Particles take the sky's light and a share of the sun's, whichever way they face.
    v.particleLight = glm::min(glm::vec3(1.2f), 0.5f * (plan.ambSky + plan.ambGround) +
                                                    plan.sunColor * (0.6f * std::max(-plan.sunDir.y, 0.f)));
    im.PrepareParticles(*cam, v, emitters);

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

void Renderer::Impl::PrepareShadow(const Camera& cam, float aspect, const QualityPreset& preset,
                                   const std::vector<MeshRenderer*>& renderers) {
  ShadowView sv;
  sv.nearPlane = cam.nearClipPlane;
  sv.distance = std::min(preset.shadowDistance, cam.farClipPlane);
  sv.fieldOfView = cam.fieldOfView;
  sv.aspect = aspect;
  sv.position = cam.transform().position();
  sv.forward = cam.transform().forward();
  const int texels = ShadowMapTexels(preset, plan.worldSize.y);
  const ShadowBox box = FitShadowBox(sv, plan.sunDir, texels, CasterReach(plan.sunDir));
  Shadow& sh = plan.shadow;
  sh.on = true;
  sh.size = texels;
  sh.variant = preset.shadowTaps >= 4 ? 2 : 1;
  sh.viewProj = box.viewProj;
  sh.texture = box.texture;
  sh.normalOffset = 1.5f * box.texelSize;
  const Frustum volume(box.viewProj);

  batchIndex.clear();
  const std::size_t firstBatch = batchCount;
  for (MeshRenderer* r : renderers) {
    if (!r->visible || !r->mesh || r->mesh->indices.empty() || !r->isActiveAndEnabled()) continue;
    if (!cam.ShowsLayer(r->gameObject().layer)) continue;
    bool opaque = r->materials.empty();
    for (const Material& m : r->materials) opaque = opaque || (!m.isTransparent() && !m.isGlow());
    if (!opaque) continue;
    const glm::mat4& model = r->transform().localToWorld();
    const Bounds wb = r->mesh->bounds.Transformed(model);
    const glm::vec3 e = wb.extents();
    const float length = std::max(e.x, e.z);
    if (e.y < kCasterUpright * length && length > kSmallCaster) continue;
    if (!volume.Intersects(wb)) continue;
    const std::shared_ptr<const Mesh>* drawn = &r->mesh;
    if (const Mesh& m = *r->mesh; m.lod && m.lodDistance > 0.f && glm::length(wb.center() - sv.position) >= m.lodDistance) {
      drawn = &m.lod;
    }
    BatchFor(*drawn, kWholeMesh, Pass::Shadow).instances.push_back({model, glm::vec4(1.f), glm::vec4(0.f), glm::vec4(0.f)});
    ++plan.stats.shadowCasters;
  }
  sh.orderBegin = order.size();
  for (std::size_t i = firstBatch; i < batchCount; ++i) order.push_back(i);
  sh.orderEnd = order.size();
  for (std::size_t k = sh.orderBegin; k < sh.orderEnd; ++k) {
    const auto& inst = batches[order[k]].instances;
    upload.insert(upload.end(), inst.begin(), inst.end());
  }
}

void Renderer::Impl::DrawShadowMap(std::size_t& offset, RenderStats& stats) {
  const Shadow& sh = plan.shadow;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, sh.size, sh.size);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Both sides of every caster: low-poly parts are not all closed. The offset grows with the slope
  // of the surface seen from the sun, where one texel covers the most depth.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.f, 4.f);
  glUseProgram(depthProgram);
  glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, glm::value_ptr(sh.viewProj));
  for (std::size_t k = sh.orderBegin; k < sh.orderEnd; ++k) {
    const Batch& b = batches[order[k]];
    const GpuMesh* gm = Upload(b.mesh);
    glBindVertexArray(gm->vao);
    BindInstances(offset);
    const auto n = static_cast<GLsizei>(b.instances.size());
    const auto indices = static_cast<GLsizei>(b.mesh->indices.size());
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, n);
    ++stats.drawCalls;
    ++stats.shadowDrawCalls;
    offset += b.instances.size();
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Draw() {
  Impl& im = *impl_;
  const Impl::Plan& plan = im.plan;
  const glm::ivec2 size = plan.size;
  stats_ = plan.stats;
  im.ReleaseUnused();

  GLint target = 0;  // what the caller bound: the picture ends up there
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  if (plan.msaa) {
    glEnable(GL_MULTISAMPLE);
  } else {
    glDisable(GL_MULTISAMPLE);
  }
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
  if (!im.particleUpload.empty() && im.EnsureParticleProgram()) {
    const std::size_t pbytes = im.particleUpload.size() * sizeof(ParticleInstance);
    glBindBuffer(GL_ARRAY_BUFFER, im.particleVbo);
    if (pbytes > im.particleCapacity) im.particleCapacity = std::max<std::size_t>(pbytes * 2, 16 * 1024);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.particleCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(pbytes), im.particleUpload.data());
    glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
  }

  std::size_t offset = 0;
  const Impl::Shadow& shadow = plan.shadow;
  bool shadows = shadow.on && im.EnsureDepthProgram() && im.EnsureShadowMap(shadow.size);
  if (shadow.on) {
    if (shadows) {
      im.DrawShadowMap(offset, stats_);
    } else {
      for (std::size_t k = shadow.orderBegin; k < shadow.orderEnd; ++k) offset += im.batches[im.order[k]].instances.size();
    }
  }
  const MeshPrograms& programs = im.MeshFor(shadows ? shadow.variant : 0);
  shadows = shadows && programs.full == im.mesh[shadow.variant].full;
  if (shadows) {
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, im.shadowTex);
    glActiveTexture(GL_TEXTURE0);
  }
  const SkyPrograms& skyPrograms = im.SkyFor(plan.clouds);
  if (plan.clouds && skyPrograms.sky == im.sky[1].sky) {
    if (!im.cloudTex) {
      const std::vector<std::uint8_t> noise = CloudNoise(kCloudTextureSize, 7);
      glGenTextures(1, &im.cloudTex);
      glBindTexture(GL_TEXTURE_2D, im.cloudTex);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kCloudTextureSize, kCloudTextureSize, 0, GL_RED, GL_UNSIGNED_BYTE, noise.data());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glActiveTexture(GL_TEXTURE0 + kCloudUnit);
    glBindTexture(GL_TEXTURE_2D, im.cloudTex);
    glActiveTexture(GL_TEXTURE0);
  }

  // A scaled-down world is drawn into a picture of its own, then stretched over the target.
  const bool scaled = plan.worldSize != size && im.EnsureUpscaleProgram() && im.EnsureWorldTarget(plan.worldSize);
  glBindFramebuffer(GL_FRAMEBUFFER, scaled ? im.worldFbo : static_cast<GLuint>(target));
  if (scaled) {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  const glm::vec3 clearSky = plan.fog ? plan.fogColor : plan.horizon;

  for (const Impl::View& v : plan.views) {
    glm::ivec4 vp = v.viewport;
    if (!scaled && plan.worldSize != size) {
      // No picture of its own could be made: the views go onto the target at full size.
      const glm::vec2 k = glm::vec2(size) / glm::vec2(plan.worldSize);
      vp = glm::ivec4(glm::vec2(vp.x, vp.y) * k, glm::max(glm::vec2(1.f), glm::vec2(vp.z, vp.w) * k));
    }
    glViewport(vp.x, vp.y, vp.z, vp.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);

    glDepthMask(GL_TRUE);
    switch (v.clearFlags) {
      case CameraClearFlags::Skybox:
        // To the colour at the horizon, which is what shows below it (see the sky below).
        glClearColor(clearSky.r, clearSky.g, clearSky.b, 1.f);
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

    for (auto [program, u] : {std::pair{programs.plain, &programs.pu}, std::pair{programs.full, &programs.fu}}) {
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
      if (shadows) {
        glUniformMatrix4fv(u->shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadow.texture));
        glUniform1f(u->shadowNormalOffset, shadow.normalOffset);
        const float texel = 1.f / static_cast<float>(shadow.size);
        glUniform2f(u->shadowTexel, texel, texel);
      }
    }
    const int count = v.lightCount;
    glUniform1i(programs.fu.lightCount, count);
    if (count) {
      glUniform4fv(programs.fu.lightPos, count, glm::value_ptr(v.lightPos[0]));
      glUniform4fv(programs.fu.lightColor, count, glm::value_ptr(v.lightColor[0]));
      glUniform4fv(programs.fu.lightDir, count, glm::value_ptr(v.lightDir[0]));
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
      const auto& su = skyPrograms.su;
      glUseProgram(skyPrograms.sky);
      glUniformMatrix4fv(su.viewRotProj, 1, GL_FALSE, glm::value_ptr(viewRotProj));
      glUniform3fv(su.zenith, 1, glm::value_ptr(plan.zenith));
      glUniform3fv(su.horizon, 1, glm::value_ptr(plan.horizon));
      glUniform4f(su.fogColor, plan.fogColor.r, plan.fogColor.g, plan.fogColor.b, plan.fog ? 1.f : 0.f);
      glUniform4fv(su.cloudOffset, 1, glm::value_ptr(plan.cloudOffset));
      glUniform1f(su.cloudCover, plan.cloudCover);
      glUniform3fv(su.cloudLit, 1, glm::value_ptr(plan.cloudLit));
      glUniform3fv(su.cloudShade, 1, glm::value_ptr(plan.cloudShade));
      glUniform3fv(su.sunDir, 1, glm::value_ptr(plan.sunDir));
      glUniform3fv(su.sunColor, 1, glm::value_ptr(plan.sunColor));
      const Impl::Dome& dome = im.domes[&skyPrograms == &im.sky[1] ? 1 : 0];
      glBindVertexArray(dome.vao);
      glDrawArrays(GL_TRIANGLES, 0, dome.count);
      ++stats_.drawCalls;
      if (plan.drawSunDisc && glm::dot(-plan.sunDir, v.camFwd) > -0.5f) {
        // The disc and the halo are light added to the sky.
        const auto& sn = skyPrograms.sn;
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glUseProgram(skyPrograms.sun);
        glUniformMatrix4fv(sn.viewRotProj, 1, GL_FALSE, glm::value_ptr(viewRotProj));
        glUniform3fv(sn.sunDir, 1, glm::value_ptr(plan.sunDir));
        glUniform3fv(sn.sunColor, 1, glm::value_ptr(plan.sunColor));
        glUniform1f(sn.extent, kSunExtent);
        glUniform4fv(sn.cloudOffset, 1, glm::value_ptr(plan.cloudOffset));
        glUniform1f(sn.cloudCover, plan.cloudCover);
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
      im.BindInstances(offset);
      const bool plain = b.pass == Pass::Opaque && count == 0 && !b.glow;
      const GLuint program = plain ? programs.plain : programs.full;
      if (program != bound) {
        glUseProgram(program);
        bound = program;
      }
      glUniform3fv((plain ? programs.pu : programs.fu).meshCenter, 1, glm::value_ptr(gm->center));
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
    im.DrawParticles(v, stats_);
  }
  glDisable(GL_SCISSOR_TEST);
  if (scaled) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(im.upscaleProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, im.worldTex);
    glBindVertexArray(im.sunVao);  // no attributes: the triangle comes from the vertex ids
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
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
