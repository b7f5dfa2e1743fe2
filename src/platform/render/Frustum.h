#pragma once
// The six planes of a camera's view volume, for culling whole renderers by their world bounds.
#include <array>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace eng {

class Frustum {
 public:
  Frustum() = default;
  // From a projection * view matrix with OpenGL clip depth (-w..w).
  explicit Frustum(const glm::mat4& viewProjection);

  // False only when the box is certainly outside; boxes near a corner may pass (cheap test).
  bool Intersects(const Bounds& box) const;
  bool Contains(const glm::vec3& point) const;
  // Planes as (normal, d) with normal pointing inward: inside when dot(n, p) + d >= 0.
  const std::array<glm::vec4, 6>& planes() const { return planes_; }

 private:
  std::array<glm::vec4, 6> planes_{};
};

}  // namespace eng
