// The car's procedural models as geometry: where the door windows sit on the body.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <glm/glm.hpp>

#include "platform/render/MeshLibrary.h"

namespace {

using eng::Mesh;

glm::vec3 Corner(const Mesh& m, std::size_t index) { return m.vertices[m.indices[index]].position; }

// Closest point of triangle abc to p (the region tests of the usual construction).
glm::vec3 ClosestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.f && d2 <= 0.f) return a;
  const glm::vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
  const glm::vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.f && d4 - d3 >= 0.f && d5 - d6 >= 0.f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

float DistanceToSurface(const Mesh& m, const glm::vec3& p) {
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    best = std::min(best, glm::length(p - ClosestOnTriangle(p, Corner(m, i), Corner(m, i + 1), Corner(m, i + 2))));
  }
  return best;
}

// A closed side door's window lies on the body (it stood upright beside the sloping cabin, a dark fin
// seen from behind) and faces out of the car, so that from the driver's seat it is culled and looked
// through rather than drawn as a dark slab across the side of the view.
TEST(CarLook, ClosedDoorWindowsLieOnTheCabinAndFaceOutwards) {
  const auto body = eng::MeshLibrary::Get("car_body");
  ASSERT_TRUE(body);
  const struct {
    const char* mesh;
    float side;  // +1 right, -1 left
  } doors[] = {{"car_door_right", 1.f}, {"car_door", -1.f}};
  for (const auto& d : doors) {
    SCOPED_TRACE(d.mesh);
    const auto door = eng::MeshLibrary::Get(d.mesh);
    ASSERT_TRUE(door);
    ASSERT_EQ(door->submeshes.size(), 2u);
    const eng::SubMesh glass = door->submeshes[1];
    ASSERT_GT(glass.indexCount, 0u);
    // Closed, the door's hinge is at its place on the body mesh.
    const glm::vec3 hinge(d.side * eng::meshes::kCarDoorHingeX, 0.f, eng::meshes::kCarDoorHingeZ);
    float top = -1.f, farthest = 0.f;
    int inward = 0;
    for (std::uint32_t i = glass.firstIndex; i < glass.firstIndex + glass.indexCount; i += 3) {
      const glm::vec3 a = Corner(*door, i), b = Corner(*door, i + 1), c = Corner(*door, i + 2);
      if (glm::cross(b - a, c - a).x * d.side <= 0.f) ++inward;
      for (const glm::vec3& p : {a, b, c}) {
        farthest = std::max(farthest, DistanceToSurface(*body, p + hinge));
        top = std::max(top, p.y);
      }
    }
    EXPECT_LT(farthest, 0.025f) << "metres from the body to the window corner farthest from it";
    EXPECT_EQ(inward, 0) << "window triangles facing into the car";
    // It is a window, not a sliver: it reaches well up the cabin's side.
    EXPECT_GT(top, body->bounds.max.y - 0.15f);
  }
}

}  // namespace
