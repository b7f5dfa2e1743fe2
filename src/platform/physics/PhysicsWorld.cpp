// The world's public face and its fixed step: push what code changed to Bullet, step once, write
// the bodies back, find the touching pairs.
#include "platform/physics/PhysicsWorld.h"

#include <cstring>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace eng {

// Keeps Transforms and Rigidbody fields in agreement with Bullet's objects around a fixed step.
// PhysicsWorld forwards to PhysicsWorldImpl, whose Step finds what code changed, flushes rebuilds,
// pushes poses and inputs, steps Bullet, writes results back and scans contacts; DeliverContacts
// is a separate call. Changes are found by comparing with the last seen values in the body and
// collider records. Code here that writes a Transform or a velocity must therefore refresh those
// values, or the next step takes its own output for a change made by code.
PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<PhysicsWorldImpl>(*this, engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Engine& engine) { return engine.system<PhysicsWorld>(); }

glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  if (!Finite(g)) {
    log::Error("physics: SetGravity needs a finite vector; gravity is unchanged");
    return;
  }
  impl_->gravity = g;
  impl_->world->setGravity(ToBt(g));  // bodies that ignore gravity keep their own zero
  for (std::uint32_t id : impl_->bodyList) {
    BodyRec& b = impl_->bodies[id];
    // Bullet does not apply gravity to a sleeping body, so without this it would ignore the new
    // value until something else woke it.
    if (b.inWorld && !b.kinematic) b.body->activate(true);
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    log::Error("physics: IgnoreLayerCollision(" + std::to_string(a) + ", " + std::to_string(b) +
               "): layers are 0..31");
    return;
  }
  auto& m = impl_->layerMatrix;
  // Both rows are edited as a mirrored pair, bit 5 of row 3 with bit 3 of row 5, so comparing one
  // row is enough to notice a change.
  const std::uint32_t before = m[a];
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // Existing pairs were admitted under the old rule; re-insert every proxy so Bullet asks again.
  if (m[a] != before) impl_->RefreshAllProxies();
}

// A set bit means the layers collide. Layers out of range read as not ignored, without an error.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (impl_->layerMatrix[a] & (1u << b)) == 0;
}

void PhysicsWorld::SyncTransforms() {
  // Changes already queued are applied before poses are compared; SyncPoses flushes again for what
  // it finds itself. Forces, velocities and pending moves wait for the next Step.
  impl_->FlushStructure();
  impl_->SyncPoses();
}

// Freed slots stay in the array for reuse: 10 slots with 3 on the free list means 7 colliders.
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size() - impl_->freeColliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodyList.size(); }
std::size_t PhysicsWorld::touchingPairCount() const { return impl_->prev.size(); }
std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::DeliverContacts() { impl_->DeliverStepContacts(); }

// The unloading flag stays up until the next Step with a valid time clears it.
void PhysicsWorld::BeforeSceneUnload() {
  // The whole scene goes at once: nobody is left to hear about its pairs ending.
  impl_->unloading = true;
  impl_->events.clear();
  impl_->deferredExits.clear();
  impl_->exitQueue.clear();
}

// ---------------------------------------------------------------- the step

void StepWorld::updateAabbs() {
  // Walks only the non-static bodies, so resting scenery costs nothing per step. Moved statics get
  // their bounds refreshed in SyncStatic instead.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isActive()) updateSingleAabb(body);
    // An unset index of -1 turns into a huge unsigned value and fails the range check before any
    // record is read.
    const auto id = static_cast<std::uint32_t>(body->getUserIndex2());
    if (body->getUserIndex() != static_cast<int>(ObjectKind::Body) || id >= w_.bodies.size()) continue;
    const BodyRec& b = w_.bodies[id];
    if (b.triggersAt == w_.steps) continue;  // they followed the body after the last step
    for (std::uint32_t cid : b.triggers) {
      if (btCollisionObject* o = w_.colliders[cid].object.get()) updateSingleAabb(o);
    }
  }
}

void StepWorld::saveKinematicState(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    // Bullet derives a kinematic body's velocity here from its previous and current transforms,
    // which is why SetBodyPose treats a teleport differently from a move.
    if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
  }
}

