#pragma once
// A collider from a triangle mesh. A concave mesh is for static geometry only (roads, terrain,
// buildings); a convex one (the hull of the vertices) may also move with a body or be a trigger.
#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace eng {

class MeshCollider final : public Collider {
 public:
  MeshCollider() : Collider(ColliderShape::Mesh) {}
  MeshCollider(const MeshCollider&) = default;

  // Indices form triangles, three per triangle. The world keeps its own copy, built once per change,
  // so moving the collider later never rebuilds the mesh.
  void SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

  bool convex() const { return convex_; }
  void SetConvex(bool convex) {
    convex_ = convex;
    ShapeChanged();
  }

  static void Reflect(Reflector<MeshCollider>& r);

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<std::uint32_t> indices_;
  bool convex_ = false;
};

}  // namespace eng
