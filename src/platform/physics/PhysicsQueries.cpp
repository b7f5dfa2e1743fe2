// Pair filtering (layers, triggers, static versus moving) and the world's queries.
#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace eng {
namespace {

// What ShouldPair needs to know about one side of a pair. ok stays false when the object has no
// usable collider or body behind it, and body stays kNoId for a static collider.
struct PairInfo {
  bool ok = false;
  bool trigger = false;
  bool dynamic = false;
  std::uint32_t body = kNoId;
  std::uint32_t layerBits = 0;
};

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return w_.ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                       static_cast<const btCollisionObject*>(p1->m_clientObject));
}

// Maps a Bullet object back to a collider id through its two user indices: the first holds the
// ObjectKind, the second the slot in colliders or bodies. Emptied slots, other kinds and child
// indices out of range give kNoId, so callers must check the result before they index with it.
std::uint32_t PhysicsWorldImpl::Resolve(const btCollisionObject* obj, int childIndex) const {
  const int kind = obj->getUserIndex();
  const auto idx = static_cast<std::uint32_t>(obj->getUserIndex2());
  if (kind == static_cast<int>(ObjectKind::Collider)) {
    return idx < colliders.size() && colliders[idx].collider ? idx : kNoId;
  }
  if (kind == static_cast<int>(ObjectKind::Body)) {
    if (idx >= bodies.size() || !bodies[idx].rb) return kNoId;
    const BodyRec& b = bodies[idx];
    const auto& children = b.compoundChildren;
    if (!b.compound) return children.size() == 1 ? children[0] : kNoId;  // the shape is the collider's own
    // compoundChildren is indexed like the compound's child shapes, so a hit on child 2 belongs to
    // the collider id in children[2]. The -1 that callers pass when they know no child fails this
    // test.
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < children.size()) return children[childIndex];
  }
  return kNoId;
}

// An id out of range or an emptied slot counts as colliding, so only two known layers can rule a
// pair out.
bool PhysicsWorldImpl::LayersCollide(std::uint32_t a, std::uint32_t b) const {
  if (a >= colliders.size() || b >= colliders.size()) return true;
  const ColliderRec& ra = colliders[a];
  const ColliderRec& rb = colliders[b];
  if (!ra.collider || !rb.collider) return true;
  // One row per layer, one bit per other layer: if row 2 is binary 1001, layer 2 meets layers 0
  // and 3 only.
  return (layerMatrix[ra.layer] >> rb.layer) & 1u;
}

// Decides from whole objects whether Bullet should look at a pair at all. A body is judged by the
// layer bits of the body as a whole, so a pair can pass although the two colliders that touch have
// layers that do not collide; ScanContacts therefore asks LayersCollide again for each collider
// pair.
bool PhysicsWorldImpl::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
  auto info = [&](const btCollisionObject* o) {
    PairInfo i;
    const int kind = o->getUserIndex();
    const auto idx = static_cast<std::uint32_t>(o->getUserIndex2());
    if (kind == static_cast<int>(ObjectKind::Collider) && idx < colliders.size()) {
      const ColliderRec& r = colliders[idx];
      if (!r.collider || !r.valid) return i;
      i.ok = true;
      i.trigger = r.trigger;
      i.body = r.body;
      i.dynamic = r.body != kNoId && !bodies[r.body].kinematic;
      i.layerBits = 1u << r.layer;
    } else if (kind == static_cast<int>(ObjectKind::Body) && idx < bodies.size()) {
      const BodyRec& body = bodies[idx];
      // A body without colliders pairs with nothing.
      if (!body.rb || body.compoundChildren.empty()) return i;
      i.ok = true;
      i.body = idx;
      i.dynamic = !body.kinematic;
      i.layerBits = body.layerBits;
    }
    return i;
  };
  const PairInfo x = info(a);
  const PairInfo y = info(b);
  if (!x.ok || !y.ok) return false;
  if (x.body != kNoId && x.body == y.body) return false;  // a body never touches its own parts
  std::uint32_t reach = 0;
  // Joins the matrix rows of every layer x has. bits &= bits - 1 clears the lowest set bit, so
  // binary 0110 visits layers 1 and 2 and then ends. One layer shared with y is enough to keep the
  // pair.
  for (std::uint32_t bits = x.layerBits; bits; bits &= bits - 1) reach |= layerMatrix[std::countr_zero(bits)];
  if ((reach & y.layerBits) == 0) return false;
  // Triggers need a body on one side; solids need something that moves by itself.
  if (x.trigger || y.trigger) return x.body != kNoId || y.body != kNoId;
  // Two solid kinematic bodies, or a kinematic one and static geometry, are dropped here.
  return x.dynamic || y.dynamic;
}

