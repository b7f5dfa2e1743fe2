/*
 * Turns the plain definition structs into components on a game object. A switch on the shape adds
 * the matching collider with its own dimensions, then the values shared by all shapes go through
 * the base setters. A rigidbody's values are written straight to its fields, apart from the centre
 * of mass.
 */
#include "platform/physics/PhysicsDefinitions.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"

namespace eng {
namespace {

Collider& AddShape(GameObject& go, const ColliderDefinition& d) {
  switch (d.shape) {
    case ColliderShape::Sphere:
      return go.AddComponent<SphereCollider>(d.radius);
    case ColliderShape::Capsule:
      return go.AddComponent<CapsuleCollider>(d.radius, d.height, d.direction);
    case ColliderShape::Mesh: {
      auto& m = go.AddComponent<MeshCollider>();
      m.SetConvex(d.convex);
      m.SetMesh(d.vertices, d.indices);
      return m;
    }
    // Box leaves the switch for the return below, so a shape value outside the enum also ends up
    // as a box.
    case ColliderShape::Box:
      break;
  }
  return go.AddComponent<BoxCollider>(d.size);
}

}  // namespace

// The values land before the world builds the shape (it builds at the next step or query).
Collider& AddCollider(GameObject& go, const ColliderDefinition& d) {
  Collider& c = AddShape(go, d);
  c.SetCenter(d.center);
  c.SetIsTrigger(d.isTrigger);
  c.SetFriction(d.friction);
  c.SetBounciness(d.bounciness);
  return c;
}

Rigidbody& AddRigidbody(GameObject& go, const RigidbodyDefinition& d) {
  auto& rb = go.AddComponent<Rigidbody>();
  rb.mass = d.mass;
  rb.drag = d.drag;
  rb.angularDrag = d.angularDrag;
  rb.useGravity = d.useGravity;
  rb.isKinematic = d.isKinematic;
  rb.constraints = d.constraints;
  rb.collisionDetectionMode = d.collisionDetectionMode;
  // Without the flag, centerOfMass is ignored, even when it is not zero.
  if (d.customCenterOfMass) rb.SetCenterOfMass(d.centerOfMass);
  return rb;
}

}  // namespace eng