void PhysicsWorldImpl::Step(float dt) {
  // Written as a negation so that NaN is refused too; dt is later used as a divisor.
  if (!(dt > 0.f) || !std::isfinite(dt)) {
    log::Error("physics: a step needs a positive time, got " + std::to_string(dt));
    return;
  }
  unloading = false;
  // Changes are looked for before the flush, so rebuilds are done by the time poses and inputs are
  // applied.
  for (std::uint32_t id : bodyList) {
    CheckBodyValues(id);
    CheckBodyChildren(id);
  }
  FlushStructure();
  SyncStatics();
  FlushStructure();  // statics whose scale or layer changed
  for (std::uint32_t id : bodyList) {
    // The pose goes first: ApplyBodyInputs fills the missing half of a move from lastPos or
    // lastRot, which this call has just brought up to date.
    SyncBodyPose(id);
    ApplyBodyInputs(id, dt);
  }
  // Has to run before steps goes up, because it looks for statics stamped with the current count.
  if (staticMoved) WakeBodiesOnMovedStatics();

  // Zero substeps makes Bullet take a single step of length dt, with no time accumulator or
  // interpolation of its own.
  world->stepSimulation(dt, 0, dt);
  // Raised before WriteBack, which stamps moved triggers with the new count. If it becomes 8 here,
  // the next updateAabbs still sees 8 and skips them.
  ++steps;

  for (std::uint32_t id : bodyList) WriteBack(id);
  ScanContacts();
}

// The pose part of Step alone. Changed masses, constraints and the like are not looked at until
// the next Step.
void PhysicsWorldImpl::SyncPoses() {
  for (std::uint32_t id : bodyList) CheckBodyChildren(id);
  FlushStructure();
  SyncStatics();
  FlushStructure();
  for (std::uint32_t id : bodyList) SyncBodyPose(id);
}

void PhysicsWorldImpl::CheckBodyValues(std::uint32_t id) {
  BodyRec& b = bodies[id];
  const Rigidbody& rb = *b.rb;
  // Only values that need a rebuild are compared; velocity and drag are read on each step in
  // ApplyBodyInputs. The custom center counts only while one is in use.
  const bool changed = !SameFloat(rb.mass, b.massSeen) || rb.isKinematic != b.kinematic ||
                       rb.useGravity != b.useGravity || rb.constraints != b.constraints ||
                       rb.collisionDetectionMode != b.ccd || rb.hasCustomCenterOfMass_ != b.customCom ||
                       (b.customCom && rb.customCenterOfMass_ != b.customComValue);
  if (changed) MarkBodyDirty(id);
}

// Tests run from cheap to costly: layer and parent, then local values, then the full chain of
// matrices up to the body. Colliders deeper than a direct child have their chain rebuilt each
// time.
void PhysicsWorldImpl::CheckBodyChildren(std::uint32_t id) {
  BodyRec& b = bodies[id];
  const GameObject& bodyObject = b.rb->gameObject();
  const glm::vec3 bodyScale = b.rb->transform().lossyScale();
  auto check = [&](std::uint32_t cid, bool solid) {
    ColliderRec& r = colliders[cid];
    const GameObject& g = r.collider->gameObject();
    if (g.layer != r.layerSeen || g.parent() != r.parentSeen) {
      MarkColliderDirty(cid);
      return;
    }
    if (bodyScale == r.lastBodyScale) {
      // A collider on the body's own object has an identity chain, so only a change of the body's
      // scale can affect it.
      if (&g == &bodyObject) return;
      // A direct child has moved only if its local values did; no need to build the matrix.
      const Transform& t = g.transform();
      if (g.parent() == &bodyObject && t.localPosition() == r.lastLocalPos && t.localRotation() == r.lastLocalRot &&
          t.localScale() == r.lastLocalScale) {
        return;
      }
    }
    glm::quat rot(1.f, 0.f, 0.f, 0.f);
    glm::mat4 chain(1.f);
    if (&g != &bodyObject && !ChainToBody(g, bodyObject, chain, rot)) {
      MarkColliderDirty(cid);  // an object between it and the body was moved elsewhere
      return;
    }
    r.lastLocalPos = g.transform().localPosition();
    r.lastLocalRot = g.transform().localRotation();
    r.lastLocalScale = g.transform().localScale();
    if (chain == r.lastChain && bodyScale == r.lastBodyScale) return;
    // Scale is baked into the shape, so a new one calls for a rebuild rather than a move.
    if (r.collider->transform().lossyScale() != r.scale || !r.valid) {
      MarkColliderDirty(cid);  // the shape itself changes size
      return;
    }
    r.lastChain = chain;
    r.lastBodyScale = bodyScale;
    // The chain carries the center into the body's local space and the body's scale then stretches
    // it: a child at (1,0,0) under a body of scale 2 sits at (2,0,0).
    r.relPos = bodyScale * glm::vec3(chain * glm::vec4(r.collider->center(), 1.f));
    r.relRot = rot;
    // A solid is part of the body's own shape, so moving it means rebuilding the body. A trigger
    // is a separate Bullet object and can simply be placed anew.
    if (solid) {
      MarkBodyDirty(id);
    } else if (r.object) {
      r.object->setWorldTransform(BodyObjectFrame(b) * btTransform(ToBt(r.relRot), ToBt(r.relPos)));
      world->updateSingleAabb(r.object.get());
    }
  };
  for (std::uint32_t cid : b.solids) check(cid, true);
  for (std::uint32_t cid : b.triggers) check(cid, false);
}