// Coarse test on the whole object. A body passes when at least one of its layer bits is in the
// mask, so the collider that is really hit must still go through QueryColliderPasses once Resolve
// has named it.
bool PhysicsWorldImpl::QueryObjectPasses(const btCollisionObject* obj, std::uint32_t mask, QueryTriggers triggers) const {
  const int kind = obj->getUserIndex();
  const auto idx = static_cast<std::uint32_t>(obj->getUserIndex2());
  if (kind == static_cast<int>(ObjectKind::Collider)) return QueryColliderPasses(idx, mask, triggers);
  if (kind == static_cast<int>(ObjectKind::Body) && idx < bodies.size()) {
    const BodyRec& b = bodies[idx];
    return b.rb && !b.compoundChildren.empty() && (b.layerBits & mask) != 0;
  }
  return false;
}

// Matches the body's own object and also separate collider objects attached to that body. Static
// colliders carry kNoId as their body, so passing kNoId would match them all; callers must rule it
// out first.
bool PhysicsWorldImpl::OfBody(const btCollisionObject* obj, std::uint32_t body) const {
  const int kind = obj->getUserIndex();
  const auto idx = static_cast<std::uint32_t>(obj->getUserIndex2());
  if (kind == static_cast<int>(ObjectKind::Body)) return idx == body;
  return kind == static_cast<int>(ObjectKind::Collider) && idx < colliders.size() && colliders[idx].body == body;
}

// The exact test for one collider. Only triggers depend on the triggers argument; a solid collider
// needs just a valid shape and a layer in the mask.
bool PhysicsWorldImpl::QueryColliderPasses(std::uint32_t id, std::uint32_t mask, QueryTriggers triggers) const {
  if (id >= colliders.size()) return false;
  const ColliderRec& r = colliders[id];
  if (!r.collider || !r.valid) return false;
  if (((1u << r.layer) & mask) == 0) return false;
  return !r.trigger || triggers == QueryTriggers::Collide;
}

// Has to run before a query reads the broadphase or the world, because collider changes wait until
// the next step or query. Poses are synced here only when autoSyncTransforms is on.
void PhysicsWorldImpl::PrepareQuery() {
  FlushStructure();
  if (owner.autoSyncTransforms) SyncPoses();
}

// id must name a live collider, since it is used as an index without a check; callers get it
// through Resolve and QueryColliderPasses.
void PhysicsWorldImpl::FillHit(RaycastHit& hit, std::uint32_t id, const glm::vec3& point, const glm::vec3& normal,
                               float distance) const {
  Collider* c = colliders[id].collider;
  Rigidbody* rb = colliders[id].body == kNoId ? nullptr : bodies[colliders[id].body].rb;
  const float len = glm::length(normal);
  hit.point = point;
  // A zero normal is passed on as it is, because dividing by its length would give NaN.
  hit.normal = len > 0.f ? normal / len : normal;
  hit.distance = distance;
  hit.collider = c;
  hit.rigidbody = rb;
  // The transform is the body's when there is one, while gameObject stays the collider's. A hit on
  // a door collider below a car's rigidbody gives the car's transform but the door's object.
  hit.transform = rb ? &rb->transform() : &c->transform();
  hit.gameObject = &c->gameObject();
}

