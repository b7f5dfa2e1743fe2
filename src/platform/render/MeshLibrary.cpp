#include "platform/render/MeshLibrary.h"

#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/Log.h"

namespace eng {

namespace {

glm::mat4 At(float x, float y, float z) { return glm::translate(glm::mat4(1.f), glm::vec3(x, y, z)); }
glm::mat4 Turn(float degrees, const glm::vec3& axis) {
  return glm::rotate(glm::mat4(1.f), glm::radians(degrees), axis);
}

// Small deterministic random numbers for shape variation (xorshift).
struct Dice {
  unsigned s;
  explicit Dice(unsigned seed) : s(seed * 2654435761u + 0x9e3779b9u) {
    if (s == 0) s = 1;
  }
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xffffff) / static_cast<float>(0x1000000);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

// Six faces between a bottom ring b[0..3] and a top ring t[0..3], corners ordered
// (-x back, +x back, +x front, -x front).
void AddHexa(MeshBuilder& mb, const glm::vec3 b[4], const glm::vec3 t[4]) {
  mb.AddQuad(b[0], b[1], b[2], b[3]);
  mb.AddQuad(t[0], t[3], t[2], t[1]);
  mb.AddQuad(b[1], t[1], t[2], b[2]);
  mb.AddQuad(b[0], b[3], t[3], t[0]);
  mb.AddQuad(b[3], b[2], t[2], t[3]);
  mb.AddQuad(b[0], t[0], t[1], b[1]);
}

// A pane just outside the quad (a, b, c, d), shrunk toward its centre.
void AddPane(MeshBuilder& mb, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float shrink, float lift) {
  const glm::vec3 centre = (a + b + c + d) * 0.25f;
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  auto in = [&](const glm::vec3& p) { return glm::mix(p, centre, shrink) + n * lift; };
  mb.AddQuad(in(a), in(b), in(c), in(d));
}

// An upward-facing rectangle in the XZ plane.
void FlatRect(MeshBuilder& mb, float x0, float x1, float z0, float z1, float y) {
  mb.AddQuad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
}

struct CabinShape {
  glm::vec3 bottom[4];
  glm::vec3 top[4];
};

CabinShape Cabin() {
  const float y0 = 0.95f, y1 = 1.45f;
  return {{{-0.82f, y0, -1.35f}, {0.82f, y0, -1.35f}, {0.82f, y0, 0.75f}, {-0.82f, y0, 0.75f}},
          {{-0.7f, y1, -1.0f}, {0.7f, y1, -1.0f}, {0.7f, y1, 0.2f}, {-0.7f, y1, 0.2f}}};
}

void AddCarBody(MeshBuilder& mb) {
  // Paint: the lower body with a lower bonnet, and the cabin.
  mb.SetColor(glm::vec3(1.f));
  mb.AddBox({0.f, 0.62f, -0.35f}, {1.8f, 0.56f, 2.9f});
  mb.AddBox({0.f, 0.56f, 1.35f}, {1.78f, 0.44f, 1.3f});
  const CabinShape cab = Cabin();
  AddHexa(mb, cab.bottom, cab.top);
  // Glass: side, front and rear windows.
  mb.NextSubMesh();
  const glm::vec3* b = cab.bottom;
  const glm::vec3* t = cab.top;
  AddPane(mb, b[1], t[1], t[2], b[2], 0.1f, 0.01f);  // right
  AddPane(mb, b[0], b[3], t[3], t[0], 0.1f, 0.01f);  // left
  AddPane(mb, b[3], b[2], t[2], t[3], 0.1f, 0.01f);  // windscreen
  AddPane(mb, b[0], t[0], t[1], b[1], 0.12f, 0.01f); // rear window
  // Tyres live in their own mesh; keep the slot so the car and its body share material lists.
  mb.NextSubMesh();
  // Trim: bumpers, lights, door seams and handles.
  mb.NextSubMesh();
  mb.SetColor({0.22f, 0.22f, 0.24f});
  mb.AddBox({0.f, 0.45f, 2.02f}, {1.82f, 0.18f, 0.1f});
  mb.AddBox({0.f, 0.45f, -1.82f}, {1.82f, 0.18f, 0.1f});
  for (float side : {-1.f, 1.f}) {
    mb.SetColor({0.15f, 0.15f, 0.17f});
    mb.AddBox({side * 0.905f, 0.66f, 0.62f}, {0.02f, 0.5f, 0.03f});   // front door seam
    mb.AddBox({side * 0.905f, 0.66f, -0.45f}, {0.02f, 0.5f, 0.03f});  // rear door seam
    mb.SetColor({0.75f, 0.75f, 0.78f});
    mb.AddBox({side * 0.91f, 0.78f, 0.35f}, {0.03f, 0.05f, 0.18f});   // handle
    mb.SetColor({1.f, 0.97f, 0.8f});
    mb.AddBox({side * 0.62f, 0.64f, 2.0f}, {0.36f, 0.14f, 0.04f});    // headlight
    mb.SetColor({0.85f, 0.08f, 0.06f});
    mb.AddBox({side * 0.66f, 0.72f, -1.8f}, {0.3f, 0.14f, 0.04f});    // tail light
  }
  mb.SetColor(glm::vec3(1.f));
}

void AddWheel(MeshBuilder& mb, const glm::vec3& centre) {
  const float r = 0.36f, w = 0.26f;
  const glm::mat4 base = At(centre.x, centre.y, centre.z) * Turn(90.f, {0, 0, 1});
  mb.SetTransform(base * At(0, -w * 0.5f, 0));
  mb.AddCylinder({0, 0, 0}, r, w, 10);
  mb.SetTransform(glm::mat4(1.f));
}

void AddHubs(MeshBuilder& mb, const glm::vec3& centre) {
  const float w = 0.28f;
  const glm::mat4 base = At(centre.x, centre.y, centre.z) * Turn(90.f, {0, 0, 1});
  mb.SetTransform(base * At(0, -w * 0.5f, 0));
  mb.AddCylinder({0, 0, 0}, 0.2f, w, 8);
  mb.SetTransform(glm::mat4(1.f));
}

const glm::vec3 kWheelPositions[4] = {
    {0.84f, 0.36f, 1.32f}, {-0.84f, 0.36f, 1.32f}, {0.84f, 0.36f, -1.25f}, {-0.84f, 0.36f, -1.25f}};
// The van's wheels, set further apart under its longer body.
const glm::vec3 kTrafficWheels[4] = {{-0.86f, 0.36f, 1.45f}, {0.86f, 0.36f, 1.45f}, {-0.86f, 0.36f, -1.55f}, {0.86f, 0.36f, -1.55f}};

struct TerrainParams {
  float a, b, c;
};

float TerrainHeight(float x, float z, void* user) {
  const auto* p = static_cast<const TerrainParams*>(user);
  const float ax = std::abs(x);
  const float away = glm::smoothstep(12.f, 70.f, ax);
  const float hills = 4.f * std::sin(x * 0.045f + p->a) * std::cos(z * 0.035f + p->b) +
                      1.6f * std::sin(x * 0.11f + z * 0.07f + p->c) + 0.6f * std::sin(z * 0.23f + x * 0.19f);
  return away * (hills + 3.5f) - 0.05f;
}

}  // namespace

namespace meshes {

std::shared_ptr<Mesh> Box(const glm::vec3& size) {
  MeshBuilder mb("box");
  mb.AddBox({0, 0, 0}, size);
  return mb.Build();
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
  MeshBuilder mb("cylinder");
  mb.AddCylinder({0, 0, 0}, radius, height, segments);
  return mb.Build();
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments) {
  MeshBuilder mb("cone");
  mb.AddCone({0, 0, 0}, radius, height, segments);
  return mb.Build();
}

std::shared_ptr<Mesh> Sphere(float radius, int rings, int segments) {
  MeshBuilder mb("sphere");
  mb.AddSphere({0, 0, 0}, radius, rings, segments);
  return mb.Build();
}

std::shared_ptr<Mesh> Plane(float width, float depth) { return Grid(width, depth, 1, 1); }

std::shared_ptr<Mesh> Grid(float width, float depth, int cellsX, int cellsZ) {
  MeshBuilder mb("grid");
  mb.AddGrid({0, 0, 0}, width, depth, cellsX, cellsZ);
  return mb.Build();
}

std::shared_ptr<Mesh> Terrain(float width, float depth, int cells, unsigned seed) {
  Dice d(seed);
  TerrainParams p{d.range(0.f, 6.28f), d.range(0.f, 6.28f), d.range(0.f, 6.28f)};
  MeshBuilder mb("terrain");
  mb.AddGrid({0, 0, 0}, width, depth, cells, cells, &TerrainHeight, &p);
  return mb.Build();
}

std::shared_ptr<Mesh> RoadSegment(float length, float width, int lanes) {
  if (lanes < 1) lanes = 1;
  const float h = width * 0.5f;
  MeshBuilder mb("road");
  FlatRect(mb, -h, h, 0.f, length, 0.02f);
  mb.NextSubMesh();
  const float line = 0.15f, y = 0.03f;
  FlatRect(mb, -h + 0.25f, -h + 0.25f + line, 0.f, length, y);
  FlatRect(mb, h - 0.25f - line, h - 0.25f, 0.f, length, y);
  // Dashed lane dividers: 3 m dash, 3 m gap, the pattern restarting on every segment so pieces line up.
  for (int lane = 1; lane < lanes; ++lane) {
    const float x = -h + width * static_cast<float>(lane) / static_cast<float>(lanes);
    for (float z = 1.5f; z < length; z += 6.f) {
      FlatRect(mb, x - line * 0.5f, x + line * 0.5f, z, std::min(z + 3.f, length), y);
    }
  }
  mb.NextSubMesh();
  // Gravel verges sloping down to the ground on both sides.
  const float verge = 1.6f;
  mb.AddQuad({-h - verge, -0.08f, 0.f}, {-h - verge, -0.08f, length}, {-h, 0.015f, length}, {-h, 0.015f, 0.f});
  mb.AddQuad({h, 0.015f, 0.f}, {h, 0.015f, length}, {h + verge, -0.08f, length}, {h + verge, -0.08f, 0.f});
  return mb.Build();
}

namespace {

// Beyond this distance trees and fences are drawn with their simpler stand-ins.
constexpr float kTreeLodDistance = 55.f;
constexpr float kFenceLodDistance = 60.f;

std::shared_ptr<Mesh> WithLod(std::shared_ptr<Mesh> full, std::shared_ptr<Mesh> lod, float distance) {
  full->lod = std::move(lod);
  full->lodDistance = distance;
  return full;
}

}  // namespace

std::shared_ptr<Mesh> PineTree(unsigned seed) {
  Dice d(seed);
  MeshBuilder mb("tree_pine");
  MeshBuilder far("tree_pine_far");
  const float trunk = d.range(0.9f, 1.4f);
  mb.AddFrustum({0, 0, 0}, 0.18f, 0.12f, trunk + 0.3f, 6, false, true);
  far.AddFrustum({0, 0, 0}, 0.18f, 0.12f, trunk + 0.3f, 4, false, false);
  mb.NextSubMesh();
  far.NextSubMesh();
  float y = trunk * 0.75f, r = d.range(1.25f, 1.6f);
  const float lean = d.range(0.f, 360.f);
  const float baseY = y, baseR = r;
  for (int layer = 0; layer < 3; ++layer) {
    const float shade = 0.85f + 0.08f * static_cast<float>(layer) + d.range(-0.04f, 0.04f);
    mb.SetColor(glm::vec3(shade));
    mb.SetTransform(Turn(lean + 25.f * static_cast<float>(layer), {0, 1, 0}));
    const float hgt = r * 1.35f;
    mb.AddCone({0, y, 0}, r, hgt, 7);
    y += hgt * 0.55f;
    r *= 0.74f;
  }
  // Far away: two open cones over the same height.
  const float top = y + r * 1.35f / 0.74f * 0.45f;
  far.SetColor(glm::vec3(0.87f));
  far.SetTransform(Turn(lean, {0, 1, 0}));
  far.AddFrustum({0, baseY, 0}, baseR, 0.f, (top - baseY) * 0.6f, 5, false, false);
  far.SetColor(glm::vec3(0.97f));
  far.AddFrustum({0, baseY + (top - baseY) * 0.42f, 0}, baseR * 0.7f, 0.f, (top - baseY) * 0.58f, 5, false, false);
  return WithLod(mb.Build(), far.Build(), kTreeLodDistance);
}

std::shared_ptr<Mesh> RoundTree(unsigned seed) {
  Dice d(seed);
  MeshBuilder mb("tree_round");
  MeshBuilder far("tree_round_far");
  const float trunk = d.range(1.4f, 2.0f);
  mb.AddFrustum({0, 0, 0}, 0.2f, 0.14f, trunk + 0.4f, 6, false, true);
  far.AddFrustum({0, 0, 0}, 0.2f, 0.14f, trunk + 0.4f, 4, false, false);
  mb.NextSubMesh();
  far.NextSubMesh();
  const float r = d.range(1.1f, 1.5f);
  mb.SetColor(glm::vec3(0.9f));
  mb.AddSphere({0, trunk + r * 0.8f, 0}, r, 4, 7);
  const glm::vec3 top(d.range(-0.5f, 0.5f), trunk + r * 1.3f, d.range(-0.5f, 0.5f));
  mb.SetColor(glm::vec3(1.f));
  mb.AddSphere(top, r * 0.7f, 4, 6);
  mb.SetColor(glm::vec3(0.8f));
  mb.AddSphere({r * 0.6f, trunk + r * 0.6f, d.range(-0.3f, 0.3f)}, r * 0.55f, 3, 6);
  // Far away: one coarse crown around all three.
  far.SetColor(glm::vec3(0.92f));
  far.AddSphere({top.x * 0.4f + r * 0.15f, trunk + r * 0.95f, top.z * 0.4f}, r * 1.15f, 3, 5);
  return WithLod(mb.Build(), far.Build(), kTreeLodDistance);
}

std::shared_ptr<Mesh> Fence(float length) {
  MeshBuilder mb("fence");
  MeshBuilder far("fence_far");
  const int posts = std::max(2, static_cast<int>(std::round(length / 2.f)) + 1);
  for (int i = 0; i < posts; ++i) {
    const float z = length * static_cast<float>(i) / static_cast<float>(posts - 1);
    mb.AddBox({0.f, 0.55f, z}, {0.12f, 1.1f, 0.12f});
    if (i % 3 == 0 || i == posts - 1) far.AddBox({0.f, 0.55f, z}, {0.14f, 1.1f, 0.14f});
  }
  for (MeshBuilder* b : {&mb, &far}) {
    b->SetColor(glm::vec3(0.9f));
    b->AddBox({0.f, 0.45f, length * 0.5f}, {0.06f, 0.1f, length});
    b->AddBox({0.f, 0.85f, length * 0.5f}, {0.06f, 0.1f, length});
  }
  // A short fence has too few posts for a stand-in to save anything.
  if (posts < 7) return mb.Build();
  return WithLod(mb.Build(), far.Build(), kFenceLodDistance);
}

std::shared_ptr<Mesh> CarBody() {
  MeshBuilder mb("car_body");
  AddCarBody(mb);
  return mb.Build();
}

std::shared_ptr<Mesh> Car() {
  MeshBuilder mb("car");
  AddCarBody(mb);
  // AddCarBody ends in the trim slot (3); the tyres belong to slot 2, so rebuild in slot order.
  auto body = mb.Build();
  MeshBuilder all("car");
  auto copySub = [&](std::size_t s) {
    const SubMesh& sm = body->submeshes[s];
    for (std::uint32_t i = 0; i < sm.indexCount; i += 3) {
      const Vertex& a = body->vertices[body->indices[sm.firstIndex + i]];
      const Vertex& b = body->vertices[body->indices[sm.firstIndex + i + 1]];
      const Vertex& c = body->vertices[body->indices[sm.firstIndex + i + 2]];
      all.SetColor(a.color);
      all.AddTriangle(a.position, b.position, c.position);
    }
  };
  copySub(0);
  all.NextSubMesh();
  copySub(1);
  all.NextSubMesh();
  all.SetColor(glm::vec3(1.f));
  for (const glm::vec3& w : kWheelPositions) AddWheel(all, w);
  all.NextSubMesh();
  copySub(3);
  all.SetColor({0.7f, 0.7f, 0.72f});
  for (const glm::vec3& w : kWheelPositions) AddHubs(all, w);
  return all.Build();
}

std::shared_ptr<Mesh> TrafficVan() {
  // A delivery van facing +Z: a tall box body, a short bonnet, windscreen and side windows.
  MeshBuilder mb("traffic_van");
  mb.SetColor(glm::vec3(1.f));
  mb.AddBox({0.f, 1.25f, -0.45f}, {1.95f, 1.8f, 3.5f});
  mb.AddBox({0.f, 0.72f, 1.75f}, {1.9f, 0.74f, 1.1f});
  mb.NextSubMesh();
  mb.AddBox({0.f, 1.45f, 1.31f}, {1.75f, 0.6f, 0.06f});
  for (float x : {-0.985f, 0.985f}) mb.AddBox({x, 1.5f, 0.8f}, {0.03f, 0.5f, 0.7f});
  mb.NextSubMesh();
  for (const glm::vec3& w : kTrafficWheels) AddWheel(mb, w);
  mb.NextSubMesh();
  mb.SetColor({1.f, 0.95f, 0.75f});
  for (float x : {-0.7f, 0.7f}) mb.AddBox({x, 0.8f, 2.31f}, {0.3f, 0.16f, 0.03f});
  mb.SetColor({0.8f, 0.1f, 0.08f});
  for (float x : {-0.8f, 0.8f}) mb.AddBox({x, 0.9f, -2.21f}, {0.2f, 0.3f, 0.03f});
  mb.SetColor({0.7f, 0.7f, 0.72f});
  for (const glm::vec3& w : kTrafficWheels) AddHubs(mb, w);
  return mb.Build();
}

std::shared_ptr<Mesh> CarWheel() {
  MeshBuilder mb("car_wheel");
  AddWheel(mb, {0, 0, 0});
  mb.NextSubMesh();
  AddHubs(mb, {0, 0, 0});
  return mb.Build();
}

std::shared_ptr<Mesh> CarDoor(bool rightHand) {
  const float side = rightHand ? 1.f : -1.f;
  MeshBuilder mb(rightHand ? "car_door_right" : "car_door");
  // Hinge at the origin, the door running back along -Z.
  mb.AddBox({0.f, 0.66f, -0.5f}, {0.05f, 0.56f, 1.0f});
  mb.NextSubMesh();
  // The window lies on the cabin's sloping side, between the windscreen pillar and the door's back
  // edge, just outside the body's own side pane: an upright pane here stood out beside the cabin.
  // One face, outward: from the driver's seat it is looked through, not at.
  const CabinShape cab = Cabin();
  const glm::vec3 hinge(side * kCarDoorHingeX, 0.f, kCarDoorHingeZ);
  const int rear = rightHand ? 1 : 0, front = rightHand ? 2 : 3;  // corners on this side
  auto onSide = [&](float u, bool frontEdge) {
    const int corner = frontEdge ? front : rear;
    glm::vec3 p = glm::mix(cab.bottom[corner], cab.top[corner], u);
    const float backOfDoor = kCarDoorHingeZ - 1.f;
    p.z = frontEdge ? p.z - 0.06f : backOfDoor + 0.06f;
    return p;
  };
  glm::vec3 q[4] = {onSide(0.06f, false), onSide(0.9f, false), onSide(0.9f, true), onSide(0.06f, true)};
  glm::vec3 n = glm::normalize(glm::cross(q[1] - q[0], q[2] - q[0]));
  if (n.x * side < 0.f) {
    std::swap(q[1], q[3]);
    n = -n;
  }
  for (glm::vec3& p : q) p += n * 0.015f - hinge;
  mb.AddQuad(q[0], q[1], q[2], q[3]);
  return mb.Build();
}

namespace {

// A box from a to b, w wide and d deep across it (pillars, beams).
void AddBeam(MeshBuilder& mb, const glm::vec3& a, const glm::vec3& b, float w, float d) {
  const glm::vec3 along = b - a;
  const float len = glm::length(along);
  if (len < 1e-5f) return;
  const glm::vec3 y = along / len;
  glm::vec3 x = glm::cross(glm::vec3(0.f, 0.f, 1.f), y);
  if (glm::length(x) < 1e-4f) x = glm::vec3(1.f, 0.f, 0.f);
  x = glm::normalize(x);
  const glm::vec3 z = glm::cross(x, y);
  const glm::vec3 mid = (a + b) * 0.5f;
  const glm::mat4 m(glm::vec4(x, 0.f), glm::vec4(y, 0.f), glm::vec4(z, 0.f), glm::vec4(mid, 1.f));
  mb.SetTransform(m);
  mb.AddBox({0.f, 0.f, 0.f}, {w, len, d});
  mb.SetTransform(glm::mat4(1.f));
}

// A flat quad seen from `towards`: the corners are put in the order that makes it face that way.
void AddQuadFacing(MeshBuilder& mb, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec3& towards) {
  if (glm::dot(glm::cross(b - a, c - a), towards) < 0.f) std::swap(b, d);
  mb.AddQuad(a, b, c, d);
}

// A disc facing -Z (towards the driver) standing `depth` in front of z = centre.z.
void AddDialDisc(MeshBuilder& mb, const glm::vec3& centre, float radius, float depth, int segments) {
  mb.SetTransform(At(centre.x, centre.y, centre.z) * Turn(-90.f, {1, 0, 0}));
  mb.AddFrustum({0.f, 0.f, 0.f}, radius, radius, depth, segments, false, true);
  mb.SetTransform(glm::mat4(1.f));
}

// A tick on a dial: from r0 to r1 out along the direction `degrees` clockwise from straight up, as the
// driver sees it.
void AddTick(MeshBuilder& mb, const glm::vec3& centre, float degrees, float r0, float r1, float width, float z) {
  const float a = glm::radians(degrees);
  const glm::vec3 dir(std::sin(a), std::cos(a), 0.f), side(std::cos(a), -std::sin(a), 0.f);
  const glm::vec3 o(centre.x, centre.y, z);
  const float h = width * 0.5f;
  AddQuadFacing(mb, o + dir * r0 - side * h, o + dir * r1 - side * h, o + dir * r1 + side * h, o + dir * r0 + side * h,
                {0.f, 0.f, -1.f});
}

// Face, bezel and ticks of one dial: `ticks` marks over `sweep` degrees centred on straight up, the
// first `redFrom`.. in red (the empty end of a fluid, the top of the speed range).
struct DialLook {
  meshes::CockpitDial dial;
  float sweep;
  int ticks;
  int redFrom, redTo;  // tick indices drawn red, inclusive; redFrom > redTo for none
  glm::vec3 bezel;
};

}  // namespace

std::shared_ptr<Mesh> CarCockpit() {
  MeshBuilder mb("car_cockpit");
  // One material slot, coloured per part, so the whole cockpit is one draw.
  const glm::vec3 plastic(0.27f, 0.28f, 0.3f), lining(0.74f, 0.72f, 0.68f);
  // The dashboard, shaped to stay behind the windscreen's foot.
  mb.SetColor(plastic * 0.95f);
  const glm::vec3 dashBottom[4] = {{-0.84f, 0.66f, 0.47f}, {0.84f, 0.66f, 0.47f}, {0.84f, 0.66f, 0.9f}, {-0.84f, 0.66f, 0.9f}};
  const glm::vec3 dashTop[4] = {{-0.82f, 0.97f, 0.5f}, {0.82f, 0.97f, 0.5f}, {0.82f, 0.97f, 0.72f}, {-0.82f, 0.97f, 0.72f}};
  AddHexa(mb, dashBottom, dashTop);
  // The body is solid below the windows: a carpet over its top is the cabin's floor.
  mb.SetColor(plastic * 0.55f);
  FlatRect(mb, -0.84f, 0.84f, -1.4f, 0.5f, 0.906f);
  // The instrument cluster's housing and the hood that shades it.
  mb.SetColor(plastic * 0.8f);
  mb.AddBox({0.395f, 1.0f, 0.52f}, {0.5f, 0.16f, 0.15f});
  mb.SetColor(plastic * 0.7f);
  mb.AddBox({0.395f, 1.09f, 0.49f}, {0.54f, 0.03f, 0.2f});
  // Centre stack with a radio and two knobs, and the air vents.
  mb.SetColor(plastic * 0.75f);
  mb.AddBox({0.f, 0.83f, 0.46f}, {0.3f, 0.26f, 0.04f});
  mb.SetColor(plastic * 0.35f);
  mb.AddBox({0.f, 0.88f, 0.435f}, {0.2f, 0.06f, 0.01f});
  for (float x : {-0.07f, 0.07f}) mb.AddBox({x, 0.8f, 0.435f}, {0.03f, 0.03f, 0.012f});
  for (float x : {-0.62f, 0.09f, 0.72f}) mb.AddBox({x, 0.93f, 0.495f}, {0.12f, 0.04f, 0.012f});
  // Door trims with an armrest, up to the window's foot.
  for (float side : {-1.f, 1.f}) {
    mb.SetColor(plastic * 0.9f);
    mb.AddBox({side * 0.835f, 0.71f, 0.1f}, {0.09f, 0.52f, 1.2f});
    mb.SetColor(plastic * 0.7f);
    mb.AddBox({side * 0.77f, 0.93f, -0.05f}, {0.07f, 0.05f, 0.5f});
  }
  // Lining: pillars beside the windscreen, the roof's front edge with the driver's sun visor, the roof.
  mb.SetColor(lining * 0.9f);
  for (float side : {-1.f, 1.f}) {
    AddBeam(mb, {side * 0.79f, 0.96f, 0.7f}, {side * 0.675f, 1.44f, 0.2f}, 0.055f, 0.045f);
  }
  mb.AddBox({0.f, 1.42f, 0.17f}, {1.4f, 0.05f, 0.1f});
  mb.SetColor(lining * 0.8f);
  mb.AddBox({0.36f, 1.39f, 0.08f}, {0.42f, 0.022f, 0.15f});
  mb.SetColor(lining);
  AddQuadFacing(mb, {-0.69f, 1.445f, -0.98f}, {0.69f, 1.445f, -0.98f}, {0.69f, 1.445f, 0.2f}, {-0.69f, 1.445f, 0.2f},
                {0.f, -1.f, 0.f});
  // Dial faces.
  mb.SetColor({0.05f, 0.055f, 0.06f});
  const DialLook dials[] = {
      {kCockpitSpeedometer, 270.f, 13, 11, 12, {0.85f, 0.86f, 0.88f}},
      {kCockpitFuelGauge, 120.f, 5, 0, 0, {0.96f, 0.76f, 0.18f}},
      {kCockpitCoolantGauge, 120.f, 5, 0, 0, {0.25f, 0.6f, 0.95f}},
      {kCockpitEngineOilGauge, 120.f, 5, 0, 0, {0.62f, 0.42f, 0.2f}},
  };
  for (const DialLook& d : dials) AddDialDisc(mb, d.dial.centre, d.dial.radius, 0.01f, 16);
  // Bezels in the colour of what the dial shows (the driving screen's bars use the same), and ticks.
  for (const DialLook& d : dials) {
    const glm::vec3 c = d.dial.centre;
    const float r = d.dial.radius;
    mb.SetColor(d.bezel);
    AddDialDisc(mb, c, r * 1.14f, 0.006f, 16);
    for (int i = 0; i < d.ticks; ++i) {
      const float degrees = -d.sweep * 0.5f + d.sweep * static_cast<float>(i) / static_cast<float>(d.ticks - 1);
      const bool red = i >= d.redFrom && i <= d.redTo;
      mb.SetColor(red ? glm::vec3(0.95f, 0.15f, 0.1f) : glm::vec3(0.95f));
      const bool major = d.ticks < 8 || i % 2 == 0;
      AddTick(mb, c, degrees, r * (major ? 0.72f : 0.8f), r * 0.92f, r * (major ? 0.07f : 0.05f), c.z - 0.0105f);
    }
  }
  mb.SetColor(glm::vec3(1.f));
  return mb.Build();
}

std::shared_ptr<Mesh> SteeringWheel() {
  MeshBuilder mb("car_steering_wheel");
  // The rim: short beams round a circle (one material slot, coloured per part).
  mb.SetColor({0.1f, 0.1f, 0.11f});
  const float r = 0.17f, thick = 0.024f;
  const int segments = 14;
  for (int i = 0; i < segments; ++i) {
    const float a0 = glm::two_pi<float>() * static_cast<float>(i) / segments;
    const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / segments;
    AddBeam(mb, {r * std::sin(a0), r * std::cos(a0), 0.f}, {r * std::sin(a1), r * std::cos(a1), 0.f}, thick, thick);
  }
  // Hub and three spokes (left, right, down), a little behind the rim.
  mb.SetColor({0.3f, 0.31f, 0.33f});
  mb.SetTransform(Turn(-90.f, {1, 0, 0}) * At(0.f, -0.03f, 0.f));
  mb.AddCylinder({0.f, 0.f, 0.f}, 0.055f, 0.04f, 10);
  mb.SetTransform(glm::mat4(1.f));
  for (const glm::vec3& end : {glm::vec3(-r, -0.02f, 0.02f), glm::vec3(r, -0.02f, 0.02f), glm::vec3(0.f, -r, 0.02f)}) {
    AddBeam(mb, {0.f, 0.f, 0.02f}, end, 0.035f, 0.016f);
  }
  // A stripe at the top of the rim: the spokes are out of the driver's view, and a turned ring
  // looks like a still one.
  mb.SetColor({0.95f, 0.72f, 0.15f});
  AddBeam(mb, {-0.018f, r, -0.002f}, {0.018f, r, -0.002f}, thick * 1.08f, thick * 1.08f);
  return mb.Build();
}

std::shared_ptr<Mesh> GaugeNeedle() {
  MeshBuilder mb("gauge_needle");
  // A tapering blade with a short tail behind the pivot, and a cap over the pivot.
  AddQuadFacing(mb, {-0.05f, -0.18f, 0.f}, {-0.015f, 1.f, 0.f}, {0.015f, 1.f, 0.f}, {0.05f, -0.18f, 0.f},
                {0.f, 0.f, -1.f});
  mb.SetTransform(Turn(-90.f, {1, 0, 0}));
  mb.AddFrustum({0.f, 0.f, 0.f}, 0.1f, 0.1f, 0.004f, 8, false, true);
  mb.SetTransform(glm::mat4(1.f));
  return mb.Build();
}

std::shared_ptr<Mesh> GasStation() {
  MeshBuilder mb("gas_station");
  // Walls: the shop and the pump island.
  mb.AddBox({0.f, 1.6f, -9.f}, {9.f, 3.2f, 6.f});
  mb.AddBox({0.f, 0.1f, 0.f}, {6.5f, 0.2f, 1.4f});
  for (float x : {-3.8f, 3.8f}) {
    for (float z : {-2.6f, 2.6f}) mb.AddBox({x, 2.3f, z}, {0.35f, 4.6f, 0.35f});
  }
  mb.NextSubMesh();
  // Roofs: the shop roof and the canopy over the pumps.
  mb.AddBox({0.f, 3.35f, -9.f}, {9.6f, 0.3f, 6.6f});
  mb.AddBox({0.f, 4.8f, 0.f}, {9.4f, 0.6f, 7.f});
  mb.NextSubMesh();
  for (float x : {-1.8f, 1.8f}) {
    mb.AddBox({x, 0.95f, 0.f}, {0.8f, 1.5f, 0.55f});
    mb.AddBox({x, 1.75f, 0.f}, {0.9f, 0.12f, 0.65f});
  }
  mb.NextSubMesh();
  // Glass and signs.
  mb.SetColor({0.35f, 0.55f, 0.7f});
  mb.AddBox({-2.2f, 1.5f, -5.98f}, {3.2f, 1.6f, 0.05f});  // shop window
  mb.SetColor({0.25f, 0.4f, 0.5f});
  mb.AddBox({2.0f, 1.2f, -5.98f}, {1.3f, 2.3f, 0.05f});  // door
  mb.SetColor({1.f, 1.f, 1.f});
  mb.AddBox({0.f, 4.8f, 3.52f}, {6.f, 0.4f, 0.05f});     // canopy sign
  mb.AddBox({0.f, 4.8f, -3.52f}, {6.f, 0.4f, 0.05f});
  mb.SetColor({0.1f, 0.12f, 0.14f});
  for (float x : {-1.8f, 1.8f}) {
    mb.AddBox({x, 1.3f, 0.29f}, {0.5f, 0.3f, 0.02f});   // pump screens
    mb.AddBox({x, 1.3f, -0.29f}, {0.5f, 0.3f, 0.02f});
  }
  // A tall price sign by the road.
  mb.SetColor({0.3f, 0.3f, 0.32f});
  mb.AddBox({6.5f, 2.5f, 3.f}, {0.25f, 5.f, 0.25f});
  mb.SetColor({1.f, 1.f, 1.f});
  mb.AddBox({6.5f, 5.4f, 3.f}, {2.2f, 1.4f, 0.3f});
  return mb.Build();
}

std::shared_ptr<Mesh> FuelPump() {
  MeshBuilder mb("pump");
  mb.AddBox({0.f, 0.75f, 0.f}, {0.8f, 1.5f, 0.55f});
  mb.AddBox({0.f, 1.56f, 0.f}, {0.9f, 0.12f, 0.65f});
  mb.NextSubMesh();
  mb.AddBox({0.f, 1.15f, 0.29f}, {0.5f, 0.3f, 0.02f});
  mb.AddBox({0.43f, 0.8f, 0.f}, {0.06f, 0.9f, 0.06f});
  return mb.Build();
}

std::shared_ptr<Mesh> Can() {
  MeshBuilder mb("can");
  mb.AddCylinder({0, 0, 0}, 0.04f, 0.11f, 10);
  mb.NextSubMesh();
  mb.AddFrustum({0, 0.02f, 0}, 0.0408f, 0.0408f, 0.07f, 10, false, false);
  return mb.Build();
}

std::shared_ptr<Mesh> Jerrycan() {
  MeshBuilder mb("jerrycan");
  mb.AddBox({0.f, 0.17f, 0.f}, {0.17f, 0.34f, 0.26f});
  mb.AddBox({0.f, 0.37f, -0.05f}, {0.05f, 0.04f, 0.14f});
  mb.NextSubMesh();
  mb.AddCylinder({0.f, 0.33f, 0.09f}, 0.025f, 0.06f, 8);
  return mb.Build();
}

std::shared_ptr<Mesh> Person() {
  MeshBuilder mb("person");
  for (float x : {-0.1f, 0.1f}) mb.AddBox({x, 0.43f, 0.f}, {0.16f, 0.86f, 0.18f});
  mb.NextSubMesh();
  mb.AddBox({0.f, 1.16f, 0.f}, {0.44f, 0.62f, 0.24f});
  for (float x : {-0.29f, 0.29f}) mb.AddBox({x, 1.14f, 0.f}, {0.12f, 0.58f, 0.14f});
  mb.NextSubMesh();
  mb.AddBox({0.f, 1.6f, 0.f}, {0.24f, 0.26f, 0.24f});
  for (float x : {-0.29f, 0.29f}) mb.AddBox({x, 0.8f, 0.f}, {0.1f, 0.12f, 0.12f});
  mb.NextSubMesh();
  mb.AddBox({0.f, 1.75f, -0.01f}, {0.26f, 0.07f, 0.27f});
  mb.AddBox({0.f, 1.64f, -0.12f}, {0.26f, 0.2f, 0.04f});
  return mb.Build();
}

// A hitch-hiker in parts that an animation can pose: the body (torso, head and hair), and one limb
// whose origin is its joint (shoulder or hip), hanging down -Y, so turning it about X swings it.
std::shared_ptr<Mesh> HikerBody() {
  MeshBuilder mb("hiker_body");
  mb.AddBox({0.f, 1.16f, 0.f}, {0.44f, 0.62f, 0.24f});
  mb.NextSubMesh();
  mb.AddBox({0.f, 1.6f, 0.f}, {0.24f, 0.26f, 0.24f});
  mb.NextSubMesh();
  mb.AddBox({0.f, 1.75f, -0.01f}, {0.26f, 0.07f, 0.27f});
  mb.AddBox({0.f, 1.64f, -0.12f}, {0.26f, 0.2f, 0.04f});
  return mb.Build();
}

std::shared_ptr<Mesh> HikerArm() {
  MeshBuilder mb("hiker_arm");
  mb.AddBox({0.f, -0.27f, 0.f}, {0.12f, 0.54f, 0.14f});
  mb.NextSubMesh();
  mb.AddBox({0.f, -0.6f, 0.f}, {0.1f, 0.13f, 0.12f});  // hand
  return mb.Build();
}

std::shared_ptr<Mesh> HikerLeg() {
  MeshBuilder mb("hiker_leg");
  mb.AddBox({0.f, -0.43f, 0.f}, {0.16f, 0.86f, 0.18f});
  mb.NextSubMesh();
  mb.AddBox({0.f, -0.83f, 0.05f}, {0.17f, 0.08f, 0.28f});  // shoe
  return mb.Build();
}

std::shared_ptr<Mesh> Animal() {
  MeshBuilder mb("animal");
  mb.AddBox({0.f, 0.95f, 0.f}, {0.42f, 0.45f, 1.1f});
  mb.SetTransform(At(0.f, 1.25f, 0.55f) * Turn(-35.f, {1, 0, 0}));
  mb.AddBox({0.f, 0.f, 0.f}, {0.18f, 0.5f, 0.2f});  // neck
  mb.SetTransform(glm::mat4(1.f));
  mb.AddBox({0.f, 1.5f, 0.78f}, {0.2f, 0.2f, 0.36f});  // head
  for (float x : {-0.14f, 0.14f}) {
    for (float z : {-0.42f, 0.42f}) mb.AddBox({x, 0.4f, z}, {0.09f, 0.7f, 0.1f});
  }
  mb.AddBox({0.f, 1.08f, -0.6f}, {0.08f, 0.16f, 0.1f});  // tail
  mb.NextSubMesh();
  for (float x : {-0.14f, 0.14f}) {
    for (float z : {-0.42f, 0.42f}) mb.AddBox({x, 0.04f, z}, {0.1f, 0.08f, 0.11f});
    mb.AddBox({x * 0.7f, 1.66f, 0.66f}, {0.06f, 0.14f, 0.04f});  // ears
    // Antlers: a beam with one tine.
    mb.SetTransform(At(x * 0.6f, 1.62f, 0.72f) * Turn(x > 0 ? -25.f : 25.f, {0, 0, 1}));
    mb.AddBox({0.f, 0.18f, 0.f}, {0.04f, 0.36f, 0.04f});
    mb.AddBox({0.f, 0.26f, 0.07f}, {0.03f, 0.03f, 0.14f});
    mb.SetTransform(glm::mat4(1.f));
  }
  mb.AddBox({0.f, 1.47f, 0.97f}, {0.1f, 0.08f, 0.03f});  // nose
  return mb.Build();
}

std::shared_ptr<Mesh> Tent() {
  MeshBuilder mb("tent");
  mb.AddPrism({0, 0, 0}, 2.2f, 1.5f, 2.6f);
  mb.NextSubMesh();
  // The door: a dark triangle on the front, and the poles sticking out at both ends.
  mb.AddTriangle({-0.5f, 0.f, 1.31f}, {0.5f, 0.f, 1.31f}, {0.f, 1.05f, 1.31f});
  for (float z : {-1.36f, 1.36f}) mb.AddCylinder({0.f, 0.f, z}, 0.03f, 1.7f, 5);
  return mb.Build();
}

std::shared_ptr<Mesh> FoldedTent() {
  MeshBuilder mb("tent_folded");
  mb.SetTransform(glm::translate(glm::mat4(1.f), {-0.35f, 0.14f, 0.f}) * Turn(-90.f, {0, 0, 1}));
  mb.AddCylinder({0.f, 0.f, 0.f}, 0.14f, 0.7f, 8);
  mb.NextSubMesh();
  for (float x : {0.15f, 0.52f}) mb.AddCylinder({0.f, x, 0.f}, 0.15f, 0.04f, 8);
  mb.AddCylinder({0.f, -0.06f, 0.05f}, 0.02f, 0.82f, 4);
  return mb.Build();
}

std::shared_ptr<Mesh> Rock(unsigned seed) {
  Dice d(seed);
  MeshBuilder mb("rock");
  mb.SetTransform(Turn(d.range(0.f, 360.f), {0, 1, 0}) *
                  glm::scale(glm::mat4(1.f), {d.range(0.9f, 1.4f), d.range(0.5f, 0.8f), d.range(0.8f, 1.2f)}));
  mb.AddSphere({0.f, 0.3f, 0.f}, 0.6f, 3, 5);
  return mb.Build();
}

}  // namespace meshes

namespace {

struct Entry {
  std::function<std::shared_ptr<Mesh>()> make;
  std::vector<Material> materials;
};

Material M(const char* name, float r, float g, float b, float a = 1.f) { return {name, {r, g, b, a}}; }

const std::map<std::string, Entry, std::less<>>& Catalogue() {
  static const std::map<std::string, Entry, std::less<>> c = {
      {"box", {[] { return meshes::Box(); }, {M("Default", 0.8f, 0.8f, 0.8f)}}},
      {"cube", {[] { return meshes::Box(); }, {M("Default", 0.8f, 0.8f, 0.8f)}}},
      {"cylinder", {[] { return meshes::Cylinder(); }, {M("Default", 0.8f, 0.8f, 0.8f)}}},
      {"cone", {[] { return meshes::Cone(); }, {M("Default", 0.8f, 0.8f, 0.8f)}}},
      {"sphere", {[] { return meshes::Sphere(); }, {M("Default", 0.8f, 0.8f, 0.8f)}}},
      {"plane", {[] { return meshes::Plane(); }, {M("Ground", 0.45f, 0.6f, 0.32f)}}},
      {"terrain", {[] { return meshes::Terrain(400.f, 400.f, 48, 7); }, {M("Ground", 0.47f, 0.62f, 0.3f)}}},
      {"road",
       {[] { return meshes::RoadSegment(); },
        {M("Asphalt", 0.24f, 0.25f, 0.27f), M("Paint", 0.95f, 0.95f, 0.88f), M("Gravel", 0.58f, 0.52f, 0.42f)}}},
      {"tree_pine",
       {[] { return meshes::PineTree(1); }, {M("Bark", 0.42f, 0.28f, 0.17f), M("Needles", 0.18f, 0.45f, 0.27f)}}},
      {"tree_round",
       {[] { return meshes::RoundTree(1); }, {M("Bark", 0.45f, 0.3f, 0.18f), M("Leaves", 0.38f, 0.62f, 0.25f)}}},
      {"fence", {[] { return meshes::Fence(); }, {M("Wood", 0.6f, 0.45f, 0.3f)}}},
      {"car",
       {[] { return meshes::Car(); },
        {M("Paint", 0.85f, 0.3f, 0.2f), M("Glass", 0.2f, 0.28f, 0.35f), M("Tyre", 0.1f, 0.1f, 0.11f),
         M("Trim", 1.f, 1.f, 1.f)}}},
      {"traffic_sedan",
       {[] { return meshes::Car(); },
        {M("Paint", 0.2f, 0.38f, 0.7f), M("Glass", 0.2f, 0.28f, 0.35f), M("Tyre", 0.1f, 0.1f, 0.11f),
         M("Trim", 1.f, 1.f, 1.f)}}},
      {"traffic_van",
       {[] { return meshes::TrafficVan(); },
        {M("Paint", 0.92f, 0.92f, 0.88f), M("Glass", 0.2f, 0.28f, 0.35f), M("Tyre", 0.1f, 0.1f, 0.11f),
         M("Trim", 1.f, 1.f, 1.f)}}},
      {"car_body",
       {[] { return meshes::CarBody(); },
        {M("Paint", 0.85f, 0.3f, 0.2f), M("Glass", 0.2f, 0.28f, 0.35f), M("Tyre", 0.1f, 0.1f, 0.11f),
         M("Trim", 1.f, 1.f, 1.f)}}},
      {"car_wheel", {[] { return meshes::CarWheel(); }, {M("Tyre", 0.1f, 0.1f, 0.11f), M("Hub", 0.7f, 0.7f, 0.72f)}}},
      {"car_door", {[] { return meshes::CarDoor(false); }, {M("Paint", 0.85f, 0.3f, 0.2f), M("Glass", 0.2f, 0.28f, 0.35f)}}},
      {"car_door_right",
       {[] { return meshes::CarDoor(true); }, {M("Paint", 0.85f, 0.3f, 0.2f), M("Glass", 0.2f, 0.28f, 0.35f)}}},
      {"car_cockpit",
       {[] { return meshes::CarCockpit(); },
        {M("Interior", 1.f, 1.f, 1.f)}}},
      {"car_steering_wheel",
       {[] { return meshes::SteeringWheel(); },
        {M("Wheel", 1.f, 1.f, 1.f)}}},
      {"gauge_needle", {[] { return meshes::GaugeNeedle(); }, {M("Needle", 1.f, 0.32f, 0.08f)}}},
      {"gas_station",
       {[] { return meshes::GasStation(); },
        {M("Walls", 0.93f, 0.89f, 0.8f), M("Roof", 0.82f, 0.2f, 0.16f), M("Pumps", 0.95f, 0.95f, 0.95f),
         M("Trim", 1.f, 1.f, 1.f)}}},
      {"pump", {[] { return meshes::FuelPump(); }, {M("Pump", 0.82f, 0.2f, 0.16f), M("Screen", 0.12f, 0.13f, 0.15f)}}},
      {"can", {[] { return meshes::Can(); }, {M("Tin", 0.75f, 0.76f, 0.78f), M("Label", 0.9f, 0.45f, 0.15f)}}},
      {"jerrycan", {[] { return meshes::Jerrycan(); }, {M("Plastic", 0.8f, 0.15f, 0.1f), M("Cap", 0.15f, 0.15f, 0.15f)}}},
      {"person",
       {[] { return meshes::Person(); },
        {M("Trousers", 0.22f, 0.28f, 0.42f), M("Shirt", 0.75f, 0.35f, 0.25f), M("Skin", 0.92f, 0.72f, 0.58f),
         M("Hair", 0.25f, 0.17f, 0.1f)}}},
      {"hiker_body",
       {[] { return meshes::HikerBody(); },
        {M("Shirt", 0.75f, 0.35f, 0.25f), M("Skin", 0.92f, 0.72f, 0.58f), M("Hair", 0.25f, 0.17f, 0.1f)}}},
      {"hiker_arm", {[] { return meshes::HikerArm(); }, {M("Sleeve", 0.75f, 0.35f, 0.25f), M("Skin", 0.92f, 0.72f, 0.58f)}}},
      {"hiker_leg", {[] { return meshes::HikerLeg(); }, {M("Trousers", 0.22f, 0.28f, 0.42f), M("Shoe", 0.15f, 0.12f, 0.1f)}}},
      {"animal", {[] { return meshes::Animal(); }, {M("Fur", 0.58f, 0.4f, 0.24f), M("Horn", 0.22f, 0.17f, 0.12f)}}},
      {"tent", {[] { return meshes::Tent(); }, {M("Fabric", 0.95f, 0.55f, 0.15f), M("Door", 0.3f, 0.22f, 0.15f)}}},
      {"tent_folded",
       {[] { return meshes::FoldedTent(); }, {M("Fabric", 0.95f, 0.55f, 0.15f), M("Strap", 0.3f, 0.22f, 0.15f)}}},
      {"rock", {[] { return meshes::Rock(3); }, {M("Stone", 0.55f, 0.55f, 0.57f)}}},
  };
  return c;
}

}  // namespace

std::shared_ptr<const Mesh> MeshLibrary::Get(std::string_view name) {
  static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> built;
  if (auto it = built.find(name); it != built.end()) return it->second;
  const auto& c = Catalogue();
  auto e = c.find(name);
  if (e == c.end()) {
    log::Error("MeshLibrary: no mesh named '" + std::string(name) + "'");
    return nullptr;
  }
  std::shared_ptr<const Mesh> mesh = e->second.make();
  built.emplace(std::string(name), mesh);
  return mesh;
}

std::vector<Material> MeshLibrary::DefaultMaterials(std::string_view name) {
  const auto& c = Catalogue();
  auto e = c.find(name);
  return e == c.end() ? std::vector<Material>{} : e->second.materials;
}

std::vector<std::string> MeshLibrary::Names() {
  std::vector<std::string> out;
  for (const auto& [name, e] : Catalogue()) out.push_back(name);
  return out;
}

}  // namespace eng
