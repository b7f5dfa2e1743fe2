/*
 * Takes over a mesh's vertex and index lists and reports the shape change to the base collider,
 * and reflects the convex switch as a settable property next to vertex and triangle counts that
 * have getters only.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/inspect/Reflect.h"

namespace eng {

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  ShapeChanged();
}

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
  r.base<Collider>()
      .property(
          "convex", [](const MeshCollider& c) { return c.convex(); }, [](MeshCollider& c, bool v) { c.SetConvex(v); })
      .property("vertexCount", [](const MeshCollider& c) { return static_cast<int>(c.vertices().size()); })
      .property("triangleCount", [](const MeshCollider& c) { return static_cast<int>(c.indices().size() / 3); });
}

}  // namespace eng