namespace {

// A checked ray in both math types. dir has unit length and to lies length units along it, so a
// hit fraction of 0.25 on a ray of length 20 is 5 units from the origin.
struct Ray {
  btVector3 from, to;
  glm::vec3 origin, dir;
  float length = 0.f;
};

// False for a ray that cannot hit anything; bad input is logged.
bool MakeRay(const char* what, const glm::vec3& origin, const glm::vec3& direction, float maxDistance, Ray& ray) {
  const float dlen = glm::length(direction);
  // Written as a negated comparison so that a NaN length is rejected too. An infinite maxDistance
  // is accepted.
  if (!Finite(origin) || !Finite(direction) || !(dlen > 1e-12f) || std::isnan(maxDistance) || maxDistance < 0.f) {
    log::Error(std::string("physics: ") + what +
               " needs a finite origin, a non-zero direction and a distance of 0 or more");
    return false;
  }
  // The cap turns an infinite distance into a finite end point, which the box and fraction
  // arithmetic needs.
  ray.length = std::min(maxDistance, kMaxRayLength);
  // A distance of 0 is valid input that cannot hit anything, so it ends here without a log entry.
  if (ray.length <= 0.f) return false;
  ray.origin = origin;
  ray.dir = direction / dlen;
  ray.from = ToBt(origin);
  ray.to = ToBt(origin + ray.dir * ray.length);
  return true;
}

// Whether the segment from `from` to `from + delta` meets the box (conservative: touching counts).
bool SegmentMeetsBox(const btVector3& from, const btVector3& delta, const btVector3& lo, const btVector3& hi) {
  // Slab test: enter..leave is the part of the segment that lies between the planes of every axis
  // seen so far, and the box is missed once that part is empty. Starting at x = 0 with a delta of
  // 10, a box from x = 2 to 4 leaves 0.2..0.4.
  btScalar enter = 0, leave = 1;
  for (int i = 0; i < 3; ++i) {
    // The segment runs parallel to these two planes, so dividing by delta is no use; it is enough
    // that the start lies between them.
    if (std::fabs(delta[i]) < btScalar(1e-12)) {
      if (from[i] < lo[i] || from[i] > hi[i]) return false;
      continue;
    }
    const btScalar inv = btScalar(1) / delta[i];
    btScalar t0 = (lo[i] - from[i]) * inv, t1 = (hi[i] - from[i]) * inv;
    // Moving in the negative direction meets the high plane first, so the two values trade places.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

// Calls fn(leaf) for every leaf of the tree whose box overlaps `box`. The stack lives on the
// machine stack; a tree deeper than it is walked by recursion from there.
template <class Fn>
void ForEachLeafIn(const btDbvtNode* root, const btDbvtVolume& box, Fn& fn) {
  // An empty tree has no root.
  if (!root) return;
  constexpr int kStack = 64;
  const btDbvtNode* stack[kStack];
  int n = 0;
  stack[n++] = root;
  while (n > 0) {
    const btDbvtNode* node = stack[--n];
    if (!Intersect(node->volume, box)) continue;
    if (node->isleaf()) {
      // Popping one node and pushing two adds one entry per level, so the fixed stack only runs
      // out in a tree some 60 levels deep. childs[1] is pushed last and so is walked first, which
      // the order of hits described at CollectNearby depends on.
      fn(node);
    } else if (n + 2 <= kStack) {
      stack[n++] = node->childs[0];
      stack[n++] = node->childs[1];
    } else {
      ForEachLeafIn(node->childs[0], box, fn);
      ForEachLeafIn(node->childs[1], box, fn);
    }
  }
}

// Ray against a box centred at the origin, in the box's frame. No hit when the ray starts inside.
bool RayBox(const btVector3& from, const btVector3& delta, const btVector3& half, btScalar& t, btVector3& normal) {
  // The slab method again, but here enter starts far below zero and the axis that raised it last
  // is kept, because that is the face the ray goes through. For half = 1, from.x = -5 and delta.x
  // = 10, the x planes give 0.4 and 0.6, so the hit is at t = 0.4 with normal -x.
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  btScalar sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(delta[i]) < btScalar(1e-12)) {
      if (from[i] < -half[i] || from[i] > half[i]) return false;
      continue;
    }
    const btScalar inv = btScalar(1) / delta[i];
    btScalar t0 = (-half[i] - from[i]) * inv, t1 = (half[i] - from[i]) * inv;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
      // The normal points against the ray: travelling towards +x, it enters through the -x face.
      sign = delta[i] > 0 ? btScalar(-1) : btScalar(1);
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  // enter below 0 means the ray starts inside the box or beyond it, above 1 that the box lies past
  // the ray's end. axis is still -1 when the ray has no length in this frame.
  if (axis < 0 || enter < 0 || enter > 1) return false;
  t = enter;
  normal.setValue(0, 0, 0);
  normal[axis] = sign;
  return true;
}

// Ray against a sphere at `center`. No hit when the ray starts inside.
bool RaySphere(const btVector3& from, const btVector3& delta, const btVector3& center, btScalar r, btScalar& t,
               btVector3& normal) {
  // Solves |m + delta * t| = r for the nearer root, with b as half of the usual linear term.
  // Starting 5 units left of the centre with delta 10 to the right and r = 1: c = 24, a = 100, b =
  // -50, disc = 100, so t = (50 - 10) / 100 = 0.4.
  const btVector3 m = from - center;
  const btScalar c = m.length2() - r * r;
  if (c <= 0) return false;
  const btScalar a = delta.length2();
  const btScalar b = m.dot(delta);
  const btScalar disc = b * b - a * c;
  // b >= 0 means the ray does not approach the centre; a negative disc means its line passes the
  // sphere by.
  if (b >= 0 || disc < 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || t > 1) return false;
  // The hit point lies r away from the centre, so dividing by r gives a unit normal.
  normal = (m + delta * t) / r;
  return true;
}

// Takes ray hits from Bullet's walk or from TestNearby. With all_ null it keeps the nearest hit in
// best, normal and m_closestHitFraction. With all_ set it appends each hit and leaves the fraction
// alone, so the ray is never cut short. It holds references to the world and the ray, which must
// outlive it.
class RayCollector final : public btCollisionWorld::RayResultCallback {
 public:
  RayCollector(const PhysicsWorldImpl& w, const Ray& ray, std::uint32_t mask, QueryTriggers triggers,
               std::vector<RaycastHit>* all)
      : w_(w), ray_(ray), mask_(mask), triggers_(triggers), all_(all) {}

  // Boxes and spheres, the bulk of a road scene, are tested here in closed form, which is several
  // times cheaper than Bullet's general convex cast; anything else is left to Bullet.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!w_.QueryObjectPasses(obj, mask_, triggers_)) return false;
    // False keeps Bullet from testing an object that TestSimple has already dealt with, reported
    // or not. The cast is needed because this hook is const while a hit changes the collector.
    return !const_cast<RayCollector*>(this)->TestSimple(obj);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Compound children report their index here; meshes report a triangle, which we do not need.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const std::uint32_t id = w_.Resolve(r.m_collisionObject, child);
    // Returning the fraction unchanged keeps a filtered collider from shortening the ray, so
    // whatever lies behind it can still be hit.
    if (id == kNoId || !w_.QueryColliderPasses(id, mask_, triggers_)) return m_closestHitFraction;
    const btVector3 n =
        normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Report(r.m_collisionObject, id, r.m_hitFraction, n);
    return m_closestHitFraction;
  }

  // The ray against one object, as the world's ray walk would test it once its box is met.
  void TestObject(const btCollisionObject* obj) {
    if (TestSimple(obj)) return;
    const btTransform from(btMatrix3x3::getIdentity(), ray_.from);
    const btTransform to(btMatrix3x3::getIdentity(), ray_.to);
    // This calls addSingleResult directly and does not ask needsCollision, so the object must have
    // passed QueryObjectPasses already, as those in w.nearby have.
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(obj), obj->getCollisionShape(),
                                    obj->getWorldTransform(), *this);
  }