void PhysicsWorldImpl::SyncStatics() {
  // Without a change flag on Transform, noticing a move means comparing matrices; only the
  // colliders that did move go on to Bullet.
  for (StaticEntry& s : staticEntries) {
    if (s.object->layer != s.layerSeen || s.object->parent() != s.parent) {
      MarkColliderDirty(s.id);  // new layer, or maybe a new body above it
      continue;
    }
    const glm::mat4& m = s.transform->localToWorld();
    // Bitwise: cheaper than sixteen float compares, and a NaN matrix does not count as moving
    // again every step.
    if (std::memcmp(&m, &s.lastWorld, sizeof m) == 0) continue;
    // Stored before the sync, so a refused pose is not tried again until the matrix changes.
    s.lastWorld = m;
    SyncStatic(s.id);
  }
}

void PhysicsWorldImpl::SyncStatic(std::uint32_t id) {
  ColliderRec& r = colliders[id];
  const Collider& c = *r.collider;
  const Transform& t = c.transform();
  if (t.lossyScale() != r.scale) {
    MarkColliderDirty(id);
    return;
  }
  if (!r.valid) return;
  const glm::vec3 pos = t.position();
  const glm::quat rot = t.rotation();
  if (!Finite(pos) || !Finite(rot)) {
    // One message per bad spell: the flag drops only once a usable pose has been applied.
    if (!r.poseError) {
      log::Error("physics: collider on '" + c.gameObject().name + "' moved to a non-finite position; it stays where it was");
      r.poseError = true;
    }
    return;
  }
  if (!r.object) {  // it has been waiting for a usable pose
    MarkColliderDirty(id);
    return;
  }
  r.poseError = false;
  // The center is scaled first and rotated after. With scale 2, center (0,1,0), position (5,0,0)
  // and a quarter turn about z, the shape lands at (3,0,0).
  r.object->setWorldTransform(btTransform(ToBt(rot), ToBt(pos + rot * (r.scale * c.center()))));
  world->updateSingleAabb(r.object.get());
  r.movedAtStep = steps;
  staticMoved = true;
}

// Bullet keeps a body's origin at its center of mass; this steps back to the object's origin. With
// com (0,1,0) and no rotation, a Bullet origin at (0,3,0) gives (0,2,0).
btTransform PhysicsWorldImpl::BodyObjectFrame(const BodyRec& b) const {
  return b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
}

void PhysicsWorldImpl::UpdateBodyTriggers(BodyRec& b) {
  if (b.triggers.empty()) return;
  b.triggersAt = steps;
  const btTransform frame = BodyObjectFrame(b);
  for (std::uint32_t cid : b.triggers) {
    ColliderRec& r = colliders[cid];
    if (!r.object) continue;
    r.object->setWorldTransform(frame * btTransform(ToBt(r.relRot), ToBt(r.relPos)));
    world->updateSingleAabb(r.object.get());
  }
}

void PhysicsWorldImpl::SetBodyPose(BodyRec& b, const glm::vec3& pos, const glm::quat& rot, bool teleport) {
  const btTransform com = btTransform(ToBt(rot), ToBt(pos)) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
  b.body->setWorldTransform(com);
  // With both transforms equal, Bullet sees no motion and derives no velocity for a kinematic
  // body. Left alone, the gap between old and new pose becomes the velocity that pushes others.
  if (teleport) b.body->setInterpolationWorldTransform(com);
  // A kinematic body has no inertia to turn (its tensor stays zero); traffic moves that way every step.
  if (!b.body->isKinematicObject()) b.body->updateInertiaTensor();
  if (b.inWorld) world->updateSingleAabb(b.body.get());
  UpdateBodyTriggers(b);
}

