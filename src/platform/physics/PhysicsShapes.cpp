// Bullet shapes from collider values. Scale is baked into the shape dimensions so a compound body
// can mix colliders of different scales and a static collider can be moved without a rebuild.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/SphereCollider.h"

namespace eng {
namespace {

// Turns a collider's values and a world scale into a ShapeSet: the Bullet shape, a volume where
// one is computed, and the data the shape points into. BuildShape checks the center and hands the
// collider to the builder for its kind. The builders validate before they construct a shape; on
// bad input they fill error and return a set with no shape assigned. UnitInertia stands apart and
// works on a finished shape.
constexpr float kMinExtent = 1e-5f;  // below this a dimension counts as zero
constexpr float kDefaultMargin = 0.04f;
constexpr float kHullMargin = 0.01f;  // hull margins grow the shape outwards, so keep them small

std::string Vec(const glm::vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

ShapeSet BoxShape(const BoxCollider& box, const glm::vec3& scale, std::string& error) {
  ShapeSet s;
  const glm::vec3 size = box.size();
  // Bullet takes half sides, and abs lets a mirrored scale through: size (2,1,1) at scale (-3,1,1)
  // gives (3,0.5,0.5).
  const glm::vec3 half = 0.5f * size * glm::abs(scale);
  if (!Finite(size) || !Finite(scale) || size.x < 0.f || size.y < 0.f || size.z < 0.f) {
    error = "BoxCollider size " + Vec(size) + " at scale " + Vec(scale) + " is not a valid box";
    return s;
  }
  // Must come after the finite test, because a NaN compares false here and would pass.
  if (half.x < kMinExtent || half.y < kMinExtent || half.z < kMinExtent) {
    error = "BoxCollider size " + Vec(size) + " at scale " + Vec(scale) + " has a zero side";
    return s;
  }
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet keeps the margin inside the box; a thin box needs a thinner one or it turns inside out.
  const float minHalf = std::min({half.x, half.y, half.z});
  // A half side of 0.02 gets margin 0.01; from 0.08 upwards the default 0.04 applies.
  shape->setMargin(std::min(kDefaultMargin, 0.5f * minHalf));
  s.volume = 8.f * half.x * half.y * half.z;
  s.shape = std::move(shape);
  return s;
}

ShapeSet SphereShape(const SphereCollider& sphere, const glm::vec3& scale, std::string& error) {
  ShapeSet s;
  const glm::vec3 a = glm::abs(scale);
  // A sphere cannot stretch into an ellipsoid, so the largest axis wins: radius 0.5 at scale
  // (1,-3,2) becomes 1.5.
  const float r = sphere.radius() * std::max({a.x, a.y, a.z});
  if (!std::isfinite(r) || r < kMinExtent || sphere.radius() < 0.f) {
    error = "SphereCollider radius " + std::to_string(sphere.radius()) + " at scale " + Vec(scale) +
            " is not a valid sphere";
    return s;
  }
  s.shape = std::make_unique<btSphereShape>(r);
  s.volume = 4.f / 3.f * std::numbers::pi_v<float> * r * r * r;
  return s;
}

ShapeSet CapsuleShape(const CapsuleCollider& cap, const glm::vec3& scale, std::string& error) {
  ShapeSet s;
  const int axis = cap.direction();
  if (axis < 0 || axis > 2) {
    error = "CapsuleCollider direction " + std::to_string(axis) + " is not an axis (0, 1 or 2)";
    return s;
  }
  const glm::vec3 a = glm::abs(scale);
  const float along = a[axis];
  // The modulo picks the two axes other than the capsule's own. Direction 1 at scale (2,3,-4)
  // gives along 3 and across 4.
  const float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
  const float r = cap.radius() * across;
  const float h = cap.height() * along;
  if (!std::isfinite(r) || !std::isfinite(h) || cap.radius() < 0.f || cap.height() < 0.f || r < kMinExtent) {
    error = "CapsuleCollider radius " + std::to_string(cap.radius()) + " height " + std::to_string(cap.height()) +
            " at scale " + Vec(scale) + " is not a valid capsule";
    return s;
  }
  // The collider's height includes both caps, while Bullet wants only the straight part: radius
  // 0.5 and height 2 leave 1. A height below the diameter clamps to 0 and ends up as a plain
  // sphere.
  const float cylinder = std::max(0.f, h - 2.f * r);
  const float pi = std::numbers::pi_v<float>;
  // The two caps add up to one full sphere, so this also holds when the cylinder is 0.
  s.volume = pi * r * r * cylinder + 4.f / 3.f * pi * r * r * r;
  if (cylinder < kMinExtent) {
    s.shape = std::make_unique<btSphereShape>(r);
  } else if (axis == 0) {
    s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
  } else if (axis == 1) {
    s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
  } else {
    s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
  }
  return s;
}

ShapeSet MeshShape(const MeshCollider& mesh, const glm::vec3& scale, bool onBody, std::string& error) {
  ShapeSet s;
  const auto& verts = mesh.vertices();
  const auto& idx = mesh.indices();
  if (verts.empty()) {
    error = "MeshCollider has no vertices";
    return s;
  }
  if (!Finite(scale)) {
    error = "MeshCollider scale " + Vec(scale) + " is not finite";
    return s;
  }
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const glm::vec3& v : verts) {
    if (!Finite(v)) {
      error = "MeshCollider has a non-finite vertex";
      return s;
    }
    const glm::vec3 p = v * scale;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec3 ext = hi - lo;
  if (mesh.convex()) {
    // Only a hull flat on all three axes is refused; a flat sheet of points still passes.
    if (ext.x < kMinExtent && ext.y < kMinExtent && ext.z < kMinExtent) {
      error = "MeshCollider hull has zero size";
      return s;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // The scale goes into the points themselves. Passing false puts off the bounds update, so
    // recalcLocalAabb has to follow once all points are in.
    for (const glm::vec3& v : verts) hull->addPoint(ToBt(v * scale), false);
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    // This is the volume of the scaled bounding box, not of the hull. A flat axis counts as
    // kMinExtent so the result stays above zero: 2 by 0 by 3 gives 6e-5.
    s.volume = std::max(ext.x, kMinExtent) * std::max(ext.y, kMinExtent) * std::max(ext.z, kMinExtent);
    s.shape = std::move(hull);
    return s;
  }
  if (onBody) {
    error = "a concave MeshCollider cannot move with a Rigidbody; make it convex or static";
    return s;
  }
  if (mesh.isTrigger()) {
    error = "a concave MeshCollider cannot be a trigger (it has no inside); make it convex";
    return s;
  }
  if (idx.empty() || idx.size() % 3 != 0) {
    error = "MeshCollider needs three indices per triangle, has " + std::to_string(idx.size());
    return s;
  }
  // Bullet looks vertices up by these numbers without a range check, so a bad one must be caught
  // here.
  for (std::uint32_t i : idx) {
    if (i >= verts.size()) {
      error = "MeshCollider index " + std::to_string(i) + " is past its " + std::to_string(verts.size()) +
              " vertices";
      return s;
    }
  }
  if (ext.x < kMinExtent && ext.y < kMinExtent && ext.z < kMinExtent) {
    error = "MeshCollider has zero size";
    return s;
  }
  // Vertices are stored unscaled and tightly packed, which the stride of three floats below relies
  // on.
  s.vertices.reserve(verts.size() * 3);
  for (const glm::vec3& v : verts) {
    s.vertices.push_back(v.x);
    s.vertices.push_back(v.y);
    s.vertices.push_back(v.z);
  }
  s.indices.assign(idx.begin(), idx.end());
  // The mesh view keeps raw pointers into the two arrays. They must be filled before this and must
  // neither grow nor go away while the shape lives.
  s.meshData = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(s.indices.size() / 3), s.indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(verts.size()), s.vertices.data(), static_cast<int>(3 * sizeof(float)));
  auto bvh = std::make_unique<btBvhTriangleMeshShape>(s.meshData.get(), true, true);
  if (scale == glm::vec3(1.f)) {
    s.shape = std::move(bvh);
  } else {
    // The wrapper scales at query time, so the tree is built once at unit scale.
    s.shape = std::make_unique<btScaledBvhTriangleMeshShape>(bvh.get(), ToBt(scale));
    // The wrapper only points at the tree, so the set has to own both for as long as the shape is
    // used.
    s.base = std::move(bvh);
  }
  return s;
}

}  // namespace

// The casts trust shape() to match the collider's real class. The center is checked here but not
// built into the shape; whoever places the shape applies it.
ShapeSet BuildShape(const Collider& c, const glm::vec3& scale, bool onBody, std::string& error) {
  if (!Finite(c.center())) {
    error = "collider center " + Vec(c.center()) + " is not finite";
    return {};
  }
  switch (c.shape()) {
    case ColliderShape::Box:
      return BoxShape(static_cast<const BoxCollider&>(c), scale, error);
    case ColliderShape::Sphere:
      return SphereShape(static_cast<const SphereCollider&>(c), scale, error);
    case ColliderShape::Capsule:
      return CapsuleShape(static_cast<const CapsuleCollider&>(c), scale, error);
    case ColliderShape::Mesh:
      return MeshShape(static_cast<const MeshCollider&>(c), scale, onBody, error);
  }
  error = "unknown collider shape";
  return {};
}

// Inertia grows linearly with mass, so a result for mass 1 can be multiplied by the real one. A
// sphere of radius 0.5 gives 0.1 per axis, hence 0.5 at mass 5.
btVector3 UnitInertia(const btCollisionShape& shape) {
  btVector3 inertia(0, 0, 0);
  shape.calculateLocalInertia(1.f, inertia);
  return inertia;
}

}  // namespace eng