  // Stays kNoId until a nearest hit is found, and also throughout when hits go to all_.
  std::uint32_t best = kNoId;
  btVector3 normal{0, 0, 0};

 private:
  void Report(const btCollisionObject* obj, std::uint32_t id, btScalar fraction, const btVector3& n) {
    m_collisionObject = obj;
    if (all_) {
      RaycastHit h;
      w_.FillHit(h, id, ray_.origin + ray_.dir * (fraction * ray_.length), ToGlm(n), fraction * ray_.length);
      all_->push_back(h);  // and keep looking past this one
      return;
    }
    // An equal fraction does not replace the earlier hit, so the order of testing settles ties.
    if (fraction >= m_closestHitFraction) return;
    m_closestHitFraction = fraction;
    best = id;
    normal = n;
  }

  // The shapes that TestShape can solve. It takes whatever is not a box for a sphere, so a type
  // added here needs a branch there as well.
  static bool Simple(const btCollisionShape* s) {
    return s->getShapeType() == BOX_SHAPE_PROXYTYPE || s->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  }

  // One shape at a world transform; reports a hit when there is one.
  void TestShape(const btCollisionObject* obj, std::uint32_t id, const btCollisionShape* shape, const btTransform& t) {
    btScalar f;
    btVector3 n;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      // The ray moves into the box's frame, where the box is aligned with the axes and centred at
      // the origin. delta is a direction and takes the rotation only. A rigid transform keeps
      // proportions, so the fraction found there also holds in world space, while the normal has
      // to be rotated back.
      const btTransform inv = t.inverse();
      const btVector3 from = inv * ray_.from;
      const btVector3 delta = inv.getBasis() * (ray_.to - ray_.from);
      if (RayBox(from, delta, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), f, n)) {
        Report(obj, id, f, t.getBasis() * n);
      }
    } else if (RaySphere(ray_.from, ray_.to - ray_.from, t.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(),
                         f, n)) {
      Report(obj, id, f, n);
    }
  }

  // Each child is a collider with its own layer and trigger flag, so the filter that the body
  // passed as a whole is applied again to this one.
  void TestChild(const btCollisionObject* obj, const btCompoundShape& compound, int i) {
    const std::uint32_t id = w_.Resolve(obj, i);
    if (id == kNoId || !w_.QueryColliderPasses(id, mask_, triggers_)) return;
    TestShape(obj, id, compound.getChildShape(i), obj->getWorldTransform() * compound.getChildTransform(i));
  }

  // True when the object was handled here.
  bool TestSimple(const btCollisionObject* obj) {
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      const int n = compound->getNumChildShapes();
      for (int i = 0; i < n; ++i) {
        // One child of another type hands the whole compound to Bullet. This is settled before a
        // child is tested; otherwise the simple ones would be reported here and then again by
        // Bullet.
        if (!Simple(compound->getChildShape(i))) return false;
      }
      // A body of many parts (the car's panels) keeps its children in a tree: only the children whose
      // boxes the ray crosses are tested, not all of them for every wheel ray.
      if (const btDbvt* tree = compound->getDynamicAabbTree(); tree && tree->m_root) {
        // Receives the leaves whose boxes the ray crosses; a leaf carries the index of its child
        // shape.
        struct Children final : btDbvt::ICollide {
          RayCollector* self;
          const btCollisionObject* obj;
          const btCompoundShape* compound;
          void Process(const btDbvtNode* leaf) override { self->TestChild(obj, *compound, leaf->dataAsInt); }
        } children;
        children.self = this;
        children.obj = obj;
        children.compound = compound;
        // The tree's boxes are in the compound's own space, so the walk needs the ray there.
        // TestChild goes back to the world-space ray.
        const btTransform toLocal = obj->getWorldTransform().inverse();
        btDbvt::rayTest(tree->m_root, toLocal * ray_.from, toLocal * ray_.to, children);
        return true;
      }
      for (int i = 0; i < n; ++i) TestChild(obj, *compound, i);
      return true;
    }
    if (!Simple(shape)) return false;
    const std::uint32_t id = w_.Resolve(obj, -1);
    // A collider that fails the filter still counts as handled, so Bullet does not test it again.
    if (id != kNoId && w_.QueryColliderPasses(id, mask_, triggers_)) TestShape(obj, id, shape, obj->getWorldTransform());
    return true;
  }

  const PhysicsWorldImpl& w_;
  const Ray& ray_;
  std::uint32_t mask_;
  QueryTriggers triggers_;
  std::vector<RaycastHit>* all_;
};

