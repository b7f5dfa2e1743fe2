/*
 * Turns a camera's pose and lens fields into matrices, viewport points and rays, and picks the
 * main camera. Nothing is cached: each call reads the current Transform and fields. The
 * projections take the aspect ratio from the caller, so paired calls must pass the same one.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/Engine.h"

namespace eng {

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  const glm::mat4 world = glm::translate(glm::mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  // The near plane stays above zero and the far plane beyond it, since the projection divides by
  // both the near distance and their difference.
  const float n = std::max(nearClipPlane, 1e-3f);
  const float f = std::max(farClipPlane, n * 1.001f);
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0.f ? aspect : 1.f, n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world, float aspect) const {
  const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.f);
  const glm::vec4 clip = ProjectionMatrix(aspect) * view;
  // For this projection clip.w equals view.z, so it reaches 0 in the camera's own plane. Points
  // behind come out mirrored in x and y; check the returned z first.
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport, float aspect) const {
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point on the plane one unit ahead: with a 90 degree field and aspect 2, viewport (1, 0.5)
  // gives (2, 0, 1). As z is 1, scaling by nearClipPlane puts the origin on the near plane.
  const glm::vec3 local((viewport.x * 2.f - 1.f) * tanHalf * aspect, (viewport.y * 2.f - 1.f) * tanHalf, 1.f);
  const Transform& t = transform();
  return {t.position() + t.rotation() * (local * nearClipPlane), glm::normalize(t.rotation() * local)};
}

Camera* Camera::main() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // Visited in place: traffic asks for it mid-drive, where no frame may build a list.
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  e->ForEachObjectOfType<Camera>([&](Camera& c) {
    if (!c.isActiveAndEnabled()) return true;
    if (c.gameObject().CompareTag("MainCamera")) {
      tagged = &c;
      return false;
    }
    // Only a fallback: a tagged camera met later still wins.
    if (!first) first = &c;
    return true;
  });
  return tagged ? tagged : first;
}

void Camera::Reflect(Reflector<Camera>& r) {
  r.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("cullingMask", &Camera::cullingMask)
      .field("depth", &Camera::depth)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("clearFlags", &Camera::clearFlags);
}

}  // namespace eng
