/*
 * Carries a mesh's vertices into the car's space, where dents are kept, and back into mesh space
 * when the shape changes. Bind must come first: it records which slice of the shared point list
 * belongs to this mesh, and Refresh reads the same slice of both lists passed to it.
 */
#include "platform/vehicle/VehicleBodyMesh.h"

#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace eng {

bool VehicleBodyMesh::Bind(GameObject& object, const glm::mat4& carFromWorld, std::vector<glm::vec3>& points) {
  MeshRenderer* r = object.GetComponent<MeshRenderer>();
  if (!r || !r->mesh) return false;
  object_ = &object;
  original_ = r->mesh;
  const glm::mat4 carFromMesh = carFromWorld * object.transform().localToWorld();
  meshFromCar_ = glm::inverse(carFromMesh);
  first_ = points.size();
  count_ = original_->vertices.size();
  for (const Vertex& v : original_->vertices) points.push_back(glm::vec3(carFromMesh * glm::vec4(v.position, 1.f)));
  return true;
}

void VehicleBodyMesh::Refresh(const std::vector<glm::vec3>& rest, const std::vector<glm::vec3>& dents) {
  GameObject* go = object_.get();
  MeshRenderer* r = go ? go->GetComponent<MeshRenderer>() : nullptr;
  // Lists shorter than this mesh's slice leave the shown mesh as it is.
  if (!r || !original_ || first_ + count_ > dents.size() || first_ + count_ > rest.size()) return;
  bool dented = false;
  for (std::size_t i = 0; i < count_ && !dented; ++i) dented = dents[first_ + i] != glm::vec3(0.f);
  if (!dented) {
    r->mesh = original_;
    return;
  }
  // The renderer uploads a mesh object once, so a changed shape has to be a new object.
  auto m = std::make_shared<Mesh>(*original_);
  for (std::size_t i = 0; i < count_ && i < m->vertices.size(); ++i) {
    m->vertices[i].position = glm::vec3(meshFromCar_ * glm::vec4(rest[first_ + i] + dents[first_ + i], 1.f));
  }
  const std::size_t n = m->vertices.size();
  for (std::size_t k = 0; k + 2 < m->indices.size(); k += 3) {
    if (m->indices[k] >= n || m->indices[k + 1] >= n || m->indices[k + 2] >= n) continue;
    Vertex& a = m->vertices[m->indices[k]];
    Vertex& b = m->vertices[m->indices[k + 1]];
    Vertex& c = m->vertices[m->indices[k + 2]];
    // Each triangle writes its flat normal to its three corners, so at a vertex shared by several
    // triangles the last one wins. A triangle with almost no area is skipped, since its normal
    // would come from a division by nearly zero.
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    const float len = glm::length(face);
    if (len > 1e-8f) a.normal = b.normal = c.normal = face / len;
  }
  m->RecalculateBounds();
  r->mesh = std::move(m);
}

}  // namespace eng