// Keeps the nearest hit of a swept shape. Bullet does all the geometry here; this class only
// filters by object, then by collider, and remembers the best result.
class SweepCollector final : public btCollisionWorld::ConvexResultCallback {
 public:
  SweepCollector(const PhysicsWorldImpl& w, std::uint32_t mask, QueryTriggers triggers)
      : w_(w), mask_(mask), triggers_(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return w_.QueryObjectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask_, triggers_);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const std::uint32_t id = w_.Resolve(r.m_hitCollisionObject, child);
    if (id == kNoId || !w_.QueryColliderPasses(id, mask_, triggers_)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = id;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;  // Bullet passes the world point in this field
    return r.m_hitFraction;
  }

  std::uint32_t best = kNoId;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};

 private:
  const PhysicsWorldImpl& w_;
  std::uint32_t mask_;
  QueryTriggers triggers_;
};

// Gathers the colliders that touch the query object. Bullet can report several points for one
// collider, so queryStamps marks those already added; the caller has to advance queryStamp before
// each run.
class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCollector(PhysicsWorldImpl& w, const btCollisionObject* self, std::uint32_t mask, QueryTriggers triggers,
                   std::vector<Collider*>& out)
      : w_(w), self_(self), mask_(mask), triggers_(triggers), out_(out) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return w_.QueryObjectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask_, triggers_);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet can also report pairs that are close but still apart; only a distance of 0 or less
    // counts as overlap.
    if (cp.getDistance() > 0.f) return 0.f;
    // The query object may arrive on either side, so the other object and its child index are
    // picked to match.
    const bool selfFirst = w0->getCollisionObject() == self_;
    const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    const std::uint32_t id = w_.Resolve(other, selfFirst ? index1 : index0);
    if (id == kNoId || !w_.QueryColliderPasses(id, mask_, triggers_)) return 0.f;
    if (w_.queryStamps[id] == w_.queryStamp) return 0.f;  // each collider once
    w_.queryStamps[id] = w_.queryStamp;
    out_.push_back(w_.colliders[id].collider);
    return 0.f;
  }

 private:
  PhysicsWorldImpl& w_;
  const btCollisionObject* self_;
  std::uint32_t mask_;
  QueryTriggers triggers_;
  std::vector<Collider*>& out_;
};

