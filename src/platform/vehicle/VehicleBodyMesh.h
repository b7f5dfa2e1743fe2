#pragma once
// A car mesh that follows the body's dents: the renderer on one object, its undamaged mesh, and where
// its vertices sit among the car's deformation points. Keeps the drawing types out of the controller.
#include <cstddef>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

namespace eng {

class Mesh;

class VehicleBodyMesh {
 public:
  // Takes the MeshRenderer on `object` and appends its vertices, in the car's local space, to
  // `points`. False when the object has no renderer with a mesh.
  bool Bind(GameObject& object, const glm::mat4& carFromWorld, std::vector<glm::vec3>& points);
  // Shows the mesh with `dents` applied (the undamaged mesh when none of its points is dented).
  void Refresh(const std::vector<glm::vec3>& rest, const std::vector<glm::vec3>& dents);

 private:
  Ref<GameObject> object_;
  std::shared_ptr<const Mesh> original_;
  glm::mat4 meshFromCar_{1.f};
  std::size_t first_ = 0, count_ = 0;
};

}  // namespace eng
