#include "platform/render/Frustum.h"

namespace eng {

Frustum::Frustum(const glm::mat4& m) {
  // Rows of the matrix (glm is column-major: m[col][row]).
  auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& p : planes_) {
    const float len = glm::length(glm::vec3(p));
    if (len > 0.f) p /= len;
  }
}

bool Frustum::Intersects(const Bounds& box) const {
  const glm::vec3 c = box.center(), e = box.extents();
  for (const glm::vec4& p : planes_) {
    const glm::vec3 n(p);
    // Distance of the box's farthest corner along the plane normal.
    const float r = e.x * std::abs(n.x) + e.y * std::abs(n.y) + e.z * std::abs(n.z);
    if (glm::dot(n, c) + p.w + r < 0.f) return false;
  }
  return true;
}

bool Frustum::Contains(const glm::vec3& point) const {
  for (const glm::vec4& p : planes_) {
    if (glm::dot(glm::vec3(p), point) + p.w < 0.f) return false;
  }
  return true;
}

}  // namespace eng