// Rays up to this long search the broadphase for the box around them, which costs less than
// Bullet's walk of the trees along the ray; longer (and infinite) rays take Bullet's walk, whose
// cost does not grow with the box.
constexpr float kShortRay = 25.f;

// The world's objects whose broadphase boxes meet lo..hi and pass the filters, into w.nearby, in
// the order Bullet's ray walk would meet them (moving tree first, each tree depth first), so ties
// between equally near hits fall the same way as there.
void CollectNearby(PhysicsWorldImpl& w, const btVector3& lo, const btVector3& hi, std::uint32_t skipBody,
                   std::uint32_t mask, QueryTriggers triggers) {
  // w.nearby is scratch storage shared by these queries; its contents last until the next call.
  w.nearby.clear();
  auto collect = [&](const btDbvtNode* leaf) {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The kNoId test comes first because OfBody would otherwise match every static collider when
    // there is no body to skip.
    if (skipBody != kNoId && w.OfBody(obj, skipBody)) return;
    if (!w.QueryObjectPasses(obj, mask, triggers)) return;
    w.nearby.push_back({obj, leaf->volume.Mins(), leaf->volume.Maxs()});
  };
  const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  for (const btDbvt& tree : w.broadphase->m_sets) ForEachLeafIn(tree.m_root, box, collect);
}