void PhysicsWorldImpl::SyncBodyPose(std::uint32_t id) {
  BodyRec& b = bodies[id];
  if (!b.inWorld) return;
  Transform& t = b.rb->transform();
  const glm::vec3 pos = t.position();
  const glm::quat rot = t.rotation();
  // An exact compare works because lastPos and lastRot are read back from the Transform after each
  // write. A NaN never compares equal, so it reaches the finite test below.
  if (pos == b.lastPos && rot == b.lastRot) return;
  if (!Finite(pos) || !Finite(rot)) {
    log::Error("physics: Rigidbody on '" + b.rb->gameObject().name +
               "' was moved to a non-finite position; it is put back");
    t.SetPositionAndRotation(b.lastPos, b.lastRot);
    b.lastPos = t.position();
    b.lastRot = t.rotation();
    return;
  }
  // Code set the Transform: a teleport, no sweep and no velocity from it.
  SetBodyPose(b, pos, rot, true);
  b.lastPos = pos;
  b.lastRot = rot;
  if (!b.kinematic) b.body->activate(true);
}

void PhysicsWorldImpl::ApplyBodyInputs(std::uint32_t id, float dt) {
  BodyRec& b = bodies[id];
  Rigidbody& rb = *b.rb;
  Rigidbody::Pending& p = rb.pending_;
  b.pendingMoveApplied = false;
  if (!b.inWorld) {
    // Requests to a body outside the world are dropped, so they cannot pile up and fire all at
    // once when it enters.
    p = Rigidbody::Pending{};
    return;
  }
  btRigidBody& body = *b.body;
  if (p.move || p.rotate) {
    const glm::vec3 pos = p.move ? p.movePosition : b.lastPos;
    const glm::quat rot = p.rotate ? glm::normalize(p.moveRotation) : b.lastRot;
    if (!Finite(pos) || !Finite(rot)) {
      log::Error("physics: MovePosition/MoveRotation on '" + rb.gameObject().name + "' got a non-finite pose");
    } else if (b.kinematic) {
      // Only the target changes; Bullet derives the velocity that pushes others.
      SetBodyPose(b, pos, rot, false);
      // The Transform is left alone until WriteBack, so lastPos still holds the start of the move
      // when preVel is worked out.
      b.pendingMoveApplied = true;
      b.moveTargetPos = pos;
      b.moveTargetRot = rot;
    } else {
      SetBodyPose(b, pos, rot, true);
      body.activate(true);
    }
  }
  if (b.kinematic) {
    // Moving from x 1 to 1.1 in 0.02 s gives 5 m/s.
    b.preVel = b.pendingMoveApplied ? (b.moveTargetPos - b.lastPos) / dt : glm::vec3(0.f);
    p = Rigidbody::Pending{};
    return;
  }

  bool wake = p.wake;
  // A difference from the last written value means code set the velocity. It is applied before the
  // forces, which then add to it.
  if (rb.velocity != b.lastVel) {
    if (Finite(rb.velocity)) {
      body.setLinearVelocity(ToBt(rb.velocity) * body.getLinearFactor());
      wake = true;
    } else {
      log::Error("physics: Rigidbody on '" + rb.gameObject().name + "' got a non-finite velocity; ignored");
      rb.velocity = b.lastVel;
    }
  }
  if (rb.angularVelocity != b.lastAngVel) {
    if (Finite(rb.angularVelocity)) {
      body.setAngularVelocity(ToBt(rb.angularVelocity) * body.getAngularFactor());
      wake = true;
    } else {
      log::Error("physics: Rigidbody on '" + rb.gameObject().name + "' got a non-finite angular velocity; ignored");
      rb.angularVelocity = b.lastAngVel;
    }
  }
  if (p.any) {
    // At mass 2 and dt 0.02, a force of 10 adds 0.1 m/s, an impulse of 10 adds 5, an acceleration
    // of 10 adds 0.2, and a velocity change goes in as it is.
    const btVector3 dv = (ToBt(p.force) * dt + ToBt(p.impulse)) * body.getInvMass() + ToBt(p.acceleration) * dt +
                         ToBt(p.velocityChange);
    const btVector3 dw = body.getInvInertiaTensorWorld() * (ToBt(p.torque) * dt + ToBt(p.angularImpulse)) +
                         ToBt(p.angularAcceleration) * dt + ToBt(p.angularVelocityChange);
    body.setLinearVelocity(body.getLinearVelocity() + dv * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() + dw * body.getAngularFactor());
    if (!dv.fuzzyZero() || !dw.fuzzyZero()) wake = true;
  }
  if (wake) body.activate(true);
  // Comes after the wake and the forces, so a sleep request in the same step wins and cancels
  // them.
  if (p.sleep) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
  }
  p = Rigidbody::Pending{};

  if (body.isActive()) {
    // Linear damping as the component means it: a fraction per second, never reversing motion.
    if (rb.drag > 0.f && std::isfinite(rb.drag)) {
      // Drag 0.5 at dt 0.02 keeps 0.99 of the speed; drag 60 would give -0.2, which clamps to a
      // full stop.
      body.setLinearVelocity(body.getLinearVelocity() * std::max(0.f, 1.f - rb.drag * dt));
    }
    if (rb.angularDrag > 0.f && std::isfinite(rb.angularDrag)) {
      body.setAngularVelocity(body.getAngularVelocity() * std::max(0.f, 1.f - rb.angularDrag * dt));
    }
  }
  // Taken after all inputs but before Bullet steps, so it is the speed from before any impact is
  // resolved.
  b.preVel = ToGlm(body.getLinearVelocity());
  b.wasActive = body.isActive();
}

