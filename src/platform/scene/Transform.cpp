/*
 * Keeps local position, rotation and scale as the source values and derives the world matrix and
 * rotation from them on demand. Local setters store a value, count the change and mark this
 * transform and its descendants dirty; the next world read runs Refresh, which brings the parent
 * up to date first. World-space setters convert into the parent's space and then go through the
 * local setters, so both routes mark and count alike.
 */
#include "platform/scene/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/scene/GameObject.h"

namespace eng {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

// Relies on a clean transform having clean ancestors: Refresh updates the parent chain before it
// clears its own flag.
void Transform::MarkDirty() const {
  if (dirty_) return;  // descendants of a dirty transform are dirty already
  dirty_ = true;
  for (const auto& c : owner_->children()) c->transform().MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  ++localChanges_;
  // Clearing the flag first gets MarkDirty past its early return, so the walk reaches the children
  // even if this transform was already dirty.
  dirty_ = false;
  MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  ++localChanges_;
  dirty_ = false;
  MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  ++localChanges_;
  dirty_ = false;
  MarkDirty();
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  SetLocalRotation(glm::quat(glm::radians(degrees)));
}
glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }

void Transform::Refresh() const {
  // T * R * S written out: the columns of the rotation scaled, the translation last.
  const glm::mat3 r = glm::mat3_cast(localRotation_);
  const glm::mat4 local(glm::vec4(r[0] * localScale_.x, 0.f), glm::vec4(r[1] * localScale_.y, 0.f),
                        glm::vec4(r[2] * localScale_.z, 0.f), glm::vec4(localPosition_, 1.f));
  if (const Transform* p = parent()) {
    // This call must come first: it refreshes the parent's worldRotation_, which the next line
    // reads directly.
    world_ = p->localToWorld() * local;
    worldRotation_ = p->worldRotation_ * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  inverseValid_ = false;
  dirty_ = false;
}

const glm::mat4& Transform::localToWorld() const {
  if (dirty_) Refresh();
  return world_;
}

const glm::mat4& Transform::worldToLocal() const {
  const glm::mat4& world = localToWorld();
  if (!inverseValid_) {
    worldInverse_ = glm::inverse(world);
    inverseValid_ = true;
  }
  return worldInverse_;
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorld()[3]); }

glm::quat Transform::rotation() const {
  if (dirty_) Refresh();
  return worldRotation_;
}

// Multiplies local scales axis by axis and ignores rotation. Under a parent scaled (2, 1, 1), an
// unscaled child turned 90 degrees about Z reports (2, 1, 1), though its Y axis is the stretched
// one.
glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (const Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(const glm::vec3& world) {
  const Transform* p = parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const glm::quat& world) {
  const Transform* p = parent();
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const glm::vec3& pos, const glm::quat& q) {
  SetRotation(q);
  SetPosition(pos);
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(glm::quat(glm::radians(degrees))); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocal() * glm::vec4(world, 1.f));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
  SetLocalRotation(localRotation_ * glm::quat(glm::radians(eulerDegrees)));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  dir = glm::normalize(dir);
  glm::vec3 up = worldUp;
  // With the default up, looking straight up or down leaves no sideways axis to build from, so +Z
  // stands in.
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
  // quatLookAtLH maps +Z onto dir, which is this engine's forward axis.
  SetRotation(glm::quatLookAtLH(dir, up));
}

}  // namespace eng