// The ray against what w.nearby holds.
void TestNearby(const PhysicsWorldImpl& w, const Ray& ray, RayCollector& cb) {
  const btVector3 delta = ray.to - ray.from;
  for (const PhysicsWorldImpl::Nearby& n : w.nearby) {
    if (cb.m_closestHitFraction == btScalar(0)) break;  // nothing can come nearer
    // The search box may be much larger than the ray's own path, above all when several rays share
    // it, so each object's box is checked before the costlier shape test.
    if (SegmentMeetsBox(ray.from, delta, n.lo, n.hi)) cb.TestObject(n.object);
  }
}

// Both routes feed the same collector, so callers read the result the same way whichever one ran.
void CastRay(PhysicsWorldImpl& w, const Ray& ray, RayCollector& cb, std::uint32_t mask, QueryTriggers triggers) {
  if (ray.length > kShortRay) {
    w.world->rayTest(ray.from, ray.to, cb);
    return;
  }
  btVector3 lo = ray.from, hi = ray.from;
  lo.setMin(ray.to);
  hi.setMax(ray.to);
  CollectNearby(w, lo, hi, kNoId, mask, triggers);
  TestNearby(w, ray, cb);
}

}  // namespace

// hit is written only when the result is true; a miss or a bad ray leaves the caller's value as it
// was.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, QueryTriggers triggers) {
  Ray ray;
  if (!MakeRay("Raycast", origin, direction, maxDistance, ray)) return false;
  impl_->PrepareQuery();
  RayCollector cb(*impl_, ray, layerMask, triggers, nullptr);
  CastRay(*impl_, ray, cb, layerMask, triggers);
  if (cb.best == kNoId) return false;
  const float distance = cb.m_closestHitFraction * ray.length;
  impl_->FillHit(hit, cb.best, ray.origin + ray.dir * distance, ToGlm(cb.normal), distance);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  RaycastAll(origin, direction, maxDistance, out, layerMask, triggers);
  return out;
}

// out is emptied even when the ray is rejected, so old hits never remain. A vector reused between
// calls keeps its storage.
std::size_t PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                     std::vector<RaycastHit>& out, std::uint32_t layerMask, QueryTriggers triggers) {
  out.clear();
  Ray ray;
  if (!MakeRay("RaycastAll", origin, direction, maxDistance, ray)) return 0;
  impl_->PrepareQuery();
  RayCollector cb(*impl_, ray, layerMask, triggers, &out);
  CastRay(*impl_, ray, cb, layerMask, triggers);
  // Hits arrive in the order the trees were walked. The order of hits at equal distance is not
  // defined, as std::sort is not stable.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out.size();
}