void PhysicsWorldImpl::WakeBodiesOnMovedStatics() {
  // A body resting on geometry that code moved away must not hang in the air asleep.
  const int n = dispatcher->getNumManifolds();
  // These manifolds are left from earlier collision detection, so they still name the bodies that
  // were touching before the static moved.
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* o[2] = {m->getBody0(), m->getBody1()};
    for (int k = 0; k < 2; ++k) {
      if (o[k]->getUserIndex() != static_cast<int>(ObjectKind::Collider)) continue;
      const ColliderRec& r = colliders[static_cast<std::uint32_t>(o[k]->getUserIndex2())];
      // Only a collider without a body that moved since the last step counts; the object on the
      // other side is then woken if it is a rigid body.
      if (r.body != kNoId || r.movedAtStep != steps) continue;
      if (btRigidBody* other = btRigidBody::upcast(const_cast<btCollisionObject*>(o[1 - k]))) other->activate();
    }
  }
  staticMoved = false;
}

void PhysicsWorldImpl::WriteBack(std::uint32_t id) {
  BodyRec& b = bodies[id];
  if (!b.inWorld) return;
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  Transform& t = rb.transform();
  if (b.kinematic) {
    if (b.pendingMoveApplied) {
      t.SetPositionAndRotation(b.moveTargetPos, b.moveTargetRot);
      // Read back instead of copying the target: under a parent, the trip through local values can
      // round, and SyncBodyPose would mistake the difference for a teleport.
      b.lastPos = t.position();
      b.lastRot = t.rotation();
    }
    rb.velocity = ToGlm(body.getLinearVelocity());
    rb.angularVelocity = ToGlm(body.getAngularVelocity());
    b.lastVel = rb.velocity;
    b.lastAngVel = rb.angularVelocity;
    rb.sleeping_ = false;
    return;
  }
  const bool active = body.isActive();
  // A body that fell asleep during this step still moved in it, so wasActive gets its final pose
  // written once.
  if (active || b.wasActive) {
    const btTransform frame = BodyObjectFrame(b);
    const glm::vec3 pos = ToGlm(frame.getOrigin());
    const glm::quat rot = ToGlm(frame.getRotation());
    if (!Finite(pos) || !Finite(rot) || !Finite(ToGlm(body.getLinearVelocity())) ||
        !Finite(ToGlm(body.getAngularVelocity()))) {
      log::Error("physics: Rigidbody on '" + rb.gameObject().name +
                 "' blew up (non-finite state); it is put back at rest where it was");
      // The Transform has not been touched yet and lastPos holds the last good pose, so resetting
      // Bullet's side is enough. The zero velocities are then copied to the component below.
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      SetBodyPose(b, b.lastPos, b.lastRot, true);
    } else {
      t.SetPositionAndRotation(pos, rot);
      b.lastPos = t.position();
      b.lastRot = t.rotation();
      UpdateBodyTriggers(b);
    }
  }
  rb.velocity = ToGlm(body.getLinearVelocity());
  rb.angularVelocity = ToGlm(body.getAngularVelocity());
  // Remembered so that ApplyBodyInputs can tell a velocity set by code from the one written here.
  b.lastVel = rb.velocity;
  b.lastAngVel = rb.angularVelocity;
  rb.sleeping_ = !active;
}

}  // namespace eng