// Casts rays that lie close together with one broadphase search per group of up to eight; 20 rays
// make groups of 8, 8 and 4. The search box spans the whole group and there is no switch to
// Bullet's walk for long rays, so long or scattered rays mean more objects to sift.
void PhysicsWorld::RaycastNearby(std::span<RayQuery> rays, const Rigidbody* ignore, std::uint32_t layerMask,
                                 QueryTriggers triggers) {
  PhysicsWorldImpl& w = *impl_;
  // The rays, in the order given; a bad one drops out here (logged), the rest share one search.
  constexpr std::size_t kGroup = 8;
  for (std::size_t start = 0; start < rays.size(); start += kGroup) {
    const std::size_t count = std::min(kGroup, rays.size() - start);
    Ray group[kGroup];
    bool usable[kGroup] = {};
    // Starts inside out, so the first usable ray sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
      RayQuery& q = rays[start + i];
      // Cleared before the ray is checked, so a rejected ray does not keep the result of an
      // earlier call.
      q.hit = false;
      q.result = RaycastHit{};
      usable[i] = MakeRay("RaycastNearby", q.origin, q.direction, q.maxDistance, group[i]);
      if (!usable[i]) continue;
      any = true;
      lo.setMin(group[i].from);
      lo.setMin(group[i].to);
      hi.setMax(group[i].from);
      hi.setMax(group[i].to);
    }
    if (!any) continue;
    w.PrepareQuery();
    CollectNearby(w, lo, hi, w.BodyIdOf(ignore), layerMask, triggers);  // that body's colliders are left out
    for (std::size_t i = 0; i < count; ++i) {
      if (!usable[i]) continue;
      const Ray& ray = group[i];
      // A new collector for each ray, because the closest fraction and best hit of the last one
      // must not carry over.
      RayCollector cb(w, ray, layerMask, triggers, nullptr);
      TestNearby(w, ray, cb);
      if (cb.best == kNoId) continue;
      RayQuery& q = rays[start + i];
      const float distance = cb.m_closestHitFraction * ray.length;
      w.FillHit(q.result, cb.best, ray.origin + ray.dir * distance, ToGlm(cb.normal), distance);
      q.hit = true;
    }
  }
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                              RaycastHit& hit, std::uint32_t layerMask, QueryTriggers triggers) {
  // The negated comparison also catches a NaN radius.
  if (!(radius > 0.f) || !std::isfinite(radius)) {
    log::Error("physics: SphereCast needs a positive radius, got " + std::to_string(radius));
    return false;
  }
  Ray ray;
  if (!MakeRay("SphereCast", origin, direction, maxDistance, ray)) return false;
  impl_->PrepareQuery();
  // The sphere is shared with OverlapSphere, so the radius must be set anew for each query.
  impl_->querySphere->setUnscaledRadius(radius);
  SweepCollector cb(*impl_, layerMask, triggers);
  const btTransform from(btQuaternion::getIdentity(), ray.from);
  const btTransform to(btQuaternion::getIdentity(), ray.to);
  impl_->world->convexSweepTest(impl_->querySphere.get(), from, to, cb);
  if (cb.best == kNoId) return false;
  // The point is where the surfaces touch, while the distance is how far the sphere's centre has
  // travelled, so the two do not measure the same length as they do for a ray.
  impl_->FillHit(hit, cb.best, ToGlm(cb.point), ToGlm(cb.normal), cb.m_closestHitFraction * ray.length);
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::uint32_t layerMask,
                                                   QueryTriggers triggers) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, out, layerMask, triggers);
  return out;
}

std::size_t PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                        std::uint32_t layerMask, QueryTriggers triggers) {
  out.clear();
  if (!Finite(center) || !(radius > 0.f) || !std::isfinite(radius)) {
    log::Error("physics: OverlapSphere needs a finite centre and a positive radius");
    return 0;
  }
  PhysicsWorldImpl& w = *impl_;
  w.PrepareQuery();
  // A new stamp makes all old marks stale without touching the array. When the 32-bit counter
  // wraps to 0, marks from long ago could match again, so they are all zeroed and counting
  // restarts at 1.
  if (++w.queryStamp == 0) {
    std::fill(w.queryStamps.begin(), w.queryStamps.end(), 0u);
    w.queryStamp = 1;
  }
  w.querySphere->setUnscaledRadius(radius);
  w.queryObject->setCollisionShape(w.querySphere.get());
  w.queryObject->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  // The collector gets the query object so that it can tell which side of a contact is the sphere.
  OverlapCollector cb(w, w.queryObject.get(), layerMask, triggers, out);
  w.world->contactTest(w.queryObject.get(), cb);
  return out.size();
}

}  // namespace eng
